// Archives of sounds and songs made with datakit, and recording fakes of the audio devices.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/sound_writer.h"
#include "platform/audio_output.h"

namespace audiotest {

using Members = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

inline vtr::ResourceArchive archiveOf(const Members& members) {
    datakit::ArchiveWriter w;
    for (const auto& [name, bytes] : members)
        w.add(name, bytes);
    vtr::ResourceArchive archive;
    archive.openBytes(w.build(), w.key());
    return archive;
}

// A mono 16-bit sound of constant value.
inline std::vector<uint8_t> constantWav(float value, size_t count, uint32_t rate = 44100) {
    std::vector<float> s(count, value);
    return datakit::wavBytes(s, rate, 1, 16);
}

struct MidiMessage {
    uint64_t timeUs;
    uint8_t status, data1, data2;
};

// Records every message with the time the test's clock shows.
class RecordingMidi : public vtr::platform::MidiOutput {
public:
    bool open() override { return opens; }
    bool ready() override { return readyNow.load(); }
    void shortMessage(uint8_t s, uint8_t d1, uint8_t d2) override {
        std::lock_guard<std::mutex> hold(lock);
        messages.push_back({now ? *now : 0, s, d1, d2});
    }
    void close() override { closed = true; }
    size_t count() {
        std::lock_guard<std::mutex> hold(lock);
        return messages.size();
    }

    bool opens = true;
    std::atomic<bool> readyNow{true};
    bool closed = false;
    const uint64_t* now = nullptr;
    std::mutex lock;
    std::vector<MidiMessage> messages;
};

}  // namespace audiotest
