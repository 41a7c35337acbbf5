#include "sim/flight_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "sim/det_math.h"
#include "sim/torus.h"
#include "sim/undercarriage.h"
#include "sim/world_state.h"

namespace sim {

namespace {

constexpr double k = kAngleUnit;
constexpr double kDegree = 0.017453292519943295;
constexpr double kGravity = 0.0012359619140625;  // 81/65536 wu per step²
constexpr int64_t kForceDivisor = 183500800;     // 0xAF00000
// Speeds beyond this are not flyable; the force arithmetic caps its inputs there as well.
constexpr double kSpeedLimit = 16384;

// The force arithmetic is the legacy 64-bit integer chain. Tables come from a file, so any
// product may exceed the 64-bit range with hostile values; this integer wraps like the machine
// register would instead of being undefined, and agrees exactly with plain int64_t otherwise.
struct I64 {
    int64_t v = 0;
    constexpr I64() = default;
    constexpr I64(int64_t x) : v(x) {}  // NOLINT: implicit on purpose, mixes with literals
};
constexpr uint64_t u(I64 a) {
    return static_cast<uint64_t>(a.v);
}
constexpr I64 fromU(uint64_t x) {
    return I64(static_cast<int64_t>(x));
}
constexpr I64 operator+(I64 a, I64 b) {
    return fromU(u(a) + u(b));
}
constexpr I64 operator-(I64 a, I64 b) {
    return fromU(u(a) - u(b));
}
constexpr I64 operator-(I64 a) {
    return fromU(0 - u(a));
}
constexpr I64 operator*(I64 a, I64 b) {
    return fromU(u(a) * u(b));
}
constexpr I64 operator/(I64 a, I64 b) {
    // Division by zero gives 0 instead of trapping, and -1 is handled by negation because the
    // lowest int64 divided by -1 does not fit in 64 bits.
    if (b.v == 0)
        return I64(0);
    if (b.v == -1)
        return -a;
    return I64(a.v / b.v);
}
constexpr I64 operator>>(I64 a, int s) {
    return I64(a.v >> s);
}
constexpr I64 operator&(I64 a, I64 b) {
    return I64(a.v & b.v);
}
constexpr auto operator<=>(I64 a, I64 b) {
    return a.v <=> b.v;
}
constexpr bool operator==(I64 a, I64 b) {
    return a.v == b.v;
}
constexpr I64 iabs(I64 a) {
    return a.v < 0 ? -a : a;
}

int64_t trunc64(double d) {
    return truncToInt64(d);
}

// The 32-bit wrap of a value, as a 32-bit register holds it.
int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int32_t clampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

V3 normalizedOr(const V3& v, const V3& fallback) {
    const double l = length(v);
    return l <= 1e-12 ? fallback : v / l;
}

constexpr V3 kFallbackAxis{0, 0, 1};

// Rodrigues' rotation of v about the unit axis a.
V3 rotate(const V3& v, const V3& a, double angle) {
    const double c = detCos(angle);
    const double s = detSin(angle);
    return v * c + cross(a, v) * s + a * (dot(a, v) * (1 - c));
}

double asinClamped(double v) {
    return detAsin(std::clamp(v, -1.0, 1.0));
}

// Pitches forward and up about the horizontal right axis.
void pitchAboutHorizontal(PlayerFlight& f, double angle) {
    const V3 h = normalizedOr({f.forward.z, 0, -f.forward.x}, kFallbackAxis);
    f.forward = rotate(f.forward, h, angle);
    f.up = rotate(f.up, h, angle);
}

int64_t tableIndex(int32_t throttleActual) {
    return std::clamp<int64_t>(throttleActual >> 8, 0, 101);
}

// A table value interpolated at the 16.16 magnitude m (index m >> 16, at most 255).
I64 interpolate(const std::array<int32_t, 257>& table, I64 m) {
    // The upper limit of 255 keeps table[i + 1] inside the 257 entries. For m = 0x18000 the result
    // lies half way between entries 1 and 2.
    const size_t i = static_cast<size_t>(std::clamp<int64_t>((m >> 16).v, 0, 255));
    const I64 a = table[i];
    const I64 b = table[i + 1];
    return a + (((m & 0xFFFF) * (b - a)) >> 16);
}

// The World query of the player's ground clearance ahead: the highest terrain over the next
// 1100 steps of flight plus 400 wu, at least 0.
double clearance(const WorldState& w, const Unit& p) {
    const V3& v = w.human.flight.velocity;
    double c = 0;
    for (int i = 0; i <= 11; ++i) {
        const double g = w.groundHeight(p.x + i * 100 * v.x, p.z + i * 100 * v.z) + 400;
        c = std::max(c, g);
    }
    return c;
}

int32_t climbStick(double target, const Unit& p) {
    // Four wu of height error ask for one unit (65536) of pitch, up to 96. A target 40 wu above
    // wants 10, so a level aircraft gets stick 10, which falls to 0 as the pitch reaches the
    // demand.
    const double climb = std::clamp((target - p.y) * 65536 * 0.25, -6291456.0, 6291456.0);
    return clampTo32(trunc64((climb * k - p.pitch) / k / 65536));
}

void levelOut(const WorldState& w, const Unit& p, ControlSample& s, int32_t a) {
    s.stickY =
        static_cast<int32_t>(std::clamp<int64_t>(trunc64(-p.pitch / kDegree * 11.38), -128, 128));
    s.stickX = static_cast<int32_t>(std::clamp<int64_t>(trunc64(-p.roll / kDegree * 11.38), -a, a));
    if ((std::abs(s.stickX | s.stickY) >> 7) == 0) {
        const double c = clearance(w, p);
        if (c > p.y)
            s.stickY = climbStick(c, p);
    }
}

const Waypoint* currentRoutePoint(const WorldState& w) {
    const std::vector<Waypoint>* route = playerRoute(w);
    if (!route || w.human.flight.routePoint < 0 ||
        static_cast<size_t>(w.human.flight.routePoint) >= route->size())
        return nullptr;
    return &(*route)[static_cast<size_t>(w.human.flight.routePoint)];
}

V3 yawAboutVertical(const V3& v, double r) {
    return {v.x * detCos(r) + v.z * detSin(r), v.y, v.z * detCos(r) - v.x * detSin(r)};
}

void engineSound(WorldState& w, const char* name) {
    const Unit* p = w.player();
    const V3 at = p ? WorldState::position(*p) : V3{};
    w.postEvent(38, at, 255, 1.0, 0, name);
}

// ---- The steps of one flight-model step, in the order fly makes them ----

// A velocity that is not a number or beyond any flyable speed can only come from a corrupt
// state; brought back inside the limit it can no longer carry NaN or infinity into the
// position.
void limitVelocity(PlayerFlight& f) {
    for (double* c : {&f.velocity.x, &f.velocity.y, &f.velocity.z})
        *c = std::isnan(*c) ? 0.0 : std::clamp(*c, -kSpeedLimit, kSpeedLimit);
    if (const double n = length(f.velocity); n > kSpeedLimit)
        f.velocity *= kSpeedLimit / n;
}

// Attitude: the rates of the last step turn the nose and the top axes.
void turnAttitude(PlayerFlight& f) {
    f.forward = rotate(f.forward, f.up, f.yawRate * k);
    const V3 side = cross(f.up, f.forward);
    f.forward = rotate(f.forward, side, -f.pitchRate * k);
    f.up = rotate(f.up, side, -f.pitchRate * k);
    f.up = rotate(f.up, f.forward, -f.rollRate * k);
    f.forward = normalizedOr(f.forward, kFallbackAxis);
    f.up = normalizedOr(f.up - f.forward * dot(f.up, f.forward), kFallbackAxis);
}

// Configuration counters: gear, flaps and air brake move one count a step toward their command.
void moveConfiguration(WorldState& world, const Unit& p, PlayerFlight& f, const ControlSample& s) {
    auto toward = [](int32_t& v, int32_t target) { v += (v < target) - (v > target); };
    toward(f.gearPosition, f.gearUpCommand ? 64 : 0);
    toward(f.flapsPosition, f.flapsDownCommand ? 64 : 0);
    if (s.airbrake && f.airBrakePosition == 0)
        world.postEvent(24, WorldState::position(p), 60, 1.0, 1);
    toward(f.airBrakePosition, s.airbrake ? 32 : 0);
}

// What the air and the engine give this step, in the legacy integer chain.
struct Forces {
    V3 side;          // the right axis the forces were worked out with
    I64 T = 0;        // thrust
    I64 E = 0;        // density times dynamic pressure
    I64 L = 0;        // lift
    I64 D = 0;        // parasitic drag, wheel braking and rolling friction
    I64 induced = 0;  // induced drag coefficient
    I64 Y = 0;        // side force
    I64 W = 0;        // sideslip drag
    double ce = 0;    // control effectiveness
};

// Air density. The height is limited to a band no flight reaches so that the products of the
// force chain cannot leave the 64-bit range.
I64 airDensity(const Unit& p) {
    const I64 y16 = trunc64(std::clamp(p.y, -65536.0, 1e9) * 65536);
    return (I64(393216000) - y16 > 0) ? (14 * (I64(393216000) - y16)) >> 16 : I64(0);
}

// Fuel and spool: the engine stops without fuel, and the actual throttle follows the command.
void spoolEngine(PlayerFlight& f) {
    if (f.fuel <= 0)
        f.throttleCommand = f.throttleActual = 0;
    f.throttleActual = clampTo32(
        int64_t{f.throttleActual} +
        std::clamp<int64_t>(int64_t{f.throttleCommand} * 256 - f.throttleActual, -196, 196));
}

// Thrust, fading out between 2250 and 3750 wu of height.
I64 engineThrust(const PlayerFlight& f, const FlightTables& tables, const Unit& p) {
    I64 T = 0;
    const int64_t yi = trunc64(p.y);
    if (yi <= 3750) {
        I64 t = I64(tables.thrust[static_cast<size_t>(tableIndex(f.throttleActual))]) * 8750 >> 9;
        if (yi > 2250)
            t = (((I64(3750) - yi) * 65536) / 1500 * t) >> 16;
        T = t * 1720 >> 17;
    }
    return T;
}

// Lift from the lift table at the angle of attack (flaps add 5 units), or the level value at
// speed with the engine on and the nose on the flight path.
I64 wingLift(const PlayerFlight& f, const FlightTables& tables, I64 alpha, I64 a16, I64 s16,
             I64 E) {
    I64 L;
    if (f.throttleCommand != 0 && a16 <= 1 && s16 >= 34588) {
        L = 81;
    } else {
        const I64 o = alpha + (f.flapsPosition >= 32 ? 0x50000 : 0);
        I64 c = interpolate(tables.lift, iabs(o));
        if (o < 0)
            c = -c;
        L = (((E * (((3 * c) >> 3) * 32)) / kForceDivisor * 215023 >> 3) / 1600) >> 1;
    }
    return L;
}

// Parasitic drag, wheel braking and rolling friction.
I64 parasiticDrag(const PlayerFlight& f, I64 q2, I64 rho, bool inAir) {
    const I64 base = I64(f.throttleCommand == 0 ? 0xC000 : 0) +
                     (f.airBrakePosition > 0 ? 0xCF73 : 0x3333) +
                     (f.flapsPosition >= 32 ? 0x4000 : 0);
    I64 d = base * q2 >> 17;
    const I64 fct =
        I64(0x20000) + (f.airBrakePosition > 0 ? 0x4000 : 0) + (f.gearPosition < 64 ? 0x2000 : 0);
    d = d * fct >> 16;
    I64 D = ((d * rho) / kForceDivisor * 215023 >> 3) / 1600;
    if (!inAir && f.gearPosition < 64)
        D = D + (f.airBrakePosition > 0 ? 192 : 64);
    if (D <= 0)
        D = 2;
    return D;
}

// Density, spool, thrust, angle of attack and stall warning, dynamic pressure, lift, drag,
// sideslip, G and control effectiveness.
Forces aerodynamicForces(PlayerFlight& f, const FlightTables& tables, const Unit& p, bool inAir) {
    Forces r;
    r.side = cross(f.up, f.forward);
    const I64 rho = airDensity(p);
    spoolEngine(f);
    r.T = engineThrust(f, tables, p);

    // Angle of attack and stall warning.
    const V3& v = f.velocity;
    const double upV = dot(f.up, v), sideV = dot(r.side, v), fwdV = dot(f.forward, v);
    const I64 alpha = trunc64(detAtan2(-upV, detHypot(sideV, fwdV)) / k);
    f.angleOfAttack = static_cast<double>(alpha.v);
    // Speeds beyond 16384 wu per step are not flyable; the limit keeps q² inside 64 bits.
    const I64 s16 = trunc64(std::min(length(v), kSpeedLimit) * 65536);
    const I64 a16 = iabs(alpha) >> 16;
    f.stallWarning = !inAir ? 0 : a16 >= 86 ? 2 : a16 >= 70 ? 1 : 0;

    // Dynamic pressure.
    const I64 q = s16 * 39948 >> 16;
    const I64 q2 = q * q >> 16;
    r.E = rho * q2 >> 17;

    r.L = wingLift(f, tables, alpha, a16, s16, r.E);
    f.lift = clampTo32(r.L.v);
    r.D = parasiticDrag(f, q2, rho, inAir);

    // Induced drag inputs.
    const I64 o2 = alpha + (f.flapsPosition >= 32 ? 0xA0000 : 0);
    r.induced = interpolate(tables.drag, iabs(o2));

    // Sideslip.
    const I64 beta = trunc64(detAtan2(-sideV, detHypot(upV, fwdV)) / k);
    r.Y = ((((beta * 3510) >> 16) * 16 * r.E) / kForceDivisor * 215023 >> 3) / 1600;
    r.W =
        iabs((((((beta * 514) >> 16) * r.E >> 16) * 1048576) / kForceDivisor * 215023 >> 3) / 1600);

    // G and control effectiveness.
    f.gLoad = !inAir ? 1.0 : (static_cast<double>(r.L.v) / 81 - 1) * 0.6866 + 1;
    r.ce = tables.control[static_cast<size_t>(std::clamp<int64_t>(s16.v >> 10, 0, 199))] / 65536.0;
    return r;
}

// Stick shaping for thrust vectoring, in the 32-bit arithmetic it was made with.
void shapePitchCommand(PlayerFlight& f, const ControlSample& s) {
    if (f.gearPosition == 64) {
        const int32_t sy = s.stickY;
        const int32_t half = wrap32(std::abs(int64_t{sy >> 1}));
        const int32_t mag = wrap32(std::abs(int64_t{sy}));
        const int32_t shaped = wrap32(int64_t{wrap32(int64_t{half} * mag)} * 28000) >> 16;
        const int32_t sign = (sy > 0) - (sy < 0);
        f.pitchCommand = -static_cast<double>(wrap32(int64_t{sign} * shaped));
    } else {
        f.pitchCommand -= static_cast<double>(trunc64(f.pitchCommand * 0.25));
    }
}

// The stick, the nose weight and the thrust vectoring on the rates.
void steer(PlayerFlight& f, const ControlSample& s, const Forces& forces, bool inAir) {
    shapePitchCommand(f, s);

    // Aerodynamic pitch, or the departure when the wing gives nothing.
    const double bank = detAtan2(-forces.side.y, f.up.y);
    if (forces.L != 0) {
        const I64 J = s.stickY >= 0 ? s.stickY : s.stickY / 2;
        const I64 gain = trunc64(forces.ce * 65536 * 90000) >> 16;
        f.pitchRate += static_cast<double>(((gain * (iabs(J >> 1) * J)) >> 16).v);
    } else if (inAir) {
        f.rollRate += bank >= 0 ? 65536 : -65536;
        const double drop = std::clamp(-std::numbers::pi / 2 - asinClamped(f.forward.y),
                                       -0.004494222823885399, 0.004494222823885399);
        pitchAboutHorizontal(f, -drop);
    }

    // Roll input.
    const double sx = 4.5 * s.stickX;
    f.rollRate += (s.stickX >= 0 ? 1 : -1) * sx * sx;

    // Nose weight and thrust vectoring.
    if (inAir) {
        constexpr double kWeight = 0.0020594885173533086;
        const double bb =
            std::max(detCos(bank) * kWeight, 0.0) +
            std::clamp(-std::numbers::pi / 2 - asinClamped(f.forward.y), -kWeight, kWeight);
        if (std::abs(bb) > 1e-12)
            pitchAboutHorizontal(f, -bb);
        const double t32 = static_cast<double>(wrap32(forces.T.v));
        f.pitchRate += -t32 * f.pitchCommand / 128 * forces.ce * 90000 / 65536;
    }
}

// Thrust, drag, lift, gravity and side force on the velocity; gives the right axis of the
// attitude after the steering.
V3 accelerate(PlayerFlight& f, const Forces& forces) {
    // Thrust.
    const V3 side = cross(f.up, f.forward);
    f.velocity += f.forward * static_cast<double>(forces.T.v) / 65536;

    // Drag.
    const double n = length(f.velocity);
    if (n > 1e-9) {
        const I64 Di =
            ((((forces.induced >> 3) * 32 * forces.E) / kForceDivisor * 215023 >> 3) / 1600) >> 1;
        const I64 total = Di + (forces.W >> 1) + (forces.D >> 1);
        f.velocity *= std::max((n - static_cast<double>(total.v) / 65536) / n, 0.0);
    }

    // Lift and gravity.
    const double vl = length(f.velocity);
    const V3 vn = vl <= 1e-12 ? kFallbackAxis : f.velocity / vl;
    const V3 ld = vl > 1e-6 ? normalizedOr(f.up - vn * dot(f.up, vn), kFallbackAxis) : f.up;
    f.velocity += ld * static_cast<double>(forces.L.v) / 65536;
    f.velocity.y -= kGravity;

    // Side force.
    const V3 sd =
        length(f.velocity) > 1e-6 ? normalizedOr(side - vn * dot(side, vn), kFallbackAxis) : side;
    f.velocity += sd * static_cast<double>(forces.Y.v) / 65536;
    return side;
}

void movePosition(Unit& p, const PlayerFlight& f) {
    p.x = wrapCoord(p.x + f.velocity.x);
    p.y += f.velocity.y;
    p.z = wrapCoord(p.z + f.velocity.z);
}

void burnFuel(PlayerFlight& f, const FlightTables& tables) {
    const int32_t burnRate = tables.thrust[static_cast<size_t>(tableIndex(f.throttleActual))];
    double burn = burnRate * 64.0 / 65536;
    if (burnRate != 512)
        burn *= 0.5;
    f.fuel = std::max(f.fuel - burn, 0.0);
}

// Automatic configuration: the gear comes up and the flaps in beyond their speeds.
void automaticConfiguration(WorldState& world, const Unit& p, PlayerFlight& f, bool inAir) {
    const int64_t sNow = trunc64(length(f.velocity) * 65536);
    if (sNow > kGearLimit16 && !f.gearUpCommand && inAir) {
        f.gearUpCommand = 1;
        world.postNotice("Gear retracted automatically", 2);
        world.postEvent(38, WorldState::position(p), 255, 1.0, 0, "OCV047.WAV");
    }
    if (sNow > kFlapsLimit16 && f.flapsDownCommand)
        f.flapsDownCommand = 0;
}

void decayRates(PlayerFlight& f, const ControlSample& s) {
    f.yawRate = (f.yawRate + 32.0 * s.rudder) * 7 / 8;
    f.pitchRate = f.pitchRate * 7 / 8;
    f.rollRate = f.rollRate * 0.5;
}

// The Unit's pose from the flight state.
void setPose(Unit& p, const PlayerFlight& f, const V3& side) {
    p.speed = length(f.velocity);
    p.heading = detAtan2(f.forward.x, f.forward.z);
    p.pitch = asinClamped(f.forward.y);
    p.roll = detAtan2(-side.y, f.up.y);
}

// Ground contact: the undercarriage takes over at and below the wheels' height.
void groundContact(WorldState& world, Unit& p, const PlayerFlight& f) {
    const double ground = world.groundHeight(p.x, p.z);
    const double surface = world.surfaceHeight(p.x, p.z);
    if (p.y <= ground + WorldState::kWheelMargin && p.y <= surface + WorldState::kWheelMargin) {
        if (!p.onGround)
            touchdown(world, surface);
        if (!f.crashed)
            groundHandling(world, surface);
    } else {
        if (p.onGround) {
            p.airborneMark = 1;
            world.postNotice("Airborne! G: retract the gear", 3);
        }
        p.onGround = 0;
    }
}

}  // namespace

// A NaN or an out-of-range state must not turn the conversion into undefined behaviour.
int64_t truncToInt64(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

const std::vector<Waypoint>* playerRoute(const WorldState& world) {
    const Unit* p = world.player();
    if (!p || p->route < 0 || static_cast<size_t>(p->route) >= world.mission.routes.size())
        return nullptr;
    return &world.mission.routes[static_cast<size_t>(p->route)];
}

void autopilot(WorldState& world, ControlSample& s) {
    PlayerFlight& f = world.human.flight;
    if (f.autopilotMode == 0)
        return;
    Unit* p = world.player();
    if (!p)
        return;
    auto big = [](int32_t v) { return std::abs(int64_t{v}) >= 64; };
    if (p->onGround || big(s.stickX) || big(s.stickY) || big(s.rudder)) {
        f.autopilotMode = 0;
        return;
    }
    if (f.autopilotMode == 1) {
        levelOut(world, *p, s, 64);
    } else if (f.autopilotMode == 2) {
        f.throttleCommand = 80;
        const Waypoint* wp = currentRoutePoint(world);
        double e = 0;
        if (wp) {
            const double bearing = detAtan2(wrapDelta(wp->x, p->x), wrapDelta(wp->z, p->z));
            e = wrapAngle(bearing - p->heading);
        }
        const double b = std::clamp(16 * e, -0.8587019919812102, 0.8587019919812102);
        const double r = std::clamp(e, -0.0030679615757712823, 0.0030679615757712823);
        f.forward = yawAboutVertical(f.forward, r);
        f.up = yawAboutVertical(f.up, r);
        f.velocity = yawAboutVertical(f.velocity, r);
        if (std::abs(b - p->roll) < 0.09817477042468103) {
            levelOut(world, *p, s, 16);
        } else {
            s.stickX = static_cast<int32_t>(
                std::clamp<int64_t>(trunc64((b - p->roll) / k / 65536), -64, 64));
        }
        const double c = clearance(world, *p);
        const double target = wp ? std::max(wp->y, c) : c;
        s.stickY = climbStick(target, *p);
    }
    s.stickX = std::clamp(s.stickX, -127, 127);
    s.stickY = std::clamp(s.stickY, -127, 127);
    s.rudder = 0;
}

void fly(WorldState& world, const ControlSample& s) {
    Unit* p = world.player();
    if (!p)
        return;
    PlayerFlight& f = world.human.flight;
    const FlightTables& tables = world.flightTables;
    const bool inAir = !p->onGround;

    limitVelocity(f);
    turnAttitude(f);
    moveConfiguration(world, *p, f, s);
    const Forces forces = aerodynamicForces(f, tables, *p, inAir);
    steer(f, s, forces, inAir);
    const V3 side = accelerate(f, forces);
    movePosition(*p, f);
    burnFuel(f, tables);
    automaticConfiguration(world, *p, f, inAir);
    decayRates(f, s);
    setPose(*p, f, side);
    groundContact(world, *p, f);
}

void setThrottle(WorldState& world, int32_t value) {
    PlayerFlight& f = world.human.flight;
    const int32_t before = f.throttleCommand;
    f.throttleCommand = value;
    if (f.autopilotMode == 2)
        f.autopilotMode = 0;
    if (before == 0 && value != 0)
        engineSound(world, "OCV032.WAV");
    if (before != 0 && value == 0)
        engineSound(world, "OCV033.WAV");
}

void throttleStep(WorldState& world, int32_t d) {
    static constexpr int32_t kDetents[] = {0, 60, 70, 80, 90, 100, 110};
    int32_t& cmd = world.human.flight.throttleCommand;
    int32_t index = 6;
    for (int32_t i = 1; i <= 6; ++i) {
        if (cmd < kDetents[i]) {
            index = i - 1;
            break;
        }
    }
    index = std::clamp(index + (d > 0) - (d < 0), 0, 6);
    cmd = kDetents[index];
}

void toggleAutoLevel(WorldState& world) {
    int32_t& m = world.human.flight.autopilotMode;
    m = m == 1 ? 0 : 1;
}

void toggleAutopilotRoute(WorldState& world) {
    int32_t& m = world.human.flight.autopilotMode;
    m = m == 2 ? 0 : 2;
}

void autopilotHome(WorldState& world) {
    if (const std::vector<Waypoint>* route = playerRoute(world))
        world.human.flight.routePoint =
            std::max<int32_t>(static_cast<int32_t>(route->size()) - 2, 0);
    toggleAutopilotRoute(world);
}

void nextRoutePoint(WorldState& world) {
    const std::vector<Waypoint>* route = playerRoute(world);
    if (!route || route->empty())
        return;
    const int32_t n = static_cast<int32_t>(route->size());
    const int32_t next = world.human.flight.routePoint + 1;
    world.human.flight.routePoint = next >= n || next < 0 ? 0 : next;
}

double speedKnots(const WorldState& world) {
    return length(world.human.flight.velocity) * 378.95;
}

double altitudeFeet(const WorldState& world) {
    const Unit* p = world.player();
    return p ? p->y * 16 : 0;
}

double heightAboveGroundFeet(const WorldState& world) {
    const Unit* p = world.player();
    return p ? (p->y - world.groundHeight(p->x, p->z)) * 16 : 0;
}

}  // namespace sim
