// One object of a mission: an aircraft, a ground unit, a structure or a piece of scenery.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace sim {

// Unit categories.
enum : int32_t {
    kCategoryAircraft = 0,
    kCategoryGround = 1,
    kCategoryStructure = 2,
    kCategoryScenery = 3,
};

// Sides with a fixed meaning; other values are further sides that count as not enemy.
enum : int32_t {
    kSideNeutral = 1,
    kSidePlayer = 2,
    kSideEnemy = 4,
    kSideInert = 16,
};

// Two sides are opposed when neither is neutral or inert and exactly one of them is the enemy.
inline bool sidesOpposed(int32_t a, int32_t b) {
    if (a == kSideNeutral || a == kSideInert || b == kSideNeutral || b == kSideInert)
        return false;
    return (a == kSideEnemy) != (b == kSideEnemy);
}

// Units are held by value in the World's list and never removed during a flight, so references
// between them are indices into that list (-1 for none).
struct Unit {
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    int32_t id = 0;
    std::string name;
    int32_t category = 0;
    int32_t subtype = 0;
    int32_t side = 0;
    int32_t group = 0;
    int32_t wingSlot = 0;
    int32_t taxiNetwork = -1;
    int32_t route = -1;
    int32_t skill = 0;
    int32_t holdFire = 0;
    int32_t startAirborne = 0;
    int32_t extra1 = 0;
    int32_t targetMask = 1;
    int32_t wideSearch = 0;
    int32_t formationSet = 0;
    int32_t formationSlot = 0;
    int32_t mobile = 0;

    double x = 0, y = 0, z = 0;               // wu
    double heading = 0, pitch = 0, roll = 0;  // radians
    double speed = 0;                         // wu per step

    int32_t hitPoints = 100;
    int32_t maxHitPoints = 100;
    uint8_t destroyed = 0;
    uint8_t onGround = 1;
    uint8_t isPlayer = 0;
    uint8_t armed = 0;
    double radius = 2.0;

    int32_t aiState = 0;
    int32_t stateTimer = 0;
    int32_t routeIndex = 0;
    int32_t taxiIndex = 0;
    int32_t fireCountdown = 0;
    int32_t lastDecoyStep = 0;
    int32_t manoeuvreTimer = 0;
    int32_t evadeTimer = 0;
    double evadeHeading = kUnset;
    double evadePitch = kUnset;
    double evadeRoll = kUnset;
    int32_t evadeReturnState = 3;
    int32_t wingmanOrder = 0;
    double formationDistance = 0;
    std::string script;  // manoeuvre letters of the native behaviour
    int32_t scriptCursor = 0;

    int32_t target = -1;
    int32_t leader = -1;
    int32_t lastLaunchStep = -100000;
    std::vector<int32_t> launchers;

    uint8_t irMissileWarning = 0;
    uint8_t radarMissileWarning = 0;
    uint8_t reachedMark = 0;
    uint8_t airborneMark = 0;
};

}  // namespace sim
