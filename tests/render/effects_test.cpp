// The effect system on the CPU: what a destroyed unit spawns, how particles live and move, trails
// behind missiles, falling wrecks, the particle cap, missing models and the draw items.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "render/effects.h"
#include "render/scene.h"
#include "sim/world.h"

namespace {

using namespace vtr;

// A world, a set of models and the effect system wired together. Tests queue destructions in the
// world and then call effects.step, which turns them into particles, wrecks and craters.
struct EffectRig {
    EffectRig() {
        for (const char* n : kEffectModelNames)
            models[n].radius = 1;
        // Four animation frames on the smoke, so a debris puff lives 64 steps.
        models[kSmokeModel].parts.resize(2);
        // The frames sit on the second part and the first has none, so the length of the animation
        // has to be found beyond part 0.
        models[kSmokeModel].parts[1].frames.resize(4);
        models["MIG29"].radius = 3;
        // Has to come after the models are filled in, because the effect system receives pointers
        // looked up in the map.
        useAll();
    }
    // Can be called again to withhold one model: the lookup answers null for that name, which is
    // how a missing file looks to the effect system.
    void useAll(const std::string& missing = {}) {
        effects.setModels(lookUpEffectModels([this, missing](const std::string& n) -> const Model* {
            if (n == missing)
                return nullptr;
            auto it = models.find(n);
            return it == models.end() ? nullptr : &it->second;
        }));
    }
    // The returned index is what wreck requests and craters refer to. Units are added at the end
    // and not removed by the rig, so earlier indices stay valid.
    int32_t unit(int category, double y, bool onGround) {
        sim::Unit u;
        u.name = "MIG29";
        u.category = category;
        u.x = 1000, u.y = y, u.z = 2000;
        u.heading = 0.5;
        u.speed = 1.5;
        u.onGround = onGround ? 1 : 0;
        world.units.push_back(u);
        return static_cast<int32_t>(world.units.size() - 1);
    }
    // Marks the unit and queues the request; nothing appears until the next step. A debris of -1
    // asks for the default number of burst pieces, and any other value used here is the exact
    // number, so 0 means none.
    void destroy(int32_t index, bool airborne, int32_t debris = -1) {
        world.units[static_cast<size_t>(index)].destroyed = 1;
        world.wrecks.push_back({index, static_cast<uint8_t>(airborne ? 1 : 0), debris});
    }
    // Particles of a type made by the request alone (before any of them has aged).
    std::map<int32_t, size_t> spawnedBy(int32_t index, bool airborne, int32_t debris) {
        // Runs the single step that carries out the request, then counts what is there by type.
        destroy(index, airborne, debris);
        effects.step(world);
        std::map<int32_t, size_t> counts;
        for (const Particle& p : effects.particles())
            ++counts[p.type];
        return counts;
    }
    // The pointer leads into the particle vector, so it has to be fetched again after each step,
    // which may add or remove particles.
    const Particle* firstOf(int32_t type) const {
        for (const Particle& p : effects.particles())
            if (p.type == type)
                return &p;
        return nullptr;
    }

    // A std::map keeps its elements in place as it grows, so the model pointers held by the
    // effects and particles stay valid.
    std::map<std::string, Model> models;
    sim::World world;
    Effects effects;
};

// The state starts at 12345 and is multiplied and added to modulo 2^32 for every draw. The low
// eight bits are skipped. A signed draw maps 0 to 65535 onto -1 up to just under 1.
TEST(EffectRandomTest, FollowsTheLinearCongruence) {
    EffectRandom r;
    const uint32_t s1 = 12345u * 1103515245u + 12345u;
    EXPECT_EQ(r.bits(7), (s1 >> 8) & 7u);
    const uint32_t s2 = s1 * 1103515245u + 12345u;
    EXPECT_DOUBLE_EQ(r.signedDraw(), static_cast<double>((s2 >> 8) & 0xFFFF) / 32768.0 - 1.0);
    EXPECT_EQ(r.state(), s2);
}

// Airborne requests leave a falling wreck; the others give six thrown pieces and a fire, plus a
// crater for categories 1 and 2. The debris number changes the burst alone.
TEST(EffectsTest, SpawnCountsPerWreckKind) {
    // First 3-bit draw from the starting state: the extra pieces of a default falling burst.
    const int32_t extra = static_cast<int32_t>(((12345u * 1103515245u + 12345u) >> 8) & 7u);
    struct Case {
        const char* what;
        int category;
        bool airborne;
        int32_t debris;
        size_t bursts, flying, fires, wrecks, craters;
    };
    const Case cases[] = {
        {"falling aircraft", 0, true, -1, size_t(5 + extra), 0, 0, 1, 0},
        {"ejection", 0, true, 7, 7, 0, 0, 1, 0},
        {"ground unit", 1, false, -1, 5, 6, 1, 0, 1},
        {"building", 2, false, -1, 5, 6, 1, 0, 1},
        {"scenery makes no crater", 3, false, -1, 5, 6, 1, 0, 0},
        {"no debris, still a wreck", 0, true, 0, 0, 0, 0, 1, 0},
        {"no debris, still a crater", 1, false, 0, 0, 6, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case puts the generator back at its starting state, on which the
        // value of extra depends.
        EffectRig rig;
        const int32_t u = rig.unit(c.category, c.airborne ? 500 : 0, !c.airborne);
        auto n = rig.spawnedBy(u, c.airborne, c.debris);
        // Indexing the map gives 0 for a type that was not spawned, so absent types need no
        // special case.
        EXPECT_EQ(n[kParticleDebrisBurst], c.bursts);
        EXPECT_EQ(n[kParticleFlyingDebris], c.flying);
        EXPECT_EQ(n[kParticleFire], c.fires);
        EXPECT_EQ(rig.effects.wrecks().size(), c.wrecks);
        EXPECT_EQ(rig.effects.craters().size(), c.craters);
        // The step uses up the requests; left in the list they would spawn again in the next one.
        EXPECT_TRUE(rig.world.wrecks.empty());
    }
}

TEST(EffectsTest, RequestsForUnknownUnitsAreDroppedAndCratersAreNotRepeated) {
    EffectRig rig;
    const int32_t u = rig.unit(1, 0, true);
    // Indices on both sides of the valid range: the only unit is number 0.
    rig.world.wrecks.push_back({-1, 0, -1});
    rig.world.wrecks.push_back({99, 1, -1});
    rig.destroy(u, false);
    // Craters are remembered by unit, so a second request for the same one must not add another to
    // draw.
    rig.destroy(u, false);
    rig.effects.step(rig.world);
    EXPECT_EQ(rig.effects.craters(), std::vector<int32_t>{u});
    EXPECT_TRUE(rig.effects.wrecks().empty());
    EXPECT_TRUE(rig.world.wrecks.empty());
}

TEST(EffectsTest, MissingModelSkipsOnlyItsEffects) {
    struct Case {
        const char* missing;
        size_t bursts, flying, fires, craterItems;
    };
    const Case cases[] = {
        {"", 5, 6, 1, 1},           {kDebrisModel, 0, 6, 1, 1}, {kFlyingDebrisModel, 5, 0, 1, 1},
        {kFlamesModel, 5, 6, 0, 1}, {kCraterModel, 5, 6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        EffectRig rig;
        rig.useAll(c.missing);
        const int32_t u = rig.unit(1, 0, true);
        auto n = rig.spawnedBy(u, false, -1);
        EXPECT_EQ(n[kParticleDebrisBurst], c.bursts);
        EXPECT_EQ(n[kParticleFlyingDebris], c.flying);
        EXPECT_EQ(n[kParticleFire], c.fires);
        std::vector<SceneItem> items;
        EffectDrawContext ctx;
        // Positions pass through unchanged and facing is the identity, since this test counts
        // items and does not look at their placement.
        ctx.place = [](const sim::V3& p) { return p; };
        ctx.facing = [](const sim::V3&) { return Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}; };
        ctx.angles = [](double h, double p, double r) { return rotationFromAngles(h, p, r); };
        // The units have no models, yet the crater must still be drawn, as it uses the effect
        // system's own model.
        std::vector<const Model*> unitModels(rig.world.units.size(), nullptr);
        rig.effects.addDrawItems(rig.world, unitModels, ctx, items);
        size_t craters = 0;
        for (const SceneItem& i : items)
            craters += i.model == &rig.models[kCraterModel];
        EXPECT_EQ(craters, c.craterItems);
    }

    // Without smoke, fires burn without smoking and wrecks fall without puffs.
    EffectRig rig;
    rig.useAll(kSmokeModel);
    rig.destroy(rig.unit(1, 0, true), false);
    rig.destroy(rig.unit(0, 300, false), true);
    for (int i = 0; i < 200; ++i)
        rig.effects.step(rig.world);
    EXPECT_EQ(rig.effects.count(kParticleSmoke), 0u);
    EXPECT_EQ(rig.effects.count(kParticlePuff), 0u);
}

TEST(EffectsTest, ThrownDebrisFliesThenSmokesWithPuffsEverySixteenSteps) {
    EffectRig rig;
    // A thrown piece that counts down from 4: it flies for three steps and becomes a smoking piece
    // in the fourth.
    Particle p;
    p.type = kParticleFlyingDebris;
    p.model = &rig.models[kFlyingDebrisModel];
    p.velocity = {0.25, 0.5, 0};
    p.counter = 4;
    // Long enough that age plays no part, so the counter alone decides when the flight ends.
    p.lifetime = 1 << 30;
    rig.effects.particles().push_back(p);

    std::vector<int> puffSteps;
    double lastY = 0;
    for (int step = 1; step <= 140; ++step) {
        rig.effects.step(rig.world);
        const Particle* d = rig.firstOf(kParticleFlyingDebris);
        const Particle* s = rig.firstOf(kParticleSmokingDebris);
        if (step <= 3) {
            ASSERT_NE(d, nullptr) << step;
            EXPECT_GT(d->position.y, lastY);  // still rising
            lastY = d->position.y;
        } else if (step < 132) {
            ASSERT_NE(s, nullptr) << step;
            // The change in step 4 replaces the huge lifetime with 129 more steps on top of the 3
            // already flown. The piece is thus present in steps 4 to 131 and gone at 132.
            EXPECT_EQ(s->lifetime, 3 + 129);
        } else {
            EXPECT_EQ(s, nullptr) << step;
        }
        // A puff made during the particle pass has not aged yet.
        for (const Particle& q : rig.effects.particles())
            if (q.type == kParticlePuff && q.age == 0)
                puffSteps.push_back(step);
    }
    // The first puff comes one step after the change, then one every 16. The next would fall on
    // step 133, when the piece no longer exists.
    EXPECT_EQ(puffSteps, (std::vector<int>{5, 21, 37, 53, 69, 85, 101, 117}));
    const Particle* puff = rig.firstOf(kParticlePuff);
    // The puff from step 117 lives 64 steps, so at least one is still there after step 140.
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->lifetime, 16 * 4);  // the smoke's animation runs once
    EXPECT_DOUBLE_EQ(puff->growth, 3.0 / 256.0);

    // One step of flight by hand: gravity, then the move, then the drag.
    EffectRig one;
    one.effects.particles().push_back(p);
    one.effects.step(one.world);
    const Particle& q = one.effects.particles()[0];
    // Gravity is taken off the velocity before the move, so the height already shows it. Drag
    // comes after the move, which is why x has gone the full 0.25.
    EXPECT_DOUBLE_EQ(q.position.y, 0.5 - 81.0 / 65536.0);
    EXPECT_DOUBLE_EQ(q.velocity.y, (0.5 - 81.0 / 65536.0) * (1 - 1.0 / 256.0));
    EXPECT_DOUBLE_EQ(q.position.x, 0.25);
}

TEST(EffectsTest, ParticleLifetimesAndMotion) {
    EffectRig rig;
    const int32_t u = rig.unit(1, 0, true);
    rig.destroy(u, false);
    rig.effects.step(rig.world);

    // The burst spreads at 0.375 wu per step, slowing by a growing deceleration.
    const Particle* b = rig.firstOf(kParticleDebrisBurst);
    ASSERT_NE(b, nullptr);
    // The pieces have already made one move by the end of the step that spawned them, with the
    // first deceleration taken off: about 0.37494 from the unit.
    const double d1 = 0.375 - 2.0 / 32768.0;
    EXPECT_NEAR(sim::length(b->position - sim::V3{1000, 0, 2000}), d1, 1e-12);
    EXPECT_EQ(b->lifetime, 160);
    // The size is drawn at random, so the test can hold it to a range but not to a value.
    EXPECT_GE(b->size, 1.5);
    EXPECT_LT(b->size, 2.5);

    // The fire smokes in its first step, then every 30 steps; the smoke drifts up and grows.
    EXPECT_EQ(rig.effects.count(kParticleSmoke), 1u);
    std::vector<int> smokeAt;
    for (int step = 2; step <= 1300; ++step) {
        // Compares totals before and after, so a step in which one smoke particle ends while
        // another begins would not be recorded. The exact checks below therefore use the earliest
        // entries, before the first smoke runs out.
        const size_t before = rig.effects.count(kParticleSmoke);
        rig.effects.step(rig.world);
        if (rig.effects.count(kParticleSmoke) > before)
            smokeAt.push_back(step);
        if (step == 160) {
            EXPECT_EQ(rig.effects.count(kParticleDebrisBurst), 0u);
        }
    }
    // Needed before indexing: the checks below read two entries and the last one.
    ASSERT_GE(smokeAt.size(), 3u);
    EXPECT_EQ(smokeAt[0], 31);
    EXPECT_EQ(smokeAt[1] - smokeAt[0], 30);
    EXPECT_EQ(rig.effects.count(kParticleFire), 0u);  // burnt out after 1200 steps
    EXPECT_LE(smokeAt.back(), 1201);

    Particle s;
    s.type = kParticleSmoke;
    s.velocity = {0, 0.125, 0};
    s.acceleration = {0, 3.0 / 16384.0, 0};
    s.size = 0.75;
    s.growthChange = 1.0 / 16384.0;
    s.lifetime = 512;
    EffectRig drift;
    drift.effects.particles().push_back(s);
    drift.effects.step(drift.world);
    drift.effects.step(drift.world);
    const Particle& q = drift.effects.particles()[0];
    // The acceleration is added before each move, so the two moves are 0.125 + 3/16384 and 0.125 +
    // 6/16384. Size follows the same rule, with growth starting from zero: one sixteen-thousandth
    // part, then two.
    EXPECT_DOUBLE_EQ(q.position.y, (0.125 + 3.0 / 16384.0) + (0.125 + 6.0 / 16384.0));
    EXPECT_DOUBLE_EQ(q.size, 0.75 + 1.0 / 16384.0 + 2.0 / 16384.0);
}

TEST(EffectsTest, TrailsFollowMissilesOfTheSmokingWeapons) {
    EffectRig rig;
    for (int32_t weapon : {0, 1, 2, 3, 4, 5}) {
        sim::Missile m;
        m.weapon = weapon;
        // Spreads the missiles 100 apart in x by weapon number, so a puff at x = 300 can be traced
        // back to weapon 3 below.
        m.x = 100.0 * weapon;
        m.y = 200;
        m.heading = 0.25;
        m.pitch = -0.1;
        rig.world.missiles.push_back(m);
    }
    rig.world.missiles.push_back({.weapon = 1, .y = 6250});  // too high
    rig.world.missiles.push_back({.weapon = 1, .y = 1, .dead = 1});
    for (int step = 0; step < 40; ++step) {
        // Missiles move before the effects step, so after the loop they stand at z = 400 and the
        // newest puff is there too.
        for (sim::Missile& m : rig.world.missiles)
            m.z += 10;
        rig.effects.step(rig.world);
    }
    // Four smoking weapons; a trail puff is aged in the step that makes it and lives 32.
    EXPECT_EQ(rig.effects.count(kParticlePuff), 4u * 31u);
    for (const Particle& p : rig.effects.particles()) {
        EXPECT_TRUE(p.oriented);
        EXPECT_DOUBLE_EQ(p.heading, 0.25);
        EXPECT_DOUBLE_EQ(p.pitch, -0.1);
        const double weapon = p.position.x / 100.0;
        // Age 1 gives 410 - 10 = 400, the missile's present place, and each step of age lies 10
        // further back.
        EXPECT_TRUE(weapon == 1 || weapon == 3 || weapon == 4 || weapon == 5) << weapon;
        // The newest puff sits where the missile is; older ones mark where it was.
        EXPECT_DOUBLE_EQ(p.position.z, 410.0 - 10.0 * p.age);
    }
}

TEST(EffectsTest, FallingWreckDivesSmokesAndExplodesOnTheGround) {
    EffectRig rig;
    const int32_t u = rig.unit(0, 40, false);
    rig.world.units[static_cast<size_t>(u)].speed = 0.1;  // below the least wreck speed
    // With no burst debris asked for, the step leaves the wreck as the thing to watch.
    rig.destroy(u, true, 0);
    rig.effects.step(rig.world);
    ASSERT_EQ(rig.effects.wrecks().size(), 1u);
    const FallingWreck& w = rig.effects.wrecks()[0];
    EXPECT_DOUBLE_EQ(w.speed, 0.4);
    EXPECT_DOUBLE_EQ(w.pitch, -0.0048685914);
    EXPECT_DOUBLE_EQ(w.roll, 0.03);
    // The pitch is changed before the move: the height already uses the new angle together with
    // the raised speed of 0.4.
    EXPECT_DOUBLE_EQ(w.position.y, 40 + std::sin(-0.0048685914) * 0.4);
    int steps = 1;
    // The bound of 5000 keeps the loop finite if the wreck stays. Ending below 4000 shows that it
    // hit the ground, as the time limit tested below would have taken longer.
    while (!rig.effects.wrecks().empty() && steps < 5000) {
        rig.effects.step(rig.world);
        ++steps;
    }
    ASSERT_TRUE(rig.effects.wrecks().empty());
    EXPECT_LT(steps, 4000);
    ASSERT_EQ(rig.world.blasts.size(), 1u);
    // Landing leaves one blast at ground level for the world to handle, one sound event at full
    // volume and one fire.
    EXPECT_FLOAT_EQ(rig.world.blasts[0].size, 3.2f);
    EXPECT_DOUBLE_EQ(rig.world.blasts[0].y, 0.0);
    ASSERT_EQ(rig.world.events.size(), 1u);
    EXPECT_EQ(rig.world.events[0].kind, 2);
    EXPECT_EQ(rig.world.events[0].volume, 255);
    EXPECT_EQ(rig.effects.count(kParticleFire), 1u);
    EXPECT_GT(rig.effects.count(kParticlePuff), 0u);
}

TEST(EffectsTest, WreckThatNeverLandsExplodesAfter4000Steps) {
    EffectRig rig;
    // So high that the wreck cannot reach the ground before the step limit ends it.
    const int32_t u = rig.unit(0, 1e7, false);
    rig.destroy(u, true, 0);
    for (int i = 0; i < 4000; ++i)
        rig.effects.step(rig.world);
    // The wreck is still there after exactly 4000 steps; the following one removes it and makes
    // the blast.
    EXPECT_EQ(rig.effects.wrecks().size(), 1u);
    rig.effects.step(rig.world);
    EXPECT_TRUE(rig.effects.wrecks().empty());
    EXPECT_EQ(rig.world.blasts.size(), 1u);

    // A broken pose ends the wreck at once instead of falling for ever.
    EffectRig bad;
    // Comparisons with NaN are false, so a test of height against the ground could not end this
    // wreck by itself.
    const int32_t v = bad.unit(0, std::nan(""), false);
    bad.destroy(v, true, 0);
    bad.effects.step(bad.world);
    EXPECT_TRUE(bad.effects.wrecks().empty());
}

TEST(EffectsTest, ParticleCapKeepsTheNewest) {
    EffectRig rig;
    for (int i = 0; i < 7000; ++i) {
        Particle p;
        p.type = kParticlePuff;
        // Long enough that no particle dies of age in the one step, so whatever goes missing was
        // removed by the cap.
        p.lifetime = 100;
        p.position.x = i;
        rig.effects.particles().push_back(p);
    }
    rig.effects.step(rig.world);
    ASSERT_EQ(rig.effects.particles().size(), Effects::kMaxParticles);
    // The survivors run from 1000 to 6999 in their old order: the 1000 oldest were dropped from
    // the front.
    EXPECT_DOUBLE_EQ(rig.effects.particles().front().position.x, 1000);
    EXPECT_DOUBLE_EQ(rig.effects.particles().back().position.x, 6999);

    // A storm of destructions never grows past the cap either.
    EffectRig storm;
    // Each unit brings 5 burst pieces, 6 thrown pieces and a fire, 4800 particles in all before
    // smoke and puffs are added.
    for (int i = 0; i < 400; ++i)
        storm.destroy(storm.unit(1, 0, true), false);
    for (int i = 0; i < 50; ++i)
        storm.effects.step(storm.world);
    EXPECT_LE(storm.effects.particles().size(), Effects::kMaxParticles);
}

TEST(EffectsTest, ResetClearsEverythingButTheGenerator) {
    EffectRig rig;
    rig.destroy(rig.unit(1, 0, true), false);
    rig.destroy(rig.unit(0, 300, false), true);
    rig.effects.step(rig.world);
    // Read just before the reset. Since the generator runs on, a new start continues the random
    // sequence and does not repeat the earlier one.
    const uint32_t state = rig.effects.random().state();
    rig.effects.reset();
    EXPECT_TRUE(rig.effects.particles().empty());
    EXPECT_TRUE(rig.effects.wrecks().empty());
    EXPECT_TRUE(rig.effects.craters().empty());
    EXPECT_EQ(rig.effects.random().state(), state);
}

TEST(EffectsTest, DrawItemsInOrderWithTheirRotationsScalesAndFrames) {
    EffectRig rig;
    const int32_t ground = rig.unit(1, 0, true);
    const int32_t air = rig.unit(0, 300, false);
    // One burst piece from the ground unit and none from the aircraft keep the item positions
    // below fixed.
    rig.destroy(ground, false, 1);
    rig.destroy(air, true, 0);
    rig.effects.step(rig.world);
    Particle smoking;
    smoking.type = kParticleSmokingDebris;
    smoking.model = &rig.models[kFlyingDebrisModel];
    smoking.lifetime = 50;
    // Given a model and added by hand after the step, so its absence from the draw items must come
    // from its type: a smoking piece shows itself through its puffs.
    rig.effects.particles().push_back(smoking);

    const Model mig;
    std::vector<const Model*> unitModels = {&mig, &mig};
    EffectDrawContext ctx;
    // Doubling positions and returning an odd facing matrix make it visible that items went
    // through these functions: the crater at x = 1000 must come out at 2000.
    ctx.place = [](const sim::V3& p) { return p * 2.0; };
    ctx.facing = [](const sim::V3&) { return Mat3{0, 0, 1, 0, 1, 0, -1, 0, 0}; };
    ctx.angles = [](double h, double p, double r) { return rotationFromAngles(h, p, r); };
    const std::unordered_set<std::string> wheels = {"WHEEL1"};
    ctx.wheels = &wheels;
    std::vector<SceneItem> items;
    // The effects must be added behind this item and leave it alone, which is why the checks start
    // at index 1.
    items.push_back({});  // what the scene had already
    rig.effects.addDrawItems(rig.world, unitModels, ctx, items);

    // Earlier items, crater, wreck, burst piece, six thrown pieces, the fire, its first smoke;
    // no smoking piece.
    ASSERT_EQ(items.size(), 1u + 1 + 1 + 1 + 6 + 1 + 1);
    const SceneItem& crater = items[1];
    EXPECT_EQ(crater.model, &rig.models[kCraterModel]);
    EXPECT_TRUE(crater.polygonOffset);
    EXPECT_EQ(crater.shadowHeight, kNoShadow);
    // The crater takes the heading of its unit, 0.5, and lies level.
    EXPECT_EQ(crater.rotation, rotationFromAngles(0.5, 0, 0));
    EXPECT_DOUBLE_EQ(crater.position.x, 2000);

    const SceneItem& wreck = items[2];
    const FallingWreck& w = rig.effects.wrecks()[0];
    EXPECT_EQ(wreck.model, &mig);
    EXPECT_EQ(wreck.hiddenParts, &wheels);
    EXPECT_EQ(wreck.rotation, rotationFromAngles(w.heading, w.pitch, w.roll));
    EXPECT_EQ(wreck.shadowHeight, kNoShadow);

    // Fetched after the particle was added above, because that push may have moved the whole
    // vector.
    const Particle& burst = *rig.firstOf(kParticleDebrisBurst);
    const SceneItem& piece = items[3];
    EXPECT_EQ(piece.model, &rig.models[kDebrisModel]);
    EXPECT_EQ(piece.frame, burst.counter);
    EXPECT_FLOAT_EQ(piece.scale, static_cast<float>(burst.size));
    EXPECT_EQ(piece.rotation, rotationFromAngles(burst.spin[0], burst.spin[1], burst.spin[2]));

    const SceneItem& thrown = items[4];
    EXPECT_EQ(thrown.model, &rig.models[kFlyingDebrisModel]);
    // Thrown pieces advance one frame every 16 steps, so after one step the frame is still 0,
    // whereas the fire has already moved on to frame 1.
    EXPECT_EQ(thrown.frame, 1 >> 4);
    EXPECT_EQ(thrown.rotation, (Mat3{0, 0, 1, 0, 1, 0, -1, 0, 0}));

    const SceneItem& fire = items[10];
    EXPECT_EQ(fire.model, &rig.models[kFlamesModel]);
    EXPECT_EQ(fire.frame, 1);  // one frame per step

    // A wreck whose unit has no model is not drawn.
    std::vector<const Model*> none(2, nullptr);
    std::vector<SceneItem> fewer;
    rig.effects.addDrawItems(rig.world, none, ctx, fewer);
    // Two fewer: this list began empty, without the earlier item, and the wreck is left out. The
    // crater stays, as it needs no model from its unit.
    EXPECT_EQ(fewer.size(), items.size() - 2);
}

TEST(EffectsTest, SceneAppendsTheEffectsAfterItsOwnItems) {
    EffectRig rig;
    sim::Unit player;
    player.name = "VTR";
    player.isPlayer = 1;
    rig.world.units.push_back(player);
    rig.world.playerIndex = 0;
    rig.destroy(rig.unit(1, 0, true), false, 0);
    rig.effects.step(rig.world);
    rig.world.blasts.push_back({.x = 7, .size = 3});
    Model ex1;
    Scene scene;
    // The scene can resolve the explosion model and nothing else. The effect items still have
    // theirs, since those were handed to the effect system by the rig.
    scene.resolveModels(rig.world, [&](const std::string& n, int) -> const Model* {
        return n == kExplosionModel ? &ex1 : nullptr;
    });
    SceneInput in;
    in.world = &rig.world;
    in.ground = [](double, double) { return 0.0; };
    std::vector<SceneItem> items;
    scene.buildDrawList(in, items);
    const size_t without = items.size();
    in.effects = &rig.effects;
    // Reuses the filled list. The count below holds because building starts the list afresh and
    // does not add to the first result.
    scene.buildDrawList(in, items);
    // Crater, six thrown pieces, fire and its first smoke; the request asked for no burst pieces.
    // The explosion remains the last of the scene's own items, directly before them.
    ASSERT_EQ(items.size(), without + 1 + 6 + 1 + 1);
    EXPECT_EQ(items[without - 1].model, &ex1);
    EXPECT_EQ(items[without].model, &rig.models[kCraterModel]);
}

}  // namespace
