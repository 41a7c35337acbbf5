// A World for the weapons tests: flat ground at height 0, the default weapon table, the player
// flying level at 1000 wu heading along +z, and whatever units a test adds around it.
#pragma once

#include <algorithm>
#include <string>

#include "datakit/legacy_tables_writer.h"
#include "sim/torus.h"
#include "sim/weapons.h"
#include "sim/world.h"

namespace weaponstest {

constexpr double kBaseX = 32768, kBaseY = 1000, kBaseZ = 32768;

struct WeaponsWorld {
    sim::World world;
    sim::HeightField field;

    explicit WeaponsWorld(bool onGround = false) {
        field.fill(0);
        world.heights = &field;
        world.mission.weaponTypes = datakit::defaultTables().weapons;
        sim::Unit p;
        p.name = "VTR";
        p.category = sim::kCategoryAircraft;
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.x = kBaseX;
        p.y = onGround ? sim::World::kWheelMargin : kBaseY;
        p.z = kBaseZ;
        p.onGround = onGround ? 1 : 0;
        p.hitPoints = p.maxHitPoints = 512;
        world.units.push_back(p);
        world.playerIndex = 0;
        world.human.flight.forward = {0, 0, 1};
        world.human.flight.up = {0, 1, 0};
        world.human.flight.velocity = onGround ? sim::V3{} : sim::V3{0, 0, 1.5};
        world.human.ammo = {480, 4, 2, 6};
        world.human.flares = world.human.chaff = 100;
        world.human.selectedWeapon = 1;
        world.human.stepsSinceShot = 100;  // long past the pause after a shot
    }
    WeaponsWorld(const WeaponsWorld&) = delete;
    WeaponsWorld& operator=(const WeaponsWorld&) = delete;

    sim::Unit& player() { return world.units[0]; }
    sim::Unit& unit(int i) { return world.units[static_cast<size_t>(i)]; }

    // A unit at the player's position plus (dx, dy, dz); aircraft not on the ground are airborne.
    int add(int category, int side, double dx, double dy, double dz, bool onGround = false,
            const std::string& name = "MIG29") {
        sim::Unit u;
        u.name = name;
        u.category = category;
        u.side = side;
        u.x = sim::wrapCoord(kBaseX + dx);
        u.y = kBaseY + dy;
        u.z = sim::wrapCoord(kBaseZ + dz);
        u.onGround = (onGround || category != sim::kCategoryAircraft) ? 1 : 0;
        world.units.push_back(u);
        return static_cast<int>(world.units.size()) - 1;
    }

    // The weapon parts of one World step, without the flight model and the AI.
    void step(bool fire = false) {
        ++world.stepCount;
        world.missionTime = static_cast<float>(world.stepCount * sim::World::kStepSeconds);
        world.human.control.fire = fire ? 1 : 0;
        if (!world.human.flight.crashed) {
            world.playerWeapons();
            if (world.stepCount % 2 == 0)
                world.seekerUpdate();
        }
        world.missileStep();
        world.bulletStep();
    }

    int notices(const std::string& text) const {
        return static_cast<int>(
            std::count_if(world.notices.begin(), world.notices.end(),
                          [&](const sim::Notice& n) { return n.text == text; }));
    }
    int events(int kind) const {
        return static_cast<int>(
            std::count_if(world.events.begin(), world.events.end(),
                          [&](const sim::WorldEvent& e) { return e.kind == kind; }));
    }
    const sim::WorldEvent* event(int kind) const {
        for (const sim::WorldEvent& e : world.events)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }
    int blasts(float size) const {
        return static_cast<int>(std::count_if(world.blasts.begin(), world.blasts.end(),
                                              [&](const sim::Blast& b) { return b.size == size; }));
    }
};

}  // namespace weaponstest
