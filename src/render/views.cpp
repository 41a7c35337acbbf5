/*
 * Keeps a fixed table of views and moves a selector and its camera between them. select checks
 * that the view has a target, works out the view or sub-view to show, and leaves the switch to
 * makeCurrent, which also resets the camera. detach leaves no view current, and the lookups then
 * fall back to the cockpit mode and an empty name.
 */
#include "render/views.h"

namespace vtr {
namespace {

constexpr ViewDefinition one(ViewTarget t, int mode, const char* name) {
    return {t, 1, {SubView{mode, name}, SubView{}}};
}
constexpr ViewDefinition two(ViewTarget t, int m0, const char* n0, int m1, const char* n1) {
    return {t, 2, {SubView{m0, n0}, SubView{m1, n1}}};
}

// The position is the view number, so kCockpitView and kFirstDisplayView must follow any change of
// order.
constexpr std::array<ViewDefinition, kViewCount> kViews = {
    one(ViewTarget::Player, kModeVirtual, "PLAYER VIRTUAL"),
    two(ViewTarget::Player, kModeCockpit, "PLAYER COCKPIT", kModeFullView, "PLAYER FULL VIEW"),
    one(ViewTarget::Player, kModeChase, "PLAYER EXTERNAL"),
    one(ViewTarget::Player, kModeFlyby, "PLAYER FLYBY"),
    one(ViewTarget::Player, kModePadlock, "PADLOCK VIEW"),
    two(ViewTarget::Wingman, kModeChase, "WINGMAN EXTERNAL", kModeFlyby, "WINGMAN FLYBY"),
    two(ViewTarget::Missile, kModeFlyby, "MISSILE FLYBY", kModeChase, "MISSILE EXTERNAL"),
    two(ViewTarget::Target, kModeChase, "TARGET EXTERNAL", kModeFlyby, "TARGET FLYBY"),
    one(ViewTarget::Player, kModeDisplay, "HUD REPEATER"),
    one(ViewTarget::Player, kModeDisplay, "ARTIFICIAL HORIZON"),
    one(ViewTarget::Player, kModeDisplay, "DEFENSE DISPLAY"),
    one(ViewTarget::Player, kModeDisplay, "NAVIGATION DISPLAY"),
    one(ViewTarget::Player, kModeDisplay, "ATTACK DISPLAY"),
    one(ViewTarget::Player, kModeDisplay, "STORES DISPLAY"),
};

bool validView(int view) {
    return view >= 0 && view < kViewCount;
}

}  // namespace

const std::array<ViewDefinition, kViewCount>& viewTable() {
    return kViews;
}

int ViewSelector::subView(int view) const {
    return validView(view) ? subViews_[view] : 0;
}

// Also answers for view -1, so mode() gives the cockpit mode while detached.
int ViewSelector::modeOf(int view) const {
    if (!validView(view))
        return kModeCockpit;
    return kViews[view].subViews[subViews_[view]].mode;
}

const char* ViewSelector::name() const {
    return validView(current_) ? kViews[current_].subViews[subViews_[current_]].name : "";
}

// hasTarget must hold a callable, as it is called untested; an empty show is allowed.
bool ViewSelector::select(int view, bool announce, const HasTarget& hasTarget,
                          const Announce& show) {
    // A display view pressed again hands back to the view before it, which can be reached only
    // once, so the loop runs at most twice.
    for (int round = 0; round < 2; ++round) {
        if (!validView(view) || !hasTarget(kViews[view].target))
            return false;
        if (view == current_) {
            if (view >= kFirstDisplayView) {
                // With view 9 current and 3 previous, choosing 9 again goes to 3 and makes 9 the
                // previous view. If the previous view is also a display, the cockpit is used
                // instead. The second round tests the new view's target as well.
                view = previous_ < kFirstDisplayView ? previous_ : kCockpitView;
                continue;
            }
            // A view with one sub-view stays at 0; one with two alternates between 0 and 1.
            subViews_[view] = (subViews_[view] + 1) % kViews[view].subViewCount;
        } else if (current_ >= 0) {
            previous_ = current_;
        }
        makeCurrent(view);
        if (announce && show)
            show(name());
        return true;
    }
    return false;
}

// Reads the sub-view through modeOf, so subViews_ must be updated before this call.
void ViewSelector::makeCurrent(int view) {
    current_ = view;
    const int m = modeOf(view);
    resetLookFor(camera_, m);
    camera_.flybyValid = false;
    camera_.initialised = false;
    camera_.inside = isInsideMode(m);
}

// A second detach in a row keeps previous_, because current_ is then already -1.
void ViewSelector::detach(bool firstSubView) {
    if (firstSubView)
        subViews_[kCockpitView] = 0;
    if (current_ >= 0)
        previous_ = current_;
    current_ = -1;
    camera_.initialised = false;
}

}  // namespace vtr
