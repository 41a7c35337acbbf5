/*
 * Plays songs as timed MIDI messages, paced by repeated calls to service. The control calls only
 * change the requested song, the queue and two flags under the lock; the next service pass picks
 * the change up, copies the song and sends from that copy without holding the lock. Playback
 * position, tempo and channel volumes belong to service, so one thread at a time must call it,
 * with a clock that never runs backwards. Its return value is how many milliseconds the caller may
 * sleep before the next pass.
 */
#include "audio/music_sequencer.h"

#include <algorithm>
#include <cmath>

namespace vtr {

void MusicSequencer::play(Song song) {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    current_ = std::move(song);
    playing_ = true;
    restart_ = true;
}

void MusicSequencer::queue(Song song) {
    std::lock_guard<std::mutex> hold(lock_);
    // A playing song, even a looping one, finishes its current pass before the queued song starts.
    if (playing_) {
        queue_.push_back(std::move(song));
        return;
    }
    current_ = std::move(song);
    playing_ = true;
    restart_ = true;
}

void MusicSequencer::stop() {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    // The restart pass sends the notes off and finds nothing to play.
    restart_ = playing_ || restart_;
    playing_ = false;
}

std::string MusicSequencer::currentName() const {
    std::lock_guard<std::mutex> hold(lock_);
    return playing_ ? current_.name : std::string();
}

size_t MusicSequencer::queuedCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queue_.size();
}

void MusicSequencer::send(uint8_t status, uint8_t data1, uint8_t data2) {
    if (out_)
        out_->shortMessage(status, data1, data2);
}

void MusicSequencer::silence() {
    // Controller 123 turns all notes off and 121 resets the controllers, on each of the 16
    // channels.
    for (uint8_t c = 0; c < 16; ++c) {
        send(static_cast<uint8_t>(0xB0 | c), 123, 0);
        send(static_cast<uint8_t>(0xB0 | c), 121, 0);
    }
}

uint8_t MusicSequencer::scaledVolume(double value, float volume) {
    const double v = std::trunc(value * static_cast<double>(volume));
    // NaN (a broken volume) counts as silence.
    return static_cast<uint8_t>(v >= 0 ? std::min(v, 127.0) : 0.0);
}

void MusicSequencer::sendVolumes(bool fromChannels, float volume) {
    for (uint8_t c = 0; c < 16; ++c) {
        // A volume change keeps the song's own balance: a channel the song set to 80 gets 40 at
        // volume 0.5.
        const double base = fromChannels ? channelVolumes_[c] : 100.0;
        send(static_cast<uint8_t>(0xB0 | c), 7, scaledVolume(base, volume));
    }
    appliedVolume_ = volume;
}

int MusicSequencer::service(uint64_t nowUs) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const float volume = volume_.load(std::memory_order_relaxed);
        if (restart_) {
            restart_ = false;
            silence();
            playingCopy_ = playing_;
            if (playingCopy_)
                copy_ = current_;
            lastTick_ = 0;
            tempo_ = kDefaultTempo;
            lastTime_ = 0;
            next_ = 0;
            start_ = nowUs;
            channelVolumes_.fill(100);
            if (playingCopy_)
                sendVolumes(false, volume);
        } else if (playing_ && volume != appliedVolume_) {
            sendVolumes(true, volume);
        }
        playingCopy_ = playing_;
    }
    if (!playingCopy_)
        return kIdleSleepMs;

    const uint64_t division = static_cast<uint64_t>(std::max(copy_.division, 1));
    while (next_ < copy_.events.size()) {
        const MidiEvent& e = copy_.events[next_];
        // Ticks become microseconds at the tempo in force before this event: 120 ticks at 500000
        // µs per quarter and division 240 add 250000. Adding to the previous event's due time, not
        // to the clock, keeps late passes from accumulating delay.
        const uint64_t t = lastTime_ + uint64_t{e.tick - lastTick_} * tempo_ / division;
        if (nowUs - start_ < t)
            return kWaitSleepMs;
        if (e.status == 0) {
            tempo_ = e.tempo;
        } else if ((e.status & 0xF0) == 0xB0 && e.data1 == 7) {
            // The unscaled value is kept so that a later volume change can rescale it.
            channelVolumes_[e.status & 15] = e.data2;
            send(e.status, 7, scaledVolume(e.data2, volume_.load(std::memory_order_relaxed)));
        } else {
            send(e.status, e.data1, e.data2);
        }
        lastTick_ = e.tick;
        lastTime_ = t;
        ++next_;
    }

    std::lock_guard<std::mutex> hold(lock_);
    if (restart_)
        return 0;  // a new song arrived while this one played out: it takes over at once
    if (queue_.empty() && copy_.loop) {
        // A song whose events all fall at one instant would repeat without pause and flood the
        // device; it waits one poll between repeats.
        const bool instant = lastTime_ == 0;
        next_ = 0;
        lastTick_ = 0;
        lastTime_ = 0;
        start_ = nowUs;
        return instant ? kWaitSleepMs : 0;
    } else if (queue_.empty()) {
        playing_ = false;
        playingCopy_ = false;
        silence();
    } else {
        current_ = std::move(queue_.front());
        queue_.pop_front();
        playing_ = true;
        // Going through the restart pass silences the old song's notes and resets tempo and
        // channel volumes before the next one starts.
        restart_ = true;
    }
    return 0;
}

}  // namespace vtr
