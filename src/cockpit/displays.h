// The six cockpit displays: HUD repeater, artificial horizon, defence, navigation, attack and
// stores. One routine draws each of them either full screen (over its bezel picture on the
// 640×480 frame) or as a live 128×128 texture merged into the bezel on the cockpit model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cockpit/canvas2d.h"
#include "data/indexed_image.h"
#include "render/gl_functions.h"
#include "render/views.h"

namespace sim {
class World;
}

namespace vtr {

struct BitmapFont;
class Frame640;
class ResourceArchive;
struct Model;

inline constexpr int kDisplayCount = 6;
inline constexpr int kDisplayTextureSize = 128;

struct DisplayInfo {
    const char* view;
    const char* picture;
    int sx0, sy0, sx1, sy1;  // the glass in the 320×240 layout of a display view
    int px0, py0, px1, py1;  // the glass in the bezel picture's pixels
};

inline constexpr std::array<DisplayInfo, kDisplayCount> kDisplays = {{
    {"HUD REPEATER", "VTRTOPS.PCX", 89, 68, 232, 166, 20, 20, 108, 103},
    {"ARTIFICIAL HORIZON", "VTRTOPLT.PCX", 89, 68, 230, 168, 20, 20, 108, 103},
    {"DEFENSE DISPLAY", "VTRSCRS.PCX", 70, 28, 250, 212, 18, 17, 108, 110},
    {"NAVIGATION DISPLAY", "VTRSCRN.PCX", 64, 24, 256, 216, 18, 17, 108, 110},
    {"ATTACK DISPLAY", "VTRSCRLT.PCX", 70, 28, 250, 212, 18, 17, 108, 110},
    {"STORES DISPLAY", "VTRSCRBT.PCX", 64, 24, 256, 216, 18, 17, 108, 110},
}};

inline constexpr std::array<int, 4> kScopeRanges = {10, 20, 40, 80};  // nautical miles

// What a display needs besides the World.
struct DisplayInputs {
    const BitmapFont* small640 = nullptr;
    const BitmapFont* small320 = nullptr;
    int rangeIndex = 1;  // into kScopeRanges
    float brightness = 1.0f;
    // The view-name notice, shown while its expiry is later than the camera clock.
    std::string_view viewNotice;
    double viewNoticeExpiry = 0;
    double cameraClock = 0;
    // When set (screen mode only), the canvas is presented at the end.
    const GlFunctions* gl = nullptr;
};

// Layout units to canvas pixels: in screen mode the 320×240 grid fills the letterboxed 4:3 area
// of the canvas that the bezel's frame is shown in; in texture mode the screen rectangle lands on
// the picture rectangle.
struct DisplayMapping {
    double scaleX = 1, scaleY = 1;
    double offsetX = 0, offsetY = 0;
    int lineWidth = 1;
    double x(double layoutX) const { return offsetX + layoutX * scaleX; }
    double y(double layoutY) const { return offsetY + layoutY * scaleY; }
};
DisplayMapping displayMapping(int width, int height, int display, bool textureMode);

// Begins the canvas and draws the display; in screen mode also the extras (small horizon,
// height, autopilot, view name, messages) and, with a GL table, presents it. A display index
// outside 0..5 leaves the canvas empty.
void drawDisplay(Canvas2D& canvas, int width, int height, int display, bool textureMode,
                 const sim::World& world, const DisplayInputs& in);

// The bezel pictures, loaded once from the archive; a missing or unreadable picture leaves its
// slot empty.
class DisplayPictures {
public:
    void load(const ResourceArchive& archive);
    bool loaded() const { return loaded_; }
    const IndexedImage* picture(int display) const;
    void set(int display, std::optional<IndexedImage> picture);

private:
    std::array<std::optional<IndexedImage>, kDisplayCount> pictures_;
    bool loaded_ = false;
};

// Opaque dark grey, with the bezel's glass stretched exactly onto twice the screen rectangle
// when there is a picture.
void drawBezel(Frame640& frame, const IndexedImage* picture, int display);

// The texture of a display: the bezel through its palette, with every lit canvas pixel inside
// the glass laid over it. False (nothing written) unless the picture is 128×128 and the canvas
// at least that big.
bool mergeDisplayTexture(const Canvas2D& canvas, const IndexedImage& picture, int display,
                         std::vector<uint8_t>& rgba);

// The live textures of the 3D cockpit: made on the first update, given to the cockpit model's
// parts that show a bezel picture, redrawn on every update.
class DisplayTextures {
public:
    // The cockpit model may be null (nothing happens then). The model's matching parts take
    // the display textures the first time.
    void update(const GlFunctions& gl, Model* cockpit, const ResourceArchive& archive,
                const sim::World& world, const DisplayInputs& in);
    // The CPU half of update: redraws the canvas and the staging pixels of one display; false
    // when the display has no usable picture.
    bool prepare(int display, const sim::World& world, const DisplayInputs& in);
    // The pixels of the display prepared last.
    const std::vector<uint8_t>& staging() const { return bezels_[last_].staging; }
    DisplayPictures& pictures() { return pictures_; }
    GLuint texture(int display) const {
        return display >= 0 && display < kDisplayCount ? textures_[static_cast<size_t>(display)]
                                                       : 0;
    }
    bool made() const { return made_; }
    // Parts of the cockpit model that show a display (the first update fills it).
    size_t partsAssigned() const { return partsAssigned_; }
    // Gives the matching parts of a model their display textures; returns how many.
    size_t assignParts(Model& model) const;

private:
    struct Bezel {
        IndexedImage source;
        std::vector<uint32_t> texels;
        std::vector<uint8_t> staging;  // the display's texture pixels
    };
    DisplayPictures pictures_;
    std::array<Bezel, kDisplayCount> bezels_;
    size_t last_ = 0;
    Canvas2D canvas_;
    std::array<GLuint, kDisplayCount> textures_{};
    bool made_ = false;
    size_t partsAssigned_ = 0;
};

}  // namespace vtr
