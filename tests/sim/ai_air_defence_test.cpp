// Missile sites and anti-aircraft guns of the ground air defence.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ai_fixture.h"
#include "sim/ai/air_defence.h"
#include "sim/weapons.h"

namespace {

using aitest::AiWorld;
using namespace sim;

constexpr double kPi = std::numbers::pi;

// A missile site on the ground under the player's route, 1000 wu below and `ahead` wu ahead of
// the player, with two launchers facing east and north.
struct SiteWorld {
    AiWorld w;
    int site = -1, east = -1, north = -1;

    explicit SiteWorld(double ahead = 0) {
        site = w.add(kCategoryGround, kSideEnemy, 0, -1000, ahead);
        east = w.add(kCategoryGround, kSideEnemy, 30, -1000, ahead);
        north = w.add(kCategoryGround, kSideEnemy, 0, -1000, ahead + 30);
        w.unit(site).subtype = 2;
        w.unit(east).subtype = w.unit(north).subtype = 1;
        w.unit(east).heading = kPi / 2;
        w.unit(north).heading = 0;
        w.unit(site).launchers = {east, north};
        w.unit(site).id = 0;  // its turn on every multiple of 32
    }
    void runAt(int32_t step) {
        w.world.stepCount = step;
        w.world.groundAirDefence();
    }
};

TEST(AiAirDefence, SiteLaunchesFromTheBestLauncherAtMostEvery4800Steps) {
    // The player 1000 wu north and 1000 wu up: visibility 0.4 gives 1520 wu of reach.
    SiteWorld s(-1000);
    s.runAt(31);
    EXPECT_TRUE(s.w.world.missiles.empty());  // not the site's turn
    s.runAt(32);
    ASSERT_EQ(s.w.world.missiles.size(), 1u);
    const Missile& m = s.w.world.missiles[0];
    EXPECT_EQ(m.weapon, kWeaponSiteMissile);
    EXPECT_EQ(m.owner, s.north);  // the target's bearing is north
    EXPECT_EQ(m.target, 0);
    EXPECT_EQ(m.drop, 0);
    EXPECT_EQ(m.proximityArmed, 0);
    EXPECT_NEAR(m.pitch, kSiteElevation, 1e-12);
    EXPECT_NEAR(std::abs(wrapAngle(m.heading)), 0.0, 1e-9);
    EXPECT_EQ(s.w.unit(s.north).lastLaunchStep, 32);

    // The next turns use the other launcher, then nothing until the first one has reloaded.
    s.runAt(64);
    ASSERT_EQ(s.w.world.missiles.size(), 2u);
    EXPECT_EQ(s.w.world.missiles[1].owner, s.east);
    s.runAt(32 + 4768);  // 4768 steps after the first launch
    EXPECT_EQ(s.w.world.missiles.size(), 2u);
    s.runAt(32 + 4800);
    ASSERT_EQ(s.w.world.missiles.size(), 3u);
    EXPECT_EQ(s.w.world.missiles[2].owner, s.north);
}

TEST(AiAirDefence, SiteSilentCases) {
    struct Case {
        const char* what;
        double ahead;
        bool radarOn;
        bool siteArmed;
        bool launchersDestroyed;
        bool playerOnGround;
        bool expectLaunch;
    };
    const Case cases[] = {
        {"player hidden by low visibility", -1800, false, true, false, false, false},
        {"radar on shows the player", -1800, true, true, false, false, true},
        {"unarmed site", -1000, false, false, false, false, false},
        {"launchers destroyed", -1000, false, true, true, false, false},
        {"player on the ground", -1000, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SiteWorld s(c.ahead);
        s.w.world.human.radarOn = c.radarOn ? 1 : 0;
        s.w.unit(s.site).armed = c.siteArmed ? 1 : 0;
        s.w.unit(s.east).destroyed = s.w.unit(s.north).destroyed = c.launchersDestroyed ? 1 : 0;
        s.w.world.units[0].onGround = c.playerOnGround ? 1 : 0;
        s.runAt(32);
        EXPECT_EQ(s.w.world.missiles.size(), c.expectLaunch ? 1u : 0u) << c.what;
    }
}

TEST(AiAirDefence, SiteNeedsSightFromJustAboveIt) {
    SiteWorld s(-1000);
    // A wall of ground between the site (z ≈ 31768) and the player (z = 32768).
    std::vector<uint8_t> v(HeightField::kSampleCount, 0);
    for (int c = 0; c < HeightField::kSize; ++c)
        v[static_cast<size_t>(252) * HeightField::kSize + static_cast<size_t>(c)] = 255;
    s.w.field.assign(v);
    s.runAt(32);
    EXPECT_TRUE(s.w.world.missiles.empty());
}

TEST(AiAirDefence, GunLeadsAndFiresAtAircraftInRange) {
    struct Case {
        const char* what;
        double dx, dy, dz;  // player relative to the gun
        double gunHeading;
        bool expectShot;
        double expectHeading;
    };
    const Case cases[] = {
        {"straight north, in range", 0, 800, 600, 0, true, 0},
        {"beyond 1140 wu", 0, 800, 900, 0, false, 0},
        {"east: the turn is limited to 45°", 800, 600, 0, 0, true, kPi / 4},
    };
    for (const Case& c : cases) {
        AiWorld w;
        const int gun = w.add(kCategoryGround, kSideEnemy, -c.dx, -c.dy, -c.dz);
        w.unit(gun).subtype = 0;
        w.unit(gun).heading = c.gunHeading;
        w.unit(gun).id = 0;
        w.world.human.flight.velocity = {0, 0, 1.5};
        w.world.stepCount = 64;
        w.world.groundAirDefence();
        ASSERT_EQ(w.world.bullets.size(), c.expectShot ? 1u : 0u) << c.what;
        if (!c.expectShot)
            continue;
        const Bullet& b = w.world.bullets[0];
        EXPECT_TRUE(b.groundFire) << c.what;
        EXPECT_EQ(b.owner, gun);
        EXPECT_NEAR(std::hypot(b.vx, b.vy, b.vz), kGunMuzzleSpeed, 1e-9) << c.what;
        EXPECT_NEAR(w.unit(gun).heading, c.expectHeading, 1e-9) << c.what;
        ASSERT_FALSE(w.world.events.empty());
        EXPECT_EQ(w.world.events.back().kind, 22);
        if (c.dx == 0) {
            // Lead: distance / 3 steps of the player's velocity ahead of it.
            const double d = std::hypot(c.dy, c.dz);
            const double elevation = std::atan2(c.dy, c.dz + 1.5 * d / 3);
            EXPECT_NEAR(std::atan2(b.vy, b.vz), elevation, 1e-9) << c.what;
        }
    }
}

}  // namespace
