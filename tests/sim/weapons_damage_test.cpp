/*
 * Exercises sim::damage and sim::destroy on small worlds built by WeaponsWorld. Damage scales the
 * amount by a random factor, lowers hit points and passes a unit that has run out on to
 * destruction, which leaves a wreck, blasts, events, notices and kill counts. A unit already
 * destroyed is skipped by both calls. Randomness comes from the world's own generator, which lets
 * a test predict a draw or prove that none was made.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "weapons_fixture.h"

namespace {

using weaponstest::WeaponsWorld;

// 100 damage against 100 hit points: the factor (r + 32769) / 65536 reaches 1 only for
// r = 32767, so every other draw leaves the unit alive with 100 − loss.
TEST(WeaponsDamage, FactorDestroysOnlyAtItsTop) {
    WeaponsWorld f;
    const int u = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, -1000, 300);
    for (int i = 0; i < (1 << 20); ++i) {
        // Drawing from a copy shows the value damage() is about to use without moving the world's
        // generator. This holds only while damage() takes its factor from its first draw.
        std::mt19937 peek = f.world.rng;
        const uint32_t r = peek() & 0x7FFF;
        f.unit(u).hitPoints = 100;
        sim::damage(f.world, u, 100, sim::World::position(f.unit(u)), -1);
        if (r == 32767) {
            EXPECT_TRUE(f.unit(u).destroyed);
            return;
        }
        ASSERT_FALSE(f.unit(u).destroyed) << r;
        // The loss is rounded down. For r = 0 it is 100 * 32769 >> 16 = 50, and for r = 32766 it
        // is 99, which leaves 1 hit point.
        ASSERT_EQ(f.unit(u).hitPoints, 100 - ((100 * (static_cast<int>(r) + 32769)) >> 16));
    }
    FAIL() << "no top draw";
}

TEST(WeaponsDamage, PlayerHitNoticeAndDestroyedUnitsTakeNothing) {
    WeaponsWorld f;
    // The factor lies between one half and one, so 200 damage costs 100 to 200 points.
    sim::damage(f.world, 0, 200, sim::World::position(f.player()), -1);
    const int hp = f.player().hitPoints;
    ASSERT_GT(hp, 0);
    EXPECT_EQ(f.notices("You were hit! Airframe " + std::to_string(hp * 100 / 512) + "%"), 1);
    // A scratch that leaves 1 of 512 still reads as 1%.
    f.player().hitPoints = 2;
    sim::damage(f.world, 0, 1, sim::World::position(f.player()), -1);
    EXPECT_EQ(f.notices("You were hit! Airframe 1%"), 1);

    const int dead = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, -1000, 300);
    f.unit(dead).destroyed = 1;
    // Comparing generators catches even a draw whose result is thrown away, which would shift the
    // random numbers that follow.
    const auto before = f.world.rng;
    sim::damage(f.world, dead, 1000, {}, 0);
    sim::destroy(f.world, dead, {}, 0);
    EXPECT_EQ(f.unit(dead).hitPoints, 100);
    EXPECT_TRUE(f.world.rng == before);
    EXPECT_TRUE(f.world.wrecks.empty());
    sim::damage(f.world, 99, 10, {}, 0);  // no such unit
}

// An enemy loss counts as a kill even with no attacker, as the second row shows, but airKills,
// groundKills and the cheer need the player as attacker. Units of other sides still leave a wreck
// and a blast but score nothing.
TEST(WeaponsDamage, DestructionRecords) {
    const struct {
        int category;
        int side;
        bool onGround;
        int attacker;  // 0 the player, -1 none
        float blast;
        bool airborneWreck;
        bool cheer;
        int kills, airKills, groundKills;
    } cases[] = {
        {sim::kCategoryAircraft, sim::kSideEnemy, false, 0, 3.2f, true, true, 1, 1, 0},
        {sim::kCategoryAircraft, sim::kSideEnemy, true, -1, 3.2f, false, false, 1, 0, 0},
        {sim::kCategoryGround, sim::kSideEnemy, true, 0, 3.0f, false, false, 1, 0, 1},
        {sim::kCategoryStructure, sim::kSidePlayer, true, 0, 3.0f, false, false, 0, 0, 0},
        {sim::kCategoryAircraft, 8, false, 0, 3.2f, true, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        WeaponsWorld f;
        const int u = f.add(c.category, c.side, 0, 0, 500, c.onGround, "MIG29");
        const sim::V3 at = sim::World::position(f.unit(u));
        sim::destroy(f.world, u, at, c.attacker);
        // The counts of exactly one below depend on this second call doing nothing.
        sim::destroy(f.world, u, at, c.attacker);  // once per unit
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.side);
        EXPECT_TRUE(f.unit(u).destroyed);
        ASSERT_EQ(f.world.wrecks.size(), 1u);
        EXPECT_EQ(f.world.wrecks[0].unit, u);
        EXPECT_EQ(f.world.wrecks[0].airborne, c.airborneWreck ? 1 : 0);
        EXPECT_EQ(f.world.wrecks[0].debris, -1);
        ASSERT_EQ(f.world.blasts.size(), 1u);
        EXPECT_EQ(f.world.blasts[0].size, c.blast);
        EXPECT_EQ(f.events(2), 1);
        EXPECT_EQ(f.events(4), c.cheer ? 1 : 0);
        EXPECT_EQ(f.world.counters.kills, c.kills);
        EXPECT_EQ(f.notices("Hit: MIG29 destroyed"), c.kills);
        EXPECT_EQ(f.world.counters.airKills, c.airKills);
        EXPECT_EQ(f.world.counters.groundKills, c.groundKills);
    }
}

TEST(WeaponsDamage, PlayerShotDown) {
    WeaponsWorld f;
    const int enemy = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 500);
    f.player().hitPoints = 1;
    // At least 50 points are lost whatever the draw, so 1 hit point makes the outcome certain.
    sim::damage(f.world, 0, 100, sim::World::position(f.player()), enemy);
    EXPECT_TRUE(f.player().destroyed);
    EXPECT_EQ(f.world.human.flight.crashed, 1);
    EXPECT_EQ(f.world.human.flight.crashText, "You were shot down");
    EXPECT_EQ(f.blasts(3.2f), 1);
    // The player's loss adds this second blast to the usual aircraft one, and event 2, raised for
    // the other units, is absent.
    EXPECT_EQ(f.blasts(3.5f), 1);
    EXPECT_EQ(f.world.wrecks.size(), 1u);
    EXPECT_EQ(f.events(2), 0);
    // Blasts fade 1.1 s after they start.
    for (int i = 0; i < 44; ++i)
        f.step();
    // Both blasts must last through step 44 and be gone after step 45, so a change to the step
    // length or the age comparison shows up here.
    EXPECT_EQ(f.world.blasts.size(), 2u);
    f.step();
    EXPECT_TRUE(f.world.blasts.empty());
}

}  // namespace
