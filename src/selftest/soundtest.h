// The sound self-test: every sound and song of the archive read and reported, then ten scripted
// seconds (the engine at two throttle settings, a missile launch, an explosion off to the left,
// the lock tone, the flight music) rendered through the real mixer and cues without a device, the
// music through a simple built-in synthesizer of the note events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtr {

class ResourceArchive;

inline constexpr const char* kSoundTestReportName = "soundtest.txt";
inline constexpr const char* kSoundTestWaveName = "soundtest.wav";
inline constexpr double kSoundTestSeconds = 10.0;
// When the script's explosion goes off, and how long its window in the report lasts.
inline constexpr double kSoundTestExplosionAt = 5.0;
inline constexpr double kSoundTestExplosionWindow = 0.5;

struct SoundTestResult {
    std::string report;
    std::vector<uint8_t> wave;  // 44100 Hz stereo 16-bit PCM WAV
};

SoundTestResult runSoundTestScript(const ResourceArchive& archive);

// RMS of the left and right 16-bit samples of interleaved stereo PCM between two times.
struct StereoLevels {
    double left = 0;
    double right = 0;
};
StereoLevels stereoLevels(const std::vector<uint8_t>& pcm, double from, double to);

}  // namespace vtr
