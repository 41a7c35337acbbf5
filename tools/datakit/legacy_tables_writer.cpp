/*
 * Builds a default set of tables in memory and writes such tables into an image as records of
 * fixed layout. defaultTables() only fills a LegacyTables value; putLegacyTables() takes one and
 * hands its parts to the writers for aircraft, weapons and flight tables. An aircraft or weapon
 * record stands at its table's offset plus index times record size, so a type's position in its
 * array is also its index in the image. The flight tables overlap in the image, which fixes the
 * order of their writes.
 */
#include "datakit/legacy_tables_writer.h"

#include <algorithm>

namespace datakit {

LegacyTables defaultTables() {
    LegacyTables t;
    for (size_t i = 0; i < t.aircraft.size(); ++i) {
        sim::AircraftType& a = t.aircraft[i];
        const int32_t k = static_cast<int32_t>(i);
        // Speeds are 16.16 fixed point: 98304 / 65536 is 1.5. Each type adds 2000, so type 9
        // reaches 116304, about 1.77 wu per step.
        a.maxSpeed = 98304 + 2000 * k;    // about 1.5 wu per step
        a.takeoffSpeed = 29491;           // 0.45 wu per step
        a.cruiseSpeed = 52429 + 500 * k;  // 0.8 wu per step, about 300 knots
        a.headingRate = 0x30000;
        a.pitchRate = 0x30000;
        a.rollRate = 0x80000;
        a.acceleration = 131;
        a.strength = 100 + 20 * k;
        // Types 2, 5 and 8 get 3, the other seven 1.
        a.weapon = (i % 3 == 2) ? 3 : 1;
        a.fireInterval = 200;
        a.cornerSpeed = 45875;
        // The masks repeat every four entries: 0xFF, 0x7F, 0x3F, 0x1F.
        for (size_t m = 0; m < a.evasionMasks.size(); ++m)
            a.evasionMasks[m] = static_cast<uint16_t>(0x00FF >> (m % 4));
    }

    // The arguments are positional and nearly all numbers, so a swapped pair would still compile;
    // keep calls in the order of this list.
    auto weapon = [](const char* name, int32_t damage, int32_t life, double range, int32_t turn,
                     int32_t growth, int32_t seeker, int32_t accel, int32_t maxSpeed, uint8_t flags,
                     uint8_t guidance) {
        sim::WeaponType w;
        w.name = name;
        w.damage = damage;
        w.life = life;
        w.range = range;
        w.maxTurnRate = turn;
        w.turnRateGrowth = growth;
        w.seekerHalfAngle = seeker;
        w.acceleration = accel;
        w.maxSpeed = maxSpeed;
        w.targetFlags = flags;
        w.guidance = guidance;
        return w;
    };
    t.weapons[0] = weapon("CANNON", 12, 380, 1500, 0, 0, 0, 0, 131072, 3, 0);
    t.weapons[1] =
        weapon("HEAT SEEKER", 120, 800, 4000, 0x40000, 0x2000, 0x200000, 800, 196608, 1, 1);
    t.weapons[2] =
        weapon("RADAR MISSILE", 150, 1200, 8000, 0x30000, 0x1800, 0x300000, 700, 229376, 1, 2);
    t.weapons[3] = weapon("BOMB", 400, 2000, 3000, 0x10000, 0, 0x400000, 0, 0, 2, 0);
    t.weapons[4] = weapon("SAM", 200, 1000, 6000, 0x30000, 0x1000, 0x300000, 900, 212992, 1, 2);
    t.weapons[5] =
        weapon("GROUND MISSILE", 250, 1000, 5000, 0x20000, 0x1000, 0x200000, 600, 163840, 2, 2);

    sim::FlightTables& f = t.flight;
    // Military power up to 400 at throttle 100; 512 marks full afterburner.
    for (size_t i = 0; i < f.thrust.size(); ++i)
        f.thrust[i] = static_cast<uint16_t>(std::min<size_t>(i, 100) * 4);
    // The loop has already put 400 here because it clamps the index at 100, so this line must
    // follow it.
    f.thrust[101] = 512;
    // Lift grows to about 17 degrees, holds, then falls away past the stall.
    for (size_t i = 0; i < f.lift.size(); ++i) {
        const int32_t k = static_cast<int32_t>(i);
        // The pieces meet at 72000: 3000 * 24 at entry 24, held up to entry 60. From there each
        // entry loses 1500, so entry 61 is 70500 and entry 108 the first zero; max() keeps the
        // later ones from going negative.
        f.lift[i] = k <= 24 ? 3000 * k : std::max(0, 72000 - 1500 * (k - 60 > 0 ? k - 60 : 0));
    }
    for (size_t i = 0; i < f.drag.size(); ++i) {
        const int32_t k = static_cast<int32_t>(i);
        f.drag[i] = 20000 + 600 * k * k;
    }
    // Control effectiveness rises to full at 0.625 wu per step (about 237 knots).
    for (size_t i = 0; i < f.control.size(); ++i)
        f.control[i] = static_cast<int32_t>(std::min<size_t>(i, 40) * 65536 / 40);
    // The tables share their boundary entries in the image (see putFlightTables).
    f.lift[256] = f.drag[0];
    // Without these two lines the formulas would leave 0 in lift[256] and 39341600 in drag[256],
    // and the tables in memory would differ from what the image holds after writing. They become
    // 20000 and 0 instead.
    f.drag[256] = f.control[0];
    return t;
}

// Fields go to fixed offsets within the 80-byte record. The gaps, such as bytes 12 to 15 and 28 to
// 31, are not written and keep what the image already holds. index is not checked, so it must name
// an existing record.
void putAircraftType(ImageWriter& image, int index, const sim::AircraftType& a) {
    const uint32_t base = kAircraftTypeOffset + kAircraftTypeSize * static_cast<uint32_t>(index);
    image.putI32(base + 0, a.maxSpeed);
    image.putI32(base + 4, a.takeoffSpeed);
    image.putI32(base + 8, a.cruiseSpeed);
    image.putI32(base + 16, a.headingRate);
    image.putI32(base + 20, a.pitchRate);
    image.putI32(base + 24, a.rollRate);
    image.putI32(base + 32, a.acceleration);
    // Strength and weapon take 16 bits each in the record, so larger values would lose their upper
    // bits.
    image.putU16(base + 36, static_cast<uint16_t>(a.strength));
    image.putU16(base + 38, static_cast<uint16_t>(a.weapon));
    image.putI32(base + 48, a.fireInterval);
    image.putI32(base + 52, a.cornerSpeed);
    for (size_t m = 0; m < a.evasionMasks.size(); ++m)
        image.putU16(base + 56 + 2 * static_cast<uint32_t>(m), a.evasionMasks[m]);
}

// The text has to go in first, since the record stores the offset that addText() returns.
void putWeaponType(ImageWriter& image, int index, const sim::WeaponType& w) {
    putWeaponType(image, index, w, image.addText(w.name));
}

// Writes a 64-byte record that refers to its name by offset, so several records can share one
// text. Bytes 4 to 7, 40 to 55 and 58 to 63 stay untouched.
void putWeaponType(ImageWriter& image, int index, const sim::WeaponType& w, uint32_t nameOffset) {
    const uint32_t base = kWeaponTypeOffset + kWeaponTypeSize * static_cast<uint32_t>(index);
    image.putU32(base + 0, nameOffset);
    image.putI32(base + 8, w.damage);
    image.putI32(base + 12, w.life);
    // The range is a double in memory but a whole number in the image; a fraction is dropped, so
    // 1500.9 would be stored as 1500.
    image.putI32(base + 16, static_cast<int32_t>(w.range));
    image.putI32(base + 20, w.maxTurnRate);
    image.putI32(base + 24, w.turnRateGrowth);
    image.putI32(base + 28, w.seekerHalfAngle);
    image.putI32(base + 32, w.acceleration);
    image.putI32(base + 36, w.maxSpeed);
    image.putU8(base + 56, w.targetFlags);
    image.putU8(base + 57, w.guidance);
}

void putFlightTables(ImageWriter& image, const sim::FlightTables& f) {
    // In the image the last entry of the lift table is the first of the drag table, and the last
    // drag entry the first control entry; written in this order the later table wins.
    for (size_t i = 0; i < f.lift.size(); ++i)
        image.putI32(sim::FlightTables::kLiftOffset + 4 * static_cast<uint32_t>(i), f.lift[i]);
    // This overwrites the shared entry with drag[0], so a lift[256] that differs from it is lost.
    for (size_t i = 0; i < f.drag.size(); ++i)
        image.putI32(sim::FlightTables::kDragOffset + 4 * static_cast<uint32_t>(i), f.drag[i]);
    for (size_t i = 0; i < f.control.size(); ++i)
        image.putI32(sim::FlightTables::kControlOffset + 4 * static_cast<uint32_t>(i),
                     f.control[i]);
    for (size_t i = 0; i < f.thrust.size(); ++i)
        image.putU16(sim::FlightTables::kThrustOffset + 2 * static_cast<uint32_t>(i), f.thrust[i]);
}

void putLegacyTables(ImageWriter& image, const LegacyTables& t) {
    for (size_t i = 0; i < t.aircraft.size(); ++i)
        putAircraftType(image, static_cast<int>(i), t.aircraft[i]);
    for (size_t i = 0; i < t.weapons.size(); ++i)
        putWeaponType(image, static_cast<int>(i), t.weapons[i]);
    putFlightTables(image, t.flight);
}

}  // namespace datakit
