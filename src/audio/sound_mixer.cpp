/*
 * Keeps the loaded sounds and the playing voices, and runs one thread that mixes them into the
 * wave device's buffers and another that steps the song sequencer. Sounds are found by upper-case
 * name and then used by index, and a voice holds only that index. lock_ guards the sound tables
 * and voices and is shared with the sequencer. open stores the devices and clock before it starts
 * the threads that use them, and shutdown joins the threads before it closes the devices.
 */
#include "audio/sound_mixer.h"

#include <algorithm>
#include <cstring>

#include "audio/wav_reader.h"
#include "data/resource_archive.h"
#include "platform/platform.h"

namespace vtr {
namespace {

// Changes ASCII letters only, so lookups ignore case without depending on the locale.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

constexpr int kWaitMs = 50;

}  // namespace

// mix_ holds two floats, left and right, for each frame. The room reserved for one-shots means
// that adding one does not allocate while the lock is held.
SoundMixer::SoundMixer()
    : sequencer_(lock_, nullptr, musicVolume_), mix_(size_t{kFramesPerBuffer} * 2) {
    oneShots_.reserve(kMaxOneShots + 1);
}

SoundMixer::~SoundMixer() {
    shutdown();
}

bool SoundMixer::open(const ResourceArchive& archive, platform::Platform& platform) {
    AudioDevices d;
    d.wave = platform.createWaveOutput();
    d.midi = platform.createMidiOutput();
    // Both functions hold a reference to the platform, so it has to outlive the threads that call
    // them.
    d.nowNanoseconds = [&platform] { return platform.nowNanoseconds(); };
    d.sleepMilliseconds = [&platform](int ms) { platform.sleepMilliseconds(ms); };
    return open(archive, std::move(d));
}

// Wave and MIDI open independently, and one of them is enough for success. The archive is kept by
// pointer and read at each later load, so it must outlive its use here.
bool SoundMixer::open(const ResourceArchive& archive, AudioDevices devices) {
    archive_ = &archive;
    now_ = std::move(devices.nowNanoseconds);
    sleep_ = std::move(devices.sleepMilliseconds);
    if (devices.wave && devices.wave->open(kBufferCount, kBufferBytes)) {
        wave_ = std::move(devices.wave);
        // 80 ms of silence queued at once; the thread refills each buffer as it comes back.
        const std::vector<uint8_t> zero(kBufferBytes, 0);
        for (int i = 0; i < kBufferCount; ++i)
            wave_->write(i, zero.data());
        waveOpen_ = true;
        mixer_ = std::thread([this] { mixerThread(); });
    }
    // Songs need the clock and the sleep function as well as a device, since the sequencer thread
    // calls both.
    if (devices.midi && devices.midi->open() && now_ && sleep_) {
        midi_ = std::move(devices.midi);
        sequencer_.setOutput(midi_.get());
        sequencerThread_ = std::thread([this] { sequencerThread(); });
    }
    return waveOpen_ || midi_ != nullptr;
}

// Starts no thread and opens no device; setting waveOpen_ lets voices start, and they advance only
// when mixBuffer is called directly.
void SoundMixer::openOffline(const ResourceArchive& archive) {
    archive_ = &archive;
    waveOpen_ = true;
}

void SoundMixer::shutdown() {
    // The destructor calls this too, so a second call has to do nothing.
    if (shutDown_)
        return;
    shutDown_ = true;
    stop_.store(true);
    // Both threads poll the stop flag at least every 50 ms, so the joins are short.
    if (mixer_.joinable()) {
        wave_->wake();
        mixer_.join();
    }
    if (sequencerThread_.joinable())
        sequencerThread_.join();
    // The device objects stay until the mixer goes: only their devices close here.
    if (wave_)
        wave_->close();
    if (midi_) {
        // Sent after the join, so the sequencer thread cannot start another note behind it, and
        // before the device closes, while it can still be reached.
        sequencer_.silence();
        midi_->close();
        sequencer_.setOutput(nullptr);
    }
    waveOpen_ = false;
}

// The three tables grow under one lock, so an index found in byName_ is valid in both info_ and
// samples_. Entries are not removed, which keeps indices held by voices good.
int SoundMixer::appendSound(const std::string& name, std::vector<float> samples, int rate,
                            int channels, int bits) {
    std::lock_guard<std::mutex> hold(lock_);
    const int index = static_cast<int>(info_.size());
    info_.push_back({name, rate, channels, bits, samples.size()});
    samples_.push_back(std::move(samples));
    byName_[name] = index;
    return index;
}

int SoundMixer::loadSound(const std::string& rawName) {
    const std::string name = upper(rawName);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (auto it = byName_.find(name); it != byName_.end())
            return samples_[static_cast<size_t>(it->second)].empty() ? -1 : it->second;
    }
    // The archive is read and the sound decoded without the lock, so the mixer thread is not held
    // up by a load.
    WavSound wav;
    if (archive_) {
        if (const MemberView m = archive_->find(name))
            wav = readWav(m.span());
    }
    const bool empty = wav.samples.empty();
    // A failed load keeps its entry so the archive is not searched again for it.
    const int index = appendSound(name, std::move(wav.samples), wav.rate, wav.channels, wav.bits);
    return empty ? -1 : index;
}

// Turns unsigned 8-bit samples into floats around zero: 0 becomes -1, 128 becomes 0 and 255 about
// 0.992. A known name keeps its index and gets the new samples, and unlike loadSound an empty
// sound still returns its index.
int SoundMixer::registerSound(const std::string& rawName, std::span<const uint8_t> bytes,
                              int rate) {
    const std::string name = upper(rawName);
    std::vector<float> samples(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        samples[i] = (static_cast<float>(bytes[i]) - 128.0f) / 128.0f;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (auto it = byName_.find(name); it != byName_.end()) {
            const auto i = static_cast<size_t>(it->second);
            info_[i] = {name, rate, 1, 8, samples.size()};
            samples_[i] = std::move(samples);
            return it->second;
        }
    }
    return appendSound(name, std::move(samples), rate, 1, 8);
}

SoundInfo SoundMixer::soundInfo(int index) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (index < 0 || static_cast<size_t>(index) >= info_.size())
        return {};
    return info_[static_cast<size_t>(index)];
}

size_t SoundMixer::soundCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return info_.size();
}

void SoundMixer::playOneShot(int sound, float volume, float pan, float pitch) {
    // Without an output nothing would mix the voices and so nothing would retire them.
    if (sound < 0 || !waveOpen_)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    if (static_cast<size_t>(sound) >= info_.size())
        return;
    // New voices go to the end and removal keeps the order, so the first is the one that started
    // earliest.
    if (oneShots_.size() >= kMaxOneShots)
        oneShots_.erase(oneShots_.begin());
    Voice v;
    v.sound = sound;
    v.step = voiceStep(info_[static_cast<size_t>(sound)].rate, pitch);
    v.volume = volume;
    v.pan = pan;
    v.pitch = pitch;
    v.active = true;
    oneShots_.push_back(v);
}

// Replaces whatever the channel was playing and starts from the beginning, even with the same
// sound; setChannel is the way to adjust a voice without a restart.
void SoundMixer::startChannel(int channel, int sound, float volume, float pan, float pitch,
                              bool loop) {
    if (channel < 0 || channel >= kChannelCount || sound < 0 || !waveOpen_)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    if (static_cast<size_t>(sound) >= info_.size())
        return;
    Voice& v = channels_[static_cast<size_t>(channel)];
    v.sound = sound;
    v.position = 0;
    v.step = voiceStep(info_[static_cast<size_t>(sound)].rate, pitch);
    v.volume = volume;
    v.pan = pan;
    v.pitch = pitch;
    v.loop = loop;
    v.active = true;
}

void SoundMixer::setChannel(int channel, float volume, float pan, float pitch) {
    if (channel < 0 || channel >= kChannelCount)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    Voice& v = channels_[static_cast<size_t>(channel)];
    v.volume = volume;
    v.pan = pan;
    v.pitch = pitch;
    // The step depends on the sound's own rate as well as the pitch, so it is worked out again.
    // Position and active stay as they are: a stopped channel stays stopped.
    if (v.sound >= 0 && static_cast<size_t>(v.sound) < info_.size())
        v.step = voiceStep(info_[static_cast<size_t>(v.sound)].rate, pitch);
}

void SoundMixer::stopChannel(int channel) {
    if (channel < 0 || channel >= kChannelCount)
        return;
    std::lock_guard<std::mutex> hold(lock_);
    channels_[static_cast<size_t>(channel)].active = false;
}

double SoundMixer::channelPosition(int channel) const {
    if (channel < 0 || channel >= kChannelCount)
        return -1;
    std::lock_guard<std::mutex> hold(lock_);
    const Voice& v = channels_[static_cast<size_t>(channel)];
    if (!v.active || v.sound < 0 || static_cast<size_t>(v.sound) >= info_.size())
        return -1;
    const int rate = info_[static_cast<size_t>(v.sound)].rate;
    // Dividing by the sound's own rate gives seconds: position 11025 at rate 22050 is 0.5. A
    // result of -1 means that nothing is playing.
    return rate > 0 ? v.position / rate : -1;
}

// Ends the voices only; a song in the sequencer plays on.
void SoundMixer::stopAll() {
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& v : channels_)
        v.active = false;
    oneShots_.clear();
}

// The vector stays the caller's. Once this returns, the previous one is no longer written to,
// because mixBuffer compares the pointer again under the same lock.
void SoundMixer::setCapture(std::vector<uint8_t>* capture) {
    std::lock_guard<std::mutex> hold(lock_);
    capture_ = capture;
}

// The two sides are separate mono sounds panned fully left and right. stopAll comes first, so no
// voice is still reading the samples of an earlier track when they are replaced.
bool SoundMixer::startVideoSoundTrack(std::span<const uint8_t> left, std::span<const uint8_t> right,
                                      int rate) {
    stopAll();
    const int l = registerSound("KDV_L", left, rate);
    const int r = registerSound("KDV_R", right, rate);
    if (!waveOpen_ || left.empty())
        return false;
    startChannel(kVideoLeftChannel, l, 1.0f, -1.0f, 1.0f, false);
    startChannel(kVideoRightChannel, r, 1.0f, 1.0f, 1.0f, false);
    return true;
}

bool SoundMixer::parseSong(const std::string& name, Song& song) const {
    if (!archive_)
        return false;
    const MemberView m = archive_->find(upper(name));
    if (!m || !parseMidi(m.span(), song))
        return false;
    // The name is kept as the caller wrote it, not in upper case, so later comparisons with it are
    // case-sensitive.
    song.name = name;
    return true;
}

// The song is parsed before the sequencer is touched, so one that is absent or unreadable leaves
// the current song playing.
bool SoundMixer::playSong(const std::string& name, bool loop) {
    Song song;
    if (!parseSong(name, song))
        return false;
    song.loop = loop;
    sequencer_.play(std::move(song));
    return true;
}

bool SoundMixer::queueSong(const std::string& name, bool loop) {
    Song song;
    if (!parseSong(name, song))
        return false;
    song.loop = loop;
    sequencer_.queue(std::move(song));
    return true;
}

// Adds all voices into mix_ under the lock, then clips to 16 bits outside it to hold the lock for
// less time. The effects volume is read once, so it is the same for every voice in the buffer.
void SoundMixer::mixBuffer(int16_t* out) {
    std::fill(mix_.begin(), mix_.end(), 0.0f);
    const float effects = effectsVolume();
    std::vector<uint8_t>* capture = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto mixOne = [&](Voice& v) {
            if (!v.active || v.sound < 0 || static_cast<size_t>(v.sound) >= samples_.size())
                return;
            mixVoice(v, samples_[static_cast<size_t>(v.sound)], effects, mix_.data());
        };
        for (Voice& v : channels_)
            mixOne(v);
        for (Voice& v : oneShots_)
            mixOne(v);
        // Removed only after the loop, since erasing during it would disturb the iteration.
        std::erase_if(oneShots_, [](const Voice& v) { return !v.active; });
        capture = capture_;
    }
    for (size_t i = 0; i < mix_.size(); ++i)
        out[i] = softClip(mix_[i]);
    if (capture) {
        std::lock_guard<std::mutex> hold(lock_);
        // The lock was released in between, so the capture may have been changed or ended; then
        // this buffer is not recorded.
        if (capture_ == capture) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(out);
            capture->insert(capture->end(), bytes, bytes + kBufferBytes);
        }
    }
}

void SoundMixer::mixerThread() {
    std::array<int16_t, size_t{kFramesPerBuffer} * 2> buffer{};
    while (!stop_.load()) {
        wave_->waitForBuffer(kWaitMs);
        // More than one buffer may have come back during a wait, so each is checked. Testing the
        // stop flag here too ends the thread without filling the rest.
        for (int i = 0; i < kBufferCount && !stop_.load(); ++i) {
            if (!wave_->bufferDone(i))
                continue;
            mixBuffer(buffer.data());
            // Little-endian on every target this builds for: the samples are the device's bytes.
            wave_->write(i, reinterpret_cast<const uint8_t*>(buffer.data()));
        }
    }
}

void SoundMixer::sequencerThread() {
    while (!stop_.load()) {
        if (!midi_->ready()) {
            sleep_(MusicSequencer::kIdleSleepMs);
            continue;
        }
        // The clock counts nanoseconds and service takes microseconds. A result of 0 goes straight
        // into the next pass.
        const int ms = sequencer_.service(now_() / 1000);
        if (ms > 0)
            sleep_(ms);
    }
}

}  // namespace vtr
