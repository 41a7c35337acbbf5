/*
 * Passes view choices to the scene with its world and notice.
 */
#include "app/scene_targets.h"

namespace vtr {

void SceneTargets::selectView(int view, bool showName) {
    scene_.selectView(world_, view, showName, scene_.viewNameNotice());
}

}  // namespace vtr
