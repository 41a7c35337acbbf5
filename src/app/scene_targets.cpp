#include "app/scene_targets.h"

namespace vtr {

void SceneTargets::selectView(int view, bool showName) {
    scene_.selectView(world_, view, showName, [this](const std::string& name) {
        world_.postNotice(name, kViewNameSeconds);
    });
}

}  // namespace vtr
