// A World with just the player's aircraft (and one airfield object) for the flight-model and
// undercarriage tests: flat ground unless a test shapes the height field.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "data/legacy_image.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "sim/flight_model.h"
#include "sim/flight_tables.h"
#include "sim/undercarriage.h"
#include "sim/world.h"

namespace flighttest {

constexpr double kKnots = 378.95;
constexpr double kDeg = 0.017453292519943295;
constexpr double kBaseX = 32768, kBaseZ = 32768;

// The default tables as the game gets them: written into an image and read back.
inline sim::FlightTables defaultFlightTables() {
    datakit::ImageWriter image;
    datakit::putFlightTables(image, datakit::defaultTables().flight);
    vtr::LegacyImage legacy;
    legacy.assign(image.build());
    sim::FlightTables tables;
    sim::readFlightTables(legacy, tables);
    return tables;
}

struct FlightWorld {
    sim::World world;
    sim::HeightField field;

    // The player at (32768, y, 32768) heading along +z, flying level at the given speed; the
    // airfield object 100 wu to the east.
    explicit FlightWorld(bool onGround, double knots = 0, double y = 1000) {
        field.fill(0);
        world.heights = &field;
        world.flightTables = defaultFlightTables();

        sim::Unit player;
        player.name = "VTR";
        player.category = sim::kCategoryAircraft;
        player.side = sim::kSidePlayer;
        player.isPlayer = 1;
        player.x = kBaseX;
        player.z = kBaseZ;
        player.y = onGround ? sim::World::kWheelMargin : y;
        player.onGround = onGround ? 1 : 0;
        world.units.push_back(player);

        sim::Unit airfield;
        airfield.name = "RUNWAY";
        airfield.category = sim::kCategoryScenery;
        airfield.x = kBaseX + 100;
        airfield.z = kBaseZ;
        world.units.push_back(airfield);
        world.scenery = {1};

        world.playerIndex = 0;
        world.mission.startingAmmo = {4, 2, 6};
        world.mission.fuelClass = 1;
        world.human.flight.fuel = 10000;
        sim::resetPlayerFlight(world, onGround);
        world.human.flight.velocity = world.human.flight.forward * (knots / kKnots);
    }
    FlightWorld(const FlightWorld&) = delete;
    FlightWorld& operator=(const FlightWorld&) = delete;

    sim::Unit& player() { return world.units[0]; }
    sim::PlayerFlight& flight() { return world.human.flight; }

    void step(const sim::ControlSample& s = {}) {
        ++world.stepCount;
        world.missionTime = static_cast<float>(world.stepCount * 0.025);
        sim::fly(world, s);
    }

    int notices(const std::string& text) const {
        return static_cast<int>(
            std::count_if(world.notices.begin(), world.notices.end(),
                          [&](const sim::Notice& n) { return n.text == text; }));
    }
    const sim::WorldEvent* event(int kind) const {
        for (const sim::WorldEvent& e : world.events)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }
};

}  // namespace flighttest
