// Puts the simulation's tables into a legacy image: aircraft and weapon types and the four
// flight-model tables, at the offsets the mission load reads them from.
#pragma once

#include <array>
#include <cstdint>

#include "datakit/image_writer.h"
#include "sim/flight_tables.h"
#include "sim/mission_types.h"

namespace datakit {

constexpr uint32_t kWeaponTypeOffset = 0x39034;
constexpr uint32_t kWeaponTypeSize = 64;
constexpr uint32_t kAircraftTypeOffset = 0x24618;
constexpr uint32_t kAircraftTypeSize = 80;

struct LegacyTables {
    std::array<sim::AircraftType, 10> aircraft{};
    std::array<sim::WeaponType, 6> weapons{};
    sim::FlightTables flight;
};

// Plausible values of our own choosing: a jet that takes off at about 190 knots on full
// afterburner with flaps down, flies level at 200 knots and above, and computer aircraft that
// cruise at about 300 knots.
LegacyTables defaultTables();

void putAircraftType(ImageWriter& image, int index, const sim::AircraftType& type);
// The name goes to a free text place of the image unless nameOffset is given.
void putWeaponType(ImageWriter& image, int index, const sim::WeaponType& type);
void putWeaponType(ImageWriter& image, int index, const sim::WeaponType& type, uint32_t nameOffset);
void putFlightTables(ImageWriter& image, const sim::FlightTables& tables);
void putLegacyTables(ImageWriter& image, const LegacyTables& tables);

}  // namespace datakit
