// The quick-mission editor's values and the options record they make for the mission start.
#pragma once

#include <array>
#include <string>

#include "sim/mission_types.h"

namespace vtr {

inline constexpr int kEditorValueCount = 28;

// Value indices (a of the areas 1000 + 2a and 1001 + 2a).
enum EditorValue : int {
    kEnemyType = 0,    // 0..3: groups 1..4
    kEnemySkill = 4,   // 4..7
    kEnemyCount = 8,   // 8..11
    kGroundTarget = 12,
    kSiteSkill = 13,
    kSiteCount = 14,
    kGunSkill = 15,
    kGunCount = 16,
    kFriendlyType = 20,   // 20, 21
    kFriendlySkill = 22,  // 22, 23
    kFriendlyCount = 24,  // 24, 25
    kRegion = 26,
    kTimeOfDay = 27,
};

struct QuickMissionOptions {
    std::array<int, kEditorValueCount> values{};
    std::array<int, 3> ammo{2, 4, 0};  // starting ammunition of weapons 1..3

    QuickMissionOptions();
};

// Steps value a by +1 or -1: cycling values wrap both ways, counts stop at their ends; indices
// that hold no value are left alone.
void stepEditorValue(QuickMissionOptions& o, int a, int delta);
// Choice t (0..4) of ammunition row 0..2.
void chooseEditorAmmo(QuickMissionOptions& o, int row, int t);
// An enemy aircraft group, a ground target or an air-defence count is set.
bool editorStartAllowed(const QuickMissionOptions& o);
// The text a value shows; short skill names where space is short.
std::string editorValueText(const QuickMissionOptions& o, int a, bool shortSkill = true);
// The editor mission of the region: "QMC01".."QMC04".
std::string editorMissionId(const QuickMissionOptions& o);
// The 28-field record of the mission start.
sim::MissionOptions toMissionOptions(const QuickMissionOptions& o);

}  // namespace vtr
