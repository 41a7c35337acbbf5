// A World for the native behaviour tests: flat ground, the datakit tables, the player flying
// level at 1000 wu along +z, and computer units that a test places around it.
#pragma once

#include <string>

#include "datakit/legacy_tables_writer.h"
#include "sim/ai/native_behaviour.h"
#include "sim/torus.h"
#include "sim/world.h"

namespace aitest {

constexpr double kBaseX = 32768, kBaseY = 1000, kBaseZ = 32768;

struct AiWorld {
    sim::World world;
    sim::HeightField field;
    datakit::LegacyTables tables = datakit::defaultTables();

    explicit AiWorld(int flat = 0) {
        field.fill(static_cast<uint8_t>(flat));
        world.heights = &field;
        world.mission.aircraftTypes = tables.aircraft;
        world.mission.weaponTypes = tables.weapons;
        world.flightTables = tables.flight;
        sim::Unit p;
        p.name = "VTR";
        p.category = sim::kCategoryAircraft;
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.x = kBaseX;
        p.y = kBaseY;
        p.z = kBaseZ;
        p.onGround = 0;
        p.airborneMark = 1;
        world.units.push_back(p);
        world.playerIndex = 0;
        world.human.flight.forward = {0, 0, 1};
        world.human.flight.up = {0, 1, 0};
        world.human.flight.velocity = {0, 0, 1.5};
        world.stepCount = 1;  // off every periodic task of units with id 0
    }
    AiWorld(const AiWorld&) = delete;
    AiWorld& operator=(const AiWorld&) = delete;

    sim::Unit& unit(int i) { return world.units[static_cast<size_t>(i)]; }

    // A unit at the base position plus (dx, dy, dz). Aircraft fly at cruise speed along +z in
    // the given state unless placed on the ground.
    int add(int category, int side, double dx, double dy, double dz, int state = sim::kAiRoute,
            bool onGround = false) {
        sim::Unit u;
        u.name = category == sim::kCategoryAircraft ? "MIG29" : "SAM";
        u.id = static_cast<int32_t>(world.units.size());
        u.category = category;
        u.side = side;
        u.x = sim::wrapCoord(kBaseX + dx);
        u.y = kBaseY + dy;
        u.z = sim::wrapCoord(kBaseZ + dz);
        u.onGround = (onGround || category != sim::kCategoryAircraft) ? 1 : 0;
        u.armed = 1;
        u.mobile = 1;
        u.aiState = category == sim::kCategoryAircraft ? state : 0;
        if (category == sim::kCategoryAircraft && !onGround)
            u.speed = tables.aircraft[0].cruiseSpeed / 65536.0;
        world.units.push_back(u);
        return static_cast<int>(world.units.size()) - 1;
    }

    // Step count at which a unit's periodic task of that period runs (after the current one).
    int32_t turnOf(int i, int32_t period) const {
        const int32_t id = world.units[static_cast<size_t>(i)].id;
        int32_t s = world.stepCount + 1;
        while ((s + id) % period != 0)
            ++s;
        return s;
    }

    // The behaviour part of a World step (units, then the air defence), without the player.
    void step(int count = 1) {
        for (int n = 0; n < count; ++n) {
            ++world.stepCount;
            for (size_t i = 0; i < world.units.size(); ++i)
                world.nativeUnitUpdate(static_cast<int32_t>(i));
            world.groundAirDefence();
        }
    }
};

}  // namespace aitest
