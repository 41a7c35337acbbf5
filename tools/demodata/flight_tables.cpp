#include "demodata/flight_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demodata {

namespace {

// Conversions from the figures the tables were designed in.
// 1 wu per step = 378.95 knots; speeds are 16.16.
constexpr int32_t knots16(double knots) {
    return static_cast<int32_t>(knots / 378.95 * 65536.0 + 0.5);
}
// Legacy angle units per step (2^25 per turn) from degrees per second at 40 steps a second.
constexpr int32_t degreesPerSecond(double deg) {
    return static_cast<int32_t>(deg / 40.0 / 360.0 * 33554432.0 + 0.5);
}
constexpr int32_t degrees(double deg) {
    return static_cast<int32_t>(deg / 360.0 * 33554432.0 + 0.5);
}

// Thrust by throttleActual >> 8, through the detents of the throttle keys (60 .. 100) and the
// afterburner (the last entry). 60 is approach power: with the gear and flaps down it holds less
// than level flight, so an approach descends on its own. Only the afterburner's entry may be
// 512, the value at which the engine burns fuel at the full rather than the half rate.
struct ThrustPoint {
    int32_t index, value;
};
constexpr ThrustPoint kThrustCurve[] = {{0, 30},   {40, 38},  {60, 45},  {70, 80},
                                        {80, 140}, {90, 215}, {100, 310}};
constexpr int32_t kAfterburner = 512;

// Lift by |angle of attack| in 0.703125-degree steps: linear up to the stall at 16.9 degrees
// (index 24), then falling slowly so that a pilot who keeps pulling still has a nose to pull
// with while the warning sounds, and gone at 90 degrees.
constexpr int32_t kLiftSlope = 5000;
constexpr int32_t kStallIndex = 24;

// Induced drag: a floor (which with the parasitic drag sets the top speed) plus a quadratic rise
// with the angle of attack, flat beyond 63 degrees like a plate across the wind.
constexpr int32_t kDragFloor = 2600;
constexpr int32_t kDragRise = 120;
constexpr int32_t kDragFlatIndex = 90;

int32_t liftAt(int32_t index) {
    // Beyond 90 degrees the wing is flying backwards: the same curve, mirrored.
    const int32_t i = index <= 128 ? index : 256 - index;
    if (i <= kStallIndex)
        return kLiftSlope * i;
    const double peak = kLiftSlope * kStallIndex;
    if (i <= 90) {
        // From the peak down to 30 % of it at 63 degrees.
        const double t = (i - kStallIndex) / double(90 - kStallIndex);
        return static_cast<int32_t>(peak * (1.0 - 0.7 * t));
    }
    const double t = (i - 90) / 38.0;
    return static_cast<int32_t>(peak * 0.3 * (1.0 - t));
}

int32_t dragAt(int32_t index) {
    const int32_t i = std::min(index <= 128 ? index : 256 - index, kDragFlatIndex);
    return kDragFloor + kDragRise * i * i;
}

// Control effectiveness by speed (index = wu per step × 64): soft at taxi speeds, full from
// 213 knots, and above 308 knots falling with the inverse of the speed. The flight model has no
// g limiter, so this is what keeps a full pull near 9 G at any speed: the nose then turns only
// as fast as the flight path can follow at that load.
int32_t controlAt(int32_t index) {
    double e;
    if (index <= 36)
        e = 0.2 + 0.8 * index / 36.0;
    else
        e = std::min(1.0, 52.0 / index);
    return static_cast<int32_t>(e * 65536.0 + 0.5);
}

int32_t thrustAt(int32_t index) {
    if (index > 100)
        return kAfterburner;
    for (size_t k = 1; k < std::size(kThrustCurve); ++k) {
        const ThrustPoint& lo = kThrustCurve[k - 1];
        const ThrustPoint& hi = kThrustCurve[k];
        if (index <= hi.index)
            return lo.value + (hi.value - lo.value) * (index - lo.index) / (hi.index - lo.index);
    }
    return kThrustCurve[std::size(kThrustCurve) - 1].value;
}

struct AircraftFigures {
    double maxKnots, takeoffKnots, cruiseKnots;
    double turnDeg, pitchDeg, rollDeg;  // per second
    int32_t acceleration;               // 16.16 wu per step per step
    int32_t strength;
    int32_t weapon;
    int32_t fireInterval;  // steps
    double cornerKnots;
};

// In kDemoAircraftNames order. Fighters carry radar or heat-seeking missiles, the two attack
// types ground missiles and bombs; the old interceptor is fast in a straight line and little else.
constexpr AircraftFigures kAircraft[10] = {
    {740, 165, 430, 22, 20, 240, 95, 130, 2, 360, 360},  // EF2000
    {620, 175, 400, 13, 12, 150, 70, 150, 1, 520, 330},  // MIG27
    {700, 160, 420, 24, 22, 240, 90, 120, 1, 400, 350},  // MIG29
    {720, 170, 430, 23, 20, 210, 85, 160, 2, 380, 360},  // SU27
    {680, 160, 410, 17, 16, 160, 80, 170, 2, 440, 340},  // F14
    {720, 165, 440, 21, 19, 220, 95, 160, 2, 380, 360},  // F15
    {690, 155, 420, 25, 22, 270, 90, 110, 1, 400, 350},  // F16
    {650, 185, 420, 16, 15, 180, 75, 90, 1, 560, 330},   // MIG21
    {500, 150, 350, 14, 13, 160, 55, 220, 5, 480, 280},  // SU25
    {380, 125, 300, 15, 14, 140, 45, 260, 3, 480, 250},  // A10
};

// Evasion manoeuvres by bit: 0 flat reversal, 1 climbing reversal, 2 diving turn, 3 roll-under,
// 4 split-S, 5 loop, 6 jinks, 7 climbing turn reversal. Low down (band 0) nothing that dives;
// better pilots know more of them.
constexpr std::array<uint16_t, 12> kEvasionMasks = {
    0x01, 0x41, 0x63, 0xE3,  // below 375 wu above the ground
    0x41, 0x43, 0x67, 0xF7,  // 375 to 1800 wu
    0x15, 0x5B, 0x7F, 0xFF,  // higher
};

sim::WeaponType weapon(const char* name, int32_t damage, int32_t life, double range,
                       double turnDegPerSecond, int32_t growth, double seekerDeg, int32_t accel,
                       double maxWuPerStep, uint8_t flags, uint8_t guidance) {
    sim::WeaponType w;
    w.name = name;
    w.damage = damage;
    w.life = life;
    w.range = range;
    w.maxTurnRate = degreesPerSecond(turnDegPerSecond);
    w.turnRateGrowth = growth;
    w.seekerHalfAngle = degrees(seekerDeg);
    w.acceleration = accel;
    w.maxSpeed = static_cast<int32_t>(maxWuPerStep * 65536.0);
    w.targetFlags = flags;
    w.guidance = guidance;
    return w;
}

}  // namespace

int demoAircraftType(std::string_view name) {
    for (size_t i = 0; i < kDemoAircraftNames.size(); ++i)
        if (kDemoAircraftNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

datakit::LegacyTables demoTables() {
    datakit::LegacyTables t;
    for (size_t i = 0; i < t.aircraft.size(); ++i) {
        const AircraftFigures& f = kAircraft[i];
        sim::AircraftType& a = t.aircraft[i];
        a.maxSpeed = knots16(f.maxKnots);
        a.takeoffSpeed = knots16(f.takeoffKnots);
        a.cruiseSpeed = knots16(f.cruiseKnots);
        a.headingRate = degreesPerSecond(f.turnDeg);
        a.pitchRate = degreesPerSecond(f.pitchDeg);
        a.rollRate = degreesPerSecond(f.rollDeg);
        a.acceleration = f.acceleration;
        a.strength = f.strength;
        a.weapon = f.weapon;
        a.fireInterval = f.fireInterval;
        a.cornerSpeed = knots16(f.cornerKnots);
        a.evasionMasks = kEvasionMasks;
    }

    // The gun's muzzle speed is twice maxSpeed: 4 wu per step, about 780 m/s.
    t.weapons[0] = weapon("GUN", 10, 380, 380, 0, 0, 0, 0, 2.0, 3, 0);
    t.weapons[1] = weapon("IR MISSILE", 160, 800, 3000, 70, 0x2000, 22.5, 700, 4.0, 1, 1);
    t.weapons[2] = weapon("RADAR MISSILE", 220, 1400, 6000, 56, 0x1000, 30, 600, 4.5, 1, 2);
    t.weapons[3] = weapon("BOMB", 400, 2000, 800, 34, 0, 45, 0, 0, 2, 0);
    t.weapons[4] = weapon("SAM", 260, 1200, 6000, 63, 0x1000, 33.75, 900, 5.0, 1, 2);
    t.weapons[5] = weapon("AG MISSILE", 300, 1000, 3000, 50, 0x1000, 22.5, 500, 3.0, 2, 2);

    sim::FlightTables& fl = t.flight;
    for (size_t i = 0; i < fl.thrust.size(); ++i)
        fl.thrust[i] = static_cast<uint16_t>(thrustAt(static_cast<int32_t>(i)));
    for (size_t i = 0; i < fl.lift.size(); ++i)
        fl.lift[i] = liftAt(static_cast<int32_t>(i));
    for (size_t i = 0; i < fl.drag.size(); ++i)
        fl.drag[i] = dragAt(static_cast<int32_t>(i));
    for (size_t i = 0; i < fl.control.size(); ++i)
        fl.control[i] = controlAt(static_cast<int32_t>(i));
    // The image stores the last lift entry as the first drag entry and the last drag entry as
    // the first control entry; both sit at 180 degrees, where nothing flies.
    fl.lift[256] = fl.drag[0];
    fl.drag[256] = fl.control[0];
    return t;
}

void putDemoTables(datakit::ImageWriter& image) {
    datakit::putLegacyTables(image, demoTables());
}

}  // namespace demodata
