// Debris, falling wrecks, explosions, fires, smoke, missile trails and craters: stepped with the
// simulation after the World, drawn as ordinary model instances appended to the frame's list.
// Cosmetic only: its random generator is its own, so it never disturbs the World's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/camera.h"
#include "render/model.h"
#include "sim/vec.h"

namespace sim {
class World;
}

namespace vtr {

struct SceneItem;

inline constexpr const char* kDebrisModel = "DEBRIS";
inline constexpr const char* kTrailModel = "STRAIL";
inline constexpr const char* kSmokeModel = "FSMOKE";
inline constexpr const char* kFlamesModel = "FLAMES";
inline constexpr const char* kFlyingDebrisModel = "EX3";
inline constexpr const char* kCraterModel = "POTHOLE";
inline constexpr std::array<const char*, 6> kEffectModelNames = {
    kDebrisModel, kTrailModel, kSmokeModel, kFlamesModel, kFlyingDebrisModel, kCraterModel};

// Any of them may be null: the effects that use a missing one are skipped.
struct EffectModels {
    const Model* debris = nullptr;
    const Model* trail = nullptr;
    const Model* smoke = nullptr;
    const Model* flames = nullptr;
    const Model* flyingDebris = nullptr;
    const Model* crater = nullptr;
};

EffectModels lookUpEffectModels(const std::function<const Model*(const std::string&)>& lookup);

enum ParticleType : int32_t {
    kParticlePuff = 0,           // grows in place
    kParticleSmoke = 1,          // drifts and grows
    kParticleFire = 2,           // flames that give off smoke
    kParticleFlyingDebris = 3,   // thrown up, falls
    kParticleSmokingDebris = 4,  // lies and smokes; not drawn
    kParticleDebrisBurst = 5,    // tumbles outward and slows
};

struct Particle {
    int32_t type = 0;
    const Model* model = nullptr;
    sim::V3 position;      // wu
    sim::V3 velocity;      // wu per step; a unit direction for a debris burst
    sim::V3 acceleration;  // wu per step²
    double size = 0;
    double growth = 0;
    double growthChange = 0;
    int32_t age = 0;
    int32_t lifetime = 0;
    int32_t frameShift = 0;
    int32_t counter = 0;
    double heading = 0, pitch = 0;
    double speed = 0, deceleration = 0;
    std::array<double, 3> spin{};
    bool oriented = false;
};

struct FallingWreck {
    int32_t unit = -1;
    sim::V3 position;  // wu
    double heading = 0, pitch = 0, roll = 0;
    double speed = 0;  // wu per step
    int32_t age = 0;
};

// s ← s · 1103515245 + 12345 (mod 2^32); a draw uses bits 8 and up of the new state.
class EffectRandom {
public:
    uint32_t state() const { return s_; }
    void setState(uint32_t s) { s_ = s; }
    uint32_t bits(uint32_t mask) {
        s_ = s_ * 1103515245u + 12345u;
        return (s_ >> 8) & mask;
    }
    double signedDraw() { return static_cast<double>(bits(0xFFFF)) / 32768.0 - 1.0; }
    double unitDraw() { return static_cast<double>(bits(0xFFFF)) / 65535.0; }

private:
    uint32_t s_ = 12345;
};

// What the scene supplies for drawing: world positions to drawing positions near the camera, the
// rotation that faces the camera, the rotation from (heading, pitch, roll) and the wheel set.
struct EffectDrawContext {
    std::function<sim::V3(const sim::V3& wu)> place;
    std::function<Mat3(const sim::V3& metres)> facing;
    std::function<Mat3(double heading, double pitch, double roll)> angles;
    const std::unordered_set<std::string>* wheels = nullptr;
};

class Effects {
public:
    static constexpr size_t kMaxParticles = 6000;
    static constexpr int32_t kWreckMaxAge = 4000;
    static constexpr float kWreckBlastSize = 3.2f;
    static constexpr int32_t kWreckImpactSound = 2;

    void setModels(const EffectModels& models);
    const EffectModels& models() const { return models_; }
    // Clears particles, wrecks and craters; the generator runs on.
    void reset();
    // Once per simulation step after the World's step: takes the World's wreck records, adds
    // trails behind missiles, drops wrecks, ages particles. Adds blasts and sound events.
    void step(sim::World& world);
    void addDrawItems(const sim::World& world, std::span<const Model* const> unitModels,
                      const EffectDrawContext& context, std::vector<SceneItem>& out) const;

    const std::vector<Particle>& particles() const { return particles_; }
    std::vector<Particle>& particles() { return particles_; }
    const std::vector<FallingWreck>& wrecks() const { return wrecks_; }
    const std::vector<int32_t>& craters() const { return craters_; }
    EffectRandom& random() { return random_; }
    // Particles of a type (the self-test reports and benchmarks read these).
    size_t count(int32_t type) const;

private:
    void destructionRequests(sim::World& world);
    void missileTrails(const sim::World& world);
    void fallingWrecks(sim::World& world);
    void stepParticles();
    void addFire(const sim::V3& at);
    void addPuff(const sim::V3& at, double size, double growth, int32_t frameShift,
                 int32_t lifetime, std::vector<Particle>& into);

    EffectModels models_;
    int32_t smokeFrames_ = 1;
    std::vector<Particle> particles_;
    std::vector<Particle> spawned_;
    std::vector<FallingWreck> wrecks_;
    std::vector<int32_t> craters_;
    EffectRandom random_;
};

}  // namespace vtr
