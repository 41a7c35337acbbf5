// The real backend's audio devices: each either opens, plays and closes, or refuses to open; a
// machine without sound must not make either fail in any other way. (The SDL tests run with the
// dummy audio driver, which plays in real time into nothing.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/sdl/sdl_platform.h"
#endif

namespace vtr::platform {
namespace {

std::unique_ptr<Platform> makeAudioBackend() {
#ifdef _WIN32
    return createWin32Platform();
#else
    return createSdlPlatform();
#endif
}

TEST(BackendAudio, WaveOutputPlaysItsBuffersOrDoesNotOpen) {
    auto platform = makeAudioBackend();
    std::unique_ptr<WaveOutput> wave = platform->createWaveOutput();
    ASSERT_NE(wave, nullptr);
    if (!wave->open(4, 3528)) {
        std::printf("no wave output on this machine\n");
        return;
    }
    const std::vector<uint8_t> silence(3528, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(wave->bufferDone(i));
        wave->write(i, silence.data());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
        wave->waitForBuffer(50);
        done = wave->bufferDone(0);
    }
    EXPECT_TRUE(done) << "the first 20 ms buffer never came back";
    wave->wake();
    wave->close();
    wave->close();  // a second close does nothing
}

TEST(BackendAudio, MidiOutputTakesMessagesOrDoesNotOpen) {
    auto platform = makeAudioBackend();
    std::unique_ptr<MidiOutput> midi = platform->createMidiOutput();
    ASSERT_NE(midi, nullptr);
    if (!midi->open()) {
        std::printf("no MIDI output on this machine\n");
        return;
    }
    midi->shortMessage(0xC0, 19, 0);
    midi->shortMessage(0x90, 60, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    midi->shortMessage(0x80, 60, 0);
    midi->shortMessage(0xB0, 123, 0);
    midi->close();
    midi->close();
}

}  // namespace
}  // namespace vtr::platform
