// The 3D picture of a flight frame in its fixed order: clear to the sky colour, sky, terrain,
// models with their shadows, the modulating pass, and in the cockpit views the cockpit interior.
#pragma once

#include <vector>

#include "render/model_draw.h"
#include "render/picture_target.h"
#include "render/programs.h"
#include "render/scene.h"
#include "render/sky.h"
#include "render/terrain_map.h"
#include "render/time_of_day.h"

namespace vtr {

// The player's choices for the 3D picture: its lines (0: the window's resolution) and how a
// smaller picture is scaled up, and whether the models cast their shadows.
struct PictureOptions {
    int lines = 0;
    bool linearUpscale = false;
    bool shadows = true;
};

// The draw item the model renderer takes for a scene item.
DrawItem toDrawItem(const SceneItem& item);

class SceneRenderer {
public:
    SceneRenderer(const GlFunctions& gl, const StartupPrograms& programs)
        : gl_(gl), programs_(programs), models_(gl, programs.model) {}

    SkyState& sky() { return sky_; }
    const SkyState& sky() const { return sky_; }
    const SkyGl& skyGl() const { return skyGl_; }
    const GlFunctions& gl() const { return gl_; }
    void setPictureOptions(const PictureOptions& options) { picture_ = options; }
    const PictureOptions& pictureOptions() const { return picture_; }

    // The cloud, sun and moon textures from the archive; a missing picture leaves its part of
    // the sky out. Once, after the start-up programs are built. The textures are made at the
    // first render: their mipmaps cost a software driver its first compiled blit (tens of
    // milliseconds), which the menus shown before any flight do not need to wait for.
    void setUpSky(const ResourceArchive& archive);

    // Modes 0 to 5 only; the full-screen displays draw instead of this. terrain may be null or
    // not yet uploaded (nothing of it is drawn then).
    void render(Scene& scene, const SceneInput& in, const TerrainMap* terrain, int width,
                int height);

private:
    void drawFrame(Scene& scene, const SceneInput& in, const TerrainMap* terrain, int width,
                   int height);

    const GlFunctions& gl_;
    const StartupPrograms& programs_;
    ModelRenderer models_;
    SkyState sky_;
    SkyGl skyGl_;
    const ResourceArchive* skyArchive_ = nullptr;
    std::vector<SceneItem> items_;
    PictureOptions picture_;
    PictureTarget target_;
};

}  // namespace vtr
