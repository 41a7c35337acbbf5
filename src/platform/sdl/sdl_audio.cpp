/*
 * Plays wave buffers and FluidSynth music through one SDL device. Writers queue buffer indexes and
 * the sequencer posts time-stamped MIDI messages; SDL's audio thread calls fill, which copies
 * queued samples, adds the synthesizer's output and signals finished buffers. The wave and MIDI
 * outputs share one stream, and the device is open while at least one of them holds a claim on it.
 * The sound font loads on its own thread, and the synthesizer is handed to the audio thread only
 * once that has succeeded. Closing runs the other way: wait for the loader, detach the
 * synthesizer, give up the claim, then delete.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi_render_queue.h"
#include "platform/process/process_services.h"

namespace vtr::platform {

namespace {
// The device, the synthesizer and the MIDI queue all take this rate. If they differed, the music
// would play at the wrong pitch or its messages would land on the wrong samples.
constexpr int kRate = 44100;
constexpr const char* kDistributionSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The low four bits of the status are the channel and the high four the kind of message, so 0x93
// is a note-on for channel 3. System messages, 0xF0 and above, fall through to the default and are
// dropped.
void applyToSynth(fluid_synth_t* synth, const TimedMidiMessage& m) {
    const int ch = m.status & 15;
    switch (m.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, ch, m.data1);
            break;
        case 0x90:
            fluid_synth_noteon(synth, ch, m.data1, m.data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, ch, m.data1, m.data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, ch, m.data1, m.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, ch, m.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, ch, m.data1);
            break;
        case 0xE0:
            // Two 7-bit halves form a 14-bit value with the low half first: 0 and 64 give 8192,
            // the centre position with no bend.
            fluid_synth_pitch_bend(synth, ch, m.data1 | (m.data2 << 7));
            break;
        default:
            break;
    }
}
}  // namespace

// The SDL device and what feeds it: the queued wave buffers in the order written, and the
// synthesizer mixed on top, each MIDI message rendered at the sample of its arrival.
class SdlAudioStream {
public:
    // The device must be closed before the members go, because its callback uses them until then.
    ~SdlAudioStream() { closeDevice(); }

    bool acquire() {
        std::lock_guard<std::mutex> hold(users_);
        // The first user opens the device and later ones only add to the count. A failed open
        // leaves the count alone, so a caller that got false must not call release.
        if (userCount_ == 0 && !openDevice())
            return false;
        ++userCount_;
        return true;
    }
    void release() {
        std::lock_guard<std::mutex> hold(users_);
        // The device is closed under users_ and not under lock_: SDL waits for a running callback
        // to finish, and that callback needs lock_, so holding it here would deadlock.
        if (userCount_ > 0 && --userCount_ == 0)
            closeDevice();
    }

    // Wave buffers.
    void setBuffers(int count, int bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        buffers_.assign(static_cast<size_t>(count),
                        std::vector<uint8_t>(static_cast<size_t>(bytes)));
        // A new buffer starts as not done. It becomes done only after it has been written and
        // played through.
        done_.assign(static_cast<size_t>(count), false);
        queue_.clear();
    }
    void write(int index, const uint8_t* bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        if (index < 0 || static_cast<size_t>(index) >= buffers_.size())
            return;
        auto& b = buffers_[static_cast<size_t>(index)];
        // The copy always takes the full buffer size given to setBuffers, so the caller must
        // supply at least that many bytes. The caller's memory is free again on return.
        std::memcpy(b.data(), bytes, b.size());
        done_[static_cast<size_t>(index)] = false;
        queue_.push_back(index);
    }
    // An index out of range gives false, which after stopWave is the answer for every index.
    bool done(int index) {
        std::lock_guard<std::mutex> hold(lock_);
        return index >= 0 && static_cast<size_t>(index) < done_.size() &&
               done_[static_cast<size_t>(index)];
    }
    void wait(int timeoutMs) {
        std::unique_lock<std::mutex> hold(lock_);
        // An event raised before the wait began is still seen, so a buffer finishing just
        // beforehand is not missed. The wait also returns at the timeout, so the caller has to ask
        // about the buffers again.
        signalled_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return event_; });
        event_ = false;  // an auto-reset event
    }
    void wake() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            event_ = true;
        }
        signalled_.notify_all();
    }
    void stopWave() {
        // The audio thread holds the same lock during a whole block, so it never meets an index
        // whose buffer is gone. The device keeps running for the synthesizer.
        std::lock_guard<std::mutex> hold(lock_);
        queue_.clear();
        buffers_.clear();
        done_.clear();
    }

    void setSynth(fluid_synth_t* synth) {
        // Taking the lock waits for a block in progress. Once setSynth(nullptr) has returned, the
        // audio thread no longer touches the old synthesizer and it can be deleted.
        std::lock_guard<std::mutex> hold(lock_);
        synth_ = synth;
        midi_.clear();
    }
    // The sequencer thread: the message is due now.
    void postMidi(uint8_t status, uint8_t data1, uint8_t data2) {
        // The stamp comes from the clock that fill passes to render, so the two times can be
        // compared.
        midi_.post({steadyNanoseconds(), status, data1, data2});
    }

private:
    bool openDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void* self, Uint8* stream, int len) {
            // A stereo frame of 16-bit samples is 4 bytes, so a block of 4096 bytes is 1024
            // frames, about 23 ms at 44100 Hz.
            static_cast<SdlAudioStream*>(self)->fill(reinterpret_cast<int16_t*>(stream), len / 4);
        };
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last 0 permits no change of format: SDL converts for the hardware where needed, and
        // fill can rely on the rate, sample type and channels asked for.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; this starts the callbacks, which may run before openDevice
        // returns.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void closeDevice() {
        // A device_ of 0 means closed, so a second call does nothing and the subsystem is quit
        // once for each successful open.
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // The SDL audio thread: frames stereo frames.
    void fill(int16_t* out, int frames) {
        std::unique_lock<std::mutex> hold(lock_);
        int filled = 0;
        bool finished = false;
        while (filled < frames && !queue_.empty()) {
            const int index = queue_.front();
            const auto& b = buffers_[static_cast<size_t>(index)];
            // Positions count in frames. With buffers of 3000 bytes, or 750 frames, a block of
            // 1024 takes 750 from the first and 274 from the second, and offset_ stays at 274 for
            // the next block.
            const int available = static_cast<int>(b.size() / 4) - offset_;
            const int n = std::min(available, frames - filled);
            std::memcpy(out + 2 * filled, b.data() + 4 * offset_, static_cast<size_t>(n) * 4);
            filled += n;
            offset_ += n;
            if (offset_ * 4 >= static_cast<int>(b.size())) {
                offset_ = 0;
                queue_.pop_front();
                // Done means copied into SDL's block, slightly before the last of it is heard. The
                // writer may refill the buffer from here on.
                done_[static_cast<size_t>(index)] = true;
                finished = true;
            }
        }
        // When the queue runs dry the rest of the block is silence. SDL's memory may hold
        // anything, and the synthesizer is added to what stands here.
        std::fill(out + 2 * filled, out + 2 * frames, int16_t{0});
        if (synth_) {
            left_.resize(static_cast<size_t>(frames));
            right_.resize(static_cast<size_t>(frames));
            std::fill(left_.begin(), left_.end(), 0.0f);
            std::fill(right_.begin(), right_.end(), 0.0f);
            fluid_synth_t* synth = synth_;
            int at = 0;
            // The first callback renders the next n frames and moves the position on; the second
            // applies a message between two such stretches, which sets the sample where it takes
            // effect.
            midi_.render(
                steadyNanoseconds(), frames,
                [&](int n) {
                    fluid_synth_write_float(synth, n, left_.data(), at, 1, right_.data(), at, 1);
                    at += n;
                },
                [synth](const TimedMidiMessage& m) { applyToSynth(synth, m); });
            for (int f = 0; f < frames; ++f) {
                for (int c = 0; c < 2; ++c) {
                    const float m = (c == 0 ? left_ : right_)[static_cast<size_t>(f)] * 32767.0f;
                    const float s = static_cast<float>(out[2 * f + c]) + m;
                    // The sum can leave the 16-bit range: 30000 plus a synthesizer value of 0.25,
                    // or about 8192, makes 38192 and is held at 32767. Converting it unclamped
                    // would be undefined.
                    out[2 * f + c] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
                }
            }
        }
        if (finished) {
            event_ = true;
            // The lock is dropped before the notification so that a woken writer does not run
            // straight into it. One event may stand for several finished buffers.
            hold.unlock();
            signalled_.notify_all();
        }
    }

    // Guards the count and the opening and closing of the device. It is separate from lock_, which
    // the audio callback takes.
    std::mutex users_;
    int userCount_ = 0;
    SDL_AudioDeviceID device_ = 0;

    // fill holds this for a whole block, so other holders should be brief or the sound may break
    // up.
    std::mutex lock_;
    std::condition_variable signalled_;
    bool event_ = false;
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<bool> done_;
    std::deque<int> queue_;
    // Frames, not bytes, already played from the buffer at the front of the queue.
    int offset_ = 0;
    fluid_synth_t* synth_ = nullptr;
    // Scratch space for fill, kept between blocks so that the audio thread need not allocate
    // memory each time.
    std::vector<float> left_, right_;
    MidiRenderQueue midi_{kRate};
};

namespace {

class SdlWaveOutput final : public WaveOutput {
public:
    explicit SdlWaveOutput(std::shared_ptr<SdlAudioStream> s) : stream_(std::move(s)) {}
    ~SdlWaveOutput() override { close(); }

    bool open(int bufferCount, int bufferBytes) override {
        // The buffers are in place before the device can start calling fill. If the device does
        // not open, open_ stays false and close has nothing to give back.
        stream_->setBuffers(bufferCount, bufferBytes);
        open_ = stream_->acquire();
        return open_;
    }
    void write(int index, const uint8_t* bytes) override { stream_->write(index, bytes); }
    bool bufferDone(int index) override { return stream_->done(index); }
    void waitForBuffer(int timeoutMs) override { stream_->wait(timeoutMs); }
    void wake() override { stream_->wake(); }
    void close() override {
        if (!open_)
            return;
        open_ = false;
        // The queue is emptied first, because release leaves the device playing when the MIDI
        // output still holds a claim.
        stream_->stopWave();
        stream_->release();
    }

private:
    std::shared_ptr<SdlAudioStream> stream_;
    bool open_ = false;
};

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The sound font FluidSynth's own settings name, else the distribution's General MIDI font.
std::string findSoundFont(fluid_settings_t* settings) {
    char* configured = nullptr;
    std::string path;
    if (fluid_settings_dupstr(settings, "synth.default-soundfont", &configured) == FLUID_OK &&
        configured != nullptr) {
        path = configured;
        // FluidSynth hands out a copy of the setting, which must go back through its own free
        // function.
        fluid_free(configured);
    }
    if (fileExists(path))
        return path;
    return fileExists(kDistributionSoundFont) ? kDistributionSoundFont : std::string();
}

class SdlMidiOutput final : public MidiOutput {
public:
    explicit SdlMidiOutput(std::shared_ptr<SdlAudioStream> s) : stream_(std::move(s)) {}
    ~SdlMidiOutput() override { close(); }

    bool open() override {
        // FluidSynth's informational chatter stays off standard error.
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        // Warnings are silenced too, while errors keep FluidSynth's own handler. These settings
        // hold for the whole process, not just for this synthesizer.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        settings_ = new_fluid_settings();
        if (!settings_)
            return false;
        // The synthesizer takes its rate from the settings when it is created, so this has to come
        // before new_fluid_synth.
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        const std::string font = findSoundFont(settings_);
        if (font.empty()) {
            std::fprintf(stderr,
                         "vtrnative: music is off: no General MIDI sound font (FluidSynth names "
                         "none that exists, and %s is missing)\n",
                         kDistributionSoundFont);
            close();
            return false;
        }
        synth_ = new_fluid_synth(settings_);
        // close copes with a half-finished open: acquired_ is still false here, so no claim is
        // released that was never obtained.
        if (!synth_ || !stream_->acquire()) {
            close();
            return false;
        }
        acquired_ = true;
        // A General MIDI font is large (the distribution's is 141 MB): it loads on a thread of its
        // own so that the window and the menus do not wait for it; the music starts when it is in.
        fluid_synth_t* synth = synth_;
        // The font name is captured by copy because the local string ends with open. The object
        // itself must outlive the thread, which the join in close ensures.
        loader_ = std::thread([this, synth, font] {
            if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
                std::fprintf(stderr, "vtrnative: music is off: the sound font %s does not load\n",
                             font.c_str());
                return;
            }
            // The synthesizer is attached before ready_ is set, since setSynth clears the MIDI
            // queue and would discard messages posted earlier. After a failed load neither happens
            // and the output stays silent.
            stream_->setSynth(synth);
            ready_.store(true);
        });
        return true;
    }

    bool ready() override { return ready_.load(); }

    // Rendered by the device's thread at the sample where the message arrived (one and a half
    // blocks later), so each note keeps its own time.
    void shortMessage(uint8_t status, uint8_t data1, uint8_t data2) override {
        // Messages that arrive before the font is in are dropped, not kept, so an instrument
        // chosen too early has to be sent again.
        if (ready_.load())
            stream_->postMidi(status, data1, data2);
    }

    void close() override {
        // The font's load cannot be cut short; the synthesizer goes only after it.
        if (loader_.joinable())
            loader_.join();
        // This follows the join, as the loader could otherwise set it back to true.
        ready_.store(false);
        if (acquired_) {
            stream_->setSynth(nullptr);
            stream_->release();
            acquired_ = false;
        }
        if (synth_) {
            // The synthesizer goes before its settings, which it refers to while it lives. Cleared
            // pointers make a second close, such as the destructor's, harmless.
            delete_fluid_synth(synth_);
            synth_ = nullptr;
        }
        if (settings_) {
            delete_fluid_settings(settings_);
            settings_ = nullptr;
        }
    }

private:
    std::shared_ptr<SdlAudioStream> stream_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    bool acquired_ = false;
    std::thread loader_;
    std::atomic<bool> ready_{false};
};

}  // namespace

// The wave and MIDI outputs must be given the same stream to be mixed into one device. Nothing is
// opened until one of them is.
std::shared_ptr<SdlAudioStream> createSdlAudioStream() {
    return std::make_shared<SdlAudioStream>();
}

std::unique_ptr<WaveOutput> createSdlWaveOutput(std::shared_ptr<SdlAudioStream> stream) {
    return std::make_unique<SdlWaveOutput>(std::move(stream));
}

std::unique_ptr<MidiOutput> createSdlMidiOutput(std::shared_ptr<SdlAudioStream> stream) {
    return std::make_unique<SdlMidiOutput>(std::move(stream));
}

}  // namespace vtr::platform
