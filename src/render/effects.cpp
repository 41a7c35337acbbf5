/*
 * Plays the visible aftermath of destroyed units and the trails of missiles. Each step first turns
 * the world's wreck requests into particles, craters and falling wrecks, then adds missile puffs,
 * moves the wrecks and last ages the particles, so things created early in a step already move in
 * it. Ages and lifetimes therefore count calls of step. addDrawItems turns the current state into
 * scene items without changing it. Effects whose model is null are left out, so setModels belongs
 * before the first step.
 */
#include "render/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/scene.h"
#include "sim/torus.h"
#include "sim/world.h"

namespace vtr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = kPi / 2;
constexpr double kWreckPitchRate = 0.0048685914;
constexpr double kWreckRollRate = 0.03;
constexpr double kWreckMinSpeed = 0.4;
constexpr double kTrailCeiling = 6250;
constexpr double kBurstSpeed = 0.375;
constexpr double kBurstDeceleration = 1.0 / 32768.0;
constexpr double kSpinStep = 0.2454369260617026;
constexpr double kThrowSpeed = 0.3999939;
constexpr double kThrowLift = 1.0 / 128.0;
constexpr double kThrowSpread = 67.5 * kPi / 180.0;
constexpr double kGravity = 81.0 / 65536.0;
constexpr double kDrag = 1.0 / 256.0;
constexpr int32_t kFireLifetime = 1200;
constexpr int32_t kFireSmokeInterval = 30;
// Flying pieces end by their counter, not by age; stepParticles gives them a real lifetime once
// the flight is over.
constexpr int32_t kFlyingForever = 1 << 30;
constexpr int32_t kSmokingSteps = 129;

constexpr std::array<sim::V3, 6> kThrowDirections = {sim::V3{0, 0, 1}, sim::V3{0, 0, -1},
                                                     sim::V3{0, 1, 0}, sim::V3{0, -1, 0},
                                                     sim::V3{1, 0, 0}, sim::V3{-1, 0, 0}};

// The result is at least 1, even for a null model or one without parts. The cap keeps the puff
// lifetime 16 · smokeFrames_ within int32_t, at most 2^24.
int32_t mostFrames(const Model* m) {
    size_t most = 1;
    if (m) {
        for (const ModelPart& p : m->parts)
            most = std::max(most, p.frames.size());
    }
    return static_cast<int32_t>(std::min<size_t>(most, 1 << 20));
}

// Smoking debris lives on only as a source of puffs; addDrawItems uses this test to leave the
// piece itself undrawn.
bool typeMoves(int32_t t) {
    return t != kParticleSmokingDebris;
}

}  // namespace

EffectModels lookUpEffectModels(const std::function<const Model*(const std::string&)>& lookup) {
    EffectModels m;
    // Calling an empty std::function would throw, so the default models are returned instead.
    if (!lookup)
        return m;
    m.debris = lookup(kDebrisModel);
    m.trail = lookup(kTrailModel);
    m.smoke = lookup(kSmokeModel);
    m.flames = lookup(kFlamesModel);
    m.flyingDebris = lookup(kFlyingDebrisModel);
    m.crater = lookup(kCraterModel);
    return m;
}

// Particles keep the model pointer they were created with, so the old models must outlive them or
// reset must be called. smokeFrames_ is refreshed here because puff lifetimes depend on it.
void Effects::setModels(const EffectModels& models) {
    models_ = models;
    smokeFrames_ = mostFrames(models.smoke);
}

// Models and the state of the random generator are kept.
void Effects::reset() {
    particles_.clear();
    spawned_.clear();
    wrecks_.clear();
    craters_.clear();
}

size_t Effects::count(int32_t type) const {
    return static_cast<size_t>(std::count_if(particles_.begin(), particles_.end(),
                                             [type](const Particle& p) { return p.type == type; }));
}

// The target list is a parameter because stepParticles must not grow particles_ while looping over
// it; it passes spawned_ instead.
void Effects::addPuff(const sim::V3& at, double size, double growth, int32_t frameShift,
                      int32_t lifetime, std::vector<Particle>& into) {
    Particle p;
    p.type = kParticlePuff;
    p.model = models_.smoke;
    p.position = at;
    p.size = size;
    p.growth = growth;
    p.frameShift = frameShift;
    p.lifetime = lifetime;
    into.push_back(p);
}

void Effects::addFire(const sim::V3& at) {
    if (!models_.flames)
        return;
    Particle p;
    p.type = kParticleFire;
    p.model = models_.flames;
    p.position = at;
    p.size = 1;
    // A counter of 1 makes the fire smoke in its first step. With one smoke every 30 steps, a life
    // of 1200 steps gives 40.
    p.counter = 1;
    p.lifetime = kFireLifetime;
    particles_.push_back(p);
}

void Effects::step(sim::World& world) {
    destructionRequests(world);
    missileTrails(world);
    fallingWrecks(world);
    stepParticles();
}

void Effects::destructionRequests(sim::World& world) {
    for (const sim::WreckRecord& r : world.wrecks) {
        if (!world.validUnit(r.unit))
            continue;
        const sim::Unit& u = world.units[static_cast<size_t>(r.unit)];
        const sim::V3 p = sim::World::position(u);
        const bool falling = r.airborne != 0;
        if (models_.debris) {
            int32_t n = r.debris;
            // A negative count asks for the default: 5 pieces, with a random extra for an airborne
            // unit. A count of 0 gives none.
            if (n < 0)
                n = falling ? 5 + static_cast<int32_t>(random_.bits(7)) : 5;
            for (int32_t i = 0; i < n; ++i) {
                const double dx = random_.signedDraw();
                const double dy = random_.signedDraw();
                const double dz = random_.signedDraw();
                sim::V3 d{dx, dy, dz};
                const double len = sim::length(d);
                // A draw too close to zero has no usable direction, so it goes straight up instead
                // of dividing by almost nothing.
                d = len < 0.001 ? sim::V3{0, 1, 0} : d / len;
                Particle q;
                q.type = kParticleDebrisBurst;
                q.model = models_.debris;
                q.position = p;
                // For burst pieces velocity holds only the unit direction; the distance per step
                // is in speed.
                q.velocity = d;
                q.speed = kBurstSpeed;
                q.deceleration = kBurstDeceleration;
                // 0x18000 / 65536 is 1.5, so a draw of 0 gives size 1.5 and one of 0xFFFF just
                // under 2.5.
                q.size = (static_cast<double>(random_.bits(0xFFFF)) + 0x18000) / 65536.0;
                // A burst piece shows this number as its model frame all its life; its age plays
                // no part in the frame.
                q.counter = static_cast<int32_t>(random_.bits(3));
                for (double& a : q.spin)
                    a = random_.unitDraw() * 6.28;
                q.frameShift = 30;
                q.lifetime = 160;
                particles_.push_back(q);
            }
        }
        // An airborne wreck gets no crater, thrown pieces or fire here; fallingWrecks lights the
        // fire where it comes down.
        if (falling) {
            FallingWreck w;
            w.unit = r.unit;
            w.position = p;
            w.heading = u.heading;
            w.pitch = u.pitch;
            w.roll = u.roll;
            // Without a minimum, a unit destroyed at speed 0 would hang in the air, since the fall
            // is speed times direction.
            w.speed = std::max(u.speed, kWreckMinSpeed);
            wrecks_.push_back(w);
            continue;
        }
        // A unit leaves one crater however often a request names it.
        if (u.category != sim::kCategoryScenery &&
            std::find(craters_.begin(), craters_.end(), r.unit) == craters_.end())
            craters_.push_back(r.unit);
        if (models_.flyingDebris) {
            // One piece goes out per axis direction, turned about y by yaw and then about x by
            // pitch. A draw of 0.5 means no turn, 0 means −67.5°. The x here is the z component
            // after the yaw.
            for (const sim::V3& m : kThrowDirections) {
                const double yaw = (2 * random_.unitDraw() - 1) * kThrowSpread;
                const double pitch = (2 * random_.unitDraw() - 1) * kThrowSpread;
                const double x = std::cos(yaw) * m.z - std::sin(yaw) * m.x;
                Particle q;
                q.type = kParticleFlyingDebris;
                q.model = models_.flyingDebris;
                q.position = p;
                q.velocity.x = kThrowSpeed * (std::cos(yaw) * m.x + std::sin(yaw) * m.z);
                // The absolute value sends every piece upward: the direction (0, −1, 0) with no
                // pitch gives 0.3999939 + 0.0078125, about 0.408.
                q.velocity.y = std::abs(std::cos(pitch) * m.y - x * std::sin(pitch)) * kThrowSpeed +
                               kThrowLift;
                q.velocity.z = kThrowSpeed * (x * std::cos(pitch) + std::sin(pitch) * m.y);
                // This is the number of steps the piece flies. There is no ground test; it stops
                // where the count runs out.
                q.counter = 4 + static_cast<int32_t>(random_.bits(31));
                q.size = 1;
                q.frameShift = 4;
                q.lifetime = kFlyingForever;
                particles_.push_back(q);
            }
        }
        addFire(p);
    }
    // Requests are used up here, or the next step would play them again.
    world.wrecks.clear();
}

void Effects::missileTrails(const sim::World& world) {
    if (!models_.trail)
        return;
    for (const sim::Missile& m : world.missiles) {
        // Written as a negated less-than, the height test also drops a missile whose y is NaN.
        if (m.dead || m.weapon == 0 || m.weapon == 2 || !(m.y < kTrailCeiling))
            continue;
        Particle p;
        p.type = kParticlePuff;
        p.model = models_.trail;
        p.position = {m.x, m.y, m.z};
        p.size = 1;
        p.oriented = true;
        p.heading = m.heading;
        p.pitch = m.pitch;
        // A shift of 3 holds a frame for 8 steps, so a life of 32 steps runs through frames 0 to
        // 3.
        p.frameShift = 3;
        p.lifetime = 32;
        particles_.push_back(p);
    }
}

// Wrecks still in the air are moved to the front of the same list. kept never passes i, so no
// unread entry is overwritten.
void Effects::fallingWrecks(sim::World& world) {
    size_t kept = 0;
    for (size_t i = 0; i < wrecks_.size(); ++i) {
        FallingWreck w = wrecks_[i];
        // Pitch closes in on straight down from either side and stops there exactly. From level
        // flight that takes 323 steps.
        w.pitch = w.pitch > -kHalfPi ? std::max(w.pitch - kWreckPitchRate, -kHalfPi)
                                     : std::min(w.pitch + kWreckPitchRate, -kHalfPi);
        w.roll += kWreckRollRate;
        w.position += directionFrom(w.heading, w.pitch) * w.speed;
        // Adding the width first handles a step over the lower edge: −3 becomes 65533, where fmod
        // alone would leave −3.
        w.position.x = std::fmod(w.position.x + 65536.0, 65536.0);
        w.position.z = std::fmod(w.position.z + 65536.0, 65536.0);
        ++w.age;
        if (w.age % 4 == 0 && models_.smoke)
            addPuff(w.position, 0.25, 1.0 / 256.0, 30, 80, particles_);
        const double ground = world.groundHeight(w.position.x, w.position.z);
        // NaN positions (a unit with a broken pose) end at once rather than fall forever.
        if (!(w.position.y > ground) || w.age > kWreckMaxAge) {
            // The impact is put at ground height, since the last step may have carried the wreck
            // below it. A wreck that ran out of age is brought down there too.
            const sim::V3 at{w.position.x, ground, w.position.z};
            sim::Blast b;
            b.x = at.x;
            b.y = at.y;
            b.z = at.z;
            b.startTime = world.missionTime;
            b.size = kWreckBlastSize;
            world.blasts.push_back(b);
            world.postEvent(kWreckImpactSound, at, 255, 1.0, 1);
            addFire(at);
            // Leaving the loop body before the copy below is what removes the wreck.
            continue;
        }
        wrecks_[kept++] = w;
    }
    wrecks_.resize(kept);
}

void Effects::stepParticles() {
    // New particles are gathered here and joined after the loop, because growing particles_ inside
    // it would invalidate p. They age from the next step on.
    spawned_.clear();
    for (Particle& p : particles_) {
        const int32_t ageBefore = p.age;
        ++p.age;
        switch (p.type) {
            case kParticlePuff:
                p.size += p.growth;
                break;
            case kParticleSmoke:
                p.velocity += p.acceleration;
                p.position += p.velocity;
                p.growth += p.growthChange;
                p.size += p.growth;
                break;
            case kParticleFire: {
                const int32_t old = p.counter--;
                // Without a smoke model the counter just runs on down and the fire burns
                // smokeless.
                if (old <= 1 && models_.smoke) {
                    p.counter = kFireSmokeInterval;
                    Particle s;
                    s.type = kParticleSmoke;
                    s.model = models_.smoke;
                    s.position = p.position;
                    s.velocity = {0, 0.125, 0};
                    // Draws of 0 to 3 give 24 to 27 over 65536, so smoke leans toward +x, while z
                    // varies from −2 to +1 over 65536.
                    s.acceleration.x = static_cast<double>(0x18 | random_.bits(3)) / 65536.0;
                    s.acceleration.y = 3.0 / 16384.0;
                    s.acceleration.z = (static_cast<double>(random_.bits(3)) - 2) / 65536.0;
                    s.size = 0.75;
                    s.growthChange = 1.0 / 16384.0;
                    // At 128 steps per frame, the 512 steps show frames 0 to 3.
                    s.frameShift = 7;
                    s.lifetime = 512;
                    spawned_.push_back(s);
                }
                break;
            }
            case kParticleFlyingDebris: {
                p.velocity.y -= kGravity;
                p.position += p.velocity;
                p.velocity -= p.velocity * kDrag;
                const int32_t old = p.counter--;
                if (old <= 1) {
                    p.type = kParticleSmokingDebris;
                    p.counter = 0;
                    // The age is already ageBefore + 1, which leaves 128 smoking steps. With a
                    // puff at counter 0, 16 and so on up to 112, that makes 8 puffs.
                    p.lifetime = ageBefore + kSmokingSteps;
                }
                break;
            }
            case kParticleSmokingDebris: {
                const int32_t old = p.counter++;
                // A shift of 4 holds a frame for 16 steps, so the lifetime of 16 steps per frame
                // plays the smoke model through once.
                if (old % 16 == 0 && models_.smoke)
                    addPuff(p.position, 0.5, 3.0 / 256.0, 4, 16 * smokeFrames_, spawned_);
                break;
            }
            case kParticleDebrisBurst:
                // The loss itself grows: 2, 3, 4 and so on over 32768 per step. The starting 0.375
                // is 12288 / 32768 and is used up at step 156, just before the lifetime of 160
                // ends.
                p.deceleration += kBurstDeceleration;
                p.speed = std::max(p.speed - p.deceleration, 0.0);
                p.position += p.velocity * p.speed;
                for (double& a : p.spin)
                    a += kSpinStep;
                break;
            default:
                break;
        }
    }
    particles_.insert(particles_.end(), spawned_.begin(), spawned_.end());
    spawned_.clear();
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // New particles are added at the end, so the surplus cut from the front is the earliest added.
    if (particles_.size() > kMaxParticles) {
        particles_.erase(
            particles_.begin(),
            particles_.begin() + static_cast<std::ptrdiff_t>(particles_.size() - kMaxParticles));
    }
}

void Effects::addDrawItems(const sim::World& world, std::span<const Model* const> unitModels,
                           const EffectDrawContext& c, std::vector<SceneItem>& out) const {
    if (models_.crater) {
        for (int32_t i : craters_) {
            if (!world.validUnit(i))
                continue;
            // The crater is drawn at the unit's present position and heading, as only the unit's
            // index was stored.
            const sim::Unit& u = world.units[static_cast<size_t>(i)];
            SceneItem item;
            item.model = models_.crater;
            item.position = c.place(sim::World::position(u));
            item.rotation = c.angles(u.heading, 0, 0);
            item.polygonOffset = true;
            out.push_back(item);
        }
    }
    for (const FallingWreck& w : wrecks_) {
        // The index is checked against unitModels itself, which is what it is about to index; a
        // unit without a model is skipped.
        if (w.unit < 0 || static_cast<size_t>(w.unit) >= unitModels.size() ||
            !unitModels[static_cast<size_t>(w.unit)])
            continue;
        SceneItem item;
        item.model = unitModels[static_cast<size_t>(w.unit)];
        item.position = c.place(w.position);
        item.rotation = c.angles(w.heading, w.pitch, w.roll);
        item.hiddenParts = c.wheels;
        out.push_back(item);
    }
    for (const Particle& p : particles_) {
        if (!typeMoves(p.type) || !p.model)
            continue;
        SceneItem item;
        item.model = p.model;
        item.position = c.place(p.position);
        // Burst pieces tumble by their spin, trail puffs lie along the missile's path, and the
        // rest turn to the camera. That last case reads item.position, so the position must be
        // placed first.
        if (p.type == kParticleDebrisBurst)
            item.rotation = c.angles(p.spin[0], p.spin[1], p.spin[2]);
        else if (p.oriented)
            item.rotation = c.angles(p.heading, p.pitch, 0);
        else
            item.rotation = c.facing(item.position);
        item.scale = static_cast<float>(p.size);
        // Shifting a 32-bit value by a negative count or by 32 and more is undefined, hence the
        // range 0 to 31.
        const int32_t shift = std::clamp(p.frameShift, 0, 31);
        // A wreck's puffs have shift 30 and live 80 steps, so they stay on frame 0.
        item.frame = p.type == kParticleDebrisBurst ? p.counter : (p.age >> shift);
        out.push_back(item);
    }
}

}  // namespace vtr
