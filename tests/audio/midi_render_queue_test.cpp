// The music's notes on a synthesizer that renders in device blocks: each note starts at the
// sample of its own time, whatever the block size, uneven callbacks or a device clock that runs
// a little off.
#include "platform/midi_render_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vtr::platform {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 1024;

// A device asking for blocks of kBlock frames from time 0.05 s on, and, from 2 s on (the device
// runs from start-up, the music begins later), a sender posting a note-on whenever one is due
// before each callback. Returns, per note, the output sample where it started
// minus the device's sample of its time.
struct Device {
    double jitterMs = 0;    // each callback early or late by up to this
    double clockError = 0;  // the device's sample clock against the system clock (1e-4: 100 ppm)
    double noteSpacingMs = 37.3;
    int notes = 120;
};

std::vector<int64_t> onsetErrors(const Device& d) {
    MidiRenderQueue queue(kRate);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-d.jitterMs, d.jitterMs);
    int64_t rendered = 0;
    std::vector<int64_t> onsets;
    std::vector<double> times;  // seconds
    for (int n = 0; n < d.notes; ++n)
        times.push_back(2.0 + n * d.noteSpacingMs / 1000.0);
    size_t posted = 0;
    const double blockSeconds = kBlock / (kRate * (1.0 + d.clockError));
    for (int64_t block = 0; onsets.size() < times.size() && block < 100000; ++block) {
        const double now = 0.05 + static_cast<double>(block) * blockSeconds + jitter(random) / 1000;
        while (posted < times.size() && times[posted] <= now) {
            const auto ns = static_cast<uint64_t>(times[posted] * 1e9);
            queue.post({ns, 0x90, 60, 100});
            ++posted;
        }
        queue.render(
            static_cast<uint64_t>(now * 1e9), kBlock, [&](int frames) { rendered += frames; },
            [&](const TimedMidiMessage&) { onsets.push_back(rendered); });
    }
    std::vector<int64_t> errors;
    for (size_t n = 0; n < onsets.size(); ++n)
        errors.push_back(onsets[n] -
                         std::llround((times[n] - 0.05) * kRate * (1.0 + d.clockError)));
    return errors;
}

int64_t spread(const std::vector<int64_t>& v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

TEST(MidiRenderQueue, NotesStartAtTheirOwnSampleNotOnTheBlockGrid) {
    struct Case {
        const char* name;
        Device device;
    } cases[] = {
        {"even callbacks", {}},
        {"callbacks 3 ms early or late", {3.0}},
        {"device clock 200 ppm fast", {1.0, 2e-4}},
        {"device clock 200 ppm slow", {1.0, -2e-4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int64_t> errors = onsetErrors(c.device);
        ASSERT_EQ(errors.size(), static_cast<size_t>(c.device.notes));
        // On the block grid the notes would spread over a whole block (1,024 samples).
        EXPECT_LE(spread(errors), 24);
        // A constant delay of about one and a half blocks.
        EXPECT_NEAR(static_cast<double>(errors.front()), 1.5 * kBlock, 64);
    }
}

TEST(MidiRenderQueue, OrderIsKeptLateMessagesComeFirstAndFutureOnesWait) {
    MidiRenderQueue queue(kRate);
    const uint64_t blockNs = uint64_t{kBlock} * 1'000'000'000 / kRate;
    const uint64_t now = 1'000'000'000;
    const uint64_t spanStart = now - blockNs - blockNs / 2;
    std::vector<std::pair<int, int>> applied;  // note, sample in the block
    int at = 0;
    const auto render = [&] {
        at = 0;
        return [&](int n) { at += n; };
    };
    const auto apply = [&](const TimedMidiMessage& m) { applied.emplace_back(m.data1, at); };

    queue.post({spanStart - 5'000'000, 0x90, 1, 1});  // due before the span: at its start
    queue.post({spanStart + blockNs / 2, 0x90, 2, 1});
    queue.post({spanStart + blockNs / 4, 0x90, 3, 1});     // posted later, stamped earlier
    queue.post({spanStart + blockNs + 1000, 0x90, 4, 1});  // the next block's
    queue.render(now, kBlock, render(), apply);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0], std::make_pair(1, 0));
    EXPECT_EQ(applied[1], std::make_pair(2, kBlock / 2));
    EXPECT_EQ(applied[2], std::make_pair(3, kBlock / 2));
    EXPECT_EQ(at, kBlock);
    EXPECT_EQ(queue.pending(), 1u);
    queue.render(now + blockNs, kBlock, render(), apply);
    ASSERT_EQ(applied.size(), 4u);
    EXPECT_EQ(applied[3], std::make_pair(4, 0));
    EXPECT_EQ(at, kBlock);
}

TEST(MidiRenderQueue, AStalledDeviceNeitherGrowsTheQueueNorLosesItsTime) {
    MidiRenderQueue queue(kRate, 8);
    for (uint8_t n = 0; n < 20; ++n)
        queue.post({uint64_t{n} * 1'000'000, 0x90, n, 1});
    EXPECT_EQ(queue.pending(), 8u);  // the oldest went
    // The device comes back a minute later: the span starts again from the callback, and
    // everything overdue is applied at once.
    std::vector<int> notes;
    int rendered = 0;
    queue.render(
        60'000'000'000, kBlock, [&](int n) { rendered += n; },
        [&](const TimedMidiMessage& m) {
            notes.push_back(m.data1);
            EXPECT_EQ(rendered, 0);
        });
    EXPECT_EQ(notes, (std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(rendered, kBlock);
}

}  // namespace
}  // namespace vtr::platform
