// Steering, target search and the formation tables of the native behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "ai_fixture.h"
#include "data/legacy_image.h"
#include "datakit/ai_tables_writer.h"
#include "sim/ai/formation_table.h"
#include "sim/ai/steering.h"
#include "sim/ai/target_search.h"
#include "sim/weapons.h"

namespace {

using aitest::AiWorld;
using namespace sim;

// Each row steers a fresh aircraft for one step at a point square to its right, so the wanted turn
// of pi/2 far exceeds the limit and the new heading equals the limit itself. That limit is the
// type's heading rate times the skill factor times the control effect.
TEST(AiSteering, TurnRateScalesWithSkillAndControlEffect) {
    struct Case {
        int skill;
        double speed;  // wu per step
        double factor;
        // Expected control effect: speed over the full-effect speed of 40 × 1024 / 65536 = 0.625,
        // held between 0.15 and 1. So 0.3125 gives 0.5, while 0.8 is capped at 1.
        double ce;
    };
    // The datakit control table reaches full effect at 40 × 1024 / 65536 wu per step.
    const Case cases[] = {
        {0, 0.8, 0.8, 1.0}, {1, 0.8, 0.85, 1.0},   {2, 0.8, 0.9, 1.0},
        {3, 0.8, 1.0, 1.0}, {3, 0.3125, 1.0, 0.5}, {3, 0.0, 1.0, 0.15},  // floor of the effect
        {7, 0.8, 1.0, 1.0},  // skills beyond the table use its last entry
    };
    for (const Case& c : cases) {
        AiWorld w;
        const int u = w.add(kCategoryAircraft, kSideEnemy, 0, 0, 500);
        w.unit(u).skill = c.skill;
        w.unit(u).speed = c.speed;
        const AircraftType& t = w.world.mission.aircraftTypes[0];
        // A point far to the right and level: the heading change is the full limit.
        const V3 p{w.unit(u).x + 5000, w.unit(u).y, w.unit(u).z};
        const AimErrors e = steerTo(w.world, w.unit(u), p, 0, false);
        const double limit = t.headingRate * kAngleUnit * c.factor * c.ce;
        // The returned bearing is the error found before the turn, so it stays pi/2 although the
        // heading has already moved by the limit.
        EXPECT_NEAR(e.bearing, std::numbers::pi / 2, 1e-12);
        EXPECT_NEAR(w.unit(u).heading, limit, 1e-12) << c.skill << " " << c.speed;
        // Roll aims at 64 times the turn, capped at 1.4 rad, and covers a sixteenth of the way in
        // one step. A turn of 0.01 rad aims at 0.64 and reaches 0.04; the cap applies from about
        // 0.0219 rad.
        EXPECT_NEAR(w.unit(u).roll, std::min(limit * 64, 1.4) * 0.0625, 1e-12);
        EXPECT_DOUBLE_EQ(w.unit(u).speed, c.speed);  // no speed change asked
    }
}

// The three steps share one aircraft, so the fields a step depends on are set again before it; the
// heading carries over.
TEST(AiSteering, SpeedAdjustAndCornerBleed) {
    AiWorld w;
    const int u = w.add(kCategoryAircraft, kSideEnemy, 0, 0, 500);
    const AircraftType& t = w.world.mission.aircraftTypes[0];
    Unit& a = w.unit(u);
    // Straight ahead below the corner speed: only the acceleration limit applies.
    a.speed = 0.5;
    steerTo(w.world, a, {a.x, a.y, a.z + 3000}, t.maxSpeed, true);
    EXPECT_NEAR(a.speed, 0.5 + t.acceleration / 65536.0, 1e-12);
    // A hard turn above the corner speed bleeds speed for the turn made.
    a.speed = 1.0;
    // The turn is measured from the heading, since the bleed follows the turn really made in the
    // step and not the larger bearing error.
    const double before = a.heading;
    // The asked speed is in 1/65536 wu per step, so 65536 equals the current 1.0 and leaves the
    // bleed as the sole change.
    steerTo(w.world, a, {a.x + 3000, a.y, a.z}, 65536.0, true);
    const double turn = a.heading - before;
    // A turn of 1024 angle units costs 1/65536 wu per step.
    EXPECT_NEAR(a.speed, 1.0 - std::abs(turn) / kAngleUnit / 1024.0 / 65536.0, 1e-12);
    // Pitch follows the elevation, clamped to 1 rad, within the pitch rate.
    a.pitch = 0;
    // Climbing 5000 over 10 wu puts the elevation near pi/2, past the clamp, so the pitch rate
    // decides the result. The 0.8 matches the factor for skill 0 in the turn test, and at about
    // 1.0 wu per step the control effect is full.
    steerTo(w.world, a, {a.x, a.y + 5000, a.z + 10}, 0, false);
    EXPECT_NEAR(a.pitch, t.pitchRate * kAngleUnit * 0.8, 1e-12);
}

TEST(AiSearch, SidesMasksSightAndVisibility) {
    struct Case {
        const char* what;
        int searcherSide;
        int targetSide;
        int targetCategory;
        bool targetOnGround;
        // Bit 0 admits airborne aircraft, bit 1 ground units and structures.
        int mask;
        double distance;
        // When set, the range is scaled by the target's visibility: 0.4 × 3040 = 1216 for side 2,
        // which is why 1200 is found and 1300 is not.
        bool weighted;
        bool expectFound;
    };
    constexpr int kAir = kCategoryAircraft;
    const Case cases[] = {
        {"enemy aircraft in range", kSidePlayer, kSideEnemy, kAir, false, 1, 3000, false, true},
        {"beyond range", kSidePlayer, kSideEnemy, kAir, false, 1, 3100, false, false},
        {"same side", kSideEnemy, kSideEnemy, kAir, false, 1, 1000, false, false},
        {"neutral never engaged", kSideEnemy, kSideNeutral, kAir, false, 1, 1000, false, false},
        {"inert never engaged", kSideEnemy, kSideInert, kAir, false, 1, 1000, false, false},
        {"further side is not enemy", kSidePlayer, 8, kAir, false, 1, 1000, false, false},
        {"ground unit needs bit 1", kSidePlayer, kSideEnemy, kCategoryGround, true, 1, 1000, false,
         false},
        {"ground unit with bit 1", kSidePlayer, kSideEnemy, kCategoryGround, true, 2, 1000, false,
         true},
        {"structure with bit 1", kSidePlayer, kSideEnemy, kCategoryStructure, true, 2, 1000, false,
         true},
        {"landed aircraft matches neither", kSidePlayer, kSideEnemy, kAir, true, 3, 1000, false,
         false},
        {"side 2 seen at 0.4", kSideEnemy, kSidePlayer, kAir, false, 1, 1300, true, false},
        {"side 2 within 0.4", kSideEnemy, kSidePlayer, kAir, false, 1, 1200, true, true},
        {"others seen at 1.0", kSidePlayer, kSideEnemy, kAir, false, 1, 3000, true, true},
    };
    for (const Case& c : cases) {
        AiWorld w;
        // Working 20000 wu from the player keeps unit 0 out of range, so a hit can come from the
        // row's own target alone.
        const int s = w.add(kAir, c.searcherSide, 0, 0, -20000);
        w.unit(s).targetMask = c.mask;
        const int t = w.add(c.targetCategory, c.targetSide, 0, 0, -20000 + c.distance, kAiRoute,
                            c.targetOnGround);
        EXPECT_EQ(search(w.world, s, 3040, c.weighted), c.expectFound ? t : -1) << c.what;
    }
}

TEST(AiSearch, PlayerVisibilityNearestAndSight) {
    AiWorld w;
    const int s = w.add(kCategoryAircraft, kSideEnemy, 0, 0, 2000);
    // Player 2000 wu away; radar off and doors closed: 0.4 × 3040 = 1216 < 2000.
    EXPECT_EQ(search(w.world, s, 3040, true), -1);
    w.world.human.radarOn = 1;
    w.world.human.bayDoor = 32;  // 0.25 + 0.75 = 1.0
    EXPECT_NEAR(visibility(w.world, 0), 1.0, 1e-12);
    // At visibility 1.0 the full 3040 applies and the player at 2000 is found; the result 0 is the
    // player's unit index.
    EXPECT_EQ(search(w.world, s, 3040, true), 0);

    // Two candidates 1000 wu away: the first in list order wins; a strictly nearer one replaces.
    const int a = w.add(kCategoryAircraft, kSidePlayer, 0, 0, 1000);
    const int b = w.add(kCategoryAircraft, kSidePlayer, 0, 0, 3000);
    EXPECT_EQ(search(w.world, s, 3040, false), a);
    w.unit(b).z -= 1;
    EXPECT_EQ(search(w.world, s, 3040, false), b);

    // A ridge between the searcher and the rest hides them.
    w.unit(b).destroyed = 1;
    std::vector<uint8_t> v(HeightField::kSampleCount, 0);
    for (int c = 0; c < HeightField::kSize; ++c)
        for (int r = 262; r < 266; ++r)
            v[static_cast<size_t>(r) * HeightField::kSize + static_cast<size_t>(c)] = 255;
    w.field.assign(v);
    // Moves a off its spot 1000 wu from the searcher to the far side of the ridge.
    w.unit(a).z = aitest::kBaseZ;
    EXPECT_EQ(search(w.world, s, 3040, false), -1);
}

// The search through the step's index, nearest cells first, picks what the scan of the whole
// list picks, over a crowd of both sides behind ridges that hide many of the nearest.
TEST(AiSearch, TheIndexedSearchPicksWhatTheScanPicks) {
    AiWorld w;
    std::vector<uint8_t> v(HeightField::kSampleCount, 0);
    // Ridges every 10 samples (1280 wu) across z, high enough to hide units flying at 1000.
    for (int c = 0; c < HeightField::kSize; ++c)
        for (int r = 0; r < HeightField::kSize; r += 10)
            v[static_cast<size_t>(r) * HeightField::kSize + static_cast<size_t>(c)] = 255;
    w.field.assign(v);
    // A fixed seed lets a failing searcher and range be run again on the same crowd.
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> around(-6000, 6000);
    for (int i = 0; i < 600; ++i) {
        const int u = w.add(i % 5 == 0 ? kCategoryGround : kCategoryAircraft,
                            i % 2 ? kSidePlayer : kSideEnemy, around(rng), around(rng) / 20,
                            around(rng));
        // Destroyed units stay in the list, so both searches have to pass over them.
        w.unit(u).destroyed = i % 11 == 0 ? 1 : 0;
        w.unit(u).targetMask = i % 3 == 0 ? 3 : 1;
    }
    const double ranges[] = {700, 3040, 5700};
    int found = 0;
    for (size_t s = 1; s < w.world.units.size(); s += 7) {
        for (const double range : ranges) {
            for (const bool weighted : {false, true}) {
                // This call must come before the grid is built, as it stands for the scan of the
                // list; the same call after the build goes through the index.
                const int32_t scanned = search(w.world, static_cast<int32_t>(s), range, weighted);
                w.world.searchGrid.build(
                    w.world.units, [](const Unit&, int32_t) { return true; },
                    [](const Unit&) { return 0.0; }, 512, World::searchTag);
                const int32_t indexed = search(w.world, static_cast<int32_t>(s), range, weighted);
                // Releasing the grid sends the next round's first search back to the list.
                w.world.searchGrid.release();
                EXPECT_EQ(indexed, scanned) << "searcher " << s << " range " << range;
                found += scanned >= 0;
            }
        }
    }
    // Guards against an empty pass, where both searches agree merely because neither finds
    // anything.
    EXPECT_GT(found, 100);
}

TEST(AiFormationTable, RoundTripAndFallbacks) {
    datakit::ImageWriter writer;
    const datakit::FormationSets sets = datakit::defaultFormations();
    datakit::putFormationTables(writer, sets);
    vtr::LegacyImage image;
    ASSERT_TRUE(image.assign(writer.build()));
    for (int set = 0; set < kFormationSets; ++set) {
        for (int slot = 1; slot <= datakit::kFormationSlotsPerSet; ++slot) {
            const FormationOffset o = formationOffset(&image, set, slot);
            // Slots count from 1 but the array from 0, hence slot - 1.
            const auto& r = sets[static_cast<size_t>(set)][static_cast<size_t>(slot - 1)];
            EXPECT_NEAR(o.lateral, r.lateral, 1e-4);
            EXPECT_NEAR(o.vertical, r.vertical, 1e-4);
            EXPECT_NEAR(o.longitudinal, r.longitudinal, 1e-4);
        }
    }
    struct Case {
        const char* what;
        uint32_t tableOffset;  // written for set 0
        int set;
        int slot;
    };
    const Case fallbacks[] = {
        {"slot 0", datakit::kFormationDataOffset, 0, 0},
        {"set 8", datakit::kFormationDataOffset, 8, 1},
        {"negative set", datakit::kFormationDataOffset, -1, 1},
        {"entry at the floor", kFormationEntryFloor, 0, 1},
        {"entry past the end", 0xFFFFFFF0u, 0, 2},
        {"entry straddling the end", static_cast<uint32_t>(datakit::ImageWriter::kValidSize - 8), 0,
         1},
    };
    for (const Case& c : fallbacks) {
        datakit::ImageWriter bad;
        // Fills the first offset in the table, the one for set 0.
        bad.putU32(kFormationTableOffsets, c.tableOffset);
        // Puts a huge value at the floor, so reading an entry there would show up as a wild offset
        // and not pass for the fallback.
        bad.putI32(kFormationEntryFloor, 0x7FFFFFFF);
        vtr::LegacyImage img;
        ASSERT_TRUE(img.assign(bad.build()));
        const FormationOffset o = formationOffset(&img, c.set, c.slot);
        // The fallback alternates sides by the slot's lowest bit: odd slots get 20, even ones,
        // slot 0 included, get -20.
        EXPECT_EQ(o.lateral, (c.slot & 1) ? 20.0 : -20.0) << c.what;
        EXPECT_EQ(o.vertical, 0.0) << c.what;
        EXPECT_EQ(o.longitudinal, -16.0) << c.what;
    }
    // A null image is allowed and gives the same fallback; slot 3 is odd, hence 20.
    EXPECT_EQ(formationOffset(nullptr, 0, 3).lateral, 20.0);
}

}  // namespace
