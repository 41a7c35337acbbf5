/*
 * Checks how the player picks a target and how the seeker locks on to it. Radar scan, contact
 * cycling, boresight and the list in front each end in human.lockedTarget. seekerUpdate() works
 * from that index, swings the seeker towards the unit and raises lockState from 0 through 1 to 2.
 * The tests call these functions without stepping the world, so nothing moves between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "weapons_fixture.h"

namespace {

using weaponstest::WeaponsWorld;
constexpr int kAir = sim::kCategoryAircraft;
constexpr int kGround = sim::kCategoryGround;
constexpr int kEnemy = sim::kSideEnemy;
constexpr int kFriend = sim::kSidePlayer;

TEST(WeaponsTargeting, SeekerLockRules) {
    const struct {
        int weapon;
        bool radar;
        int ammo;
        double dx, dz;
        int lock;
    } cases[] = {
        {1, false, 4, 10, 1000, 2},  // heat seeker needs no radar
        {2, false, 4, 10, 1000, 0},  // radar missile does
        {2, true, 4, 10, 1000, 2},
        {3, true, 4, 10, 1000, 0},    // bombs do not take airborne aircraft
        {0, true, 4, 10, 1000, 0},    // nor does the gun lock
        {1, false, 0, 10, 1000, 0},   // no ammunition
        {1, false, 4, 10, -1000, 0},  // behind
        {1, false, 4, 600, 1000, 0},  // outside the seeker's square
        {1, false, 4, 10, 4500, 0},   // beyond the weapon's range
    };
    for (const auto& c : cases) {
        WeaponsWorld f;
        const int t = f.add(kAir, kEnemy, c.dx, 0, c.dz);
        f.world.human.selectedWeapon = c.weapon;
        f.world.human.ammo[static_cast<size_t>(c.weapon)] = c.ammo;
        f.world.human.radarOn = c.radar ? 1 : 0;
        f.world.human.lockedTarget = t;
        // At 1000 wu the seeker swings about 7.67 wu to the side per update, so it reaches an
        // offset of 10 on the second one, and four leave room for the lock.
        for (int i = 0; i < 4; ++i)
            f.world.seekerUpdate();
        SCOPED_TRACE(testing::Message()
                     << "weapon " << c.weapon << " dx " << c.dx << " dz " << c.dz);
        EXPECT_EQ(f.world.human.lockState, c.lock);
        if (c.lock == 2) {
            EXPECT_DOUBLE_EQ(f.world.human.seekerLateral, c.dx);
            EXPECT_NEAR(f.world.human.seekerAzimuth, std::atan2(c.dx, c.dz), 1e-12);
        } else {
            EXPECT_EQ(f.world.human.seekerAzimuth, 0);
            EXPECT_EQ(f.world.human.seekerLateral, 0);
        }
    }
}

TEST(WeaponsTargeting, SeekerTracksBeforeItLocksAndDropsDestroyedTargets) {
    WeaponsWorld f;
    const int t = f.add(kAir, kEnemy, 100, 0, 1000);
    f.world.human.lockedTarget = t;
    f.world.seekerUpdate();
    EXPECT_EQ(f.world.human.lockState, 1);
    // One update turns the seeker by this fixed angle, to about 7.67 of the 100 wu needed. The
    // whole way is atan(0.1) / 0.00767, about 13 updates, well within the 21 made in all.
    const double slew = std::sin(0.007669903939428206) * 1000;
    EXPECT_NEAR(f.world.human.seekerLateral, slew, 1e-9);
    for (int i = 0; i < 20; ++i)
        f.world.seekerUpdate();
    EXPECT_EQ(f.world.human.lockState, 2);
    f.unit(t).destroyed = 1;
    f.world.seekerUpdate();
    EXPECT_EQ(f.world.human.lockedTarget, -1);
    EXPECT_EQ(f.world.human.lockState, 0);
}

TEST(WeaponsTargeting, RadarScanTakesTheNearestEnemiesInRange) {
    WeaponsWorld f;
    // Units are added out of distance order to show the sorting: about 1118, 2000, 3000 and 4000
    // wu, in any direction. The list stops at four, so the one at 6000 is left out, as are the
    // nearer friend and wreck, and the tank while weapon 1 is selected.
    const int far3000 = f.add(kAir, kEnemy, 0, 0, 3000);
    const int near = f.add(kAir, kEnemy, 500, 0, 1000);
    f.add(kAir, kFriend, 0, 0, 500);
    const int tank = f.add(kGround, kEnemy, 0, -1000, 800);
    const int behind = f.add(kAir, kEnemy, 0, 0, -2000);
    f.add(kAir, kEnemy, 0, 0, 20000);  // out of range
    const int side4000 = f.add(kAir, kEnemy, 4000, 0, 0);
    f.add(kAir, kEnemy, 0, 0, 6000);  // fifth
    const int wreck = f.add(kAir, kEnemy, 0, 0, 300);
    f.unit(wreck).destroyed = 1;
    // A lock on an earlier target must not carry over to the one the scan picks.
    f.world.human.lockState = 2;

    sim::radarScan(f.world);
    EXPECT_EQ(f.world.human.radarContacts, (std::vector<int32_t>{near, behind, far3000, side4000}));
    EXPECT_EQ(f.world.human.lockedTarget, near);
    EXPECT_EQ(f.world.human.lockState, 0);

    const struct {
        int direction;
        int expected;
    } steps[] = {{1, behind}, {1, far3000}, {-1, behind}, {-1, near}, {-1, side4000}, {1, near}};
    for (const auto& s : steps) {
        sim::cycleContact(f.world, s.direction);
        EXPECT_EQ(f.world.human.lockedTarget, s.expected);
    }
    // Without a current target even a step backwards gives the first contact, not the last.
    f.world.human.lockedTarget = -1;
    sim::cycleContact(f.world, -1);
    EXPECT_EQ(f.world.human.lockedTarget, near);

    // With bombs only goal subjects outside the failure section count.
    f.unit(tank).id = 77;
    f.unit(far3000).id = 78;
    f.world.mission.goals.push_back({1, 0, 77, 3, 0, 0, 0});
    f.world.mission.goals.push_back({1, 0, 78, 3, 3, 0, 0});
    f.world.human.selectedWeapon = 3;
    sim::radarScan(f.world);
    EXPECT_EQ(f.world.human.radarContacts, (std::vector<int32_t>{tank}));
    EXPECT_EQ(f.world.human.lockedTarget, tank);
}

TEST(WeaponsTargeting, BoresightTakesTheUnitNearestTheNose) {
    // At 1000 wu ahead, 100 to the side is about 5.7° off the nose and 150 about 8.5°, so the
    // friend wins the first row.
    const struct {
        std::vector<std::pair<double, int>> units;  // lateral offset at 1000 wu ahead, side
        int expected;                               // index among them, -1 none
    } cases[] = {
        {{{150, kEnemy}, {100, kFriend}}, 1},  // any side
        {{{-40, kEnemy}, {100, kEnemy}}, 0},
        {{{300, kEnemy}}, -1},  // about 16.7° off
    };
    for (const auto& c : cases) {
        WeaponsWorld f;
        std::vector<int> ids;
        for (const auto& [dx, side] : c.units)
            ids.push_back(f.add(kAir, side, dx, 0, 1000));
        sim::boresightLock(f.world);
        EXPECT_EQ(f.world.human.lockedTarget,
                  c.expected < 0 ? -1 : ids[static_cast<size_t>(c.expected)]);
    }
}

TEST(WeaponsTargeting, CycleTargetWalksTheListInFront) {
    WeaponsWorld f;
    const int a = f.add(kAir, kEnemy, 100, 0, 1000);
    const int tank = f.add(kGround, kEnemy, 0, -1000, 3000);
    f.add(kAir, kEnemy, 0, 0, -1000);  // behind
    const int b = f.add(kAir, kFriend, -300, 0, 2000);
    f.add(kAir, kEnemy, 700, 0, 1000);  // about 35° off
    const struct {
        int weapon;
        int direction;
        int expected;
    } steps[] = {{1, 1, a}, {1, 1, b}, {1, 1, a}, {1, -1, b}, {3, 1, tank}, {3, 1, tank}};
    for (const auto& s : steps) {
        f.world.human.selectedWeapon = s.weapon;
        sim::cycleTarget(f.world, s.direction);
        EXPECT_EQ(f.world.human.lockedTarget, s.expected);
    }
    // Here a step backwards without a target starts at the end of the list, unlike cycleContact().
    f.world.human.lockedTarget = -1;
    f.world.human.selectedWeapon = 1;
    sim::cycleTarget(f.world, -1);
    EXPECT_EQ(f.world.human.lockedTarget, b);
    f.unit(a).destroyed = f.unit(b).destroyed = 1;
    sim::cycleTarget(f.world, 1);
    EXPECT_EQ(f.world.human.lockedTarget, -1);
}

TEST(WeaponsTargeting, RadarSwitchNotices) {
    WeaponsWorld f;
    sim::toggleRadar(f.world);
    EXPECT_EQ(f.world.human.radarOn, 1);
    sim::toggleRadar(f.world);
    EXPECT_EQ(f.world.human.radarOn, 0);
    EXPECT_EQ(f.notices("RADAR ON"), 1);
    EXPECT_EQ(f.notices("RADAR OFF"), 1);
}

}  // namespace
