/*
 * Follows shots from the trigger to their end: bay doors and ammunition, weapon selection, missile
 * and bomb flight, decoys, and gun bullets. A test makes a shot in one of two ways: it holds fire
 * through the fixture's step(), which runs the player's doors, pause and ammunition, or it calls
 * sim::launch or sim::fireGun, which put the shot straight into the world. The fixture's step()
 * then moves missiles and bullets without the flight model and the AI, so targets stay where the
 * test put them. Results are read from the world's lists and counters, and from notices and events
 * that pile up over a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "weapons_fixture.h"

namespace {

using weaponstest::WeaponsWorld;

// Steps with fire held until the selected weapon leaves; the step count it took, or -1.
int stepsToRelease(WeaponsWorld& f, int limit = 100) {
    // Only growth of the missile list counts as a release, so missiles already in flight must last
    // through the wait: if one ends meanwhile, the new one just restores the old size and goes
    // unseen. Bombs share this list, but gun rounds do not, so with the gun selected the result is
    // -1.
    const size_t before = f.world.missiles.size();
    for (int i = 1; i <= limit; ++i) {
        f.step(true);
        if (f.world.missiles.size() > before)
            return i;
    }
    return -1;
}

TEST(WeaponsLaunch, BayDoorsDelayTheFirstLaunchAndNotTheSecond) {
    WeaponsWorld f;
    // Starting from closed doors costs 32 steps. The second launch finds the doors still partly
    // open, which is why it is quicker and why the count of door events stays at 1 to the end of
    // the test.
    EXPECT_EQ(stepsToRelease(f), 32);
    EXPECT_EQ(f.events(26), 1);  // the doors opened once
    EXPECT_EQ(f.world.human.ammo[1], 3);
    EXPECT_EQ(f.world.counters.missilesFired, 1);
    EXPECT_EQ(f.world.counters.missilesBySide[sim::kSidePlayer], 1);
    const sim::Missile& m = f.world.missiles.back();
    EXPECT_EQ(m.drop, 20 - 1);  // its first drop step ran in the launch step
    // Missile speed is fixed point with 16 fraction bits: the player's 1.5 becomes 1.5 * 65536 =
    // 98304. The missile leaves at its launcher's speed and gains none in its first drop step.
    EXPECT_EQ(m.speed, static_cast<int32_t>(1.5 * 65536));
    EXPECT_EQ(f.event(6)->pitch, 1.0);

    // The pause of 20 steps lets the doors close to 13; from there 18 more steps pass 31.
    EXPECT_EQ(stepsToRelease(f), 20 + 18);
    EXPECT_EQ(f.events(26), 1);
    EXPECT_EQ(f.world.human.ammo[1], 2);
}

TEST(WeaponsLaunch, NothingLeavesOnTheGroundOrWithoutAmmunition) {
    WeaponsWorld ground(true);
    // Fire is held for 64 steps, twice the 32 a launch takes in the air, so a late release would
    // show too. The doors stay shut and the sequence stays at -1, so the ground leaves no
    // half-started launch behind.
    EXPECT_EQ(stepsToRelease(ground, 64), -1);
    EXPECT_EQ(ground.world.human.bayDoor, 0);
    EXPECT_EQ(ground.world.human.launchSequence, -1);

    WeaponsWorld empty;
    // The other weapons still have rounds, so this also shows that an empty weapon blocks the
    // launch instead of passing it to another one.
    empty.world.human.ammo[1] = 0;
    EXPECT_EQ(stepsToRelease(empty, 64), -1);
}

TEST(WeaponsLaunch, LastRoundSelectsTheNextWeaponAndBombsCountApart) {
    WeaponsWorld f;
    // One round of weapon 2 and none of weapon 1, so the change after the last round has to pass
    // over an empty weapon on its way down.
    f.world.human.ammo = {480, 0, 1, 6};
    f.world.human.selectedWeapon = 2;
    ASSERT_GT(stepsToRelease(f), 0);
    EXPECT_EQ(f.world.human.ammo[2], 0);
    EXPECT_EQ(f.world.human.selectedWeapon, 0);  // 2 → 1 (empty) → gun
    EXPECT_EQ(f.notices("Fegyver: CANNON"), 1);
    EXPECT_EQ(f.world.counters.missilesFired, 1);

    // Writing the field bypasses selectWeapon(). The bomb goes through the same firing sequence
    // and into the same missile list, but it raises bombsDropped and leaves missilesFired at 1.
    f.world.human.selectedWeapon = 3;
    ASSERT_GT(stepsToRelease(f), 0);
    EXPECT_EQ(f.world.counters.bombsDropped, 1);
    EXPECT_EQ(f.world.counters.missilesFired, 1);
    EXPECT_EQ(f.world.human.ammo[3], 5);
}

TEST(WeaponsLaunch, NextAndSelectWeapon) {
    WeaponsWorld f;
    f.world.human.ammo = {480, 0, 2, 6};
    f.world.human.selectedWeapon = 3;
    // The lock is set once, before the loop, so the first call is the one that shows a weapon
    // change dropping it.
    f.world.human.lockState = 2;
    // The selection goes down and skips the empty weapon 1: 3 → 2 → 0. From the gun it wraps to 3,
    // then goes on to 2.
    const struct { int expected; } nexts[] = {{2}, {0}, {3}, {2}};
    for (const auto& c : nexts) {
        sim::nextWeapon(f.world);
        EXPECT_EQ(f.world.human.selectedWeapon, c.expected);
        EXPECT_EQ(f.world.human.lockState, 0);
    }
    // An index above 3 wraps round, so 5 selects weapon 1. Unlike nextWeapon(), a direct selection
    // accepts a weapon without rounds: ammo[1] is 0 here.
    sim::selectWeapon(f.world, 5);
    EXPECT_EQ(f.world.human.selectedWeapon, 1);
    EXPECT_EQ(f.notices("Fegyver: HEAT SEEKER"), 1);
    // Two notices, because the loop above reached weapon 2 twice.
    EXPECT_EQ(f.notices("Fegyver: RADAR MISSILE"), 2);
}

TEST(WeaponsLaunch, LaunchAtThePlayerWarnsAndCountsForTheMusic) {
    WeaponsWorld f;
    const int site = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, -990, 3000);
    // The site is at y = 1000 - 990 = 10. The last argument, false, asks for no drop phase, and no
    // step follows, so the checks see the missile just as launch() leaves it.
    sim::launch(f.world, site, 4, 0, 0, 1.1, 0, false);
    ASSERT_EQ(f.world.missiles.size(), 1u);
    const sim::Missile& m = f.world.missiles[0];
    EXPECT_EQ(m.drop, 0);
    EXPECT_EQ(m.proximityArmed, 0);         // the site missile arms at top speed
    EXPECT_DOUBLE_EQ(m.y, f.unit(site).y);  // a ground launch starts where the launcher stands
    EXPECT_EQ(f.world.counters.missilesBySide[sim::kSideEnemy], 1);
    EXPECT_EQ(f.notices("MISSILE LAUNCH! (G: countermeasures)"), 1);
    ASSERT_NE(f.event(16), nullptr);
    EXPECT_EQ(f.event(16)->positional, 0);
    EXPECT_EQ(f.event(6)->pitch, 1.25);
    // One launch at the player adds 4. Taking the counters also clears them, so the second call
    // gives 0, and a second reader in the same round would miss the shots.
    const sim::ShotCounters c = sim::takeShotCounters(f.world);
    EXPECT_EQ(c.atPlayer, 4);
    EXPECT_EQ(sim::takeShotCounters(f.world).atPlayer, 0);
}

TEST(WeaponsLaunch, AircraftLaunchStartsBelowTheFuselageAGroundLaunchWhereItStands) {
    WeaponsWorld f;
    const int jet = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 500, 3000);
    const int site = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, -990, 3000);
    // The jet is at y = 1500, so its missile starts at 1499.5. The last argument, true, asks for
    // the 20 drop steps that the site's launch goes without.
    sim::launch(f.world, jet, 1, 0, 0, 0, 0, true);
    sim::launch(f.world, site, 4, 0, 0, 1.1, 0, false);
    ASSERT_EQ(f.world.missiles.size(), 2u);
    EXPECT_DOUBLE_EQ(f.world.missiles[0].y, f.unit(jet).y - 0.5);
    EXPECT_EQ(f.world.missiles[0].drop, 20);
    EXPECT_DOUBLE_EQ(f.world.missiles[1].y, f.unit(site).y);
    // The site's missile climbs out instead of dying in the ground at its first step.
    f.step();
    ASSERT_EQ(f.world.missiles.size(), 2u);
    EXPECT_GT(f.world.missiles[1].y, f.unit(site).y);
}

TEST(WeaponsLaunch, AcceleratingMissileFliesStraightThenTurns) {
    WeaponsWorld f;
    // Seen from the launcher, the target is atan(300 / 2050), about 8°, towards +x. A missile that
    // steers must therefore gain a positive heading, while one that does not keeps exactly the 0
    // it was launched with.
    const int target = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 300, 0, 2000);
    const int launcher = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, 0, -50);
    sim::launch(f.world, launcher, 1, target, 0, 0, 0, false);
    const sim::WeaponType& type = f.world.mission.weaponTypes[1];
    bool turned = false;
    for (int i = 0; i < 60 && !f.world.missiles.empty(); ++i) {
        // The speed is read before the step, because the step that reaches top speed still begins
        // below it and must fly straight.
        const bool accelerating = f.world.missiles[0].speed < type.maxSpeed;
        f.step();
        ASSERT_FALSE(f.world.missiles.empty());
        const sim::Missile& m = f.world.missiles[0];
        if (accelerating)
            EXPECT_EQ(m.heading, 0) << "step " << i;
        else
            turned = turned || m.heading > 0;
        EXPECT_EQ(f.unit(target).irMissileWarning, 1);
    }
    // Without this check the test would also pass if the missile were still accelerating after all
    // 60 steps.
    EXPECT_TRUE(turned);
}

TEST(WeaponsLaunch, GuidedMissileDropsBoostsGuidesAndHits) {
    WeaponsWorld f;
    const int target = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 6, 4, 700);
    // Plenty of hit points, so that the loss measured at the end shows the damage and is not cut
    // short by the unit's destruction.
    f.unit(target).hitPoints = f.unit(target).maxHitPoints = 1000;
    // The lock is set by hand to skip its build-up, but step() still updates the seeker on even
    // steps. The target therefore has to stay lockable: ahead, in range and near the nose.
    f.world.human.lockedTarget = target;
    f.world.human.lockState = 2;
    ASSERT_EQ(stepsToRelease(f), 32);
    const double releaseY = f.world.missiles[0].y;
    // The launch step used up the first of the 20 drop steps, so 19 more bring the count to 0.
    for (int i = 0; i < 19; ++i)
        f.step();
    ASSERT_EQ(f.world.missiles.size(), 1u);
    EXPECT_EQ(f.world.missiles[0].drop, 0);
    EXPECT_LT(f.world.missiles[0].y, releaseY - 1.0);  // fell clear of the aircraft
    for (int i = 0; i < 400 && !f.world.missiles.empty(); ++i)
        f.step();
    EXPECT_TRUE(f.world.missiles.empty());
    // The blast size tells how a shot ended: 2.5 for a missile that hits a unit, 2.0 for one that
    // meets the ground, 4.0 for a bomb. A missile whose life runs out leaves none.
    EXPECT_EQ(f.blasts(2.5f), 1);
    EXPECT_EQ(f.world.counters.missileHits, 1);
    const int loss = 1000 - f.unit(target).hitPoints;
    // The loss is checked only within bounds, from half the weapon's damage to all of it.
    EXPECT_GE(loss, f.world.mission.weaponTypes[1].damage / 2);
    EXPECT_LE(loss, f.world.mission.weaponTypes[1].damage);
}

TEST(WeaponsLaunch, MissileEndsAtItsLifeOrInTheGround) {
    WeaponsWorld f;
    const int launcher = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 500);
    // Target -1 means no guidance. Diving at 0.7 rad from a height of 1000 wu, a straight path
    // meets the flat ground after 1000 / sin(0.7), about 1550 wu.
    sim::launch(f.world, launcher, 1, -1, 0, -0.7, 0, false);
    for (int i = 0; i < 2000 && !f.world.missiles.empty(); ++i)
        f.step();
    EXPECT_TRUE(f.world.missiles.empty());
    EXPECT_EQ(f.blasts(2.0f), 1);

    WeaponsWorld g;
    // Set before launch(), which gives the missile a life count of its own. With 10, the missile
    // is still there after nine steps and gone on the tenth.
    g.world.mission.weaponTypes[1].life = 10;
    sim::launch(g.world, g.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 500), 1, -1, 0, 0.2,
                0, false);
    for (int i = 0; i < 9; ++i)
        g.step();
    EXPECT_EQ(g.world.missiles.size(), 1u);
    g.step();
    EXPECT_TRUE(g.world.missiles.empty());
    EXPECT_TRUE(g.world.blasts.empty());
}

// A missile at top speed flying straight at its target, with one decoy off to the side.
TEST(WeaponsLaunch, DecoysDrawAMissileOff) {
    // Each decoy is 600 wu from the missile, as far as the target, so only the angle, the decoy
    // type and the kind of target vary. At 0.3 rad the decoy is about 177 wu to the side, at 0.05
    // rad about 30.
    const struct {
        bool targetIsPlayer;
        int weapon;
        int decoyType;
        double decoyAzimuth;
        bool lost;
    } cases[] = {
        {true, 1, 0, 0.3, true},    // half the seeker angle is enough against the player
        {false, 1, 0, 0.3, false},  // others need the whole angle
        {true, 1, 1, 0.3, false},   // chaff does not fool a heat seeker
        {true, 2, 1, 0.3, true},    // but it does a radar missile
        {true, 1, 0, 0.05, false},  // too close to the target to tell apart
    };
    for (const auto& c : cases) {
        WeaponsWorld f;
        f.world.human.flight.velocity = {};
        const int target =
            c.targetIsPlayer ? 0 : f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 0);
        // The other aircraft takes the player's place at the base position, so the player moves
        // 5000 wu aside. The launcher below is also placed from the base, not from the player.
        if (!c.targetIsPlayer)
            f.player().x += 5000;
        const int launcher = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, -600);
        sim::launch(f.world, launcher, c.weapon, target, 0, 0, 0, false);
        sim::Missile& m = f.world.missiles[0];
        // Starting at top speed skips the acceleration phase, in which a missile does not steer
        // yet.
        m.speed = f.world.mission.weaponTypes[static_cast<size_t>(c.weapon)].maxSpeed;
        m.life = 33;
        sim::Countermeasure d;
        d.type = c.decoyType;
        d.x = m.x + 600 * std::sin(c.decoyAzimuth);
        d.y = m.y;
        d.z = m.z + 600 * std::cos(c.decoyAzimuth);
        f.world.countermeasures.push_back(d);
        f.step();
        ASSERT_EQ(f.world.missiles.size(), 1u);
        // A missile that loses its target gets target -1 but flies on, so it is still in the list.
        // The notice appears only if the player was the target.
        EXPECT_EQ(f.world.missiles[0].target == -1, c.lost)
            << "weapon " << c.weapon << " decoy " << c.decoyType << " az " << c.decoyAzimuth;
        EXPECT_EQ(f.notices("The missile lost its target!"), c.lost && c.targetIsPlayer ? 1 : 0);
    }
}

// Several decoys around the player as a heat seeker closes from behind: the farthest of those
// within range of the target and inside the seeker cone decides, the first in the list on a tie.
// One to the side (x) draws the missile off; one straight behind the target (z) does not.
TEST(WeaponsLaunch, TheFarthestDecoyNearTheTargetDecides) {
    struct Decoy {
        int type;
        double dx, dz;  // from the target
    };
    // The missile is 600 wu behind the target, so a decoy 150 wu to the side is atan(150 / 600),
    // about 14°, off its line, and one straight behind the target is at 0°. Only one decoy's angle
    // is judged, so a farther one at 0° cancels the effect of a nearer one at the side. The range
    // limit lies between 1130 and 1150 wu from the target.
    const struct {
        const char* what;
        std::vector<Decoy> decoys;
        bool lost;
    } cases[] = {
        {"to the side", {{0, 150, 0}}, true},
        {"behind", {{0, 0, 150}}, false},
        {"a tie, the side one first", {{0, 150, 0}, {0, 0, 150}}, true},
        {"a tie, the one behind first", {{0, 0, 150}, {0, 150, 0}}, false},
        {"the one behind farther", {{0, 150, 0}, {0, 0, 400}}, false},
        {"the side one farther", {{0, 0, 150}, {0, 240, 0}}, true},
        {"the one behind just in range", {{0, 150, 0}, {0, 0, 1130}}, false},
        {"the one behind out of range", {{0, 150, 0}, {0, 0, 1150}}, true},
        {"chaff does not count", {{1, 0, 150}, {0, 150, 0}, {1, 0, 300}}, true},
        {"the side one among chaff", {{1, 150, 0}, {0, 0, 150}, {1, 200, 0}}, false},
    };
    // The same scenes with the target just short of the seam in x, and in z.
    const struct {
        // Near the seam a decoy at +150 wraps to a small coordinate on the far side of the torus.
        // Distances and angles must wrap too, or the decoy would seem almost a whole world away
        // and drop out of range.
        double x, z;
    } places[] = {{weaponstest::kBaseX, weaponstest::kBaseZ},
                  {65535.5, weaponstest::kBaseZ},
                  {weaponstest::kBaseX, 65500.25}};
    for (const auto& place : places) {
        for (const auto& c : cases) {
            WeaponsWorld f;
            f.world.human.flight.velocity = {};
            f.player().x = place.x;
            f.player().z = place.z;
            // add() counts from the fixture's base position, not from the moved player, so the
            // launcher is then put in place by hand.
            const int launcher = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 0);
            f.unit(launcher).x = place.x;
            f.unit(launcher).z = sim::wrapCoord(place.z - 600);
            sim::launch(f.world, launcher, 1, 0, 0, 0, 0, false);
            sim::Missile& m = f.world.missiles[0];
            m.speed = f.world.mission.weaponTypes[1].maxSpeed;
            m.life = 33;
            for (const Decoy& d : c.decoys) {
                sim::Countermeasure cm;
                cm.type = d.type;
                cm.x = sim::wrapCoord(place.x + d.dx);
                // All decoys share the player's height, so only horizontal angle and distance
                // decide.
                cm.y = f.player().y;
                cm.z = sim::wrapCoord(place.z + d.dz);
                f.world.countermeasures.push_back(cm);
            }
            f.step();
            ASSERT_EQ(f.world.missiles.size(), 1u) << c.what;
            EXPECT_EQ(f.world.missiles[0].target == -1, c.lost)
                << c.what << " at " << place.x << ", " << place.z;
        }
    }
}

TEST(WeaponsLaunch, BombDamagesGroundUnitsAndNeverAircraft) {
    WeaponsWorld f;
    // Low and without speed, so the bomb comes down beneath the player, between the tank at +10
    // and the parked aircraft at -10. The airborne one at y = 20 is right in its path.
    f.player().y = 40;
    f.world.human.flight.velocity = {};
    const int tank = f.add(sim::kCategoryGround, sim::kSideEnemy, 10, -1000, 0);
    const int parked = f.add(sim::kCategoryAircraft, sim::kSideEnemy, -10, -1000, 0, true);
    const int low = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, -1000 + 20, 0);
    const int far = f.add(sim::kCategoryGround, sim::kSideEnemy, 100, -1000, 0);
    // One point makes any damage destroy the tank. The other units keep the default 100, which the
    // last loop compares with.
    f.unit(tank).hitPoints = 1;
    // A direct launch as unit 0 skips the doors, the pause and the ammunition, yet the player is
    // credited: the one kill raises both bombKills and groundKills.
    sim::launch(f.world, 0, sim::kWeaponBomb, -1, 0, 0, 0, false);
    for (int i = 0; i < 1000 && !f.world.missiles.empty(); ++i)
        f.step();
    EXPECT_TRUE(f.world.missiles.empty());
    EXPECT_EQ(f.blasts(4.0f), 1);
    EXPECT_TRUE(f.unit(tank).destroyed);
    EXPECT_EQ(f.world.counters.bombKills, 1);
    EXPECT_EQ(f.world.counters.groundKills, 1);
    // The parked aircraft is as near the impact as the tank, so its category spares it, not its
    // distance. The far ground unit shows that the blast does not reach 100 wu.
    for (int i : {parked, low, far})
        EXPECT_EQ(f.unit(i).hitPoints, 100) << i;
}

TEST(WeaponsLaunch, GunFiresFromTheNoseAndBulletsHit) {
    WeaponsWorld f;
    f.world.human.selectedWeapon = 0;
    const int ahead = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 40);
    // The gun has no doors to wait for and fires one round a step from the first step on: 464
    // rounds are left, and 16 / 8 gives the two sounds.
    for (int i = 0; i < 16; ++i)
        f.step(true);
    EXPECT_EQ(f.world.human.ammo[0], 480 - 16);
    EXPECT_EQ(f.world.counters.gunShots, 16);
    EXPECT_EQ(f.events(11), 2);  // the player's gun sounds every eighth step
    EXPECT_GT(f.world.counters.gunHits, 0);
    EXPECT_LT(f.unit(ahead).hitPoints, 100);
}

TEST(WeaponsLaunch, GroundFireHitsAircraftOnly) {
    // The flag given to the shot decides what it may hit, not the shooter, which is a ground unit
    // in every row. Scenery is spared even by an ordinary bullet.
    const struct {
        int category;
        bool groundFire;
        bool hit;
    } cases[] = {
        {sim::kCategoryGround, false, true},
        {sim::kCategoryGround, true, false},
        {sim::kCategoryAircraft, true, true},
        {sim::kCategoryScenery, false, false},
    };
    for (const auto& c : cases) {
        WeaponsWorld f;
        const int gun = f.add(sim::kCategoryGround, sim::kSideEnemy, 0, 0, 5000);
        const int victim = f.add(c.category, sim::kSidePlayer, 0, 0, 5030);
        // Like missile speeds, 3 * 65536 is fixed point for 3 wu a step, so the 30 wu to the
        // victim take about ten of the 20 steps.
        sim::fireGun(f.world, gun, {0, 0, 1}, {}, 3 * 65536, c.groundFire);
        EXPECT_EQ(f.events(c.groundFire ? 22 : 11), 1);
        for (int i = 0; i < 20; ++i)
            f.step();
        EXPECT_EQ(f.unit(victim).hitPoints < 100, c.hit) << c.category << " " << c.groundFire;
        // A hit removes the bullet, while one that passes through a unit it may not hit is still
        // flying after the 20 steps.
        EXPECT_EQ(f.world.bullets.empty(), c.hit);
    }
}

// Bullets far from every unit make their step apart from those near one: both kinds move by
// two half-steps, stop in the ground at either half, hit at either half in list order, and leave
// the list when they hit or their time runs out.
TEST(WeaponsLaunch, BulletsNearAndFarStepAlike) {
    using weaponstest::kBaseX;
    using weaponstest::kBaseY;
    using weaponstest::kBaseZ;
    WeaponsWorld f;
    const int target = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 3000, 0, 0);
    const double tx = kBaseX + 3000;
    // From y = 1.5 at -2 a step, the halves give 0.5, then -0.5, below the ground. From 9 short of
    // the target at 8 a step, they give 5 short, a miss, then 1 short, a hit. At 3 wu to the side
    // a bullet misses even when level with the target. A step costs 2 of life, so 2 ends at 0 and
    // 1 below it, and both bullets go.
    const struct {
        const char* what;
        double x, y, z, vx, vy, vz;
        int32_t life;
        bool stays;
    } cases[] = {
        {"far", kBaseX + 9000, kBaseY, kBaseZ, 1, 0.5, 1, 380, true},
        {"ground at the first half", kBaseX + 9000, 0.5, kBaseZ, 0, -2, 0, 380, false},
        {"ground at the second half", kBaseX + 9000, 1.5, kBaseZ, 0, -2, 0, 380, false},
        {"hit at the first half", tx, kBaseY, kBaseZ - 3, 0, 0, 4, 380, false},
        {"hit at the second half", tx, kBaseY, kBaseZ - 9, 0, 0, 8, 380, false},
        {"near, passing by", tx + 3, kBaseY, kBaseZ - 4, 0, 0, 4, 380, true},
        {"far, out of time", kBaseX + 9000, kBaseY, kBaseZ, 1, 0, 1, 2, false},
        {"near, out of time", tx + 3, kBaseY, kBaseZ, 0, 0, 1, 1, false},
    };
    // All the bullets share one list and one bulletStep(), with removed ones between the two that
    // stay, so the loop below also checks that the survivors keep their order.
    for (const auto& c : cases) {
        sim::Bullet b;
        b.x = c.x;
        b.y = c.y;
        b.z = c.z;
        b.vx = c.vx;
        b.vy = c.vy;
        b.vz = c.vz;
        b.life = c.life;
        b.damage = 7;
        b.owner = 0;  // the player's: hits are counted
        f.world.bullets.push_back(b);
    }
    f.world.bulletStep();
    size_t next = 0;
    for (const auto& c : cases) {
        if (!c.stays)
            continue;
        ASSERT_LT(next, f.world.bullets.size()) << c.what;
        const sim::Bullet& b = f.world.bullets[next++];
        // Half the velocity is added twice, as in the step itself, so the result can be compared
        // exactly.
        EXPECT_EQ(b.x, c.x + c.vx / 2 + c.vx / 2) << c.what;
        EXPECT_EQ(b.y, c.y + c.vy / 2 + c.vy / 2) << c.what;
        EXPECT_EQ(b.z, c.z + c.vz / 2 + c.vz / 2) << c.what;
        EXPECT_EQ(b.life, c.life - 2) << c.what;
    }
    // next is now the number of rows that stay, so a bullet left over from any other row fails
    // here.
    EXPECT_EQ(f.world.bullets.size(), next);
    EXPECT_EQ(f.world.counters.gunHits, 2);
    EXPECT_LT(f.unit(target).hitPoints, 100);
}

TEST(WeaponsLaunch, CountermeasuresReleaseAndExpire) {
    WeaponsWorld f;
    // With one kind used up, the release still gives the other: a single flare, type 0.
    f.world.human.chaff = 0;
    sim::releaseCountermeasures(f.world);
    ASSERT_EQ(f.world.countermeasures.size(), 1u);
    EXPECT_EQ(f.world.countermeasures[0].type, 0);
    EXPECT_EQ(f.world.human.flares, 99);
    EXPECT_EQ(f.event(23)->volume, 200);
    f.world.human.chaff = 1;
    sim::releaseCountermeasures(f.world);
    // With both in stock, one call adds two decoys, the flare before the chaff.
    ASSERT_EQ(f.world.countermeasures.size(), 3u);
    EXPECT_EQ(f.world.countermeasures[2].type, 1);
    EXPECT_DOUBLE_EQ(f.world.countermeasures[2].y, f.player().y - 1);

    f.world.human.flares = f.world.human.chaff = 0;
    const size_t events = f.world.events.size();
    sim::releaseCountermeasures(f.world);
    EXPECT_EQ(f.world.events.size(), events);

    const int enemy = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 0, 0, 900);
    // Both of the player's stocks are 0 here, so an enemy's decoy does not draw on them. It makes
    // no event either.
    sim::releaseDecoy(f.world, enemy, false);
    EXPECT_EQ(f.world.events.size(), events);
    EXPECT_EQ(f.world.countermeasures.size(), 4u);
    // No step ran between the releases, so all four decoys have the same age: still there after
    // 199 steps, gone on the 200th.
    for (int i = 0; i < 199; ++i)
        f.step();
    EXPECT_EQ(f.world.countermeasures.size(), 4u);
    f.step();
    EXPECT_TRUE(f.world.countermeasures.empty());
}

// The World step's own decoys: every 64th step, against the nearest missile aimed at the player
// within 760 wu, one flare for a heat seeker or one chaff for a radar missile, silently.
TEST(WeaponsLaunch, AutomaticDecoysAnswerTheNearestMissileEvery64Steps) {
    constexpr int kHeat = 1, kRadar = 2;
    struct Shot {
        int weapon;
        double distance;
        bool atPlayer;
    };
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        int64_t stepBefore;  // the step made is the next one
        int flares, chaff;   // in stock
        int flaresOut, chaffOut;
    };
    // The step made is stepBefore + 1: 63 and 127 lead to the multiples 64 and 128, while 64 leads
    // to 65. When the flares are gone, chaff does not stand in for them.
    const Case cases[] = {
        {"heat seeker", {{kHeat, 700, true}}, 63, 100, 100, 1, 0},
        {"radar missile", {{kRadar, 700, true}}, 127, 100, 100, 0, 1},
        {"not a 64th step", {{kHeat, 700, true}}, 64, 100, 100, 0, 0},
        {"beyond 760 wu", {{kHeat, 765, true}}, 63, 100, 100, 0, 0},
        {"no flares left", {{kHeat, 700, true}}, 63, 0, 100, 0, 0},
        {"the nearer one decides", {{kHeat, 700, true}, {kRadar, 400, true}}, 63, 100, 100, 0, 1},
        {"aimed at someone else", {{kHeat, 300, false}}, 63, 100, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponsWorld f;
        // Guidance is set here so that the expected decoy does not depend on the default table: 1
        // calls for a flare, 2 for chaff.
        f.world.mission.weaponTypes[kHeat].guidance = 1;
        f.world.mission.weaponTypes[kRadar].guidance = 2;
        const int other = f.add(sim::kCategoryAircraft, sim::kSideEnemy, 3000, 0, 0);
        for (const Shot& s : c.shots) {
            sim::Missile m;
            m.weapon = s.weapon;
            m.owner = other;
            m.target = s.atPlayer ? 0 : other;
            // Behind the player, slow: it stays near where it was put for one step.
            m.x = weaponstest::kBaseX;
            m.y = weaponstest::kBaseY;
            m.z = weaponstest::kBaseZ - s.distance;
            m.heading = 0;
            m.life = 500;
            f.world.missiles.push_back(m);
        }
        f.world.human.flares = c.flares;
        f.world.human.chaff = c.chaff;
        f.world.stepCount = c.stepBefore;
        // The fixture's shortened step() will not do, since these decoys belong to the full World
        // step. That step also runs the flight model, so the decoy is compared with the player's
        // position after it.
        f.world.step({});
        EXPECT_EQ(c.flares - f.world.human.flares, c.flaresOut);
        EXPECT_EQ(c.chaff - f.world.human.chaff, c.chaffOut);
        ASSERT_EQ(f.world.countermeasures.size(), static_cast<size_t>(c.flaresOut + c.chaffOut));
        if (!f.world.countermeasures.empty()) {
            const sim::Countermeasure& d = f.world.countermeasures[0];
            EXPECT_EQ(d.type, c.flaresOut ? 0 : 1);
            EXPECT_NEAR(d.x, f.player().x, 1e-9);
            EXPECT_NEAR(d.y, f.player().y, 1e-9);
            EXPECT_NEAR(d.z, f.player().z, 1e-9);
            // A decoy lives 200 steps, and the one step less allows for the step in which it was
            // released.
            EXPECT_GE(d.life, 199);
        }
        EXPECT_EQ(f.events(23), 0);
    }
}

}  // namespace
