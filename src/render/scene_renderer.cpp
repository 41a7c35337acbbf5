/*
 * Draws a flight frame by turning the scene and its camera into ordered GL passes. render finishes
 * any pending sky set-up, then has drawFrame paint either straight to the window or into a picture
 * target that is scaled up afterwards. drawFrame has the scene fill items_, converts the entries
 * to draw items and walks that one list for the solid, shadow and modulating passes. The cockpit,
 * if there is one, comes last with its own projection and a fresh depth buffer.
 */
#include "render/scene_renderer.h"

namespace vtr {
namespace {

// Not among the GL 1.1 names the core header lists.
constexpr GLenum kSrcColor = 0x0300;
constexpr GLenum kDstColor = 0x0306;
// Takes the place of the sky's fog distance in the cockpit pass, so large that distances inside
// the cockpit are a vanishing share of it.
constexpr float kCockpitFog = 1e9f;

Vec3f toVec3f(const sim::V3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

ModelPassParams passParams(const Mat4& vp, const sim::V3& eye, float fog, const SkyState& sky) {
    ModelPassParams p;
    p.viewProjection = vp;
    p.eye = toVec3f(eye);
    p.fog = fog;
    p.sky = sky.sky;
    p.todMatrix = sky.matrix;
    p.todOffset = sky.offset;
    return p;
}

}  // namespace

DrawItem toDrawItem(const SceneItem& s) {
    DrawItem d;
    d.model = s.model;
    d.position = toVec3f(s.position);
    d.rotation = s.rotation;
    d.scale = s.scale;
    d.startTime = s.startTime;
    d.hiddenParts = s.hiddenParts;
    d.polygonOffset = s.polygonOffset;
    // The span is a view, not a copy: the scene item's poses must stay alive and in place while
    // the draw item is in use.
    if (s.partPoses)
        d.partPoses = std::span<const PartPose>(*s.partPoses);
    d.frame = s.frame;
    d.shadowHeight = s.shadowHeight;
    return d;
}

void SceneRenderer::setUpSky(const ResourceArchive& archive) {
    // Only the address is kept, so the archive must still exist at the first render.
    skyArchive_ = &archive;
}

void SceneRenderer::render(Scene& scene, const SceneInput& in, const TerrainMap* terrain, int width,
                           int height) {
    if (skyArchive_) {
        setupSky(gl_, programs_.cloud, programs_.billboard, programs_.skyVertexArray, *skyArchive_,
                 skyGl_);
        skyArchive_ = nullptr;
    }
    int w = width, h = height;
    pictureSize(width, height, picture_.lines, w, h);
    // begin is tried only when the picture size differs from the window's; if it fails, the frame
    // is drawn directly at window size.
    if ((w != width || h != height) && target_.begin(gl_, w, h)) {
        drawFrame(scene, in, terrain, w, h);
        target_.end(gl_, width, height, picture_.linearUpscale);
        return;
    }
    drawFrame(scene, in, terrain, width, height);
}

void SceneRenderer::drawFrame(Scene& scene, const SceneInput& in, const TerrainMap* terrain,
                              int width, int height) {
    const CameraState& cam = scene.camera();
    glViewport(0, 0, width, height);
    glClearColor(sky_.sky[0], sky_.sky[1], sky_.sky[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);

    const Mat4 view = viewMatrix(cam.forward, cam.up);
    const Mat4 vp = mat4Multiply(projectionMatrix(width, height, kMainNear, kMainFar), view);

    // Everything is drawn relative to the camera, so the sky sits behind all of it.
    {
        // The operand order sets the sign: up (0, 1, 0) and forward (0, 0, 1) give right (1, 0,
        // 0).
        const sim::V3 right = sim::cross(cam.up, cam.forward);
        const auto arr = [](const sim::V3& v) {
            return std::array<float, 3>{static_cast<float>(v.x), static_cast<float>(v.y),
                                        static_cast<float>(v.z)};
        };
        drawSky(gl_, skyGl_, sky_, vp, arr(cam.position), arr(right), arr(cam.up),
                sky_.fogDistance);
    }

    if (terrain && terrain->uploaded()) {
        TerrainDrawParams t;
        t.viewProjection = vp;
        t.eyeX = cam.position.x;
        t.eyeY = cam.position.y;
        t.eyeZ = cam.position.z;
        t.fog = sky_.fogDistance;
        t.sky = sky_.sky;
        t.todMatrix = sky_.matrix;
        t.todOffset = sky_.offset;
        terrain->draw(gl_, programs_.terrain, t);
    }

    scene.buildDrawList(in, items_);
    const Vec3f eye = toVec3f(cam.position);
    const float time = in.world ? in.world->missionTime : 0.0f;
    std::vector<DrawItem> items;
    items.reserve(items_.size());
    for (const SceneItem& s : items_)
        items.push_back(toDrawItem(s));

    models_.beginPass(passParams(vp, cam.position, sky_.fogDistance, sky_));
    for (const DrawItem& d : items)
        models_.drawItem(d, eye, kPassSolid, time);
    const ShadowLight light{sky_.sunDirection, sky_.shadowOpacity};
    for (const DrawItem& d : items) {
        if (picture_.shadows && d.shadowHeight <= kShadowLimit)
            models_.drawShadow(d, eye, light, time);
    }
    // Modulating parts double the colour behind them around mid grey.
    glEnable(GL_BLEND);
    // The blend gives source × destination twice over: a source of 0.5 leaves the background as it
    // is, 0.25 halves it and 1.0 doubles it.
    glBlendFunc(kDstColor, kSrcColor);
    // Solid surfaces in front still hide these parts, but without depth writes the parts do not
    // hide one another.
    glDepthMask(GL_FALSE);
    for (const DrawItem& d : items)
        models_.drawItem(d, eye, kPassModulating, time);
    glDisable(GL_BLEND);
    // glClear leaves the depth buffer alone while depth writes are off, so this must precede the
    // cockpit's clear and the next frame's.
    glDepthMask(GL_TRUE);

    if (in.world) {
        if (const std::optional<SceneItem> cockpit = scene.cockpitItem(in)) {
            // The world's depths were made with other near and far planes and cannot be compared
            // with the cockpit's; clearing them keeps the world from cutting into it.
            glClear(GL_DEPTH_BUFFER_BIT);
            const Mat4 cvp =
                mat4Multiply(projectionMatrix(width, height, kCockpitNear, kCockpitFar), view);
            const DrawItem d = toDrawItem(*cockpit);
            models_.beginPass(passParams(cvp, cam.position, kCockpitFog, sky_));
            models_.drawItem(d, eye, kPassSolid, time);
            glEnable(GL_BLEND);
            glBlendFunc(kDstColor, kSrcColor);
            glDepthMask(GL_FALSE);
            models_.drawItem(d, eye, kPassModulating, time);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
}

}  // namespace vtr
