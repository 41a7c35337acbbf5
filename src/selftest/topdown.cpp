/*
 * Hangs a camera over a world position, with the height counted from the ground there and not from
 * the unit.
 */
#include "selftest/topdown.h"

#include <cmath>

#include "render/scene.h"
#include "sim/world.h"

namespace vtr {

void placeTopDownCamera(CameraState& camera, const sim::World& world, const GroundQuery& ground,
                        double height) {
    constexpr double kDefaultHeight = 1500.0;
    if (!std::isfinite(height) || height <= 0) {
        height = kDefaultHeight;
    }
    sim::V3 at{0, 0, 0};
    if (const sim::Unit* p = world.player()) {
        at = sim::V3{p->x, p->y, p->z} * kMetresPerWu;
    }
    const double groundY = ground ? ground(at.x, at.z) : worldGroundMetres(world, at.x, at.z);
    camera.position = {at.x, groundY + height, at.z};
    camera.forward = {0, -1, 0};
    // The view runs along the vertical axis, so the up vector has to be a horizontal one.
    camera.up = {0, 0, 1};
    camera.initialised = true;
}

}  // namespace vtr
