// The CPU scene: targets of the views, the camera's fall-backs, part poses and the draw list.
#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "render/scene.h"

namespace {

using namespace vtr;
// The ground callback returns this height at every point, so expected positions can be worked out
// by hand. Unit coordinates in the rig are in wu, which is why the checks multiply by kMetresPerWu
// before comparing with it.
constexpr double kGround = 100.0;  // metres everywhere

// A small world with one example of each case the scene has to sort out. The tests refer to units
// by index: 0 the player, 1 the wingman, 2 the tank, 3 the hangar, 4 the high aircraft, 5 the
// destroyed one, 6 the one without a model. Adding a unit in the middle shifts these numbers. The
// rig must not be copied: the input points at its own members and the show callback captures this,
// so a copy would still use the original.
struct SceneRig {
    SceneRig() {
        for (const char* n : {"VTR", "MIG29", "TANK", "HANGAR", "SIDEWIND", "AMRAAM", "BULLET",
                              "FLARE", "CHAFF", "EX1", "PAR_H00A", "PAR_H00B"}) {
            // Every model reaches 1.5 m below its origin, so one resting on the ground at 100 has
            // its origin at 101.5.
            models[n].lowestY["BODY"] = -1.5f;
            models[n].radius = 3;
        }
        unit("VTR", 0, 1000, 30, 1000).isPlayer = 1;
        world.playerIndex = 0;
        // This reference is good only until the next unit() call, which may move the vector's
        // storage, so the wingman's fields are set at once.
        sim::Unit& wing = unit("MIG29", 0, 1100, 400, 1000);
        wing.leader = 0;
        wing.onGround = 0;
        unit("TANK", 1, 65000, 0, 1000);   // across the seam, below ground
        unit("HANGAR", 3, 1200, 0, 1000);  // scenery
        // The height is given as 4500 m above the ground and turned into wu, far enough up for the
        // shadow to be dropped.
        unit("MIG29", 0, 1300, (kGround + 4500) / kMetresPerWu, 1000).onGround = 0;
        unit("MIG29", 0, 1400, 30, 1000).destroyed = 1;
        unit("NOMODEL", 1, 1500, 30, 1000);
        // Only the second missile is both live and the player's. The dead one must be skipped
        // everywhere, while the third belongs to unit 1 and is drawn but never followed by the
        // player's missile view.
        world.missiles.push_back({.weapon = 1, .owner = 0, .x = 1, .dead = 1});
        world.missiles.push_back({.weapon = 2, .owner = 0, .x = 2, .heading = 0.5});
        world.missiles.push_back({.weapon = 1, .owner = 1, .x = 3});
        world.bullets.push_back({.x = 4, .vx = 1, .vy = 1});
        world.countermeasures.push_back({.x = 5, .type = 0, .releaseTime = 2.5f});
        world.countermeasures.push_back({.x = 6, .type = 1});
        world.blasts.push_back({.x = 7, .startTime = 1.0f, .size = 3.0f});
        in.world = &world;
        in.poses = &poses;
        in.ground = [](double, double) { return kGround; };
        // A name outside the map gives null, which is how NOMODEL stays out of the draw list. The
        // lookup runs last in the constructor, when all units are in place.
        scene.resolveModels(world, [this](const std::string& name, int) -> const Model* {
            auto it = models.find(name);
            return it == models.end() ? nullptr : &it->second;
        });
    }
    // Takes the position in wu and returns the stored unit, not the local one, so that callers can
    // set further fields. The next call may invalidate the reference.
    sim::Unit& unit(const char* name, int category, double x, double y, double z) {
        sim::Unit u;
        u.name = name;
        u.category = category;
        u.x = x, u.y = y, u.z = z;
        world.units.push_back(u);
        return world.units.back();
    }
    // Finds the name by the model's address, so it works only for pointers handed out by this rig;
    // anything else, null included, gives "?".
    std::string nameOf(const Model* m) const {
        for (const auto& [n, model] : models)
            if (&model == m)
                return n;
        return "?";
    }
    std::vector<SceneItem> drawList() {
        std::vector<SceneItem> items;
        scene.buildDrawList(in, items);
        return items;
    }

    // Draw items point into this map. Its nodes keep their addresses as it grows, which nameOf
    // relies on.
    std::map<std::string, Model> models;
    sim::World world;
    ScenePoses poses;
    SceneInput in;
    Scene scene;
    // Collects the view names announced through show, in order, so a test can tell a named change
    // of view from a quiet one.
    std::vector<std::string> shown;
    Scene::Announce show = [this](const std::string& n) { shown.push_back(n); };
};

TEST(SceneDrawList, OrderAndFlagsOfEveryKind) {
    SceneRig rig;
    ASSERT_TRUE(rig.scene.selectView(rig.world, 2, false, nullptr));
    // The camera position is in metres, and the draw list places each unit in the map copy nearest
    // to it.
    rig.scene.camera().position = {100 * kMetresPerWu, 0, 1000 * kMetresPerWu};
    const std::vector<SceneItem> items = rig.drawList();
    std::vector<std::string> names;
    for (const SceneItem& i : items)
        names.push_back(rig.nameOf(i.model));
    // Seven units lose the destroyed one and the one without a model, and the player comes after
    // the others despite being index 0. Five units, two live missiles, a bullet, two
    // countermeasures and a blast make the eleven items.
    EXPECT_EQ(names, (std::vector<std::string>{"MIG29", "TANK", "HANGAR", "MIG29", "VTR", "AMRAAM",
                                               "SIDEWIND", "BULLET", "FLARE", "CHAFF", "EX1"}));
    // Stops the test here if the count is off, since the checks below index up to item 10.
    ASSERT_EQ(items.size(), 11u);
    // The airborne wingman hides its wheels and keeps its height; it casts a shadow.
    EXPECT_EQ(items[0].hiddenParts, &wheelParts());
    EXPECT_NEAR(items[0].position.y, 400 * kMetresPerWu, 1e-9);
    EXPECT_FLOAT_EQ(items[0].shadowHeight, kGround);
    // The tank at x = 65000 is drawn 636 wu behind the camera's x, lifted onto the ground.
    EXPECT_NEAR(items[1].position.x, (100 - 636) * kMetresPerWu, 1e-6);
    // The tank's own height is 0, below the ground at 100, so it is raised until its lowest point,
    // 1.5 m under the origin, touches the ground.
    EXPECT_NEAR(items[1].position.y, kGround + 1.5, 1e-9);
    EXPECT_EQ(items[1].hiddenParts, nullptr);
    // Scenery: polygon offset, no shadow; the high aircraft: no shadow either.
    EXPECT_TRUE(items[2].polygonOffset);
    EXPECT_EQ(items[2].shadowHeight, kNoShadow);
    EXPECT_FALSE(items[3].polygonOffset);
    EXPECT_EQ(items[3].shadowHeight, kNoShadow);
    // The player: poses, a shadow always, lifted while on the ground.
    EXPECT_EQ(items[4].partPoses, &rig.scene.partPoses());
    EXPECT_FLOAT_EQ(items[4].shadowHeight, kGround);
    // The player gets 0.35 m on top of its own height, not the 1.5 m its model's lowest point
    // would suggest.
    EXPECT_NEAR(items[4].position.y, 30 * kMetresPerWu + 0.35, 1e-9);
    // Countermeasures and explosions keep their start time; explosions their size.
    EXPECT_FLOAT_EQ(items[8].startTime, 2.5f);
    EXPECT_FLOAT_EQ(items[10].scale, 3.0f);
    EXPECT_FLOAT_EQ(items[10].startTime, 1.0f);
}

TEST(SceneDrawList, PlayerOnlyOutsideAndNotCrashed) {
    struct Case {
        int view;
        int crashed;
        bool player;
    } cases[] = {{1, 0, false}, {2, 0, true}, {3, 0, true}, {2, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SceneRig rig;
        rig.scene.selectView(rig.world, c.view, false, nullptr);
        // Set after the view is chosen and without a camera update, so the crash flag alone
        // removes the player in view 2.
        rig.world.human.flight.crashed = c.crashed;
        int players = 0;
        for (const SceneItem& i : rig.drawList())
            players += rig.nameOf(i.model) == "VTR";
        EXPECT_EQ(players, c.player ? 1 : 0) << c.view;
    }
}

// Runs one camera update per state and then checks what is drawn and which view is left. The end
// view matters as much as the items: a crash or an ejection moves view 1 to view 2, but leaves
// views 2 and 3 alone.
TEST(SceneDrawList, PlayerPilotAndCockpitByPlayerState) {
    enum State { Flying, OnGround, Crashed, PilotFalling, PilotDown };
    struct Case {
        const char* what;
        State state;
        int startView;
        bool player, pilot, cockpit;
        int endView;
    } cases[] = {
        {"flying, cockpit", Flying, 1, false, false, true, 1},
        {"flying, chase", Flying, 2, true, false, false, 2},
        {"on the ground, fly-by", OnGround, 3, true, false, false, 3},
        {"crashed", Crashed, 1, false, false, false, 2},
        {"ejected, pilot falling, from the cockpit", PilotFalling, 1, false, true, false, 2},
        {"ejected, pilot falling, chase", PilotFalling, 2, false, true, false, 2},
        {"ejected, pilot down, fly-by", PilotDown, 3, false, true, false, 3},
    };
    for (const Case& c : cases) {
        SceneRig rig;
        if (c.startView != rig.scene.currentView())  // selecting view 1 again turns its sub-view
            rig.scene.selectView(rig.world, c.startView, false, nullptr);
        sim::Unit& player = rig.world.units[0];
        player.onGround = c.state == OnGround;
        rig.world.human.flight.crashed = c.state == Crashed;
        if (c.state == PilotFalling || c.state == PilotDown) {
            // What the ejection leaves: the unit destroyed, the crash flag clear.
            player.destroyed = 1;
            rig.world.human.flight.controlLock = 1;
            rig.world.human.flight.parachuteActive = 1;
            // The falling pilot is at height 200 one second into the mission; the landed one is at
            // height 0, under the ground, after a minute.
            rig.world.human.flight.pilotPosition = {player.x, c.state == PilotDown ? 0.0 : 200.0,
                                                    player.z};
            rig.world.missionTime = c.state == PilotDown ? 60.0f : 1.0f;
        }
        // Must come before the draw list and the cockpit item, because the update may change the
        // view and both depend on it.
        rig.scene.updateCamera(rig.in, 0.02, rig.show);
        int players = 0, pilots = 0;
        for (const SceneItem& i : rig.drawList()) {
            const std::string name = rig.nameOf(i.model);
            players += name == "VTR";
            // Either pilot model counts, so the total also catches both being drawn at once.
            pilots += name == "PAR_H00A" || name == "PAR_H00B";
        }
        EXPECT_EQ(players, c.player ? 1 : 0) << c.what;
        EXPECT_EQ(pilots, c.pilot ? 1 : 0) << c.what;
        EXPECT_EQ(rig.scene.cockpitItem(rig.in).has_value(), c.cockpit) << c.what;
        EXPECT_EQ(rig.scene.currentView(), c.endView) << c.what;
    }
}

TEST(SceneDrawList, UnitsAreInterpolatedWithAlpha) {
    SceneRig rig;
    // Saved poses cover units 0 and 1 only, leaving the tank at index 2 without one.
    rig.poses.units.assign(2, {});
    rig.poses.units[1] = {1000, 400, 1000, 0, 0, 0};
    rig.world.units[1].x = 1010;
    rig.in.alpha = 0.25;
    rig.scene.camera().position = {0, 0, 0};
    const std::vector<SceneItem> items = rig.drawList();
    ASSERT_FALSE(items.empty());
    // A quarter of the way from the saved 1000 to the current 1010 is 1002.5. Item 0 is the
    // wingman, as the player is listed last.
    EXPECT_NEAR(items[0].position.x, 1002.5 * kMetresPerWu, 1e-9);
    // The tank was added after the save: its current pose.
    EXPECT_NEAR(items[1].position.x, -536 * kMetresPerWu, 1e-6);
}

TEST(SceneTargets, EachViewFindsItsTarget) {
    SceneRig rig;
    EXPECT_TRUE(rig.scene.hasTarget(rig.world, ViewTarget::Wingman));
    const auto missile = rig.scene.findTarget(rig.in, ViewTarget::Missile);
    ASSERT_TRUE(missile);
    // Targets are in wu, unlike draw items, so the value is the missile's x unchanged.
    EXPECT_EQ(missile->position.x, 2);  // the newest live missile of the player
    EXPECT_TRUE(missile->missile);
    EXPECT_EQ(missile->size, 1);
    EXPECT_FALSE(rig.scene.hasTarget(rig.world, ViewTarget::Target));
    rig.world.human.lockedTarget = 4;
    EXPECT_TRUE(rig.scene.hasTarget(rig.world, ViewTarget::Target));
    rig.world.human.lockedTarget = 5;  // destroyed
    EXPECT_FALSE(rig.scene.hasTarget(rig.world, ViewTarget::Target));
    rig.world.human.flight.parachuteActive = 1;
    rig.world.human.flight.pilotPosition = {9, 9, 9};
    // With the parachute active and the jet destroyed, the player's target becomes the pilot
    // instead of the unit.
    rig.world.units[0].destroyed = 1;
    const auto pilot = rig.scene.findTarget(rig.in, ViewTarget::Player);
    ASSERT_TRUE(pilot);
    EXPECT_EQ(pilot->position, (sim::V3{9, 9, 9}));
    EXPECT_EQ(pilot->size, 2);
}

TEST(SceneCamera, FallBacksOfTheUpdate) {
    // The wingman view loses its target: view 1 with its name.
    SceneRig rig;
    ASSERT_TRUE(rig.scene.selectView(rig.world, 5, false, nullptr));
    rig.world.units[1].destroyed = 1;
    rig.scene.updateCamera(rig.in, 0.02, rig.show);
    EXPECT_EQ(rig.scene.currentView(), 1);
    EXPECT_EQ(rig.shown, std::vector<std::string>{"PLAYER COCKPIT"});
    EXPECT_TRUE(rig.scene.camera().initialised);

    // With the pilot in the air, inside views give way to view 2 without a name.
    rig.world.human.flight.parachuteActive = 1;
    rig.scene.updateCamera(rig.in, 0.02, rig.show);
    EXPECT_EQ(rig.scene.currentView(), 2);
    EXPECT_EQ(rig.shown.size(), 1u);

    // A crash without ejection places the camera once in view 2 and leaves it there.
    SceneRig crash;
    crash.world.human.flight.crashed = 1;
    crash.scene.updateCamera(crash.in, 0.02, crash.show);
    EXPECT_EQ(crash.scene.currentView(), 2);
    const sim::V3 placed = crash.scene.camera().position;
    // Moving the jet 50 wu shows whether the camera still follows it: the position must stay
    // exactly equal until the flag is cleared, and then change.
    crash.world.units[0].x += 50;
    crash.scene.updateCamera(crash.in, 0.02, crash.show);
    EXPECT_EQ(crash.scene.camera().position, placed);
    crash.scene.clearCameraInitialised();
    crash.scene.updateCamera(crash.in, 0.02, crash.show);
    EXPECT_NE(crash.scene.camera().position, placed);
}

TEST(SceneCamera, MissionStartSelectsTheCockpitOnce) {
    SceneRig rig;
    rig.scene.selectView(rig.world, 1, false, nullptr);  // full view
    rig.scene.beginViewReset(true);
    // The name must appear exactly once: the selection made inside the reset announces it, and
    // ending the reset must not announce it again.
    rig.scene.selectView(rig.world, 1, true, rig.show);
    rig.scene.endViewReset();
    EXPECT_EQ(rig.shown, std::vector<std::string>{"PLAYER COCKPIT"});
    rig.scene.beginViewReset(false);
    rig.scene.endViewReset();  // nobody selected: view 1 quietly, same sub-view
    EXPECT_EQ(rig.scene.currentView(), 1);
    // Selecting view 1 while already in it would turn the sub-view, so 0 here shows that ending
    // the reset did not do that.
    EXPECT_EQ(rig.scene.views().subView(1), 0);
}

TEST(ScenePoses, PlayerPartPoseTable) {
    sim::World w;
    w.human.flight.stickX = 64;
    w.human.flight.gearPosition = 64;
    w.human.flight.throttleActual = 101 * 256;
    w.human.bayDoor = 16;
    const PartPoseTable t = playerPartPoses(w);
    // A stick value of 64 gives 64π/1024, or π/16, about 0.196 radians. Part 1 turns by minus this
    // about b and a quarter of it about c, while part 2 turns the opposite way about b.
    const float r = static_cast<float>(64 * std::numbers::pi / 1024);
    EXPECT_FLOAT_EQ(t[1].b, -r);
    EXPECT_FLOAT_EQ(t[1].c, -r / 4);
    EXPECT_FLOAT_EQ(t[2].b, r);
    EXPECT_FALSE(t[8].hidden);
    EXPECT_TRUE(t[9].hidden && t[10].hidden && t[11].hidden);
    EXPECT_TRUE(t[12].hidden);
    EXPECT_FALSE(t[13].hidden);
    EXPECT_FLOAT_EQ(t[15].c, static_cast<float>(std::numbers::pi / 4));
    EXPECT_TRUE(t[17].hidden);
    // One step below the 101 * 256 used above. Part 8 is shown at that value and hidden here,
    // which pins the threshold to the exact step.
    w.human.flight.throttleActual = 100 * 256 + 255;
    w.human.bayDoor = 0;
    const PartPoseTable u = playerPartPoses(w);
    EXPECT_TRUE(u[8].hidden);
    EXPECT_TRUE(u[13].hidden && u[14].hidden && u[15].hidden);
    // Part 17 is the counterpart of parts 13 to 15: shown with the bay door at 0 and hidden at 16.
    EXPECT_FALSE(u[17].hidden);
}

}  // namespace
