// Flights of several humans: which units the further humans fly, that each flies with its own
// controls exactly as the first would, that hits and departures reach the right one, and the
// 16-byte step input they travel in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/human_input.h"
#include "sim/weapons.h"
#include "world_fixture.h"

namespace {

using datakit::MissionWriter;
using sim::FlightAction;
using sim::HumanSeat;
using sim::HumanStepInput;

constexpr int32_t kHigh = 16 * 2000;  // y field of an aircraft 2000 wu up

// Keeps the archive and the image beside the world that was started from them, for as long as the
// test runs. The result goes into ok and error, because a constructor cannot use a fatal gtest
// assertion; tests check ok first.
struct Crew {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image = simtest::defaultImage();
    sim::World world;
    std::string error;
    bool ok = false;

    Crew(const MissionWriter& mission, std::vector<HumanSeat> seats, uint8_t flat = 10)
        : archive(simtest::missionArchive(mission, flat)) {
        // The seats must be set before startMission, which hands out the aircraft.
        world.humanSeats = std::move(seats);
        ok = world.startMission(archive, image, "TEST", nullptr, false, error);
    }
};

// One entry per human, the first being the player; true asks for a seat on the other side. Names
// stay empty.
std::vector<HumanSeat> seats(std::initializer_list<bool> otherSide) {
    std::vector<HumanSeat> out;
    for (bool o : otherSide)
        out.push_back({o, {}});
    return out;
}

MissionWriter airMission() {
    MissionWriter m;
    m.add("VTR", 30000, kHigh, 30000, 0, 2).group = 7;     // 0 the player
    auto& wing = m.add("F16", 30100, kHigh, 29900, 0, 2);  // 1 the player's wingman
    wing.group = 7;
    wing.wingSlot = 1;
    m.add("MIG29", 40000, kHigh, 40000, 0, 4).group = 5;    // 2 the other side
    auto& other = m.add("F16", 20000, kHigh, 20000, 0, 2);  // 3 another flight's wingman
    other.group = 8;
    other.wingSlot = 1;
    m.add("SAM", 35000, -1, 35000, 1, 4);  // 4
    return m;
}

TEST(HumanSeats, FurtherHumansTakeWingmenThenNewAircraftAndHeadToHeadTheOtherSide) {
    struct Case {
        const char* what;
        std::vector<HumanSeat> seats;
        std::vector<int32_t> units;  // of seats 1..
        std::vector<int32_t> sides;
    };
    // Head-to-head, seat 1 takes the enemy MiG, unit 2, and seat 2 the wingman, unit 1. Seat 3
    // finds no enemy aircraft left and gets a new one, unit 5, after the mission's own five. Unit
    // 3 is never handed out, since it is a wingman in another flight.
    const Case cases[] = {
        {"one seat is a flight of one", seats({false}), {}, {}},
        {"co-op: the wingman, then beside the player",
         seats({false, false, false}),
         {1, 5},
         {2, 2}},
        {"head-to-head", seats({false, true, false, true}), {2, 1, 5}, {4, 2, 4}},
    };
    for (const Case& c : cases) {
        Crew crew(airMission(), c.seats);
        ASSERT_TRUE(crew.ok) << crew.error;
        const sim::World& w = crew.world;
        ASSERT_EQ(w.humanCount(), c.seats.size()) << c.what;
        EXPECT_EQ(w.playerIndex, 0) << c.what;
        // The rows with three and four seats each need one new aircraft; a single seat needs none.
        EXPECT_EQ(w.units.size(), 5 + (c.seats.size() == 4 || c.seats.size() == 3 ? 1u : 0u))
            << c.what;
        for (size_t k = 1; k < w.humanCount(); ++k) {
            const int32_t unit = w.humanAt(k).unit;
            EXPECT_EQ(unit, c.units[k - 1]) << c.what << " seat " << k;
            const sim::Unit& u = w.units[static_cast<size_t>(unit)];
            EXPECT_EQ(u.side, c.sides[k - 1]) << c.what << " seat " << k;
            EXPECT_EQ(u.isPlayer, 0) << c.what << ": the scene draws it as any aircraft";
            EXPECT_EQ(u.maxHitPoints, 512) << c.what;
            EXPECT_EQ(u.aiState, 0) << c.what << ": no behaviour of its own";
            EXPECT_TRUE(w.flownByHuman(unit)) << c.what;
            EXPECT_EQ(w.humanAt(k).ammo[0], 480) << c.what << ": armed as the player";
            EXPECT_EQ(w.humanAt(k).flight.throttleCommand, 40) << c.what << ": an air start";
        }
    }
}

// Seat 1 beside the player, both given the same inputs: the further human must fly exactly as
// the first, and the first exactly as it flies alone.
TEST(HumanSeats, FurtherHumanFliesItsOwnControlsAsTheFirstWould) {
    // With no wingman in the mission, seat 1 gets a new aircraft, which becomes unit 1.
    MissionWriter m;
    m.add("VTR", 30000, kHigh, 30000, 0, 2).group = 7;
    Crew pair(m, seats({false, false}));
    Crew alone(m, {});
    ASSERT_TRUE(pair.ok && alone.ok) << pair.error << alone.error;
    sim::World& w = pair.world;
    ASSERT_EQ(w.humanAt(1).unit, 1);
    // 400 steps are 10 s. The controls take turns, so roll, pull, rudder, gun and airbrake are
    // each used in a stretch of their own, and the station is chosen at step 240, before the
    // trigger is pulled at 250.
    for (int s = 1; s <= 400; ++s) {
        HumanStepInput in;
        in.sample.stickX = s < 40 ? 90 : (s < 80 ? -60 : 0);
        in.sample.stickY = s >= 100 && s < 160 ? 127 : 0;
        in.sample.rudder = s >= 200 && s < 230 ? -127 : 0;
        in.sample.fire = s >= 250 && s < 270 ? 1 : 0;
        in.sample.airbrake = s >= 300 && s < 330 ? 1 : 0;
        if (s == 20)
            in.throttle = 100;
        if (s == 50)
            in.add(FlightAction::Gear);
        if (s == 240)
            in.add(FlightAction::Station0);
        // Inputs are applied before the step. The first human's sample is handed to step, while
        // the second call's result is not needed, as that seat's input is already with the world.
        const sim::ControlSample first = sim::applyStepInput(w, 0, in);
        sim::applyStepInput(w, 1, in);
        w.step(first);
        sim::applyStepInput(alone.world, 0, in);
        alone.world.step(in.sample);
        // Flying the further human must leave the world pointing at the first one again after each
        // step.
        ASSERT_EQ(w.playerIndex, 0) << "step " << s;
    }
    const sim::HumanAircraft& a = w.humanAt(0);
    const sim::HumanAircraft& b = w.humanAt(1);
    const sim::HumanAircraft& solo = alone.world.human;
    // Compared for exact equality: the same inputs must run through the same arithmetic, with no
    // tolerance for drift.
    for (const sim::HumanAircraft* h : {&b, &solo}) {
        EXPECT_EQ(h->flight.velocity.x, a.flight.velocity.x);
        EXPECT_EQ(h->flight.velocity.y, a.flight.velocity.y);
        EXPECT_EQ(h->flight.velocity.z, a.flight.velocity.z);
        EXPECT_EQ(h->flight.forward.x, a.flight.forward.x);
        EXPECT_EQ(h->flight.up.y, a.flight.up.y);
        EXPECT_EQ(h->flight.fuel, a.flight.fuel);
        EXPECT_EQ(h->flight.throttleActual, a.flight.throttleActual);
        EXPECT_EQ(h->flight.gearPosition, a.flight.gearPosition);
        EXPECT_EQ(h->flight.gLoad, a.flight.gLoad);
        EXPECT_EQ(h->flight.airBrakePosition, a.flight.airBrakePosition);
        EXPECT_EQ(h->ammo, a.ammo);
    }
    // Guards against an empty comparison: if no input had arrived, the three aircraft would agree
    // as well.
    EXPECT_NE(a.ammo[0], 480) << "the gun fired";
    EXPECT_EQ(a.flight.throttleCommand, 100);
    EXPECT_EQ(b.flight.throttleCommand, 100);
    const sim::Unit& ua = w.units[0];
    const sim::Unit& ub = w.units[1];
    // The new aircraft starts 80 wu to the side and 80 behind, and keeps that offset after 400
    // steps. A small tolerance is needed because adding the same moves to different positions
    // rounds differently.
    EXPECT_NEAR(ub.x - ua.x, 80.0, 1e-6);
    EXPECT_NEAR(ub.z - ua.z, -80.0, 1e-6);
    EXPECT_EQ(ub.y, ua.y);
    EXPECT_EQ(ub.heading, ua.heading);
    EXPECT_EQ(ua.x, alone.world.units[0].x);
    EXPECT_EQ(ua.z, alone.world.units[0].z);
}

TEST(HumanSeats, HitsAndDeparturesReachTheirOwnHuman) {
    Crew crew(airMission(), seats({false, false}));
    ASSERT_TRUE(crew.ok) << crew.error;
    sim::World& w = crew.world;
    for (int s = 0; s < 10; ++s)
        w.step({});
    const int32_t wing = w.humanAt(1).unit;
    ASSERT_EQ(wing, 1);
    const sim::V3 at = sim::World::position(w.units[1]);
    sim::damage(w, wing, 10, at, 2);
    ASSERT_FALSE(w.notices.empty());
    EXPECT_EQ(w.notices.back().text.rfind("You were hit!", 0), 0u);
    EXPECT_EQ(w.notices.back().unit, wing) << "on that human's HUD only";
    sim::destroy(w, wing, at, 2);
    EXPECT_EQ(w.humanAt(1).flight.crashed, 1);
    EXPECT_EQ(w.humanAt(1).flight.crashText, "You were shot down");
    EXPECT_EQ(w.human.flight.crashed, 0) << "the first human flies on";
    EXPECT_EQ(w.notices.back().unit, wing);

    // The other seat leaves: its aircraft is the AI's again, in formation on the player.
    Crew crew2(airMission(), {{false, {}}, {false, "Bob"}});
    ASSERT_TRUE(crew2.ok);
    sim::World& v = crew2.world;
    for (int s = 0; s < 10; ++s)
        v.step({});
    // A goal may wake the unit's flight group; still no behaviour flies it while a human does.
    v.units[1].aiState = 4;
    v.units[1].leader = 0;
    // A copy, not a reference, so that it still holds the old values after the step.
    const sim::Unit before = v.units[1];
    sim::HumanStepInput straight;
    sim::applyStepInput(v, 1, straight);
    v.step({});
    EXPECT_EQ(v.units[1].heading, before.heading);
    EXPECT_EQ(v.units[1].roll, before.roll);
    // The unit's speed comes from this human's own flight model, which shows who is flying it.
    EXPECT_EQ(v.units[1].speed, sim::length(v.humanAt(1).flight.velocity));
    v.humanLeaves(1);
    // -1 marks an empty seat. The seat is not removed, so the numbers of the others stay valid.
    EXPECT_EQ(v.humanAt(1).unit, -1);
    EXPECT_FALSE(v.flownByHuman(1));
    ASSERT_FALSE(v.notices.empty());
    EXPECT_EQ(v.notices.back().text, "BOB LEFT - THE AI FLIES ON");
    // Unit -1 addresses the notice to everyone, unlike the hit notice above, which names one
    // aircraft.
    EXPECT_EQ(v.notices.back().unit, -1);
    EXPECT_EQ(v.units[1].aiState, 4);
    EXPECT_EQ(v.units[1].leader, 0);
    const double x = v.units[1].x;
    for (int s = 0; s < 40; ++s)
        v.step({});
    EXPECT_NE(v.units[1].x, x) << "the behaviour flies it on";
    EXPECT_EQ(v.humanCount(), 2u) << "the seat stays, empty";

    // A further human's cockpit sounds are its own; what it does out there everyone hears.
    Crew crew3(airMission(), seats({false, false}));
    ASSERT_TRUE(crew3.ok);
    sim::World& e = crew3.world;
    // Drops what the start left behind, so that the two actions are exactly events 0 and 1.
    e.events.clear();
    sim::applyFlightAction(e, 1, FlightAction::Countermeasures);
    sim::applyFlightAction(e, 1, FlightAction::Eject);
    ASSERT_EQ(e.events.size(), 2u);
    EXPECT_EQ(e.events[0].kind, 23);
    EXPECT_EQ(e.events[0].unit, -1) << "the decoys are heard where they are";
    EXPECT_EQ(e.events[1].kind, 29);
    EXPECT_EQ(e.events[1].unit, 1) << "the ejection in that cockpit";
    EXPECT_EQ(e.humanAt(1).flight.controlLock, 1);
    EXPECT_EQ(e.human.flight.controlLock, 0);
}

TEST(HumanStepInput, PacksIntoSixteenBytesAndUnpacksAlike) {
    HumanStepInput in;
    in.sample = {-127, 127, 5, 1, 1};
    in.throttle = 110;
    for (FlightAction a : {FlightAction::Gear, FlightAction::Eject, FlightAction::Wingman5,
                           FlightAction::ThrottleDown})
        in.add(a);
    const sim::PackedInput b = sim::packStepInput(in);
    // -127 in two's complement is 256 - 127 = 129, or 0x81.
    EXPECT_EQ(b[0], 0x81);
    EXPECT_EQ(b[1], 0x7F);
    // Fire and airbrake share this byte as its two lowest bits, so both together give 3.
    EXPECT_EQ(b[3], 3);
    // The throttle is stored plus one, 110 as 111, which leaves 0 to mean that no throttle was
    // set.
    EXPECT_EQ(b[4], 111);
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[6], 14);
    // Actions fill the bytes from 6 on, so four of them end at byte 9 and byte 10 stays 0.
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(sim::unpackStepInput(b), in);
    EXPECT_EQ(sim::unpackStepInput(sim::packStepInput({})), HumanStepInput{});

    HumanStepInput full;
    for (int i = 0; i < 12; ++i)
        full.add(FlightAction::NextTarget);
    // Bytes 6 to 15 hold ten actions; the eleventh and twelfth are dropped without overwriting
    // earlier ones.
    EXPECT_EQ(full.actionCount, 10u) << "at most ten a step";

    // Bytes no packer makes: every machine reads them the same sound way.
    struct Case {
        const char* what;
        size_t at;
        uint8_t byte;
    };
    const Case cases[] = {{"stick -128", 0, 0x80},
                          {"throttle past 110", 4, 112},
                          {"unknown action", 6, 200},
                          {"reserved byte", 5, 9},
                          {"unknown button bits", 3, 0xFC}};
    for (const Case& c : cases) {
        // All zero bytes mean an idle input, so each row differs from it in one byte only.
        sim::PackedInput odd{};
        odd[c.at] = c.byte;
        const HumanStepInput r = sim::unpackStepInput(odd);
        HumanStepInput expected;
        // A stick of -128 is pulled back to -127, keeping the range symmetric. The other odd
        // values are ignored rather than limited: a throttle byte of 112 would mean 111 and counts
        // as not set.
        if (c.at == 0)
            expected.sample.stickX = -127;
        EXPECT_EQ(r, expected) << c.what;
    }
}

}  // namespace
