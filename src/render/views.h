// The 14 views with their targets and sub-views, and the selection rules between them.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "render/camera.h"

namespace vtr {

enum class ViewTarget { Player, Wingman, Missile, Target };

struct SubView {
    int mode = 0;
    const char* name = "";
};

struct ViewDefinition {
    ViewTarget target = ViewTarget::Player;
    int subViewCount = 1;
    std::array<SubView, 2> subViews{};
};

inline constexpr int kViewCount = 14;
inline constexpr int kFirstDisplayView = 8;
inline constexpr int kCockpitView = 1;
inline constexpr int kFullView = 2;
inline constexpr double kViewNameSeconds = 10.0;

const std::array<ViewDefinition, kViewCount>& viewTable();

// The current and previous view, every view's current sub-view and the camera they drive. The
// sub-views and the chase distance last for the whole run.
class ViewSelector {
public:
    using HasTarget = std::function<bool(ViewTarget)>;
    using Announce = std::function<void(const std::string& name)>;

    // False when the view has no target now (nothing changes).
    bool select(int view, bool announce, const HasTarget& hasTarget, const Announce& show);
    // No view is current until the next selection, which then cannot turn a sub-view over;
    // the previous view stays. firstSubView puts view 1 back on its first sub-view.
    void detach(bool firstSubView);
    bool detached() const { return current_ < 0; }

    int current() const { return current_; }
    int previous() const { return previous_; }
    int subView(int view) const;
    int mode() const { return modeOf(current_); }
    int modeOf(int view) const;
    const char* name() const;
    CameraState& camera() { return camera_; }
    const CameraState& camera() const { return camera_; }

private:
    void makeCurrent(int view);

    int current_ = kCockpitView;
    int previous_ = kCockpitView;
    std::array<int, kViewCount> subViews_{};
    CameraState camera_;
};

}  // namespace vtr
