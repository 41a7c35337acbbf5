// Formation keeping, pursuit, tracking and firing, extend, evasion, pull-up and crashes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "ai_fixture.h"
#include "data/legacy_image.h"
#include "datakit/ai_tables_writer.h"
#include "sim/ai/evasion.h"
#include "sim/ai/native_behaviour.h"
#include "sim/ai/steering.h"
#include "sim/weapons.h"

namespace {

using aitest::AiWorld;
using namespace sim;

// Flies computer aircraft through their states and checks where each one leads: route, formation,
// pursuit, tracking, extending, evasion and pull-up. Most tests place a few units, set the state
// and timers by hand, and update one unit so that a single decision can be seen; the longer ones
// step until a state ends, with a cap on the steps. Random choices are predicted by copying the
// world's generator before the call, so the number and order of draws in the simulation are part
// of what is tested.
constexpr double kPi = std::numbers::pi;

// ---- Formation ----

TEST(AiFormation, SlotFromDefaultsAndImage) {
    // The image is built once and outlives the worlds of the loop, which hold only a pointer to
    // it.
    datakit::ImageWriter writer;
    const datakit::FormationSets sets = datakit::defaultFormations();
    datakit::putFormationTables(writer, sets);
    vtr::LegacyImage image;
    ASSERT_TRUE(image.assign(writer.build()));

    struct Case {
        const char* what;
        int set;
        int slot;
        double lateral, vertical, longitudinal;  // where the wingman is put (leader frame)
    };
    // Slots count from 1 in the image tables, so slot 2 of set 3 is the element at index 1.
    const auto& s3 = sets[3][1];
    const Case cases[] = {
        {"slot 0 left and behind", 0, 0, -20, 0, -16},
        {"slot 1 without an image entry (set 9)", 9, 1, 20, 0, -16},
        {"image set 3 slot 2", 3, 2, s3.lateral, s3.vertical, s3.longitudinal},
    };
    for (const Case& c : cases) {
        AiWorld w;
        w.world.image = &image;
        // Leader heading east (+x): its right axis is −z, forward +x.
        const int l = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiRoute);
        w.unit(l).heading = kPi / 2;
        // With the leader facing east, the longitudinal offset goes on x and the lateral one on z
        // with its sign turned. Slot 0, 20 to the left and 16 behind, is therefore placed at x -16
        // and z -20000 + 20 = -19980.
        const int a = w.add(kCategoryAircraft, kSideEnemy, c.longitudinal, c.vertical,
                            -20000 - c.lateral, kAiForm);
        w.unit(a).heading = kPi / 2;
        w.unit(a).leader = l;
        w.unit(a).formationSet = c.set;
        w.unit(a).formationSlot = c.slot;
        w.unit(a).roll = 0.32;
        // Starting 0.1 slower than the leader, the wingman gains a quarter of the gap, 0.025, in
        // one update and is still 0.075 short. The roll of 0.32 likewise loses 0.02.
        w.unit(a).speed = w.unit(l).speed - 0.1;
        updateUnit(w.world, a);
        EXPECT_NEAR(w.unit(a).formationDistance, 0.0, 1e-6) << c.what;
        // Holding the slot: wings level out and speed closes on the leader's by a quarter.
        EXPECT_NEAR(w.unit(a).roll, 0.30, 1e-12) << c.what;
        EXPECT_NEAR(w.unit(a).speed, w.unit(l).speed - 0.075, 1e-12) << c.what;
        EXPECT_EQ(w.unit(a).aiState, kAiForm);
    }
}

TEST(AiFormation, ClosesOnTheSlotAndFollowsTheLeader) {
    AiWorld w;
    const int l = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiRoute);
    const int a = w.add(kCategoryAircraft, kSideEnemy, 300, 0, -20400, kAiForm);
    w.unit(a).leader = l;
    w.unit(a).formationSlot = 1;
    // The closing speed shrinks with the distance, so the last stretch takes a while.
    for (int n = 0; n < 8000; ++n) {
        w.step();
        if (w.unit(a).formationDistance < 10.0)
            break;
    }
    EXPECT_EQ(w.unit(a).aiState, kAiForm);
    EXPECT_LT(w.unit(a).formationDistance, 10.0);
    // Another 200 steps show that the wingman holds the slot and did not merely pass through it.
    w.step(200);
    EXPECT_LT(w.unit(a).formationDistance, 10.0);
    EXPECT_NEAR(w.unit(a).speed, w.unit(l).speed, 0.01);

    // A destroyed leader ends the formation.
    w.unit(l).destroyed = 1;
    w.step();
    EXPECT_EQ(w.unit(a).aiState, kAiRoute);
    // A destroyed leader is forgotten, unlike one on the ground, which the next test expects to be
    // kept.
    EXPECT_EQ(w.unit(a).leader, -1);
}

// An aircraft cannot hold a slot beside a parked leader: it flies on until the leader is in the
// air again, and stays that leader's wingman.
TEST(AiFormation, LeaderOnTheGroundEndsTheFormation) {
    // The table holds speeds as fixed-point numbers with 65536 to one unit of Unit::speed.
    const double cruise = datakit::defaultTables().aircraft[0].cruiseSpeed / 65536.0;
    {
        AiWorld w;  // the player parked on the runway, its wingman overhead
        const int a = w.add(kCategoryAircraft, kSidePlayer, -20, 117, -16, kAiForm);
        Unit& player = w.unit(0);
        player.onGround = 1;
        player.y = 0;
        player.speed = 0;
        w.unit(a).leader = 0;
        w.step(400);
        EXPECT_EQ(w.unit(a).aiState, kAiRoute);
        EXPECT_EQ(w.unit(a).leader, 0);
        // A wingman that went on matching its leader's speed would have slowed towards zero by
        // now, so more than half of cruising speed shows that it flies by itself.
        EXPECT_GT(w.unit(a).speed, 0.5 * cruise);
        player.onGround = 0;
        player.y = 1000;
        // Because the leader's index was kept, one step is enough to go back into formation.
        w.step();
        EXPECT_EQ(w.unit(a).aiState, kAiForm) << "back into formation once the leader flies";
    }
    {
        AiWorld w;  // a computer leader that lands
        const int l = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiRoute);
        const int a = w.add(kCategoryAircraft, kSideEnemy, 20, 0, -20016, kAiForm);
        w.unit(a).leader = l;
        w.step(50);
        EXPECT_EQ(w.unit(a).aiState, kAiForm);
        w.unit(l).onGround = 1;
        w.unit(l).speed = 0;
        w.unit(l).aiState = kAiParked;
        w.step(200);
        EXPECT_EQ(w.unit(a).aiState, kAiRoute);
        EXPECT_EQ(w.unit(a).leader, l);
        EXPECT_GT(w.unit(a).speed, 0.5 * cruise);
    }
}

TEST(AiFormation, SearchesOnlyWhenTheLeaderFights) {
    struct Case {
        const char* what;
        bool leaderIsPlayer;
        int leaderState;
        int order;
        bool expectAttack;
    };
    // A wingman looks for a target while its leader pursues, or when its leader is the player,
    // whatever state that unit carries. Order 2 overrules both.
    const Case cases[] = {
        {"leader flying its route", false, kAiRoute, 0, false},
        {"leader pursuing", false, kAiPursue, 0, true},
        {"leader is the player", true, kAiParked, 0, true},
        {"order 2 keeps the formation", true, kAiParked, 2, false},
    };
    for (const Case& c : cases) {
        AiWorld w;
        const int side = c.leaderIsPlayer ? kSidePlayer : kSideEnemy;
        // Computer flights keep well away from the player, who is their enemy too.
        const double z = c.leaderIsPlayer ? 0 : -20000;
        const int l = c.leaderIsPlayer ? 0 : w.add(kCategoryAircraft, side, 0, 0, z, c.leaderState);
        const int a = w.add(kCategoryAircraft, side, -20, 0, z - 16, kAiForm);
        w.unit(a).leader = l;
        w.unit(a).wingmanOrder = c.order;
        const int enemy =
            w.add(kCategoryAircraft, c.leaderIsPlayer ? kSideEnemy : 32, 0, 0, z + 3000);
        // The search runs only on the unit's own turn within the period. The clock is set one step
        // short of it, so the first update falls just before the turn and the second exactly on
        // it.
        w.world.stepCount = w.turnOf(a, kSearchPeriod) - 1;
        updateUnit(w.world, a);
        ++w.world.stepCount;
        updateUnit(w.world, a);
        EXPECT_EQ(w.unit(a).aiState, c.expectAttack ? kAiPursue : kAiForm) << c.what;
        EXPECT_EQ(w.unit(a).target, c.expectAttack ? enemy : -1) << c.what;
    }
}

// ---- Pursuit, tracking and firing ----

struct Duel {
    AiWorld w;
    int hunter = -1;
    int prey = -1;

    // A hunter of the given aircraft type chasing an enemy straight ahead at that distance.
    Duel(int subtype, double distance, int state = kAiPursue) {
        hunter = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, state);
        prey = w.add(kCategoryAircraft, 32, 0, 0, -20000 + distance, kAiRoute);
        Unit& h = w.unit(hunter);
        h.subtype = subtype;
        h.target = prey;
        // Each state is given its full time, so a timer runs out only in the cases that set a
        // smaller value afterwards.
        h.stateTimer = state == kAiTrack ? kTrackingSteps : kPursuitSteps;
        w.unit(prey).armed = 0;
    }
    Unit& h() { return w.unit(hunter); }
    // Only the hunter is updated. The prey stays where it was put and the step count does not
    // advance, so the distance of the case holds until the decision is made.
    void step() { updateUnit(w.world, hunter); }
};

TEST(AiCombat, PursuitEntersTrackingAtWeaponRange) {
    Duel far(0, 4100);  // heat seeker range 4000
    far.step();
    EXPECT_EQ(far.h().aiState, kAiPursue);
    EXPECT_EQ(far.h().stateTimer, kPursuitSteps - 1);
    Duel near(0, 3900);
    near.step();
    EXPECT_EQ(near.h().aiState, kAiTrack);
    // Entering tracking loads a new timer and clears the fire countdown, so the first shot need
    // not wait. The aircraft that stays in pursuit has only used up one step of its timer.
    EXPECT_EQ(near.h().stateTimer, kTrackingSteps);
    EXPECT_EQ(near.h().fireCountdown, 0);
}

TEST(AiCombat, TargetLossAndTimeouts) {
    struct Case {
        const char* what;
        int state;
        int timer;
        bool preyDestroyed;
        double distance;
        int expectState;
        int expectTimer;
    };
    // The limit for giving up tracking is 1.2 × 4000 = 4800 wu, wider than the 4000 that starts
    // it, so a target near the edge does not flip the state at every step. At 4900 the hunter
    // pursues again with a full timer; at 4700 it goes on and counts from 300 to 299.
    const Case cases[] = {
        {"pursuit timer runs out", kAiPursue, 1, false, 6000, kAiRoute, 1},
        {"pursuit of a destroyed target", kAiPursue, 900, true, 6000, kAiRoute, 900},
        {"tracking timer runs out", kAiTrack, 1, false, 3000, kAiRoute, 1},
        {"target beyond 1.2 × range", kAiTrack, 300, false, 4900, kAiPursue, kPursuitSteps},
        {"target within 1.2 × range", kAiTrack, 300, false, 4700, kAiTrack, 299},
    };
    for (const Case& c : cases) {
        Duel d(0, c.distance, c.state);
        d.h().stateTimer = c.timer;
        d.h().fireCountdown = 50;
        d.w.unit(d.prey).destroyed = c.preyDestroyed ? 1 : 0;
        d.step();
        EXPECT_EQ(d.h().aiState, c.expectState) << c.what;
        // A timer that runs out at 1 is left at 1, and a destroyed target leaves it untouched at
        // 900.
        EXPECT_EQ(d.h().stateTimer, c.expectTimer) << c.what;
        // Only the return to the route drops the target; falling back from tracking to pursuit
        // keeps it.
        EXPECT_EQ(d.h().target, c.expectState == kAiRoute ? -1 : d.prey) << c.what;
    }
}

TEST(AiCombat, FiringByWeaponAndDistance) {
    struct Case {
        const char* what;
        int subtype;  // datakit types 0, 1: heat seeker; 2: bombs
        double distance;
        bool armed;
        size_t missiles;
        size_t bullets;
        int expectState;
        int expectCountdown;
    };
    // The last column tells which pause was loaded: 10 steps after a gun shot and 200 after a
    // bomb. It is -1 where none was, since a missile shot leaves tracking for the extend state and
    // an unarmed hunter does not fire at all.
    const Case cases[] = {
        {"missile", 0, 3000, true, 1, 0, kAiExtend, -1},
        {"gun inside 380 wu", 0, 300, true, 0, 1, kAiTrack, 10},
        {"bomb", 2, 2000, true, 1, 0, kAiTrack, 200},
        {"holding fire", 0, 3000, false, 0, 0, kAiTrack, -1},
    };
    for (const Case& c : cases) {
        Duel d(c.subtype, c.distance, kAiTrack);
        d.h().armed = c.armed ? 1 : 0;
        d.step();
        EXPECT_EQ(d.w.world.missiles.size(), c.missiles) << c.what;
        EXPECT_EQ(d.w.world.bullets.size(), c.bullets) << c.what;
        EXPECT_EQ(d.h().aiState, c.expectState) << c.what;
        EXPECT_EQ(d.h().fireCountdown, c.expectCountdown) << c.what;
        if (c.missiles == 1) {
            const Missile& m = d.w.world.missiles[0];
            EXPECT_EQ(m.weapon, c.subtype == 2 ? kWeaponBomb : 1);
            EXPECT_EQ(m.owner, d.hunter);
            EXPECT_EQ(m.target, d.prey);
            // Missile and bomb both leave an aircraft with a drop of 20, while the missiles of
            // ground sites start with 0.
            EXPECT_EQ(m.drop, 20);
        }
    }
    // Off the aim cone nothing fires and the countdown waits.
    Duel off(0, 3000, kAiTrack);
    // 2500 wu to the side at 3000 ahead is about 40 degrees off the nose. The distance is about
    // 3905, still inside the range of 4000, so the angle alone holds the fire.
    off.w.unit(off.prey).x = wrapCoord(off.w.unit(off.prey).x + 2500);
    off.h().fireCountdown = 5;
    off.step();
    EXPECT_TRUE(off.w.world.missiles.empty());
    EXPECT_EQ(off.h().fireCountdown, 5);
}

TEST(AiCombat, FireIntervalScalesWithSkill) {
    // A fire interval of 400 steps scaled by 1.0, 0.82, 0.66 and 0.5.
    constexpr int32_t kPause[] = {400, 328, 264, 200};
    for (int skill = 0; skill < 4; ++skill) {
        Duel d(0, 3000, kAiTrack);
        d.w.world.mission.aircraftTypes[0].fireInterval = 400;
        d.h().skill = skill;
        // The copy repeats the draw that the step is about to make. This works only while the
        // pause is the first random number taken in that step.
        std::mt19937 copy = d.w.world.rng;
        d.step();
        ASSERT_EQ(d.h().aiState, kAiExtend);
        // The low six bits add 0 to 63 steps to the scaled interval, so skill 1 waits between 328
        // and 391 steps.
        const int32_t expected = static_cast<int32_t>(copy() & 63) + kPause[skill];
        EXPECT_EQ(d.h().manoeuvreTimer, expected) << skill;
    }
}

TEST(AiCombat, ExtendClimbsThenTurnsBackToRoute) {
    AiWorld w;
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, -850, -20000, kAiExtend);  // 150 up
    w.unit(a).manoeuvreTimer = 1;
    updateUnit(w.world, a);
    EXPECT_EQ(w.unit(a).aiState, kAiExtend);  // low: the timer waits while climbing
    EXPECT_GT(w.unit(a).pitch, 0.0);
    EXPECT_EQ(w.unit(a).manoeuvreTimer, 1);

    // High enough now, the timer may run out, and the aircraft turns and goes back to its route in
    // the same update.
    w.unit(a).y = 1000;
    w.unit(a).pitch = 0;
    const double heading = w.unit(a).heading;
    std::mt19937 copy = w.world.rng;
    updateUnit(w.world, a);
    EXPECT_EQ(w.unit(a).aiState, kAiRoute);
    // The remainder of 91 gives 0 to 90, and less 45 that is a turn of -45 to 45 degrees in whole
    // degrees: a draw leaving 0 turns by -45, one leaving 90 by +45.
    const double turn = (static_cast<int>(copy() % 91) - 45) * kPi / 180;
    EXPECT_NEAR(wrapAngle(w.unit(a).heading - heading), turn, 1e-12);
}

// ---- Evasion ----

TEST(AiEvasion, ReturnStatesAndManoeuvreChoice) {
    struct Case {
        int state;
        double height;  // above flat ground at 0
        int expectReturn;
        size_t maskIndex;  // band × 4 + skill 0
    };
    // Route, formation, pursuit and tracking are resumed after the evasion. Extend and pull-up are
    // not, and lead to the route instead. Heights of 300, 1000 and 2000 fall into bands 0, 1 and
    // 2, which for skill 0 are the masks 0, 4 and 8.
    const Case cases[] = {
        {kAiRoute, 300, kAiRoute, 0},    {kAiForm, 1000, kAiForm, 4},
        {kAiPursue, 2000, kAiPursue, 8}, {kAiTrack, 300, kAiTrack, 0},
        {kAiExtend, 1000, kAiRoute, 4},  {kAiPullUp, 300, kAiRoute, 0},
    };
    for (const Case& c : cases) {
        AiWorld w;
        // One manoeuvre per height band: 1 low, 4 middle, 6 high.
        auto& masks = w.world.mission.aircraftTypes[0].evasionMasks;
        // Every other mask is emptied, so reading the wrong band or skill would fall back to
        // manoeuvre 0 and fail the check of the script.
        masks.fill(0);
        masks[0] = 1 << 1;
        masks[4] = 1 << 4;
        masks[8] = 1 << 6;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, c.height - 1000, -20000, c.state);
        std::mt19937 copy = w.world.rng;
        // The first draw chooses the manoeuvre and is thrown away here; the low bit of the second
        // chooses the variant.
        copy();
        const uint32_t variant = copy() & 1;
        startEvasion(w.world, a);
        const int m = c.maskIndex == 0 ? 1 : (c.maskIndex == 4 ? 4 : 6);
        // Manoeuvres 1, 4 and 6 in their two variants.
        const std::map<int, std::array<const char*, 2>> kScripts = {
            {1, {"ZUUVNZE", "ZUUVNZE"}}, {4, {"ZVDDNZE", "ZVDDNZE"}}, {6, {"ZRLLRZE", "ZLRRLZE"}}};
        EXPECT_EQ(w.unit(a).aiState, kAiEvade);
        EXPECT_EQ(w.unit(a).evadeReturnState, c.expectReturn);
        EXPECT_EQ(w.unit(a).script, kScripts.at(m)[variant]);
        EXPECT_EQ(w.world.evasionManoeuvres[static_cast<size_t>(m)], 1);

        // A second start while evading changes nothing.
        const std::string script = w.unit(a).script;
        // Without this rule the second call would note evading itself as the state to return to,
        // and the aircraft would never resume what it was doing.
        startEvasion(w.world, a);
        EXPECT_EQ(w.unit(a).evadeReturnState, c.expectReturn);
        EXPECT_EQ(w.world.evasionManoeuvres[static_cast<size_t>(m)], 1);
    }
}

TEST(AiEvasion, EmptyMaskFallsBackToTheFirstManoeuvre) {
    AiWorld w;
    w.world.mission.aircraftTypes[0].evasionMasks.fill(
        0xFF00);  // only the high byte: counts as empty
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
    startEvasion(w.world, a);
    // An empty mask is no reason to skip the evasion: manoeuvre 0 is flown and counted.
    EXPECT_EQ(w.world.evasionManoeuvres[0], 1);
}

// The letters of every manoeuvre in both variants; the variant is the second draw's low bit.
TEST(AiEvasion, EveryManoeuvreFliesItsLettersInBothVariants) {
    // The second variant swaps L and R and leaves the other letters alone, so the four manoeuvres
    // without a turn letter read the same in both.
    const char* const kScripts[8][2] = {
        {"ZLLZE", "ZRRZE"},         {"ZUUVNZE", "ZUUVNZE"},     {"ZVPLLZE", "ZVPRRZE"},
        {"ZUVDDVUZE", "ZUVDDVUZE"}, {"ZVDDNZE", "ZVDDNZE"},     {"ZUUUUZE", "ZUUUUZE"},
        {"ZRLLRZE", "ZLRRLZE"},     {"ZRRUUVNZE", "ZLLUUVNZE"},
    };
    for (int m = 0; m < 8; ++m) {
        for (uint32_t variant = 0; variant < 2; ++variant) {
            SCOPED_TRACE(testing::Message() << "manoeuvre " << m << " variant " << variant);
            AiWorld w;
            // The same single bit in every mask forces manoeuvre m whatever the height band or
            // skill.
            w.world.mission.aircraftTypes[0].evasionMasks.fill(static_cast<uint16_t>(1u << m));
            const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiPursue);
            // Looks for a seed whose second draw has the wanted low bit, then gives that seed to
            // the world, which will make the same two draws. About half of all seeds fit, so the
            // search is short.
            for (uint32_t seed = 1;; ++seed) {
                std::mt19937 probe(seed);
                probe();
                if ((probe() & 1) == variant) {
                    w.world.rng.seed(seed);
                    break;
                }
            }
            startEvasion(w.world, a);
            EXPECT_EQ(w.unit(a).script, kScripts[m][variant]);
        }
    }
}

TEST(AiEvasion, EveryScriptRunsToItsEndAndResumes) {
    for (size_t m = 0; m < kManoeuvres.size(); ++m) {
        AiWorld w;
        w.world.mission.aircraftTypes[0].evasionMasks.fill(static_cast<uint16_t>(1u << m));
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 2000, -20000, kAiPursue);
        // The target is far outside weapon range and the timer is long, so neither tracking nor a
        // lost pursuit can hide the state that the script returns to.
        w.unit(a).target = w.add(kCategoryAircraft, 32, 0, 0, 20000);
        w.unit(a).stateTimer = 100000;
        w.unit(a).skill = 3;
        startEvasion(w.world, a);
        int steps = 0;
        // The cap turns a script that never ends into a failed check instead of a test that hangs.
        while (w.unit(a).aiState == kAiEvade && steps < 5000) {
            ++w.world.stepCount;
            updateUnit(w.world, a);
            ++steps;
        }
        EXPECT_EQ(w.unit(a).aiState, kAiPursue) << m;
        EXPECT_FALSE(w.unit(a).destroyed) << m;
        // Level, at the skill's manoeuvre speed, after the closing "ZE".
        EXPECT_NEAR(w.unit(a).pitch, 0.0, 1e-9) << m;
        EXPECT_NEAR(w.unit(a).roll, 0.0, 1e-9) << m;
        EXPECT_NEAR(w.unit(a).speed, w.world.mission.aircraftTypes[0].cruiseSpeed / 65536.0, 0.05)
            << m;
    }
}

// A type whose table gives a turn rate (or its acceleration) of 0 still finishes every script.
TEST(AiEvasion, ZeroRatesNeverLockTheScript) {
    const struct {
        const char* what;
        // A pointer to the member lets one loop set a different field to zero in each case.
        int32_t AircraftType::*field;
    } cases[] = {{"pitch rate 0", &AircraftType::pitchRate},
                 {"roll rate 0", &AircraftType::rollRate},
                 {"heading rate 0", &AircraftType::headingRate},
                 {"acceleration 0", &AircraftType::acceleration}};
    for (const auto& c : cases) {
        for (size_t m = 0; m < kManoeuvres.size(); ++m) {
            AiWorld w;
            AircraftType& t = w.world.mission.aircraftTypes[0];
            t.*c.field = 0;
            t.evasionMasks.fill(static_cast<uint16_t>(1u << m));
            const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 2000, -20000, kAiPursue);
            w.unit(a).target = w.add(kCategoryAircraft, 32, 0, 0, 20000);
            w.unit(a).stateTimer = 100000;
            // Pitch, roll and speed start away from their goals, so the levelling and speeding-up
            // letters have work to do. With a rate of zero they cannot finish it, and the script
            // must still move on.
            w.unit(a).pitch = 0.2;
            w.unit(a).roll = 0.3;
            w.unit(a).speed *= 0.5;
            startEvasion(w.world, a);
            for (int steps = 0; w.unit(a).aiState == kAiEvade && steps < 5000; ++steps) {
                ++w.world.stepCount;
                updateUnit(w.world, a);
            }
            EXPECT_EQ(w.unit(a).aiState, kAiPursue) << c.what << ", manoeuvre " << m;
        }
    }
}

TEST(AiEvasion, NLetterReversesAndLevels) {
    AiWorld w;
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000, kAiEvade);
    Unit& u = w.unit(a);
    u.script = "N";
    u.scriptCursor = 0;
    u.evadeReturnState = kAiRoute;
    u.heading = 0.25;
    u.pitch = 0.3;
    u.roll = -0.2;
    updateUnit(w.world, a);
    // The reversed heading stays between -π and π: 0.25 + π would be about 3.39, so the result is
    // 0.25 - π, about -2.89.
    EXPECT_NEAR(u.heading, 0.25 - kPi, 1e-12);
    EXPECT_EQ(u.pitch, 0.0);
    EXPECT_EQ(u.roll, 0.0);
    // The script has one letter, so the update that flies it also ends the evasion.
    EXPECT_EQ(u.aiState, kAiRoute);
}

TEST(AiEvasion, MissileWarningDecoysBySkill) {
    struct Case {
        const char* what;
        int skill;
        bool ir;
        int sinceLastDecoy;
        size_t decoys;
        int decoyType;
    };
    // Decoys need skill 2 or more and at least 128 steps since the last one. When either is
    // missing, the aircraft does not start to evade either.
    const Case cases[] = {
        {"skill 1 ignores warnings", 1, true, 500, 0, 0},
        {"flare for a heat seeker", 2, true, 500, 1, 0},
        {"chaff for radar", 3, false, 500, 1, 1},
        {"too soon after the last decoy", 3, true, 127, 0, 0},
        {"exactly 128 steps", 3, true, 128, 1, 0},
    };
    for (const Case& c : cases) {
        AiWorld w;
        w.world.stepCount = 1000;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
        Unit& u = w.unit(a);
        u.skill = c.skill;
        u.irMissileWarning = c.ir ? 1 : 0;
        u.radarMissileWarning = c.ir ? 0 : 1;
        // The step below raises the count from 1000 to 1001 before the unit is updated, so the age
        // is measured from 1001: an age of 128 means a last decoy at step 873.
        u.lastDecoyStep = 1001 - c.sinceLastDecoy;
        w.step();
        ASSERT_EQ(w.world.countermeasures.size(), c.decoys) << c.what;
        EXPECT_EQ(u.aiState, c.decoys ? kAiEvade : kAiRoute) << c.what;
        // The warnings are cleared even when they are ignored, so one warning gets one chance of
        // an answer.
        EXPECT_EQ(u.irMissileWarning + u.radarMissileWarning, 0) << c.what;
        if (c.decoys) {
            EXPECT_EQ(w.world.countermeasures[0].type, c.decoyType) << c.what;
            EXPECT_EQ(w.world.countermeasures[0].life, 200) << c.what;
            EXPECT_EQ(u.lastDecoyStep, 1001) << c.what;
        }
        EXPECT_TRUE(w.world.events.empty()) << c.what;
    }
}

TEST(AiEvasion, EnemyOnTheTailStartsEvasion) {
    struct Case {
        double dz;       // enemy position behind (negative) or ahead
        double heading;  // enemy heading
        bool expect;
    };
    // The enemy must be behind, near and pointing the same way. 1000 wu behind counts and 1600
    // does not, nor does an enemy ahead, nor one whose heading differs by 0.7, about 40 degrees.
    const Case cases[] = {
        {-1000, 0.0, true}, {-1600, 0.0, false}, {1000, 0.0, false}, {-1000, 0.7, false}};
    for (const Case& c : cases) {
        AiWorld w;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, 0, -20000);
        const int e = w.add(kCategoryAircraft, 32, 0, 0, -20000 + c.dz);
        w.unit(e).heading = c.heading;
        // The look behind runs only on the unit's turn, so the clock is set to it.
        w.world.stepCount = w.turnOf(a, kSearchPeriod);
        w.unit(a).aiState = kAiExtend;  // no target search of its own
        w.unit(a).manoeuvreTimer = 1000;
        updateUnit(w.world, a);
        EXPECT_EQ(w.unit(a).aiState, c.expect ? kAiEvade : kAiExtend) << c.dz << " " << c.heading;
    }
}

// ---- Pull-up and crashes ----

TEST(AiTerrain, PullUpAndResume) {
    AiWorld w(50);  // ground at 200 wu
    const int a = w.add(kCategoryAircraft, kSideEnemy, 0, -795, -20000, kAiRoute);  // 5 wu up
    int n = 0;
    while (w.unit(a).aiState != kAiPullUp && n++ < 4)
        w.step();
    ASSERT_EQ(w.unit(a).aiState, kAiPullUp);
    // During a pull-up the state timer holds the state to go back to, not a number of steps.
    EXPECT_EQ(w.unit(a).stateTimer, kAiRoute);
    EXPECT_NEAR(w.unit(a).pitch, 0.05, 1e-12);  // the pull-up starts in the same step
    for (int k = 0; k < 1000 && w.unit(a).aiState == kAiPullUp; ++k)
        w.step();
    EXPECT_EQ(w.unit(a).aiState, kAiRoute);
    // The climb ends only with at least 80 wu of clearance, far more than the 5 it began with, so
    // the pull-up does not start again at once.
    EXPECT_GE(w.unit(a).y - 200.0, 80.0);
    EXPECT_NEAR(w.unit(a).pitch, kPullUpPitch, 0.05);
}

TEST(AiTerrain, GroundContactCrashesExceptOnTakeoff) {
    for (const int state : {kAiRoute, kAiTakeoff}) {
        AiWorld w;
        const int a = w.add(kCategoryAircraft, kSideEnemy, 0, -998.95, -20000, state);  // 1.05 up
        // The nose points down with only 1.05 wu of height, so the next step reaches the ground in
        // both states.
        w.unit(a).pitch = -0.3;
        if (state == kAiTakeoff)
            w.unit(a).speed = 0.3;  // below the rotation speed
        w.step();
        if (state == kAiTakeoff) {
            EXPECT_FALSE(w.unit(a).destroyed);
            // During take-off the aircraft is held 1 wu above the ground instead of sinking into
            // it, and no crash is counted.
            EXPECT_DOUBLE_EQ(w.unit(a).y, 1.0);
            EXPECT_EQ(w.world.counters.aiCrashes, 0);
        } else {
            EXPECT_TRUE(w.unit(a).destroyed);
            EXPECT_EQ(w.world.counters.aiCrashes, 1);
            ASSERT_EQ(w.world.wrecks.size(), 1u);
            EXPECT_EQ(w.world.wrecks[0].unit, a);
            EXPECT_EQ(w.world.counters.kills, 1);  // a side-4 unit lost counts, whoever caused it
        }
    }
}

}  // namespace
