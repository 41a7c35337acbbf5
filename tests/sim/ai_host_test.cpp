// The legacy AI host and bridge: conversions, the virtual address ranges, native operations on
// a record, the searches through the index of the records' positions, the copy of the World in
// and out, goal events and wingman commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "data/legacy_image.h"
#include "datakit/ai_assembler.h"
#include "datakit/ai_program_writer.h"
#include "datakit/battle_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "sim/ai/ai_bridge.h"
#include "sim/ai/ai_fixed.h"
#include "sim/ai/o_host.h"
#include "sim/wingmen.h"
#include "sim/world.h"

#include "world_fixture.h"

namespace {

using sim::AiRegisters;
using sim::OUnit;

// Builds the byte image that the host and bridge tests read from: the default legacy tables, the
// trigonometry tables and the skill factors. It holds no AI program, so tests built on it call
// native operations directly or look at state around a run. A test that needs program code adds it
// with putAiProgram.
std::vector<uint8_t> aiImage() {
    datakit::ImageWriter w;
    datakit::putLegacyTables(w, datakit::defaultTables());
    datakit::putAiTrigTables(w);
    datakit::putAiSkillFactors(w, {});
    return w.build();
}

// Coordinates and heights are 16.16 fixed point: 1.5 * 65536 = 0x18000. Coordinates wrap at 65536
// wu, so -0.5 and 65535.5 share the word 0xFFFF8000, while heights are signed and saturate at
// INT32_MAX. A full circle is 0x2000000 angle units, which puts a quarter turn at 0x800000.
TEST(AiFixed, ConversionsBothWays) {
    EXPECT_EQ(sim::toFixedCoord(1.5), 0x18000u);
    EXPECT_EQ(sim::toFixedCoord(65535.5), 0xFFFF8000u);
    EXPECT_EQ(sim::toFixedCoord(-0.5), 0xFFFF8000u) << "x and z wrap on 32 bits";
    EXPECT_EQ(sim::toFixedCoord(65536.0), 0u);
    EXPECT_EQ(sim::toFixedHeight(-2.25), -147456);
    EXPECT_EQ(sim::toFixedHeight(1e12), INT32_MAX);
    EXPECT_EQ(sim::toLegacyAngle(std::numbers::pi / 2), 0x800000u);
    EXPECT_EQ(sim::toLegacyAngle(-std::numbers::pi / 2), 0x1800000u);
    EXPECT_EQ(sim::toLegacyAngle(std::nan("")), 0u);
    EXPECT_DOUBLE_EQ(sim::toRadians(0x800000), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(sim::toRadians(0x1000000), -std::numbers::pi) << "into [-pi, pi)";
    EXPECT_DOUBLE_EQ(sim::toRadians(0x1800000), -std::numbers::pi / 2);
    for (double r : {0.0, 0.3, -2.9, 3.1}) {
        // One angle unit is 2 * pi / 0x2000000, about 1.9e-7 rad, so the tolerance of 1e-7 leaves
        // room for rounding to the nearest unit (half a unit) and little more. For coordinates
        // half a unit is about 7.6e-6, just inside 1e-5.
        EXPECT_NEAR(sim::toRadians(sim::toLegacyAngle(r)), r, 1e-7);
        EXPECT_NEAR(sim::toFixedCoord(r + 100) / 65536.0, r + 100, 1e-5);
    }
    // Angles wrap on 25 bits into a signed range, so the highest value 0x1FFFFFF is one unit left
    // of 0. A difference that went below zero as a 32-bit word must come out negative too, as 0x10
    // - 0x20 does.
    EXPECT_EQ(sim::wrapAngle(uint32_t{0x1FFFFFF}), -1);
    EXPECT_EQ(sim::wrapAngle(static_cast<uint32_t>(0x10 - 0x20)), -0x10);
    // The distance is an integer approximation: the largest absolute component plus 5/16 of the
    // sum of the other two. For (100, 40, -20) that is 100 + (300 >> 4) = 118. Equal points give
    // 1, not 0.
    EXPECT_EQ(sim::dist3(0, 0, 0), 1);
    EXPECT_EQ(sim::dist3(-100, 0, 0), 100);
    EXPECT_EQ(sim::dist3(100, 40, -20), 100 + ((40 + 20) * 5 >> 4));
}

// Sines are 16.16 values, so 65536 stands for 1 and 45 degrees gives 0.70711 * 65536, about 46341.
// Both that value and the bearing off the axes are checked with a tolerance because they come from
// tables.
TEST(AiFixed, TableTrigonometry) {
    const std::vector<uint8_t> bytes = aiImage();
    const sim::ImageView v{bytes};
    EXPECT_EQ(v.sine(0), 0);
    EXPECT_EQ(v.sine(0x800000), 65536);
    EXPECT_EQ(v.cosine(0), 65536);
    EXPECT_NEAR(v.sine(0x400000), 46341, 2);
    // Bearing 0 along +z, 90° toward +x.
    EXPECT_EQ(v.bearing(0, 100), 0u);
    EXPECT_EQ(v.bearing(100, 0), 0x800000u);
    EXPECT_EQ(v.bearing(0, -100), 0x1000000u);
    EXPECT_EQ(v.bearing(-100, 0), 0x1800000u);
    EXPECT_EQ(v.bearing(100, 100), 0x400000u);
    // The bearing itself is unsigned, near 0x1C00000 here. Wrapping turns it into -45 degrees so
    // that it can be compared with a signed tolerance; 512 units are about 0.0055 degrees.
    EXPECT_NEAR(sim::wrapAngle(v.bearing(-100, 100)), -0x400000, 512);
    const sim::ImageView empty{};
    EXPECT_EQ(empty.sine(0x800000), 0) << "no table: 0, never a read outside";
}

// A host over three records, with record 0 as the current one and its own register set. Tests
// write fields straight into the records, run one operation through op() and then read the records
// and g.
struct HostRig {
    std::vector<uint8_t> image = aiImage();
    std::vector<OUnit> records = std::vector<OUnit>(3);
    // Declared after image because members are initialised in declaration order and the host is
    // built from those bytes.
    sim::OHost host{image};
    AiRegisters g;
    HostRig() {
        host.setRecords(&records);
        for (size_t i = 0; i < records.size(); ++i) {
            // Links the records into the chain of all records that searches walk; address 0 in the
            // last one ends it.
            records[i].setU32(OUnit::kChainAll,
                              i + 1 < records.size() ? sim::recordAddress(i + 1) : 0);
            // 0 is a real turn target (wings level for roll), so an idle axis has to hold kNoTurn.
            // Otherwise a maneuver would start out with turns that no test asked for.
            for (uint32_t o : {OUnit::kTurnHeading, OUnit::kTurnPitch, OUnit::kTurnRoll})
                records[i].setU32(o, sim::kNoTurn);
        }
        host.setCurrent(0);
    }
    OUnit& r(size_t i = 0) { return records[i]; }
    // Runs one four-byte instruction, the opcode and three operand bytes, on the current record
    // with the rig's registers. The result tells whether the program goes on after it.
    bool op(uint8_t code, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
        return host.nativeOp(code, {code, b1, b2, b3}, g);
    }
    bool carry() const { return g.flags & sim::kFlagCarry; }
};

// Records lie from 0x100000 on, 320 bytes apiece. record() accepts just the exact start of an
// existing record, while the word access works on any byte address and treats bytes outside the
// records as absent.
TEST(AiHost, VirtualAddressesLandInTheirRangeOrNowhere) {
    HostRig h;
    EXPECT_EQ(h.host.record(0x100000), &h.records[0]);
    EXPECT_EQ(h.host.record(0x100000 + 2 * 320), &h.records[2]);
    EXPECT_EQ(h.host.record(0x100000 + 3 * 320), nullptr) << "past the last record";
    EXPECT_EQ(h.host.record(0x100001), nullptr) << "inside a record";
    EXPECT_EQ(h.host.record(0xFFFFF), nullptr);
    EXPECT_EQ(h.host.record(0), nullptr);
    // Word access runs across records and reads 0 / writes nothing outside them.
    h.host.writeVirtual(0x100000 + 318, 0x44332211);
    // The word is little endian and straddles two records: 0x11 and 0x22 fill bytes 318 and 319 of
    // record 0, 0x33 and 0x44 fill bytes 0 and 1 of record 1.
    EXPECT_EQ(h.r(0).u8(318), 0x11);
    EXPECT_EQ(h.r(1).u8(1), 0x44);
    EXPECT_EQ(h.host.readVirtual(0x100000 + 318), 0x44332211u);
    const uint32_t end = 0x100000 + 3 * 320;
    h.host.writeVirtual(end - 2, 0xAABBCCDD);
    EXPECT_EQ(h.r(2).u8(318), 0xDD);
    EXPECT_EQ(h.host.readVirtual(end - 2), 0xCCDDu) << "the bytes past the end read 0";
    // An address this close to the top would wrap to 0 while its four bytes are stepped through,
    // so the range check must hold for the later bytes as well as the first.
    h.host.writeVirtual(0xFFFFFFFE, 0x12345678);
    h.host.writeVirtual(0x50000, 0x12345678);
    EXPECT_EQ(h.host.readVirtual(0x50000), 0u) << "the image is not reachable this way";
    // STF and LDF are relative to the current record; the record keeps the live registers.
    h.g.r[2] = 0xCAFEBABE;
    // The operands are the register and then a 16-bit offset, high byte first: 0 and 0xAF in the
    // load below mean offset 175. This store, with offset bytes 0xFFFF, must still move pc on to
    // the next instruction.
    EXPECT_TRUE(h.op(sim::kOpStf, 2, 0xFF, 0xFF));
    EXPECT_EQ(h.g.pc, 4u);
    EXPECT_TRUE(h.op(sim::kOpLdf, 1, 0, 0xAF));  // R2's word in the record
    EXPECT_EQ(h.g.r[1], 0xCAFEBABEu);
    h.g.r[0] = 0x1234;
    EXPECT_TRUE(h.op(sim::kOpStf, 0, 0, 191));  // onto its own pc
    // The store changes the live pc and replaces the normal advance: after two instructions pc was
    // 8, and it now holds exactly 0x1234, with no 4 added.
    EXPECT_EQ(h.g.pc, 0x1234u);
}

// Route points take 16 bytes from 0x1000000 and taxi nodes 12 bytes from 0x2000000, and the first
// usable entry of both lies one entry above its base. Route 0 has two points, so route 1 starts 32
// bytes after it. An unknown route or network gets address 0.
TEST(AiHost, RouteAndTaxiDataRanges) {
    sim::World w;
    w.mission.routes = {{{100, 50, 200, 5, 7}, {300, 60, 400, 0, 0}}, {{1, 2, 3, 1, 0}}};
    w.mission.taxiNetworks = {{{10, 20, 1, 128}}};
    sim::Unit p;
    p.category = sim::kCategoryAircraft;
    p.isPlayer = 1;
    w.units = {p};
    w.playerIndex = 0;
    const std::vector<uint8_t> image = aiImage();
    sim::AiBridge b(image);
    // The run sets the bridge up from this World. The addresses asked for below refer to the
    // mission data it takes over there, so it must come first.
    b.run(w);
    const uint32_t r0 = b.routeAddress(0), r1 = b.routeAddress(1), t0 = b.taxiAddress(0);
    EXPECT_EQ(r0, 0x1000000u + 16);
    EXPECT_EQ(r1, r0 + 32);
    EXPECT_EQ(t0, 0x2000000u + 12);
    EXPECT_EQ(b.routeAddress(2), 0u);
    EXPECT_EQ(b.taxiAddress(-1), 0u);
    // Adding 16 to a route's address steps to its next point, and the coordinates come back in
    // 16.16. A taxi node has x and z but no height, so its y reads 0.
    EXPECT_EQ(b.pointOf(r0 + 16).x, 300 * 65536);
    EXPECT_EQ(b.pointOf(r0 + 16).y, 60 * 65536);
    EXPECT_EQ(b.pointOf(t0).x, 10 * 65536);
    EXPECT_EQ(b.pointOf(t0).y, 0);
    EXPECT_EQ(b.pointOf(t0).z, 20 * 65536);
    EXPECT_EQ(b.routeWord(r0, 12), 5);
    EXPECT_EQ(b.routeWord(r0, 14), 7);
    EXPECT_EQ(b.routeWord(t0, 10), 128);
    // Probes the edges: no address, the unused entry at the route base, the first byte after the
    // three route points (16 + 48), the first after the single taxi node, an address beyond both
    // ranges and one near the 32-bit limit. All must read as zero.
    for (uint32_t a :
         {0u, 0x1000000u, 0x1000000u + 16 + 48, 0x2000000u + 24, 0x3000000u, 0xFFFFFFF0u}) {
        EXPECT_EQ(b.pointOf(a).x, 0) << std::hex << a;
        EXPECT_EQ(b.routeWord(a, 12), 0) << std::hex << a;
    }
    b.setRouteWord(r0, 12, 0);
    EXPECT_EQ(b.routeWord(r0, 12), 0);
    b.setRouteWord(t0, 8, 9);
    EXPECT_EQ(b.routeWord(t0, 8), 1) << "the taxi data is not written";
    b.setRouteWord(0x1FFFFFF0u, 0, 1);  // beyond the data: nothing
}

// Runs several operations in a row on one rig, so flags, registers and pc carry over from one
// block to the next. That is why flags and the ground callback are reset between them, and why pc
// is compared with a saved value.
TEST(AiHost, OperationEdgeCases) {
    HostRig h;
    // RND with mask 0 always yields 0 and the zero flag.
    h.g.flags = 0xC1;
    h.op(sim::kOpRnd, 1, 0, 0);
    EXPECT_EQ(h.g.r[1], 0u);
    // The flags started as 0xC1, so equality with the zero flag alone also shows that RND clears
    // the bits that were set before.
    EXPECT_EQ(h.g.flags, sim::kFlagZero);
    // The generator has to step even when the mask throws its result away.
    EXPECT_NE(h.host.random, 0x1234567u);
    // AGL over the sea returns y.
    h.r().setI32(OUnit::kY, 500 * 65536);
    // No ground callback is installed yet, which is how the rig stands for open sea.
    h.op(sim::kOpAgl, 3);
    EXPECT_EQ(h.g.r[3], 500u * 65536);
    // Over ground, y minus the ground as a 32-bit word: a height at the end of the range wraps
    // round as the legacy subtraction does, never undefined.
    struct AglCase {
        int32_t y, ground;
        uint32_t agl;
    };
    // The third case starts at the lowest height and subtracts 1020 wu, giving 0x80000000 -
    // 0x3FC0000 = 0x7C040000, a large positive word. The last one goes over the top: INT32_MAX + 1
    // = 0x80000000. The expected values are unsigned because unsigned wrapping is defined in C++
    // and signed overflow is not.
    for (const AglCase& c :
         {AglCase{500 * 65536, 100 * 65536, 400u * 65536},
          AglCase{50 * 65536, 100 * 65536, static_cast<uint32_t>(-50 * 65536)},
          AglCase{INT32_MIN, 1020 * 65536, 0x80000000u - 1020u * 65536},
          AglCase{INT32_MIN + 5, 1, 0x80000004u}, AglCase{INT32_MAX, -1, 0x80000000u}}) {
        SCOPED_TRACE(c.y);
        h.host.callbacks.groundHeight = [g = c.ground](uint32_t, uint32_t) { return g; };
        h.r().setI32(OUnit::kY, c.y);
        h.op(sim::kOpAgl, 2);
        EXPECT_EQ(h.g.r[2], c.agl);
    }
    // Back to open sea, so that the last case's ground height does not reach the operations below.
    h.host.callbacks.groundHeight = nullptr;
    // Unimplemented opcodes: carry, next instruction, go on.
    h.g.flags = 0;
    const uint32_t pc = h.g.pc;
    EXPECT_TRUE(h.op(9));
    EXPECT_TRUE(h.op(200));
    EXPECT_TRUE(h.carry());
    // Both skipped instructions advance pc by 4, so a program with an unknown opcode cannot get
    // stuck on it.
    EXPECT_EQ(h.g.pc, pc + 8);
    // STATE and WPSET.
    h.r().setU32(OUnit::kRouteStart, 0x1000010);
    // The point index counts 16-byte route points from the route's start: 0x1000010 + 3 * 16 =
    // 0x1000040.
    h.op(sim::kOpWpset, 3);
    EXPECT_EQ(h.r().u32(OUnit::kRoutePoint), 0x1000040u);
    h.op(sim::kOpState, 6);
    EXPECT_EQ(h.r().u8(OUnit::kState), 6);
}

TEST(AiHost, FormGivesALeaderlessWingmanTheSearchResultAsTarget) {
    // A wingman without a leader searches: a find is its target and it attacks; without one it
    // has no target (the one it had is not kept) and flies in formation.
    for (const bool enemy : {true, false}) {
        SCOPED_TRACE(enemy);
        HostRig h;
        h.r(0).setU8(OUnit::kWingman, 1);
        h.r(0).setU8(OUnit::kAttackSides, 4);
        h.r(0).setU8(OUnit::kClassMask, sim::kOFlagAirborne);
        // Starts with a target already set, on record 1, which has neither the wanted side nor the
        // airborne flag. If FORM kept an old target when its search fails, the second pass would
        // still see it.
        h.r(0).setU32(OUnit::kTarget, sim::recordAddress(1));
        // Sides are bits tested against the searcher's mask of 4: side 4 matches, side 1 does not.
        // This is the one difference between the two passes.
        h.r(2).setU8(OUnit::kSide, enemy ? 4 : 1);
        h.r(2).setU8(OUnit::kFlags, sim::kOFlagAirborne);
        h.r(2).setI32(OUnit::kZ, 1000 * 65536);
        for (size_t i : {0, 2})
            h.r(i).setI32(OUnit::kY, 500 * 65536);  // in sight of each other over the sea
        EXPECT_TRUE(h.op(sim::kOpForm));
        EXPECT_EQ(h.r(0).u32(OUnit::kTarget), enemy ? sim::recordAddress(2) : 0u);
        // FORM does more than set the state: it also sends the program on by putting the entry of
        // the matching behaviour into pc.
        EXPECT_EQ(h.g.pc, enemy ? sim::kEntryAttack : sim::kEntryFormation);
        EXPECT_EQ(h.r(0).u8(OUnit::kState), enemy ? sim::kOAttack : sim::kOFormation);
    }
}

TEST(AiHost, HoldsTheRegistersOfAnOperationOnlyWhileItRuns) {
    // Registers that are gone after an operation: a later call outside any run must not write
    // them (the sanitizer stops on the write).
    HostRig h;
    // Held on the heap so that reset() really frees it. A stale pointer kept by the host would
    // then be a use after free, which a sanitizer can see, instead of a quiet write to a live
    // local.
    auto g = std::make_unique<AiRegisters>();
    h.host.nativeOp(sim::kOpState, {sim::kOpState, sim::kOAirborne, 0, 0}, *g);
    EXPECT_EQ(g->pc, 4u);
    g.reset();
    // No axis has a turn target, so the maneuver is already finished and wants to set the carry
    // flag. That flag is the write that would land in the freed registers.
    h.host.maneuver();  // reports its carry
    EXPECT_EQ(h.r().u32(OUnit::kTurnPitch), sim::kNoTurn);
}

// The extreme pairs put INT32_MAX and INT32_MIN into the factors of the lead computation, where a
// product of two 32-bit values would overflow. The outcome must stay the same as for the sane
// pair: target taken, turn limited.
TEST(AiHost, GunLeadsEvenABrokenTargetRecord) {
    // A target 500 wu along x: the gun takes it and turns toward its lead point by at most the
    // gun's turn, whether the target's speed and direction are real or past any real range.
    for (const auto& [speed, dirX] : {std::pair<int32_t, int32_t>{0x10000, 0x10000},
                                      {INT32_MAX, INT32_MIN},
                                      {INT32_MIN, INT32_MAX}}) {
        HostRig h;
        h.r(0).setU8(OUnit::kAttackSides, 0x04);
        h.r(0).setU8(OUnit::kCounter, 0);
        h.r(1).setU8(OUnit::kSide, 0x04);
        h.r(1).setU8(OUnit::kFlags, sim::kOFlagAirborne);
        h.r(1).setI32(OUnit::kX, 500 * 65536);
        h.r(1).setI32(OUnit::kSpeed, speed);
        h.r(1).setI32(OUnit::kDirX, dirX);
        h.r(1).setI32(OUnit::kDirY, dirX);
        h.r(1).setI32(OUnit::kDirZ, dirX);
        EXPECT_TRUE(h.op(sim::kOpGun));
        EXPECT_EQ(h.r(0).u32(OUnit::kTarget), sim::recordAddress(1)) << speed;
        // The target stands at bearing 0x800000 (90 degrees) and the gun may turn 0x400000 (45
        // degrees) at most in one operation. The wrap makes a turn to the left count by its size
        // instead of as a large unsigned heading.
        EXPECT_LE(std::abs(sim::wrapAngle(h.r(0).u32(OUnit::kHeading))), 0x400000) << speed;
    }
}

TEST(AiHost, ManeuverWithOnlyAHeadingTargetNeedsTwoCalls) {
    HostRig h;
    OUnit& r = h.r();
    // The turn asked for, 0x80000, is well below this limit of 0x400000, so the heading gets there
    // in one call and the test can look at the step that follows.
    r.setI32(OUnit::kLimitHeading, 0x400000);
    r.setI32(OUnit::kLimitRoll, 0x100000);
    r.setI32(OUnit::kSpeed, 20000);
    r.setU32(OUnit::kTurnHeading, 0x80000);
    // The control table of the default tables is full strength at this speed.
    h.op(sim::kOpManeuver);
    EXPECT_EQ(r.u32(OUnit::kHeading), 0x80000u);
    // Reaching the heading is not the end of the maneuver: its target is cleared, a roll target of
    // 0 is set, and carry stays off until the wings are level. A program that waits for carry
    // therefore needs at least one more call.
    EXPECT_FALSE(h.carry());
    EXPECT_EQ(r.u32(OUnit::kTurnHeading), sim::kNoTurn);
    EXPECT_EQ(r.u32(OUnit::kTurnRoll), 0u) << "wings level next";
    int calls = 1;
    // The bound of 100 turns a maneuver that never reports carry into a failed check instead of an
    // endless loop.
    while (!h.carry() && calls < 100) {
        h.op(sim::kOpManeuver);
        ++calls;
    }
    EXPECT_GE(calls, 2);
    EXPECT_EQ(sim::wrapAngle(r.u32(OUnit::kRoll)), 0);
    EXPECT_EQ(r.u32(OUnit::kTurnRoll), sim::kNoTurn);
}

// A unit whose type offers no evasion still changes state: it enters evasion and remembers the
// state it came from, but no program entry is left pending. Code that reads kPending has to cope
// with 0 in that state.
TEST(AiHost, EvasionMaskOfZeroLeavesStateSixWithoutAnEntry) {
    HostRig h;
    // The host learns the player's side through this record, so the record needs its side set
    // before the check runs.
    h.host.playerRecord = sim::recordAddress(2);
    h.r(2).setU8(OUnit::kSide, 2);
    OUnit& e = h.r(1);
    e.setU8(OUnit::kSide, 4);
    e.setU8(OUnit::kFlags, sim::kOFlagAirborne);
    e.setU8(OUnit::kState, sim::kOAirborne);
    e.setU8(OUnit::kSubtype, 9);  // the default tables' type 9 has masks of zero
    e.setU8(OUnit::kSkill, 3);
    h.host.evasionCheck(sim::recordAddress(1), true);
    EXPECT_EQ(e.u8(OUnit::kState), sim::kOEvasion);
    EXPECT_EQ(e.u8(OUnit::kSavedState), sim::kOAirborne);
    EXPECT_EQ(e.u32(OUnit::kPending), 0u);
    // The player's side never evades.
    h.r(2).setU8(OUnit::kFlags, sim::kOFlagAirborne);
    // Record 2 is flagged airborne by now, as record 1 was, so it is not a missing flag that keeps
    // it out of evasion.
    h.host.evasionCheck(sim::recordAddress(2), true);
    EXPECT_EQ(h.r(2).u8(OUnit::kState), 0);
}

// Records for the searches: record 0 searches, the others are placed around it (wu). Every
// search is made twice, walking the chain of all records and through the index of positions,
// and both must settle on the same record.
struct SearchRig {
    std::vector<uint8_t> image = aiImage();
    std::vector<OUnit> records;
    sim::OHost host{image};
    explicit SearchRig(size_t n) : records(n) {
        host.setRecords(&records);
        for (size_t i = 0; i < n; ++i) {
            records[i].setU32(OUnit::kChainAll, i + 1 < n ? sim::recordAddress(i + 1) : 0);
            records[i].setU8(OUnit::kFlags, sim::kOFlagAirborne);
            // 0x10000 is 1.0. Searches that check visibility thus treat a record as fully visible
            // unless the test lowers the value.
            records[i].setI32(OUnit::kVisibility, 0x10000);
        }
        host.setCurrent(0);
    }
    // Puts a record at a position in world units; x and z may lie beyond 65536 and wrap. Returns
    // the record so that a caller can set further fields on it, and leaves flags, target and chain
    // alone.
    OUnit& place(size_t i, double x, double z, double y = 500, uint8_t side = 4) {
        OUnit& r = records[i];
        r.setU32(OUnit::kX, sim::toFixedCoord(x));
        r.setU32(OUnit::kZ, sim::toFixedCoord(z));
        r.setI32(OUnit::kY, sim::toFixedHeight(y));
        r.setU8(OUnit::kSide, side);
        return r;
    }
    // A wall across x from 1100 to 1200 wu that hides what lies behind it.
    void wall() {
        // z is ignored, so the wall runs through the whole world along z. At 5000 wu it stands far
        // above records at 500, which blocks the sight line between two of them on opposite sides
        // of it.
        const auto height = [](uint32_t x, uint32_t) {
            const double wx = x / 65536.0;
            return wx >= 1100 && wx <= 1200 ? sim::toFixedHeight(5000) : 0;
        };
        host.callbacks.groundHeight = height;
        host.callbacks.surfaceHeight = height;
    }
    // The record found (-1 for none) by the walk and through the index.
    std::pair<int, int> search(uint8_t sides, int64_t range, int64_t minimum, uint32_t options,
                               uint8_t classes = sim::kOFlagAirborne) {
        const auto index = [](sim::OHost::Found f) {
            return f.record ? static_cast<int>((f.record - sim::kRecordBase) / sim::kRecordSize)
                            : -1;
        };
        // Drops an index left by the caller, since with one in place the first search would not
        // walk the chain.
        host.releaseIndex();
        const int walked = index(host.search(sides, classes, range, minimum, options));
        host.indexRecords();
        // Without this check an unusable index would let the second search fall back to the walk,
        // and the comparison would prove nothing.
        EXPECT_TRUE(host.indexed());
        const int indexed = index(host.search(sides, classes, range, minimum, options));
        // Leaves no index behind: the tests write positions straight into the records, which an
        // index does not notice unless it is told.
        host.releaseIndex();
        return {walked, indexed};
    }
    // The record ACT 3 takes: the nearest whose target is the leader's record.
    std::pair<int, int> cover() {
        // ACT reports its choice through the current record's target word, so that word is read
        // back after both passes and turned into a record number. The searcher's own target is
        // overwritten on the way.
        std::pair<int, int> found;
        for (const bool indexed : {false, true}) {
            if (indexed)
                host.indexRecords();
            sim::AiRegisters g;
            host.nativeOp(sim::kOpAct, {sim::kOpAct, 3, 0, 0}, g);
            const uint32_t t = records[host.currentIndex()].u32(OUnit::kTarget);
            const int i = t ? static_cast<int>((t - sim::kRecordBase) / sim::kRecordSize) : -1;
            (indexed ? found.second : found.first) = i;
            host.releaseIndex();
        }
        return found;
    }
};

TEST(AiHostSearch, IndexFindsWhatTheWalkFinds) {
    using sim::OHost;
    // 64 bits leave room for ranges above 32767 wu, which as 16.16 values would not fit a signed
    // 32-bit word.
    constexpr int64_t kRange = int64_t{3040} << 16;
    struct Other {
        double x, z;
        uint8_t side = 4;
        double visibility = 1;
        bool targetsSearcher = false;
    };
    struct Case {
        const char* what;
        double x, z;  // the searcher
        std::vector<Other> others;
        uint32_t options;
        int64_t minimum;
        // Record numbers start at 1 for the first entry of others, as record 0 is the searcher; -1
        // means nothing is found.
        int expected;
    };
    // In the first case the record at x = 200 is 65536 - 65530 + 200 = 206 wu away across the seam
    // and beats the one 530 wu away. In the first tie both lie 300 wu off, so the earlier in the
    // chain wins. With a minimum of 400 wu the distances 300, 700 and 500 leave 500, which is
    // record 3. The fold case places a record half the world away, where it must not be taken for
    // a neighbour.
    const std::vector<Case> cases = {
        {"across the seam in x", 65530, 5000, {{65000, 5000}, {200, 5000}}, 0, 0, 2},
        {"across the seam in z", 5000, 10, {{5000, 700}, {5000, 65500}}, 0, 0, 2},
        {"across both seams", 65530, 10, {{65300, 300}, {20, 65520}}, 0, 0, 2},
        // The searcher sits at the edge of its cell: the later record lies a ring nearer.
        {"a tie keeps the first record", 25855.5, 9000, {{26155.5, 9000}, {25555.5, 9000}}, 0, 0,
         1},
        {"a tie across the seam", 65535.5, 9000, {{299.5, 9000}, {65235.5, 9000}}, 0, 0, 1},
        {"the fold's twin is far away", 1000, 1000, {{33768, 1000}, {3000, 1000}}, 0, 0, 2},
        {"nothing within range", 1000, 1000, {{4100, 1000}, {1000, 61000}}, 0, 0, -1},
        {"a side the search does not want is passed by", 1000, 1000,
         {{1100, 1000, 1}, {1300, 1000}}, 0, 0, 2},
        {"behind the wall", 1000, 1000, {{1300, 1000}, {1000, 1500}}, OHost::kSight, 0, 2},
        {"the wall without the sight check", 1000, 1000, {{1300, 1000}, {1000, 1500}}, 0, 0, 1},
        {"hidden on every side but one", 1000, 1000, {{1300, 1000}, {1400, 1000}, {1000, 2900}},
         OHost::kSight, 0, 3},
        {"seen too late", 1000, 1000, {{1500, 1000, 2, 0.1}, {1800, 1000, 2, 1}},
         OHost::kVisibility, 0, 2},
        {"beyond the previous target", 1000, 1000, {{1300, 1000}, {1000, 1700}, {1000, 1500}},
         OHost::kAboveMinimum, int64_t{400} << 16, 3},
        {"only those that target the searcher", 1000, 1000,
         {{1100, 1000}, {2000, 1000, 4, 1, true}, {1900, 1000}}, OHost::kTargetsMe, 0, 2},
    };
    for (const Case& c : cases) {
        SearchRig rig(c.others.size() + 1);
        // The wall stands in all cases, but it matters just where the sight option is given; two
        // cases with the same records and different options show this.
        rig.wall();
        rig.place(0, c.x, c.z, 500, 2);
        for (size_t i = 0; i < c.others.size(); ++i) {
            const Other& o = c.others[i];
            OUnit& r = rig.place(i + 1, o.x, o.z, 500, o.side);
            r.setI32(OUnit::kVisibility, sim::toFixedSpeed(o.visibility));
            r.setU32(OUnit::kTarget, o.targetsSearcher ? sim::recordAddress(0) : 0);
        }
        // The mask 6 covers sides 2 and 4, so it also fits the searcher itself, which stands on
        // side 2 at distance 0. The expected results therefore need the search to leave out its
        // own record.
        const auto [walked, indexed] = rig.search(6, kRange, c.minimum, c.options);
        EXPECT_EQ(walked, c.expected) << c.what;
        EXPECT_EQ(indexed, c.expected) << c.what;
    }
}

TEST(AiHostSearch, CoverTakesTheNearestThatTargetsTheLeaderAnywhere) {
    // The leader is record 1; only the record half the world away in both axes targets it, in
    // the last ring of the index, the slot shared with the searcher's neighbours.
    SearchRig rig(4);
    rig.place(0, 1000, 1000);
    rig.place(1, 1200, 1000);
    // 32768 wu is half the world, so no record can be farther away along either axis. Finding it
    // shows that this search has no range limit and that the index goes through all its rings.
    rig.place(2, 1000 + 32768, 1000 + 32768).setU32(OUnit::kTarget, sim::recordAddress(1));
    // Nearer than record 2 but aimed at record 2 and not at the leader, so it must be passed over.
    rig.place(3, 1300, 1000).setU32(OUnit::kTarget, sim::recordAddress(2));
    rig.records[0].setU32(OUnit::kLeader, sim::recordAddress(1));
    EXPECT_EQ(rig.cover(), std::make_pair(2, 2));
    // The searcher itself never counts; nobody else: no target.
    rig.records[2].setU32(OUnit::kTarget, 0);
    rig.records[0].setU32(OUnit::kTarget, sim::recordAddress(1));
    EXPECT_EQ(rig.cover(), std::make_pair(-1, -1));
}

// The index is built once and then has to follow changes. Stores through writeVirtual are noticed
// by the host itself, direct writes to a record have to be reported, and a changed chain switches
// the index off until the chain is whole again.
TEST(AiHostSearch, MovesAndChainChangesDuringTheStepReachTheIndex) {
    constexpr int64_t kRange = int64_t{3040} << 16;
    SearchRig rig(4);
    rig.place(0, 1000, 1000, 500, 2);
    rig.place(1, 1500, 1000);
    rig.place(2, 9000, 9000);
    rig.place(3, 1800, 1000);
    rig.host.indexRecords();
    // Searches without rebuilding the index, so a change that did not reach it would give a wrong
    // record number here.
    const auto found = [&] {
        const auto f = rig.host.search(4, sim::kOFlagAirborne, kRange, 0, 0);
        return f.record ? static_cast<int>((f.record - sim::kRecordBase) / sim::kRecordSize) : -1;
    };
    EXPECT_EQ(found(), 1);
    // A program stores a far record's position next to the searcher, x then z.
    rig.host.writeVirtual(sim::recordAddress(2) + OUnit::kX, sim::toFixedCoord(1100));
    // Between the two stores the record stands at (1100, 9000), a place it never really holds, so
    // the index must follow both single-word moves. Afterwards it is 100 wu from the searcher,
    // nearer than record 1 at 500 wu.
    rig.host.writeVirtual(sim::recordAddress(2) + OUnit::kZ, sim::toFixedCoord(1000));
    EXPECT_EQ(found(), 2);
    // The bridge moves a record at the end of its run and says so.
    rig.records[3].setU32(OUnit::kX, sim::toFixedCoord(1050));
    // The line above writes into the record behind the host's back. Without this call the index
    // would keep record 3 at x = 1800 and the search would still answer 2.
    rig.host.recordMoved(3);
    EXPECT_EQ(found(), 3);
    // A program links record 1 past record 3: the walk no longer reaches 2 and 3, and the
    // searches take the walk's result.
    rig.host.writeVirtual(sim::recordAddress(1) + OUnit::kChainAll, 0);
    // Record 1 now ends the chain. An index still in use would offer record 3 at 50 wu, which a
    // walk of the chain cannot reach, so the host must stop using it.
    EXPECT_FALSE(rig.host.indexed());
    EXPECT_EQ(found(), 1);
    // Linked back as it was, the index is in use again.
    rig.host.writeVirtual(sim::recordAddress(1) + OUnit::kChainAll, sim::recordAddress(2));
    EXPECT_TRUE(rig.host.indexed());
    EXPECT_EQ(found(), 3);
    rig.host.releaseIndex();
    EXPECT_EQ(found(), 3) << "the walk agrees";
}

TEST(AiHostSearch, CrowdsAroundTheSeamGiveTheWalksResults) {
    // Records on a 50 wu lattice (many equal distances) in a block across both seams, of mixed
    // sides, classes, visibilities and targets, over ground with ridges; every kind of search
    // from many of them.
    constexpr size_t kCount = 240;
    SearchRig rig(kCount);
    // Cuts the ground into cells of 128 wu in x and 256 wu in z and raises those whose cell
    // numbers add up to a multiple of 5. The ridges are 900 wu high and the records fly at 400 to
    // 900, so some pairs see each other and others do not.
    const auto ridge = [](uint32_t x, uint32_t z) {
        return ((x >> 23) + (z >> 24)) % 5 == 0 ? sim::toFixedHeight(900) : 0;
    };
    rig.host.callbacks.groundHeight = ridge;
    rig.host.callbacks.surfaceHeight = ridge;
    // A small generator with a fixed seed in place of a library one, so repeated runs of the test
    // get the same crowd. Its unsigned arithmetic wraps by design, and the low 8 bits are dropped
    // because they repeat after few steps.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (size_t i = 0; i < kCount; ++i) {
        // The lattice spans 63500 to 67450 wu; positions above 65536 wrap, which spreads the block
        // over both seams.
        OUnit& r = rig.place(i, 63500.0 + 50.0 * next(80), 63500.0 + 50.0 * next(80),
                             400.0 + 100.0 * next(6), next(2) ? 4 : 2);
        r.setU8(OUnit::kFlags, next(4) ? sim::kOFlagAirborne : sim::kOFlagGround);
        r.setI32(OUnit::kVisibility, static_cast<int32_t>(0x4000 * (1 + next(4))));
        // About a third of the records get a target, drawn from the first eight. The leaders
        // chosen further down come from the same eight, so that the cover search has something to
        // find.
        r.setU32(OUnit::kTarget, next(3) ? 0 : sim::recordAddress(next(8)));
    }
    using sim::OHost;
    const uint32_t kOptions[] = {0, OHost::kAboveMinimum, OHost::kVisibility | OHost::kSight,
                                 OHost::kTargetsMe | OHost::kVisibility, 15};
    const int64_t kRanges[] = {int64_t{190} << 16, int64_t{1140} << 16, int64_t{3040} << 16,
                               int64_t{11400} << 16};
    int found = 0;
    for (size_t searcher = 0; searcher < kCount; searcher += 7) {
        rig.host.setCurrent(searcher);
        for (const uint32_t options : kOptions)
            for (const int64_t range : kRanges) {
                // Odd searchers look for side 4 alone and even ones for sides 2 and 4. The minimum
                // is an eighth of the range, which counts just for the option sets that ask for
                // it.
                const auto [walked, indexed] =
                    rig.search(searcher % 2 ? 4 : 6, range, range / 8, options);
                EXPECT_EQ(indexed, walked) << searcher << " " << options << " " << range;
                found += walked >= 0;
            }
        // ACT 3 needs a leader. It is set after this searcher's plain searches, and its choice
        // stays in the target word, so later searchers meet slightly different records.
        rig.records[searcher].setU32(OUnit::kLeader, sim::recordAddress(next(8)));
        const auto [walked, indexed] = rig.cover();
        EXPECT_EQ(indexed, walked) << searcher;
    }
    // The comparisons above would also hold if both ways found nothing each time; this makes sure
    // that a good part of the searches had a result.
    EXPECT_GT(found, 100) << "the searches find something";
}

// A World with the player in the air and a computer fighter, the bridge attached.
struct BridgeRig {
    std::vector<uint8_t> bytes = aiImage();
    vtr::LegacyImage image;
    sim::World w;
    datakit::LegacyTables tables = datakit::defaultTables();
    BridgeRig() {
        image.assign(bytes);
        // The World keeps a pointer to the rig's own image, so a test that assigns new bytes to
        // image has to attach the bridge again to work with them.
        w.image = &image;
        w.mission.aircraftTypes = tables.aircraft;
        w.mission.weaponTypes = tables.weapons;
        sim::Unit p;
        p.name = "VTR";
        p.side = 2;
        p.isPlayer = 1;
        p.x = 1000;
        p.y = 500;
        p.z = 1000;
        p.onGround = 0;
        w.units.push_back(p);
        w.playerIndex = 0;
        // Attached while the player is the only unit. Units that a test adds later get their
        // records when the bridge next sets itself up.
        sim::attachAiBridge(w);
    }
    int add(int side, double x, double y, double z, int state, bool ground = false) {
        sim::Unit u;
        // The offset of 10 keeps ids apart from unit indices, so code that mixes up the two shows
        // in a test.
        u.id = static_cast<int32_t>(w.units.size()) + 10;
        u.side = side;
        u.x = x;
        u.y = y;
        u.z = z;
        u.aiState = state;
        u.onGround = ground;
        u.speed = 1.0;
        w.units.push_back(u);
        return static_cast<int>(w.units.size()) - 1;
    }
    const OUnit& rec(int i) { return w.aiBridge->records()[static_cast<size_t>(i)]; }
};

// The two state numberings differ: World states 2 and 3 are record states 3 and 2. Set-up also
// folds the World's flying states 3, 4 and 6 into one record state with the air start pending,
// whereas the way back gives every record state its own World state.
TEST(AiBridge, SetUpAndCopyInAndOutForEveryState) {
    struct Case {
        int worldState;
        bool ground;
        uint32_t pending;
        uint8_t recordState;
    };
    const Case cases[] = {{0, true, 0, 0},
                          {1, true, sim::kEntryTaxi, 1},
                          {2, true, sim::kEntryTakeoff, 3},
                          {3, false, sim::kEntryAirStart, 2},
                          {4, false, sim::kEntryAirStart, 2},
                          {6, false, sim::kEntryAirStart, 2}};
    for (const Case& c : cases) {
        BridgeRig b;
        const int u = b.add(4, 2000.5, c.ground ? 0 : 700, 3000.25, c.worldState, c.ground);
        b.w.units[static_cast<size_t>(u)].heading = 1.0;
        // Forces a new set-up, so that the unit and the heading just written reach the records.
        b.w.aiBridge->markDirty();
        // Set-up alone (the first run would also run and move the unit).
        b.w.aiBridge->wingmanCommand(b.w, 9);
        const OUnit& r = b.rec(u);
        EXPECT_EQ(r.u32(OUnit::kPending), c.pending) << c.worldState;
        EXPECT_EQ(r.u8(OUnit::kState), c.recordState) << c.worldState;
        EXPECT_EQ(r.u32(OUnit::kX), sim::toFixedCoord(2000.5));
        EXPECT_EQ(r.u32(OUnit::kHeading), sim::toLegacyAngle(1.0));
        // The mask 10 is sides 2 and 8, so a unit of side 4 does not attack its own side.
        EXPECT_EQ(r.u8(OUnit::kAttackSides), 10);
        // The counter starts at the unit's id, which the rig makes index + 10.
        EXPECT_EQ(r.u8(OUnit::kCounter), u + 10);
        EXPECT_EQ(r.u8(OUnit::kFlags), c.ground ? 2 : 1);
    }
    // Every record state back to the World's.
    const std::pair<uint8_t, int> back[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2},
                                            {4, 4}, {5, 6}, {6, 8}, {7, 9}};
    for (const auto& [state, world] : back) {
        BridgeRig b;
        const int u = b.add(4, 2000, 700, 3000, 0);
        // Creates the records, and already moves the unit once. The state is then put into the
        // record by hand, and the second run copies it out to the World; the two moves of 1 wu
        // explain the expected z of 3002.
        b.w.aiBridge->run(b.w);
        b.w.aiBridge->records()[static_cast<size_t>(u)].setU8(OUnit::kState, state);
        b.w.units[static_cast<size_t>(u)].target = 0;
        b.w.aiBridge->run(b.w);
        const sim::Unit& x = b.w.units[static_cast<size_t>(u)];
        EXPECT_EQ(x.aiState, world) << int{state};
        EXPECT_EQ(x.onGround, state == 0 || state == 1 || state == 3) << int{state};
        EXPECT_EQ(x.target, 0) << int{state};
        EXPECT_NEAR(x.z, 3000 + 2.0, 1e-4) << "moved along +z at its speed, once a run";
    }
}

// A changed unit count means that records and units no longer match. That run just marks the
// bridge dirty and leaves the units where they are; the next one sets the records up again, three
// with the player.
TEST(AiBridge, UnitCountChangeRebuildsInsteadOfRunning) {
    BridgeRig b;
    const int u = b.add(4, 2000, 700, 3000, 3);
    b.w.aiBridge->run(b.w);
    const double z = b.w.units[static_cast<size_t>(u)].z;
    b.add(4, 5000, 700, 3000, 3);
    b.w.aiBridge->run(b.w);
    EXPECT_EQ(b.w.units[static_cast<size_t>(u)].z, z) << "no run with stale records";
    EXPECT_TRUE(b.w.aiBridge->dirty());
    b.w.aiBridge->run(b.w);
    EXPECT_EQ(b.w.aiBridge->records().size(), 3u);
}

TEST(AiBridge, DestroyedLeaderHandsTheLeadToATaxiingSuccessor) {
    BridgeRig b;
    const int leader = b.add(4, 2000, 0, 3000, 1, true);
    const int wing = b.add(4, 2010, 0, 3000, 0, true);
    b.w.units[static_cast<size_t>(leader)].group = 3;
    b.w.units[static_cast<size_t>(wing)].group = 3;
    // The wing slot makes this unit a follower. The leader keeps the default, and the set-up links
    // it to the wing through kNext, with kLeader pointing back.
    b.w.units[static_cast<size_t>(wing)].wingSlot = 1;
    b.w.aiBridge->run(b.w);
    EXPECT_EQ(b.w.aiBridge->groupLeader(3), sim::recordAddress(leader));
    EXPECT_EQ(b.rec(leader).u32(OUnit::kNext), sim::recordAddress(wing));
    EXPECT_EQ(b.rec(wing).u32(OUnit::kLeader), sim::recordAddress(leader));
    // Destruction is set in the World alone; the next run has to notice it and pass on the lead.
    // The successor was parked and now taxies as the old leader did, no longer marked as a
    // wingman.
    b.w.units[static_cast<size_t>(leader)].destroyed = 1;
    b.w.aiBridge->run(b.w);
    EXPECT_EQ(b.w.aiBridge->groupLeader(3), sim::recordAddress(wing));
    EXPECT_EQ(b.rec(wing).u8(OUnit::kWingman), 0);
    EXPECT_EQ(b.rec(wing).u8(OUnit::kState), sim::kOTaxi);
    EXPECT_EQ(b.rec(wing).u32(OUnit::kFormationProgram), sim::kProgramNewLeader);
    // With flags and side at 0 the lost leader fits no class or side mask, so searches pass it by
    // although its record stays in place.
    EXPECT_EQ(b.rec(leader).u8(OUnit::kFlags), 0);
    EXPECT_EQ(b.rec(leader).u8(OUnit::kSide), 0);
}

TEST(AiBridge, WingmanCommandsPassThroughTheBridge) {
    {
        BridgeRig parked;
        const int wing = parked.add(2, 990, 0, 990, 0, true);
        parked.w.units[static_cast<size_t>(wing)].wingSlot = 1;
        EXPECT_FALSE(sim::wingmanCommand(parked.w, 2)) << "the first wingman is on the ground";
    }
    BridgeRig b;
    const int wing = b.add(2, 990, 500, 990, 4);
    b.w.units[static_cast<size_t>(wing)].wingSlot = 1;
    const int enemy = b.add(4, 1500, 500, 1500, 3);
    // No run came before, so the command itself has to set the records up. It does not fly the
    // wingman either: it leaves an entry pending in the record, which is what the checks read.
    EXPECT_TRUE(sim::wingmanCommand(b.w, 3));
    EXPECT_EQ(b.rec(wing).u32(OUnit::kPending), sim::kEntryWingEngage);
    EXPECT_EQ(b.rec(wing).u8(OUnit::kOwnSearch), 1);
    EXPECT_FALSE(sim::wingmanCommand(b.w, 4)) << "no locked target";
    // The lock is an index into the World's units. Command 4 depends on it and is refused while
    // nothing is locked, as the line above shows.
    b.w.human.lockedTarget = enemy;
    EXPECT_TRUE(sim::wingmanCommand(b.w, 4));
    EXPECT_EQ(b.rec(wing).u32(OUnit::kPending), sim::kEntryWingYourTarget);
    EXPECT_TRUE(sim::wingmanCommand(b.w, 5));
    EXPECT_EQ(b.rec(wing).u32(OUnit::kPending), sim::kEntryWingCover);
    EXPECT_FALSE(sim::wingmanCommand(b.w, 6));
    EXPECT_TRUE(b.w.notices.empty()) << "no notice or sound on this path";
}

TEST(AiBridge, TakeOffReportsAGoalEvent) {
    BridgeRig b;
    const int u = b.add(4, 2000, 0, 3000, 0, true);
    b.w.units[static_cast<size_t>(u)].id = 77;
    sim::Goal g;
    g.subjectKind = 1;
    g.condition = 1;
    // Goals name their unit by id, not by index, which is why the unit's id was changed to 77
    // before the run.
    g.subject = 77;
    g.action = 3;
    b.w.mission.goals = {g};
    b.w.aiBridge->run(b.w);
    sim::OHost& h = b.w.aiBridge->host();
    // 256 wu a step, written into the record after the run and straight before the operation, so
    // that no copy from the World replaces it and take-off completes in a single call.
    b.w.aiBridge->records()[static_cast<size_t>(u)].setI32(OUnit::kSpeed, 1 << 24);
    h.setCurrent(static_cast<size_t>(u));
    AiRegisters g2;
    h.nativeOp(sim::kOpTkoff, {sim::kOpTkoff, 0, 0, 0}, g2);
    EXPECT_EQ(b.w.mission.goals[0].done, 1);
    EXPECT_EQ(b.w.counters.goalsDone[0], 1);
    EXPECT_EQ(b.w.aiBridge->records()[static_cast<size_t>(u)].u8(OUnit::kState), sim::kOAirborne);
}

TEST(AiBridge, EntryPointsPastTheImageRunNothingAndTheUnitsStillMove) {
    datakit::ImageWriter small(0x8000, false);
    datakit::putAiTrigTables(small);  // grows it to the sine table, still short of the code
    BridgeRig b;
    b.image.assign(small.build());
    // The rig attached a bridge for the full image; this one replaces it with a bridge over the
    // short image.
    sim::attachAiBridge(b.w);
    const int u = b.add(4, 2000, 700, 3000, 3);
    for (int i = 0; i < 50; ++i)
        b.w.aiBridge->run(b.w);
    const sim::AiUnitStats& s = b.w.aiBridge->stats()[static_cast<size_t>(u)];
    // A run whose first fetch fails still counts as a run and as one instruction, but not as an
    // overrun. The movement does not depend on the program, so 50 runs at 1 wu carry the unit from
    // 3000 to 3050.
    EXPECT_EQ(s.runs, 50);
    EXPECT_EQ(s.instructions, 50) << "each run ends at its first fetch";
    EXPECT_EQ(s.overruns, 0);
    EXPECT_NEAR(b.w.units[static_cast<size_t>(u)].z, 3050, 1e-3);
}

TEST(AiBridge, ASearchSeesWhereAnEarlierRunMovedItsUnit) {
    // The taxiing unit's run sets a speed of 8,500 wu a step: it moves from beyond the search's
    // range to 500 wu in front of the searcher, whose run comes later in the same step and must
    // find it there, nearer than the parked unit 2,000 wu away.
    constexpr std::string_view kSource = R"(
.org 0x374C8
        JMP mover
.org 0x37510
        JMP searcher
.org 0x37A00
mover:  LDR R0, 0x2134
        SHL R0, 16
        STF R0, 127
        END
searcher:
        LDF R0, 245
        LDR R1, 0x100
        SHL R1, 16
        ADD R0, R1
        STF R0, 245
        TGT
        END
)";
    datakit::AiProgram program;
    std::string error;
    // Stops here with the assembler's message, since the checks below mean nothing without the two
    // programs.
    ASSERT_TRUE(datakit::assembleAi(kSource, program, error)) << error;
    datakit::ImageWriter iw;
    datakit::putLegacyTables(iw, datakit::defaultTables());
    datakit::putAiTrigTables(iw);
    datakit::putAiSkillFactors(iw, {});
    datakit::putAiProgram(iw, program);
    BridgeRig b;
    b.image.assign(iw.build());
    sim::attachAiBridge(b.w);
    // Starts at z = 62536, which is 8000 wu behind the searcher across the seam. One move of
    // 0x2134 = 8500 wu ends at 71036 - 65536 = 5500. It is added before the searcher so that its
    // run comes first.
    const int mover = b.add(4, 5000, 500, 5000 - 8000 + 65536, 1);
    const int searcher = b.add(2, 5000, 500, 5000, 3);
    b.add(4, 7000, 500, 5000, 0);
    // The search takes only classes in this mask; both the mover and the parked unit are in the
    // air and qualify, so distance decides.
    b.w.units[static_cast<size_t>(searcher)].targetMask = sim::kOFlagAirborne;
    b.w.aiBridge->run(b.w);
    EXPECT_NEAR(b.w.units[static_cast<size_t>(mover)].z, 5500, 1e-3);
    EXPECT_EQ(b.rec(searcher).u32(OUnit::kTarget), sim::recordAddress(mover));
}

TEST(AiBridge, ALauncherInReachOfTwoSitesBelongsToTheFirst) {
    // Sites 2,000 wu apart; the launcher between them is within reach of both, the others of
    // one each.
    BridgeRig b;
    // Adds a ground unit of side 4; subtype 2 makes it a site and subtype 1 a launcher. The
    // category is changed before the first run, which is when the records are built.
    auto ground = [&](int subtype, double x) {
        const int i = b.add(4, x, 0, 3000, 0, true);
        b.w.units[static_cast<size_t>(i)].category = sim::kCategoryGround;
        b.w.units[static_cast<size_t>(i)].subtype = subtype;
        return i;
    };
    const int first = ground(2, 2000), second = ground(2, 4000);
    const int west = ground(1, 1000), middle = ground(1, 3000), east = ground(1, 5000);
    b.w.aiBridge->run(b.w);
    auto chain = [&](int site) {
        std::vector<int> out;
        // The limit of 8 ends the loop if a faulty chain leads back into itself, so the test fails
        // instead of hanging.
        for (uint32_t a = b.rec(site).u32(OUnit::kNext); a != 0 && out.size() < 8;
             a = b.rec(out.back()).u32(OUnit::kNext))
            out.push_back(static_cast<int>((a - sim::kRecordBase) / sim::kRecordSize));
        return out;
    };
    // Middle is 1,000 wu from both sites and goes to the one set up first. A newly claimed
    // launcher is put directly behind its site, so middle, added after west, stands in front of
    // it, and west's leader is the launcher ahead of it rather than the site.
    EXPECT_EQ(chain(first), (std::vector<int>{middle, west}));
    EXPECT_EQ(chain(second), (std::vector<int>{east}));
    EXPECT_EQ(b.rec(middle).u32(OUnit::kLeader), sim::recordAddress(first));
    EXPECT_EQ(b.rec(west).u32(OUnit::kLeader), sim::recordAddress(middle));
    EXPECT_EQ(b.rec(east).u32(OUnit::kLeader), sim::recordAddress(second));
}

TEST(AiBridge, AttachRefusesMoreUnitsThanTheRecordsMap) {
    BridgeRig b;
    sim::Unit structure;
    structure.category = 2;
    // Fills the World to exactly the limit, the player included. The cheap way to do so is one
    // copied unit.
    b.w.units.resize(sim::kMaxRecords, structure);
    std::string error;
    ASSERT_TRUE(sim::attachAiBridge(b.w, &error));
    b.w.aiBridge->run(b.w);
    ASSERT_EQ(b.w.aiBridge->records().size(), size_t{sim::kMaxRecords});
    sim::OHost& h = b.w.aiBridge->host();
    EXPECT_NE(h.record(sim::recordAddress(sim::kMaxRecords - 1)), nullptr);
    // The limit follows from the address layout: 49152 records of 320 bytes are 0xF00000 bytes,
    // and from 0x100000 they end at 0x1000000, where the route data begins. One more record would
    // overlap it.
    EXPECT_EQ(sim::recordAddress(sim::kMaxRecords), sim::kRouteBase) << "the last record fits";
    EXPECT_EQ(h.record(sim::kRouteBase), nullptr);

    // One more unit: no bridge (the one attached before is dropped), and the reason.
    b.w.units.push_back(structure);
    EXPECT_FALSE(sim::attachAiBridge(b.w, &error));
    EXPECT_EQ(error, "Mission has 49153 units: the AI bridge maps at most 49152");
    EXPECT_EQ(b.w.aiBridge, nullptr);
    // The refusal must also take back what the earlier bridge had hooked into the World; a
    // callback left behind would refer to a bridge that is gone.
    EXPECT_FALSE(b.w.unitAttacked);
    EXPECT_FALSE(b.w.aiBridgeRunsUnit(1));
    // A bridge made by hand over such a World maps and flies nothing.
    sim::AiBridge idle(b.bytes);
    // The limit is checked by the bridge too and not just on attaching: the run makes no records,
    // and commands are refused.
    idle.run(b.w);
    EXPECT_TRUE(idle.records().empty());
    EXPECT_FALSE(idle.wingmanCommand(b.w, 1));
}

TEST(AiBridge, AMissionAboveTheLimitStillLoadsAndFliesWithoutTheBridge) {
    // Asks for 8 units above the limit; the size check below makes sure that the mission really
    // exceeds it.
    simtest::Flight f(datakit::scaleMission(static_cast<int>(sim::kMaxRecords) + 8));
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_GT(f.world.units.size(), size_t{sim::kMaxRecords});
    const size_t last = f.world.units.size() - 1;
    // Follows the last unit, whose index is above what the records could map, so its movement
    // cannot come from the bridge.
    const double z = f.world.units[last].z;
    for (int i = 0; i < 2; ++i)
        f.world.step({});
    EXPECT_NE(f.world.units[last].z, z) << "the native behaviour flies them";
    std::string error;
    // Attaching by hand gives the reason that loading passed over: the World is too large for the
    // bridge, yet it loaded and flew.
    EXPECT_FALSE(sim::attachAiBridge(f.world, &error));
    EXPECT_NE(error.find("the AI bridge maps at most 49152"), std::string::npos) << error;
}

}  // namespace
