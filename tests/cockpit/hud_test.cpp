/*
 * Checks the flight HUD by drawing a small hand-built world and reading back what was drawn. The
 * fixture sets up one airborne player, and its draw step sends the world and the inputs through
 * drawHud into a canvas that logs each text with position and colour; tests look texts up in that
 * log and read pixels for lines and symbols. State must be changed before drawing, and record
 * pointers from a lookup last until the next draw. Runway guidance, gun lead and goal wording are
 * also tested through direct calls. A derived fixture compares pairs of pictures to prove that
 * symbols move to the correct side.
 */
#include "cockpit/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include "cockpit/hud_layout.h"
#include "data/legacy_image.h"
#include "datakit/hud_texts_writer.h"
#include "sim/world.h"
#include "test_fonts.h"

namespace {

using vtr::CanvasTextRecord;

// Multiplying by it turns degrees into radians; dividing by it turns radians into degrees.
constexpr double kDeg = std::numbers::pi / 180.0;
// Plain 0xRRGGBB without alpha, compared both with the logged text colour and with canvas pixels.
// A pixel where nothing was drawn reads 0.
constexpr uint32_t kGreen = 0x00BF00, kRed = 0xFF0000, kCyan = 0x00FFFF, kYellow = 0xFFFF00;

// Unit vector for a heading h and an elevation e in radians, with y up. Heading 0 looks along +z
// and a quarter turn along +x: direction(0, 0) is (0, 0, 1).
sim::V3 direction(double h, double e) {
    return {std::sin(h) * std::cos(e), std::sin(e), std::cos(h) * std::cos(e)};
}

class Hud : public ::testing::Test {
protected:
    // Some tests call this again by hand to start a case afresh, so it replaces the whole world
    // first; otherwise a second player would be appended. The inputs are not reset: a runway list,
    // the goals panel flag or a view mode set earlier stays in force.
    void SetUp() override {
        world = sim::World();
        datakit::ImageWriter iw;
        datakit::putHudTexts(iw);
        ASSERT_TRUE(image.assign(iw.build()));
        world.image = &image;
        sim::Unit p;
        p.name = "VTR";
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.onGround = 0;
        p.x = p.z = 30000;
        // Heights are stored in units of 16 ft, so 500 ft is 31.25. The altitude box is expected
        // to read 500.
        p.y = 500.0 / 16.0;
        world.units.push_back(p);
        world.playerIndex = 0;
        // 64 is the fully raised gear; the landing aid tests use 63 as the first value that counts
        // as lowered.
        world.human.flight.gearPosition = 64;
        world.human.flight.gearUpCommand = 1;
        setAttitude(0, 0);
        setKnots(300);
        font = cockpit_test::builtinFont();
    }
    sim::Unit& player() { return world.units[0]; }
    // Writes the attitude twice, as angles on the unit and as vectors on the flight state, which
    // must agree. The up vector is the nose direction raised by 90 degrees, so it carries no roll:
    // at pitch 0 it is (0, 1, 0). The last step turns the velocity to the new nose direction at
    // the same speed.
    void setAttitude(double headingDeg, double pitchDeg) {
        player().heading = headingDeg * kDeg;
        player().pitch = pitchDeg * kDeg;
        world.human.flight.forward = direction(headingDeg * kDeg, pitchDeg * kDeg);
        world.human.flight.up = direction(headingDeg * kDeg, (pitchDeg + 90) * kDeg);
        setKnots(knots_);
    }
    // Sets the velocity along the current forward vector, so forward must be valid first. 378.95
    // knots is one world unit per step; 300 knots gives about 0.79.
    void setKnots(double knots) {
        knots_ = knots;
        world.human.flight.velocity = world.human.flight.forward * (knots / 378.95);
    }
    // Any category other than 0 also puts the unit on the ground. Returns its index for use as
    // lockedTarget; the index holds while units are added, until SetUp rebuilds the world.
    int addUnit(const std::string& name, sim::V3 at, int category = 0) {
        sim::Unit u;
        u.name = name;
        u.category = category;
        u.onGround = category != 0;
        u.x = at.x;
        u.y = at.y;
        u.z = at.z;
        world.units.push_back(u);
        return static_cast<int>(world.units.size()) - 1;
    }
    // Draws one frame and returns the fixture's own log, not a copy. Clearing it makes pointers
    // from an earlier all() or find() invalid, and a caller that wants to compare two frames must
    // copy the first. At the default 320x240 one layout unit is one pixel, so expected positions
    // can be read as layout coordinates.
    const std::vector<CanvasTextRecord>& draw(int w = 320, int h = 240) {
        log.clear();
        canvas.textLog = &log;
        inputs.width = w;
        inputs.height = h;
        inputs.small640 = &font;
        inputs.small320 = &font;
        vtr::drawHud(canvas, world, inputs);
        // Shadows are written in value 0 first; the lookups below see the coloured text only.
        std::erase_if(log, [](const CanvasTextRecord& r) { return r.value == 0; });
        return log;
    }
    // Exact matches in the order they were drawn. The pointers go into the log and end with the
    // next draw.
    std::vector<const CanvasTextRecord*> all(std::string_view text) const {
        std::vector<const CanvasTextRecord*> out;
        for (const CanvasTextRecord& r : log)
            if (r.text == text)
                out.push_back(&r);
        return out;
    }
    // First match in drawing order, or null when the text was not drawn. Tests that read a field
    // without a check rely on the text being there.
    const CanvasTextRecord* find(std::string_view text) const {
        const auto v = all(text);
        return v.empty() ? nullptr : v.front();
    }
    // Width at scale 1, which fits positions logged at 320x240 but not those of a larger window.
    int width(std::string_view text) const { return vtr::Canvas2D::textWidth(font, text, 1); }

    vtr::LegacyImage image;
    sim::World world;
    vtr::BitmapFont font;
    vtr::Canvas2D canvas;
    vtr::HudInputs inputs;
    std::vector<CanvasTextRecord> log;
    // Last speed set, kept so that a change of attitude can rebuild the velocity.
    double knots_ = 300;
};

// The heading is rounded to a whole degree before a compass letter is chosen: 359.6 becomes 360
// and reads N, and 269.6 becomes 270 and reads W. Other headings print as plain numbers without
// leading zeros.
TEST_F(Hud, HeadingBoxText) {
    struct Case {
        double heading;
        const char* text;
    };
    for (const Case c : {Case{359.6, "N"}, Case{0.3, "N"}, Case{90.2, "E"}, Case{45, "45"},
                         Case{180, "S"}, Case{269.6, "W"}, Case{5, "5"}}) {
        SCOPED_TRACE(c.heading);
        setAttitude(c.heading, 0);
        draw();
        const CanvasTextRecord* r = find(c.text);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->y, 20);  // 24 − line height 7 / 2
        // Centred on x 160 and then truncated: a text 5 wide would start at 157.5, which is logged
        // as 157.
        EXPECT_EQ(r->x, static_cast<int>(160 - width(c.text) / 2.0));
    }
    setAttitude(0, 0);
    draw();
    for (const char* label : {"340", "20"})  // majors within 30 degrees, labels at y 22
        ASSERT_NE(find(label), nullptr) << label;
    EXPECT_EQ(find("20")->y, 22);
    EXPECT_EQ(find("10"), nullptr);  // minor ticks have no label
}

// The speed box changes from knots to a Mach number between 609.2 and 610.2 knots. The loop ends
// on the 100.2 knot case, and the tape checks after it read that last frame.
TEST_F(Hud, SpeedAndAltitudeTapes) {
    struct Case {
        double knots;
        const char* box;
    };
    for (const Case c : {Case{609.2, "609"}, Case{610.2, "M1.00"}, Case{100.2, "100"}}) {
        setKnots(c.knots);
        draw();
        const CanvasTextRecord* r = find(c.box);
        ASSERT_NE(r, nullptr) << c.box;
        EXPECT_EQ(r->y, 116);
    }
    // At 100 knots the labels for 50, 100 and 150 knots, right-aligned at 49.
    for (auto [label, y] : {std::pair{"5", 141}, {"10", 116}, {"15", 91}}) {
        // Labels count tens of knots, and 50 knots take 25 rows: 100 lies level with the box at
        // 116, 50 below it at 141 and 150 above it at 91.
        const CanvasTextRecord* r = find(label);
        ASSERT_NE(r, nullptr) << label;
        EXPECT_EQ(r->x + width(label), 49);
        EXPECT_EQ(r->y, y);
    }
    // 500 ft: the labels for 0, 500 and 1000 ft at x 272, and the box value.
    for (auto [label, y] : {std::pair{"0.0", 141}, {"0.5", 116}, {"1.0", 91}}) {
        // Labels count thousands of feet, and 500 ft take 25 rows, so the aircraft's own height
        // lies at 116 with 0 and 1000 ft at 141 and 91.
        const CanvasTextRecord* r = find(label);
        ASSERT_NE(r, nullptr) << label;
        EXPECT_EQ(r->x, 272);
        EXPECT_EQ(r->y, y);
    }
    EXPECT_NE(find("500"), nullptr);
}

// Each case starts from the plain fixture, changes the world and names texts that must or must not
// appear. The setters capture nothing, which lets them be stored as function pointers, so they
// work on the world passed in.
TEST_F(Hud, DataBlocksAndBottomRow) {
    struct Case {
        const char* name;
        void (*set)(sim::World&);
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"defaults",
         [](sim::World& w) {
             w.human.flight.throttleCommand = 85;
             w.human.flight.gLoad = 1.0;
             // The fraction is dropped, not rounded: 1234.7 shows as 1234.
             w.human.flight.fuel = 1234.7;
         },
         {"THR: 85%", "+01.0G", "FUEL:  1234", "AIRFRAME: 100%", "GUN:   0"},
         {"GEAR", "FLAPS", "BRAKE", "RADAR", "CHAFF", "FLARE"}},
        {"burner, negative G, gear down, everything on",
         [](sim::World& w) {
             // A command above 100 reads BURN instead of a percentage.
             w.human.flight.throttleCommand = 110;
             w.human.flight.gLoad = -0.5;
             // gearPosition stays at 64 here and GEAR must still show, so the word follows the
             // command and not the position.
             w.human.flight.gearUpCommand = 0;
             w.human.flight.flapsDownCommand = 1;
             w.human.flight.airBrakePosition = 3;
             w.human.radarOn = 1;
             w.human.selectedWeapon = 1;
             w.human.ammo[1] = 4;
         },
         {"THR: BURN", "-00.5G", "GEAR", "FLAPS", "BRAKE", "RADAR", "AIM-9X:  4"},
         {}},
        {"a scratch keeps 1%, none left is 0%",
         [](sim::World& w) {
             // 1 of 300 points is 0.33%, which plain rounding would show as 0%. An aircraft with
             // something left must read at least 1%.
             w.units[0].hitPoints = 1;
             w.units[0].maxHitPoints = 300;
         },
         {"AIRFRAME: 1%"},
         {}},
        {"missiles at the player",
         [](sim::World& w) {
             // One missile type for each of two guidance values, both aimed at unit 0, the player.
             // Together they must raise both warnings.
             w.mission.weaponTypes[2].guidance = 1;
             w.mission.weaponTypes[3].guidance = 2;
             sim::Missile heat, radar, spent;
             heat.weapon = 2;
             heat.target = 0;
             radar.weapon = 3;
             radar.target = 0;
             // Copies weapon and target too, so the dead flag is all that sets this missile apart
             // from the first.
             spent = heat;
             spent.dead = 1;
             w.missiles = {heat, radar, spent};
         },
         {"CHAFF", "FLARE"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the case a clean world; without it the burner, radar and gear settings of one case
        // would show up in the next.
        SetUp();
        c.set(world);
        draw();
        for (const std::string& t : c.shown)
            EXPECT_NE(find(t), nullptr) << t;
        for (const std::string& t : c.hidden)
            EXPECT_EQ(find(t), nullptr) << t;
    }
    SetUp();
    world.human.flight.throttleCommand = 85;
    draw();
    EXPECT_EQ(find("THR: 85%")->x, 50);
    EXPECT_EQ(find("THR: 85%")->y, 172);
    EXPECT_EQ(find("GUN:   0")->y, 196);
}

// In state 2 the text is on for 16 steps and off for 16: steps 15 and 32 are dark, 16 and 48 are
// lit. State 1 uses a different wording, and state 0 shows nothing even at a lit step.
TEST_F(Hud, StallWarningBlinks) {
    struct Case {
        int state, step;
        const char* text;  // null: nothing
    };
    const Case cases[] = {{2, 16, "--STALL--"}, {2, 15, nullptr},         {2, 32, nullptr},
                          {2, 48, "--STALL--"}, {1, 17, "STALL WARNING"}, {0, 16, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.step);
        world.human.flight.stallWarning = c.state;
        world.stepCount = c.step;
        draw();
        // Both wordings are looked for, so a case that expects nothing fails on either one.
        const bool any = find("--STALL--") || find("STALL WARNING");
        ASSERT_EQ(any, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(find(c.text)->value, kRed);
            EXPECT_EQ(find(c.text)->y, 80);
        }
    }
}

TEST_F(Hud, WaypointBlockAndMarker) {
    // The second point lies 380 units ahead, and 380 units are one nautical mile, hence the range
    // 01.00. Its last two values are the order and the id of the unit the order is about.
    world.mission.routes = {
        {sim::Waypoint{30000, 0, 30000 + 760, 0, 0}, sim::Waypoint{30000, 0, 30000 + 380, 3, 42}}};
    player().route = 0;
    // Counted from 0, while the HUD shows it from 1: this is WAYPOINT  2.
    world.human.flight.routePoint = 1;
    // Placed far from the route, so the range of 01.00 can come from the waypoint alone and not
    // from the tank.
    addUnit("tank", {1, 0, 1}, 1);
    world.units.back().id = 42;
    draw();
    EXPECT_NE(find("WAYPOINT  2"), nullptr);
    EXPECT_NE(find("ATTACK TANK"), nullptr);
    EXPECT_NE(find("RANGE: 01.00"), nullptr);
    world.units.back().id = 43;  // no unit with the id: the plain order stays
    draw();
    EXPECT_NE(find("FOLLOW ROUTE"), nullptr);
    world.human.flight.routePoint = 5;  // past the route: no block
    draw();
    EXPECT_EQ(find("FOLLOW ROUTE"), nullptr);
}

TEST_F(Hud, TargetBlockAndMarker) {
    // Same height and 380 units straight ahead: one nautical mile away and in the middle of the
    // view.
    const int t = addUnit("mig", {30000, 500.0 / 16.0, 30000 + 380});
    world.units[t].hitPoints = 50;
    world.human.lockedTarget = t;
    world.human.lockState = 2;
    // The target stands still, so the closing speed is the player's own. 378.95 is shown as 378,
    // with the fraction dropped.
    setKnots(378.95);  // 1 wu per step straight at it
    draw();
    for (const char* text : {"AIR TARGET", "MIG", "VC:   378", "RANGE: 01.00", "AIRFRAME: 50%"}) {
        const CanvasTextRecord* r = find(text);
        ASSERT_NE(r, nullptr) << text;
        EXPECT_EQ(r->x + width(text), 274) << text;
    }
    // Ahead: a red square around it (at the screen centre, half-size 6).
    EXPECT_EQ(canvas.pixel(154, 118), kRed);

    // Behind, a little right and up: a circle at the right edge area.
    world.units[t].z = 30000 - 380;
    // The small offset matters: exactly behind, there would be no side to put the marker on.
    world.units[t].x = 30010;
    world.units[t].y += 5;
    world.units[t].onGround = 1;
    draw();
    EXPECT_NE(find("GROUND TARGET"), nullptr);
    bool edge = false;
    // Accepts one red pixel anywhere in this patch at the right edge, so the test fixes the
    // circle's area but not its exact shape.
    for (int y = 37; y <= 48; ++y)
        for (int x = 310; x < 320; ++x)
            edge = edge || canvas.pixel(x, y) == kRed;
    EXPECT_TRUE(edge);

    // lockedTarget still names the unit; being destroyed is enough to remove the block.
    world.units[t].destroyed = 1;
    draw();
    EXPECT_EQ(find("MIG"), nullptr);
}

// The runway point is at z 32000 and the flight heads along +z, so the cases are distances of 2000
// (shown), 10 (too close), -500 (past) and 5000 (too far). The gear case shows that 64 turns the
// aid off and 63 turns it on.
TEST_F(Hud, IlsNeedsGearApproachAndRunway) {
    const std::vector<vtr::HudRunway> runways = {{30000, 32000, 0}};
    inputs.runways = &runways;
    struct Case {
        const char* name;
        int gear;
        double z;
        uint8_t onGround;
        bool shown;
    };
    const Case cases[] = {
        {"approach", 63, 30000, 0, true},       {"gear up", 64, 30000, 0, false},
        {"too close", 63, 31990, 0, false},     {"past", 63, 32500, 0, false},
        {"on the ground", 63, 30000, 1, false}, {"too far", 63, 27000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.human.flight.gearPosition = c.gear;
        player().z = c.z;
        player().onGround = c.onGround;
        draw();
        // Matches the beginning only, because the readout goes on with the distance.
        const bool shown = std::any_of(log.begin(), log.end(), [](const CanvasTextRecord& r) {
            return r.text.rfind("ILS ", 0) == 0;
        });
        EXPECT_EQ(shown, c.shown);
    }
    player().z = 30000;
    player().x = 30050;
    player().onGround = 0;
    // The aircraft is 50 units right of the centreline and 2000 short. The distance runs along the
    // runway line, 2000 / 380 = 5.26, not along the slant. The localiser is about -1.43 degrees,
    // negative meaning that the runway line is to the left. The height gives an angle of 0.90
    // degrees, which is 2.10 below the 3 degree path and therefore negative as well.
    const auto ils = vtr::ilsSolution(world, runways);
    ASSERT_TRUE(ils.has_value());
    EXPECT_NEAR(ils->distanceNm, 2000 / 380.0, 1e-9);
    EXPECT_NEAR(ils->localiserDeg, -std::atan2(50, 2000) / kDeg, 1e-9);
    EXPECT_NEAR(ils->glideSlopeDeg, std::atan2(500.0 / 16, 2000) / kDeg - 3, 1e-9);
    EXPECT_NEAR(ils->runwayHeadingDeg, 0, 1e-9);
    // Flying the other way the runway is taken from its other end.
    setAttitude(180, 0);
    // 2000 beyond the runway point and flying back toward it, so the same runway must answer with
    // heading 180 instead of 0.
    player().z = 34000;
    const auto back = vtr::ilsSolution(world, runways);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->runwayHeadingDeg, 180, 1e-9);

    // Two nodes go in and one runway comes out, with a heading of a quarter turn.
    world.mission.taxiNetworks = {{sim::TaxiNode{100, 200, 1, 128}, sim::TaxiNode{0, 0, 2, 0}}};
    const auto own = vtr::missionRunways(world);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NEAR(own[0].heading, std::numbers::pi / 2, 1e-12);
}

// The target starts 400 units ahead and a shot covers 4 units per step, so the first flight time
// is 100 steps. Crossing at 2 per step, the target is then at (200, 400), 447 away, which gives
// 111.8 steps and a lead of 223.6 sideways. Head-on, going back twelve steps to 88 puts it at 400
// - 176 = 224, which gives 56 steps and a lead point at 400 - 112 = 288.
TEST_F(Hud, GunLeadSearchesBackFromTheFlightTime) {
    const int t = addUnit("mig", {30000, 500.0 / 16.0, 30000 + 400});
    world.human.lockedTarget = t;
    world.units[t].speed = 2;
    struct Case {
        const char* name;
        double heading;
        // Relative to the player, not a world position: a target with no motion would give (0, 0,
        // 400).
        sim::V3 lead;
    };
    const Case cases[] = {
        // Flight time 100 steps; crossing, the estimate |D + V·100| / 4 is kept (no earlier
        // time does better).
        {"crossing", std::numbers::pi / 2, {2 * std::hypot(200, 400) / 4, 0, 400}},
        // Coming head-on: twelve steps back is the best the search tries (estimate 56).
        {"head-on", std::numbers::pi, {0, 0, 400 - 2 * 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.units[t].heading = c.heading;
        const auto lead = vtr::gunLead(world);
        ASSERT_TRUE(lead.has_value());
        EXPECT_NEAR(lead->x, c.lead.x, 1e-9);
        EXPECT_NEAR(lead->z, c.lead.z, 1e-9);
    }
    world.units[t].destroyed = 1;
    EXPECT_FALSE(vtr::gunLead(world).has_value());
}

// Rungs are 10 degrees apart, carry a label at both ends and are drawn while they are within about
// 30 degrees of the nose. At pitch 35 that is 10 to 60. At pitch 85 the ladder runs over the top
// from 60 to 110; 80 and 70 are then met on both sides of the zenith, which makes four labels of
// each.
TEST_F(Hud, PitchLadderLabels) {
    struct Case {
        double pitch;
        // Ladder labels are padded to three characters, so \" 20\" here cannot be confused with
        // the \"20\" of the heading tape.
        std::vector<std::pair<std::string, size_t>> labels;  // label, times drawn
    };
    const Case cases[] = {
        {35, {{" 10", 2}, {" 20", 2}, {" 60", 2}, {"  0", 0}, {" 70", 0}}},
        {85, {{" 90", 2}, {" 80", 4}, {" 70", 4}, {" 60", 2}}},   // 100 reads 80, 110 reads 70
        {-15, {{"-40", 2}, {"-10", 2}, {" 10", 2}, {"  0", 0}}},  // the horizon has no labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        setAttitude(30, c.pitch);
        draw();
        for (const auto& [label, times] : c.labels)
            EXPECT_EQ(all(label).size(), times) << label;
    }
}

// At this size the centre row is 240 and ten degrees take 90 rows, so the two rungs lie at 330 and
// 150.
TEST_F(Hud, NegativeRungsAreDashedWithTicksTowardTheHorizon) {
    setAttitude(0, 0);
    draw(640, 480);
    // Left end of the −10 rung at about (258, 330): the tick rises from it, the bar is dashed.
    EXPECT_EQ(canvas.pixel(258, 327), kGreen);
    // Three rows further from the horizon than the bar: a tick drawn the wrong way would light
    // this pixel.
    EXPECT_EQ(canvas.pixel(258, 333), 0u);
    EXPECT_EQ(canvas.pixel(259, 330), 0u);
    EXPECT_EQ(canvas.pixel(261, 330), kGreen);
    // The +10 rung at about (258, 150): solid, its tick goes down toward the horizon.
    EXPECT_EQ(canvas.pixel(259, 150), kGreen);
    EXPECT_EQ(canvas.pixel(258, 153), kGreen);
    EXPECT_EQ(canvas.pixel(258, 147), 0u);
}

// Five messages are still alive at time 10 and one has expired. The newest three appear, oldest on
// top and 8 rows apart, in capitals and with round brackets turned into square ones.
TEST_F(Hud, MessagesAndNotices) {
    world.missionTime = 10;
    for (const char* text : {"one", "two", "three", "Gear UP", "RADAR ON (1)"})
        world.notices.push_back({text, 12});
    world.notices.push_back({"old", 9});
    draw();
    EXPECT_EQ(find("TWO"), nullptr);
    const CanvasTextRecord* first = find("THREE");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->y, 213);
    EXPECT_EQ(first->value, kCyan);
    EXPECT_EQ(find("GEAR UP")->y, 221);
    EXPECT_EQ(find("RADAR ON [1]")->y, 229);
    EXPECT_EQ(find("RADAR ON [1]")->x, static_cast<int>(160 - width("RADAR ON [1]") / 2.0));
    // The pause line takes the bottom message row and replaces the messages. It keeps its round
    // brackets.
    inputs.paused = true;
    draw();
    EXPECT_EQ(find("SZUNET (P)")->y, 229);
    EXPECT_EQ(find("THREE"), nullptr);

    // This notice runs on cameraClock and not on missionTime: the mission is already at 10, past
    // the expiry of 5, yet the text must show at clock 4. At clock 5 it is gone, so the expiry
    // moment itself is excluded.
    inputs.viewNotice = "COCKPIT";
    inputs.viewNoticeExpiry = 5;
    inputs.cameraClock = 4;
    world.human.flight.autopilotMode = 2;
    draw();
    ASSERT_NE(find("COCKPIT"), nullptr);
    EXPECT_EQ(find("COCKPIT")->x, 220);
    EXPECT_EQ(find("COCKPIT")->value, kRed);
    EXPECT_EQ(find("AUTO PILOT")->y, 220);
    inputs.cameraClock = 5;
    draw();
    EXPECT_EQ(find("COCKPIT"), nullptr);
}

// View 3 keeps the autopilot notice and the messages but drops the instruments, and view 2 brings
// them back. A crash removes the instruments, the autopilot notice and the goals panel even though
// the panel is switched on, leaving the messages and the red failure line.
TEST_F(Hud, ViewsAndDeathLimitTheLayers) {
    world.human.flight.autopilotMode = 1;
    world.notices.push_back({"hello", 100});
    inputs.cameraMode = 3;
    draw();
    EXPECT_NE(find("AUTO LEVELING"), nullptr);
    EXPECT_EQ(find("AIRFRAME: 100%"), nullptr);  // no symbology outside views 1 and 2
    EXPECT_NE(find("HELLO"), nullptr);
    inputs.cameraMode = 2;
    draw();
    EXPECT_NE(find("AIRFRAME: 100%"), nullptr);
    inputs.goalsPanel = true;
    world.human.flight.crashed = 1;
    draw();
    EXPECT_EQ(find("AUTO LEVELING"), nullptr);
    EXPECT_EQ(find("AIRFRAME: 100%"), nullptr);
    EXPECT_EQ(find("MISSION GOALS"), nullptr);
    ASSERT_NE(find("MISSION FAILED"), nullptr);
    EXPECT_EQ(find("MISSION FAILED")->value, kRed);
    EXPECT_NE(find("HELLO"), nullptr);

    // Without the image's texts and without fonts nothing breaks.
    world.image = nullptr;
    // Both the image and the fonts are gone for this last frame. drawHud is called directly
    // because draw() would put the fonts back.
    inputs.small640 = inputs.small320 = nullptr;
    vtr::drawHud(canvas, world, inputs);
}

// Builds goals for all four sections and checks wording, row and colour, then the overall result
// line for a failed and for a completed mission.
TEST_F(Hud, GoalsPanel) {
    // Argument order differs from the order of the fields: section goes to actionParam and arg to
    // actionArg. The action is fixed at 3, the value that makes a goal appear in the panel.
    auto goal = [](int kind, int condition, int subject, int section, int arg, bool done) {
        sim::Goal g;
        g.subjectKind = kind;
        g.condition = condition;
        g.subject = subject;
        g.action = 3;
        g.actionParam = section;
        g.actionArg = arg;
        g.done = done ? 1 : 0;
        return g;
    };
    const int site = addUnit("SA-6", {0, 0, 0}, 1);
    world.units[site].id = 42;
    world.units[site].group = 2;
    // Counted from 0 but shown from 1: together with group 2 this gives the name SA-6 OAK 2.
    world.units[site].wingSlot = 1;
    sim::Goal text = goal(0, 0, 7, 0, 0, false);
    text.action = 2;  // not a goal entry: not listed
    world.mission.goals = {goal(0, 0, 7, 0, 0, false),  goal(2, 1, 1, 1, 1, true),
                           goal(3, 1, 0, 2, 0, false),  goal(1, 0, 42, 5, 0, true),
                           goal(0, 9, 99, 0, 0, false), text};
    // Indexed by section: primary, secondary, bonus, failures. The 1 in the last place of
    // goalsDone is what makes the mission failed.
    world.counters.goalsRequired = {2, 1, 1, 1};
    world.counters.goalsDone = {0, 1, 0, 1};
    inputs.goalsPanel = true;
    draw();
    struct Line {
        const char* text;
        // The next row is 12 lower after a section heading and 9 lower after a goal: 30, 42, 51,
        // 60, 72. An extra goal therefore moves everything beneath it.
        int y;
        uint32_t colour;
    };
    const Line lines[] = {
        {"MISSION GOALS", 12, kGreen},
        {"PRIMARY GOALS", 30, kCyan},
        {"FLIGHT GROUP STORM MUST BE DESTROYED", 42, kGreen},
        {"FLIGHT GROUP ?", 51, kGreen},  // unknown verb and index
        {"SECONDARY GOALS", 60, kCyan},
        {"25% OF GROUND TARGET GROUP BARSTOW MUST GET AIRBORN - COMPLETED -", 72, kYellow},
        {"BONUS GOALS", 81, kCyan},
        {"VTR GROUP STORM MUST REACH ITS DESTINATION", 93, kGreen},
        {"IMMEDIATE MISSION FAILURES", 102, kCyan},
        {"SA-6 OAK 2 IS DESTROYED - OCCURED -", 114, kRed},
    };
    for (const Line& l : lines) {
        const CanvasTextRecord* r = find(l.text);
        ASSERT_NE(r, nullptr) << l.text;
        EXPECT_EQ(r->y, l.y) << l.text;
        EXPECT_EQ(r->value, l.colour) << l.text;
    }
    // The goal with action 2 has the same wording as the first one, so if it were listed the text
    // would be found twice.
    EXPECT_EQ(all("FLIGHT GROUP STORM MUST BE DESTROYED").size(), 1u);
    EXPECT_EQ(find("MISSION FAILED")->value, kRed);  // a failure has happened

    world.mission.goals.pop_back();
    // Primary goals are at 2 of 2, secondary at 1 of 1, and no failure has happened. The bonus
    // count of 0 out of 1 must not hold back the result.
    world.counters.goalsDone = {2, 1, 0, 0};
    draw();
    EXPECT_NE(find("MISSION COMPLETED"), nullptr);
    EXPECT_EQ(find("MISSION ACCOMPLISHED")->value, kCyan);
    // Kind 1 looks a unit up by id, and no unit has id 77.
    sim::Goal unknown = goal(1, 0, 77, 0, 0, false);
    EXPECT_EQ(vtr::goalSubjectText(world, unknown), "?");
}

// A wide HUD on a 16:9 window: the side elements move out by the margin beside the centred 4:3
// area (240 pixels at 1920x1080), the centre ones and everything that lines up with the view
// ahead stay; on a window no wider than 4:3 it changes nothing.
TEST_F(Hud, WideLayoutMovesOnlyTheSideElements) {
    const std::vector<vtr::HudRunway> runways = {{30000, 32000, 0}};
    // Fills the world so that one frame contains all the elements in the table below. Positions
    // and damage are chosen to keep similar texts apart: the waypoint is at 01.00 and the target
    // at 02.00, the player at 100% and the target at 50%.
    auto busy = [&] {
        inputs.runways = &runways;
        world.human.flight.gearPosition = 63;  // the landing aid and its ILS readout
        world.human.flight.gearUpCommand = 0;
        world.human.flight.throttleCommand = 85;
        world.human.radarOn = 1;
        world.human.flight.stallWarning = 1;
        world.stepCount = 16;
        world.human.flight.autopilotMode = 1;
        world.mission.routes = {{sim::Waypoint{30000, 0, 30000 + 380, 0, 0}}};
        player().route = 0;
        const int t = addUnit("mig", {30000, 500.0 / 16.0, 30000 + 760});
        world.units[static_cast<size_t>(t)].hitPoints = 50;
        world.human.lockedTarget = t;
        world.mission.weaponTypes[2].guidance = 1;
        sim::Missile heat, radar;
        heat.weapon = 2;
        heat.target = radar.target = 0;
        radar.weapon = 3;
        world.missiles = {heat, radar};
        world.counters.goalsDone[3] = 1;  // the mission state line
        world.missionTime = 1;
        world.notices.push_back({"hello", 5});
        inputs.viewNotice = "COCKPIT";
        inputs.viewNoticeExpiry = 5;
        inputs.goalsPanel = true;
    };
    busy();
    enum Side { L, C, R };
    // Keyed by the text alone, so a text may occur on one side only. Two equal texts on different
    // sides could not be told apart.
    const std::map<std::string, Side> sides = {
        // left: the speed tape, the left data block, the waypoint block, the mission state line,
        // the autopilot notice, the goals panel's sections
        {"300", L},
        {"25", L},
        {"30", L},
        {"35", L},
        {"THR: 85%", L},
        {"+01.0G", L},
        {"FUEL:     0", L},
        {"AIRFRAME: 100%", L},
        {"CHAFF", L},
        {"FLARE", L},
        {"WAYPOINT  1", L},
        {"FOLLOW ROUTE", L},
        {"RANGE: 01.00", L},
        {"MISSION FAILED", L},
        {"AUTO LEVELING", L},
        {"PRIMARY GOALS", L},
        {"SECONDARY GOALS", L},
        {"BONUS GOALS", L},
        {"IMMEDIATE MISSION FAILURES", L},
        // right: the altitude tape, the target block, the view name
        {"500", R},
        {"0.0", R},
        {"0.5", R},
        {"1.0", R},
        {"AIR TARGET", R},
        {"MIG", R},
        {"VC:   300", R},
        {"RANGE: 02.00", R},
        {"AIRFRAME: 50%", R},
        {"COCKPIT", R},
        // centre: the heading tape, the bottom row, the stall warning, the messages, the goals
        // panel's title, the ILS readout and the pitch ladder's labels (projected)
        {"N", C},
        {"0", C},
        {"20", C},
        {"340", C},
        {"GUN:   0", C},
        {"GEAR", C},
        {"RADAR", C},
        {"STALL WARNING", C},
        {"HELLO", C},
        {"MISSION GOALS", C},
        {"ILS 05.3", C},
        {" 10", C},
        {" 20", C},
        {" 30", C},
        {"-10", C},
        {"-20", C},
    };
    // Must be a copy: draw() returns the fixture's log, and the second call clears it.
    const std::vector<CanvasTextRecord> narrow = draw(1920, 1080);
    inputs.wide = true;
    const std::vector<CanvasTextRecord> wide = draw(1920, 1080);
    ASSERT_EQ(narrow.size(), wide.size());
    std::set<std::string> drawn;
    // Frames are compared record by record, which relies on both layouts drawing the same texts in
    // the same order.
    for (size_t i = 0; i < narrow.size(); ++i) {
        SCOPED_TRACE(narrow[i].text);
        ASSERT_EQ(wide[i].text, narrow[i].text);
        const auto side = sides.find(narrow[i].text);
        // A text missing from the table is a failure, so a new HUD element has to be given a side
        // here.
        if (side == sides.end()) {
            ADD_FAILURE() << "a text of no known side at x " << narrow[i].x;
            continue;
        }
        EXPECT_EQ(wide[i].y, narrow[i].y);
        // The 4:3 area of a 1080 high window is 1440 wide, which leaves (1920 - 1440) / 2 = 240
        // pixels on either side.
        EXPECT_EQ(wide[i].x - narrow[i].x, side->second == L ? -240 : side->second == R ? 240 : 0);
        drawn.insert(narrow[i].text);
    }
    for (const auto& [text, side] : sides)  // the busy frame shows every kind of element
        EXPECT_TRUE(drawn.count(text)) << text;

    // The tapes' lines keep to the window's edges: the speed tape at layout x 54 (pixel 243),
    // the altitude tape at 266 (pixel 1920 − 54·4.5).
    auto column = [&](int x) {
        int n = 0;
        for (int y = 360; y <= 720; ++y)
            n += canvas.pixel(x, y) == kGreen ? 1 : 0;
        return n;
    };
    EXPECT_GT(column(243), 300);
    EXPECT_GT(column(1677), 300);
    // These are the columns the two lines have in the narrow layout. They must now be empty, so
    // the lines have moved and were not drawn twice.
    EXPECT_EQ(column(240 + 243), 0);
    EXPECT_EQ(column(1677 - 240), 0);

    // What lines up with the picture ahead, and the centre, is the same to the pixel: the band
    // inside the pitch ladder's clip below the waypoint block (without the goals panel's lines).
    inputs.goalsPanel = false;
    // Copies the pixels of layout columns 60 to 260 and rows 70 to 165 at the scale 4.5, offset by
    // the 240 pixel margin: x 510 to 1409 and y 315 to 741. Multiplying by 9 before halving keeps
    // the sums in integers.
    auto band = [&] {
        std::vector<uint32_t> px;
        for (int y = 70 * 9 / 2; y < 165 * 9 / 2; ++y)
            for (int x = 240 + 60 * 9 / 2; x < 240 + 260 * 9 / 2; ++x)
                px.push_back(canvas.pixel(x, y));
        return px;
    };
    for (auto [weapon, rollDeg] : {std::pair{0, 0.0}, {1, 0.0}, {0, 80.0}}) {
        SCOPED_TRACE(testing::Message() << weapon << " " << rollDeg);
        world.human.selectedWeapon = weapon;
        // Rolled, the ladder's rungs reach out to the sides of its clip.
        setAttitude(0, 20);
        const sim::V3 f = world.human.flight.forward, up = world.human.flight.up;
        // Rolls the up vector about the nose direction. Both terms are perpendicular to forward,
        // so the result stays a unit vector at a right angle to it. setAttitude has to come first,
        // because it writes an up vector without roll.
        world.human.flight.up =
            up * std::cos(rollDeg * kDeg) + sim::cross(up, f) * std::sin(rollDeg * kDeg);
        sim::Unit& mig = world.units[static_cast<size_t>(world.human.lockedTarget)];
        mig.x = player().x + f.x * 760;  // straight ahead: its square in the band
        mig.y = player().y + f.y * 760;
        mig.z = player().z + f.z * 760;
        world.human.lockState = 2;
        inputs.wide = false;
        draw(1920, 1080);
        const std::vector<uint32_t> before = band();
        // Makes sure the band contains the target's square; two empty bands would be equal as well
        // and prove nothing.
        EXPECT_GT(std::count(before.begin(), before.end(), kRed), 300);  // the target's square
        inputs.wide = true;
        draw(1920, 1080);
        EXPECT_TRUE(band() == before);
    }

    // No wider than 4:3 (and taller) a wide HUD is the plain one.
    for (auto [w, h] : {std::pair{640, 480}, {320, 240}, {480, 640}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        inputs.wide = false;
        draw(w, h);
        const uint32_t* drawn = std::as_const(canvas).pixels();
        // The pointer leads into the canvas that the next draw overwrites, so the pixels are
        // copied out first.
        const std::vector<uint32_t> plain(drawn, drawn + static_cast<size_t>(w) * h);
        inputs.wide = true;
        draw(w, h);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), std::as_const(canvas).pixels()));
    }
}

}  // namespace

// Where a symbol is drawn, not only its value: with what it points at on one side and then on
// the other, the pixels only one picture has lie on the side the symbol must show.
class HudSides : public Hud {
protected:
    // Draws and copies a whole 320x240 frame row by row, so pixel (x, y) is at y · 320 + x.
    std::vector<uint32_t> picture() {
        draw();
        std::vector<uint32_t> px;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                px.push_back(canvas.pixel(x, y));
        return px;
    }
    struct Spread {
        int left = 0, right = 0, above = 0, below = 0;
    };
    // Pixels drawn in a where b has nothing, within (cx ± 100, cy ± 60), by side of the centre.
    static Spread onlyIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        Spread s;
        for (int y = 60; y < 180; ++y) {
            for (int x = 60; x < 260; ++x) {
                const size_t i = static_cast<size_t>(y * 320 + x);
                // Takes a pixel only where the other picture is empty. Parts that both pictures
                // share, and places where just the colour differs, drop out, leaving the symbol
                // that moved.
                if (a[i] == 0 || b[i] != 0)
                    continue;
                // Column 160 and row 120 count for neither side, so a symbol that touches the
                // centre line does not spoil the check for an empty opposite side.
                s.left += x < 160 ? 1 : 0;
                s.right += x > 160 ? 1 : 0;
                s.above += y < 120 ? 1 : 0;
                s.below += y > 120 ? 1 : 0;
            }
        }
        return s;
    }
    int target = -1;
};

// Places the target or the aircraft off to one side and then to the other, and compares the two
// pictures. Testing both signs catches a mirrored symbol as well as one that does not move.
TEST_F(HudSides, PipperSeekerAndIlsNeedlesSitTowardWhatTheyShow) {
    const std::vector<vtr::HudRunway> runways = {{30000, 32000, 0}};
    // The order matters: opposite sides differ in the lowest bit (0 and 1, 2 and 3), which the
    // last check uses to turn a side around.
    enum Side { Left, Right, Above, Below };
    struct Case {
        const char* name;
        void (*place)(sim::World& w, int target, double sign);
        Side plusSide;  // where the symbol goes for sign +1
    };
    const Case cases[] = {
        // Heading 0 looks along +z; +x is on the right.
        {"gun pipper, target right",
         [](sim::World& w, int target, double s) { w.units[target].x = 30000 + 40 * s; }, Right},
        {"gun pipper, target above",
         [](sim::World& w, int target, double s) { w.units[target].y = 500.0 / 16 + 30 * s; },
         Above},
        {"seeker diamond, target right",
         [](sim::World& w, int target, double s) {
             w.units[target].x = 30000 + 40 * s;
             w.human.selectedWeapon = 1;
         },
         Right},
        {"seeker diamond, target above",
         [](sim::World& w, int target, double s) {
             w.units[target].y = 500.0 / 16 + 30 * s;
             w.human.selectedWeapon = 1;
         },
         Above},
        // Right of the centreline the localiser needle points left, back to it; above the
        // glide path the glide-slope needle sits below the centre.
        {"localiser, aircraft right of the centreline",
         [](sim::World& w, int target, double s) {
             // Without a locked target no pipper or seeker symbol can move, so the difference
             // comes from the needles.
             w.human.lockedTarget = -1;
             w.units[0].x = 30000 + 40 * s;
             // Exactly on the 3 degree path at 2000 units from the runway, about 104.8 high, so
             // the glide slope does not disturb the localiser case.
             w.units[0].y = 2000 * std::tan(3 * kDeg);
         },
         Left},
        {"glide slope, aircraft above the path",
         [](sim::World& w, int target, double s) {
             w.human.lockedTarget = -1;
             w.units[0].y = 2000 * std::tan(3 * kDeg) + 20 * s;
         },
         Below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have changed the weapon, the lock or the aircraft's position.
        SetUp();
        inputs.runways = &runways;
        world.human.flight.gearPosition = 63;  // down enough for the landing aid
        world.human.flight.gearUpCommand = 0;
        target = addUnit("mig", {30000, 500.0 / 16, 30380});
        world.human.lockedTarget = target;
        // Range, target flags and ammunition give weapon 1 a target it can be used on, 380 units
        // away and well within 3000.
        world.mission.weaponTypes[1].range = 3000;
        world.mission.weaponTypes[1].targetFlags = 1;
        world.human.ammo[1] = 2;
        std::vector<uint32_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
            // Positions are set absolutely and not added, so the second pass replaces the first
            // without another SetUp.
            c.place(world, target, k == 0 ? 1.0 : -1.0);
            // The seeker starts from the centre for both signs and then gets 60 updates to move
            // toward the target; without the reset the second picture would start from where the
            // first one ended.
            world.human.seekerLateral = world.human.seekerVertical = 0;
            for (int i = 0; i < 60; ++i)
                world.seekerUpdate();
            pictures[k] = picture();
        }
        const Spread plus = onlyIn(pictures[0], pictures[1]);
        const Spread minus = onlyIn(pictures[1], pictures[0]);
        // Demands pixels on the expected side and none on the opposite one, so a symbol that
        // spreads to both sides fails too.
        const auto check = [&](const Spread& s, Side side) {
            switch (side) {
                case Left:
                    EXPECT_GT(s.left, 0);
                    EXPECT_EQ(s.right, 0);
                    break;
                case Right:
                    EXPECT_GT(s.right, 0);
                    EXPECT_EQ(s.left, 0);
                    break;
                case Above:
                    EXPECT_GT(s.above, 0);
                    EXPECT_EQ(s.below, 0);
                    break;
                case Below:
                    EXPECT_GT(s.below, 0);
                    EXPECT_EQ(s.above, 0);
                    break;
            }
        };
        check(plus, c.plusSide);
        // For the other sign the symbol must be on the opposite side: Left (0) becomes Right (1),
        // and Below (3) becomes Above (2).
        check(minus, static_cast<Side>(c.plusSide ^ 1));
    }
}
