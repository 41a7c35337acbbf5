// The lockstep engine on its own: the first steps, waiting for a player, the agreed pause and
// time compression, a player handed to the AI, and the state-hash comparison.
#include <gtest/gtest.h>

#include <vector>

#include "net/lockstep.h"
#include "net/session.h"

namespace vtr::net {
namespace {

StepRecord rec(uint8_t tag, bool pause = false, int compression = 1) {
    StepRecord r;
    r.input.fill(tag);
    r.control = {pause, compression};
    return r;
}

TEST(NetLockstep, FirstStepsAreEmptyThenEachWaitsForEveryPlayer) {
    Lockstep ls(0b011, 0, 3);
    // Steps 0..2 need nothing from the network.
    for (uint32_t t = 0; t < 3; ++t) {
        ASSERT_TRUE(ls.wantsLocalInput());
        ls.submitLocal(rec(static_cast<uint8_t>(10 + t)));
        EXPECT_FALSE(ls.wantsLocalInput());
        const std::optional<ReadyStep> s = ls.next();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->tick, t);
        EXPECT_EQ(s->present, 0b011);
        EXPECT_EQ(s->inputs[0], StepInput{});
        ls.stepDone();
    }
    ls.submitLocal(rec(13));
    EXPECT_EQ(ls.waitingFor(), 0b010);
    EXPECT_FALSE(ls.next());
    // A late copy of old records changes nothing; a gap is left for later.
    const std::vector<StepRecord> far = {rec(99)};
    EXPECT_EQ(ls.receive(1, 5, far), 0u);
    const std::vector<StepRecord> two = {rec(20), rec(21)};
    EXPECT_EQ(ls.receive(1, 3, two), 2u);
    EXPECT_EQ(ls.receive(1, 3, two), 0u);
    EXPECT_EQ(ls.conflicts(), 0u);
    const std::vector<StepRecord> other = {rec(66)};
    ls.receive(1, 3, other);
    EXPECT_EQ(ls.conflicts(), 1u);
    const std::optional<ReadyStep> s = ls.next();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->tick, 3u);
    EXPECT_EQ(s->inputs[0], rec(10).input);
    EXPECT_EQ(s->inputs[1], rec(20).input);
    // Records of the local player from elsewhere are never taken.
    EXPECT_EQ(ls.receive(0, 4, two), 0u);
}

TEST(NetLockstep, PauseAndCompressionAreAgreedFromEveryonesRecords) {
    struct Case {
        StepControl a, b;
        bool paused;
        int compression;
    };
    const std::vector<Case> cases = {
        {{false, 1}, {false, 1}, false, 1}, {{true, 1}, {false, 1}, true, 1},
        {{false, 4}, {false, 2}, false, 2}, {{false, 6}, {false, 6}, false, 6},
        {{true, 6}, {false, 4}, true, 4},
    };
    for (const Case& c : cases) {
        Lockstep ls(0b11, 0, 1);
        ls.submitLocal({{}, c.a});  // the step above the one empty step
        ls.stepDone();
        const std::vector<StepRecord> r = {{{}, c.b}};
        ls.receive(1, 1, r);
        const std::optional<ReadyStep> s = ls.next();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->paused, c.paused);
        EXPECT_EQ(s->compression, c.compression);
        EXPECT_EQ(s->worldStep, 1u);
        ls.stepDone();
        // A paused step runs no World step.
        EXPECT_EQ(ls.worldSteps(), c.paused ? 1u : 2u);
    }
}

TEST(NetLockstep, APlayerWhoLeftIsAbsentFromItsEndTickOn) {
    Lockstep ls(0b111, 0, 2);
    for (int t = 0; t < 6; ++t)
        ls.submitLocal(rec(1));
    const std::vector<StepRecord> r = {rec(2), rec(2), rec(2), rec(2)};
    ls.receive(1, 2, r);
    ls.receive(2, 2, r);
    for (int t = 0; t < 3; ++t)
        ls.stepDone();
    // Step 3 ran here with player 2: it cannot have left before it.
    EXPECT_FALSE(ls.depart(2, 2));
    EXPECT_TRUE(ls.depart(2, 4));
    EXPECT_EQ(ls.have(2), 4u);
    ls.stepDone();
    const std::optional<ReadyStep> s = ls.next();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->tick, 4u);
    EXPECT_EQ(s->present, 0b011);
    EXPECT_EQ(s->inputs[2], StepInput{});
    // Records past the end are not taken.
    const std::vector<StepRecord> more = {rec(3)};
    EXPECT_EQ(ls.receive(2, 4, more), 0u);
}

TEST(NetLockstep, StateHashesAreComparedWhicheverSideComesFirst) {
    Lockstep ls(0b11, 0, 1);
    EXPECT_FALSE(ls.remoteHash(1, 40, 7));  // ahead of this machine: kept
    EXPECT_FALSE(ls.localHash(40, 7));
    EXPECT_FALSE(ls.remoteHash(1, 40, 7));
    EXPECT_EQ(ls.localHash(80, 9), std::nullopt);
    EXPECT_EQ(ls.remoteHash(1, 80, 10), std::optional<uint32_t>(80));
    Lockstep other(0b11, 0, 1);
    for (int i = 0; i < 200; ++i) {
        other.submitLocal({});
        const std::vector<StepRecord> r = {StepRecord{}};
        other.receive(1, static_cast<uint32_t>(i + 1), r);
        other.stepDone();
    }
    EXPECT_FALSE(other.remoteHash(1, 240, 5));
    EXPECT_EQ(other.localHash(240, 6), std::optional<uint32_t>(240));
}

}  // namespace
}  // namespace vtr::net

namespace vtr::net {
namespace {

TEST(NetLockstep, InputDelayCoversTheSlowestPathBetweenTwoPlayers) {
    struct Case {
        std::vector<uint64_t> roundTripsMs;
        int delay;
    };
    const std::vector<Case> cases = {
        {{}, 3},     // alone, or nothing measured: the default
        {{16}, 3},   // the loopback at 60 frames a second
        {{83}, 3},   // a 50 ms network between two machines at 60 frames a second
        {{150}, 4},  // 75 ms each way: three steps, one more for the spread
        {{300}, 7},
        {{83, 83}, 5},        // joiner to joiner: both halves and the host's frame
        {{300, 20, 83}, 10},  // the two slowest joiners count
        {{10000}, kMaxInputDelay},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> ns;
        for (uint64_t ms : c.roundTripsMs)
            ns.push_back(ms * 1'000'000);
        EXPECT_EQ(inputDelayForRoundTrips(ns), c.delay) << c.roundTripsMs.size();
    }
}

}  // namespace
}  // namespace vtr::net
