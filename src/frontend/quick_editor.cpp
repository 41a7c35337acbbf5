/*
 * Keeps the rules for the quick-mission editor's values, which live in one flat array indexed by
 * EditorValue. Stepping takes its limits from rangeOf, while the text functions look the same
 * numbers up in the name tables, so a table and its range have to change together. When the
 * mission starts, toMissionOptions regroups the array into the simulation's record. Indices 17 to
 * 19 belong to no value: they do not step and show no text.
 */
#include "frontend/quick_editor.h"

#include <algorithm>

namespace vtr {

namespace {

// Entry 0 is "NONE" here and in the friendly and ground tables, which is why editorStartAllowed
// can test for non-zero.
constexpr std::array<const char*, 5> kEnemyTypes = {"NONE", "EF2000", "MIG-27", "MIG-29",
                                                    "SU-27"};
constexpr std::array<const char*, 4> kFriendlyTypes = {"NONE", "F-14", "F-15", "F-16"};
constexpr std::array<const char*, 4> kSkills = {"NOVICE", "INTERMEDIATE", "EXPERT", "ACE"};
constexpr std::array<const char*, 3> kGroundTargets = {"NONE", "CHEMICAL PLANT",
                                                       "NUCLEAR POWER PLANT"};
constexpr std::array<const char*, 4> kRegions = {"ISLAND", "SNOW", "DESERT", "JUNGLE"};
constexpr std::array<const char*, 5> kTimes = {"DAY", "NIGHT", "DAWN", "STORM", "SUNSET"};

// The defaults make an empty range, so a plain Range{} tells stepEditorValue to leave the index
// alone.
struct Range {
    int low = 0;
    int high = -1;  // high < low: no value at this index
    bool cycles = false;
};

Range rangeOf(int a) {
    if (a >= kEnemyType && a < kEnemyType + 4)
        return {0, 4, true};
    if (a >= kEnemySkill && a < kEnemySkill + 4)
        return {0, 3, true};
    // An aircraft count starts at 1 because a group is switched off by its type, NONE; the site
    // and gun counts below have no such type and use 0 for none.
    if (a >= kEnemyCount && a < kEnemyCount + 4)
        return {1, 8, false};
    switch (a) {
        case kGroundTarget:
            return {0, 2, true};
        case kSiteSkill:
        case kGunSkill:
            return {0, 3, true};
        case kSiteCount:
        case kGunCount:
            return {0, 8, false};
        case kFriendlyType:
        case kFriendlyType + 1:
            return {0, 3, true};
        case kFriendlySkill:
        case kFriendlySkill + 1:
            return {0, 3, true};
        case kFriendlyCount:
        case kFriendlyCount + 1:
            return {1, 4, false};
        case kRegion:
            return {0, 3, true};
        case kTimeOfDay:
            // Time of day is stored from 1, unlike the other named values, so editorValueText
            // subtracts 1 before looking up the name.
            return {1, 5, true};
        default:
            return {};
    }
}

template <size_t N>
const char* pick(const std::array<const char*, N>& names, int v) {
    // Clamping keeps the index inside the table whatever the value holds: 9 among the four skills
    // gives "ACE".
    return names[static_cast<size_t>(std::clamp(v, 0, static_cast<int>(N) - 1))];
}

}  // namespace

// What is not set here stays 0 from the member initialiser: no aircraft types, no ground target,
// no defences, first region. A fresh record therefore fails editorStartAllowed until something is
// chosen. Time of day must be set because 0 lies outside its range.
QuickMissionOptions::QuickMissionOptions() {
    for (int g = 0; g < 4; ++g) {
        values[static_cast<size_t>(kEnemySkill + g)] = 1;
        values[static_cast<size_t>(kEnemyCount + g)] = 2;
    }
    values[kSiteSkill] = 1;
    values[kGunSkill] = 1;
    for (int g = 0; g < 2; ++g) {
        values[static_cast<size_t>(kFriendlySkill + g)] = 1;
        values[static_cast<size_t>(kFriendlyCount + g)] = 2;
    }
    values[kTimeOfDay] = 1;
}

void stepEditorValue(QuickMissionOptions& o, int a, int delta) {
    if (a < 0 || a >= kEditorValueCount)
        return;
    const Range r = rangeOf(a);
    if (r.high < r.low)
        return;
    int& v = o.values[static_cast<size_t>(a)];
    v += delta;
    if (r.cycles) {
        const int span = r.high - r.low + 1;
        // The remainder of a negative number is negative in C++, so span is added and the
        // remainder taken again. Stepping the time of day back from 1 gives v = 0, then (-1 % 5 +
        // 5) % 5 = 4, and so 5, the last entry.
        v = r.low + ((v - r.low) % span + span) % span;
    } else {
        v = std::clamp(v, r.low, r.high);
    }
}

void chooseEditorAmmo(QuickMissionOptions& o, int row, int t) {
    if (row < 0 || row > 2 || t < 0 || t > 4)
        return;
    int& v = o.ammo[static_cast<size_t>(row)];
    if (row < 2) {
        // Choice t means a load of t + 1, and picking the current choice again takes one off. With
        // t = 0 the first pick gives 1 and the second gives 0, the way to empty the row.
        v = v == t + 1 ? t : t + 1;
    } else {
        // A negative count of bombs is no load at all.
        v = std::max(0, v == t - 1 ? t - 2 : t - 1);
    }
}

// Friendly groups do not count here: a mission with nothing but friendly aircraft set is refused.
bool editorStartAllowed(const QuickMissionOptions& o) {
    for (int g = 0; g < 4; ++g) {
        if (o.values[static_cast<size_t>(kEnemyType + g)] != 0)
            return true;
    }
    return o.values[kGroundTarget] != 0 || o.values[kSiteCount] > 0 || o.values[kGunCount] > 0;
}

std::string editorValueText(const QuickMissionOptions& o, int a, bool shortSkill) {
    if (a < 0 || a >= kEditorValueCount)
        return {};
    const int v = o.values[static_cast<size_t>(a)];
    auto skill = [&] {
        // Just skill 1 has a short form; the other skill names are the same in both modes.
        return std::string(shortSkill && v == 1 ? "INTERMED." : pick(kSkills, v));
    };
    if (a >= kEnemyType && a < kEnemyType + 4)
        return pick(kEnemyTypes, v);
    if (a >= kEnemySkill && a < kEnemySkill + 4)
        return skill();
    if ((a >= kEnemyCount && a < kEnemyCount + 4) || a == kSiteCount || a == kGunCount ||
        a == kFriendlyCount || a == kFriendlyCount + 1)
        return std::to_string(v);
    switch (a) {
        case kGroundTarget:
            return pick(kGroundTargets, v);
        case kSiteSkill:
        case kGunSkill:
        case kFriendlySkill:
        case kFriendlySkill + 1:
            return skill();
        case kFriendlyType:
        case kFriendlyType + 1:
            return pick(kFriendlyTypes, v);
        case kRegion:
            return pick(kRegions, v);
        case kTimeOfDay:
            return pick(kTimes, v - 1);
        default:
            return {};
    }
}

std::string editorMissionId(const QuickMissionOptions& o) {
    // Clamped so that the result names one of the four editor missions even if the stored region
    // is out of range; region 0 gives "QMC01".
    const int region = std::clamp(o.values[kRegion], 0, 3);
    return "QMC0" + std::to_string(region + 1);
}

sim::MissionOptions toMissionOptions(const QuickMissionOptions& o) {
    sim::MissionOptions m;
    auto v = [&o](int a) { return static_cast<int32_t>(o.values[static_cast<size_t>(a)]); };
    for (int g = 0; g < 4; ++g) {
        // A group's three numbers lie four apart in the value array: the second enemy group takes
        // values 1, 5 and 9. The braces fill type, skill and count in that order.
        m.foreign[static_cast<size_t>(g)] = {v(kEnemyType + g), v(kEnemySkill + g),
                                             v(kEnemyCount + g)};
    }
    for (int g = 0; g < 2; ++g) {
        m.friendly[static_cast<size_t>(g)] = {v(kFriendlyType + g), v(kFriendlySkill + g),
                                              v(kFriendlyCount + g)};
    }
    m.groundObjective = v(kGroundTarget);
    m.missileSiteSkill = v(kSiteSkill);
    m.missileSiteCount = v(kSiteCount);
    m.aaGunSkill = v(kGunSkill);
    m.aaGunCount = v(kGunCount);
    m.unused = 0;
    m.timeOfDay = v(kTimeOfDay);
    for (size_t k = 0; k < 3; ++k)
        m.startingAmmo[k] = static_cast<int32_t>(o.ammo[k]);
    return m;
}

}  // namespace vtr
