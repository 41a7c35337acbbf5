// The demo folder's performance tables: the player's jet (thrust, drag, lift and control tables
// of the flight model), the ten computer aircraft types and the six weapons. docs/demo_flight.md
// lists the flying qualities they were tuned for and the figures measured with vtrsim.
#pragma once

#include <array>
#include <string_view>

#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"

namespace demodata {

// The model name of each aircraft type: a mission record of category 0 takes its type from the
// subtype byte, so a demo mission uses demoAircraftType(name) as the subtype of that model.
inline constexpr std::array<std::string_view, 10> kDemoAircraftNames = {
    "EF2000", "MIG27", "MIG29", "SU27", "F14", "F15", "F16", "MIG21", "SU25", "A10"};

// The type index of a model name (exact, upper case), or -1.
int demoAircraftType(std::string_view name);

datakit::LegacyTables demoTables();

// Writes demoTables() at the image offsets the mission load copies them from.
void putDemoTables(datakit::ImageWriter& image);
inline void putDemoFlightTables(datakit::ImageWriter& image) {
    putDemoTables(image);
}

}  // namespace demodata
