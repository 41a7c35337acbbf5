// MIDI messages for a synthesizer that renders in blocks: each message is stamped with the time
// it is due and applied at the sample where that time falls, not at the start of the block that
// happens to be rendered next. Without this, every note would start on the audio device's block
// grid (1,024 frames, 23 ms), unevenly late.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace vtr::platform {

struct TimedMidiMessage {
    uint64_t timeNs = 0;  // on the clock the renders are given
    uint8_t status = 0, data1 = 0, data2 = 0;
};

// The block rendered when the device asks at time now plays the span of the clock that ends
// half a block before now: every message due in that span has been posted by then (the sender
// posts a message when it is due), so each one is applied at its own sample, one and a half
// blocks after its time. The span follows the device from block to block and is pulled slowly
// toward the callbacks' times, so uneven callbacks do not move the notes and a device clock that
// runs a little fast or slow is followed; after a stall it starts again from the callback.
class MidiRenderQueue {
public:
    explicit MidiRenderQueue(int sampleRate, size_t maxPending = 4096)
        : rate_(sampleRate), maxPending_(maxPending) {
        due_.reserve(maxPending);
    }

    // Any thread.
    void post(const TimedMidiMessage& m) {
        std::lock_guard<std::mutex> hold(lock_);
        // A device that has stopped asking would let the queue grow without end.
        if (pending_.size() >= maxPending_)
            pending_.pop_front();
        pending_.push_back(m);
    }
    size_t pending() const {
        std::lock_guard<std::mutex> hold(lock_);
        return pending_.size();
    }
    void clear() {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.clear();
    }

    // The audio thread: the next frames frames, asked for at nowNs. renderFrames(n) renders the
    // synthesizer's next n frames; apply(message) hands it one message.
    template <class RenderFrames, class Apply>
    void render(uint64_t nowNs, int frames, RenderFrames&& renderFrames, Apply&& apply) {
        if (frames <= 0)
            return;
        const int64_t blockNs = static_cast<int64_t>(frames) * 1'000'000'000 / rate_;
        const int64_t ideal = static_cast<int64_t>(nowNs) - blockNs - blockNs / 2;
        const int64_t error = ideal - start_;
        if (!anchored_ || error > 2 * blockNs || error < -2 * blockNs) {
            start_ = ideal;
            anchored_ = true;
            pull_ = 1;
        } else {
            // The first blocks average the callbacks' times; later ones only follow the drift.
            pull_ = std::min(pull_ + 1, kPull);
            start_ += error / pull_;
        }
        const int64_t end = start_ + blockNs;
        due_.clear();
        {
            std::lock_guard<std::mutex> hold(lock_);
            while (!pending_.empty() && static_cast<int64_t>(pending_.front().timeNs) < end &&
                   due_.size() < due_.capacity()) {
                due_.push_back(pending_.front());
                pending_.pop_front();
            }
        }
        int done = 0;
        for (const TimedMidiMessage& m : due_) {
            const int64_t late = static_cast<int64_t>(m.timeNs) - start_;
            const int64_t at = late <= 0 ? 0 : (late * rate_ + 500'000'000) / 1'000'000'000;
            // Never before a message applied earlier: the order of the messages is kept.
            const int offset = static_cast<int>(std::clamp<int64_t>(at, done, frames - 1));
            if (offset > done) {
                renderFrames(offset - done);
                done = offset;
            }
            apply(m);
        }
        if (done < frames)
            renderFrames(frames - done);
        start_ = end;
    }

private:
    // At most 1/kPull of the gap between the span and the callbacks is closed at each block.
    static constexpr int64_t kPull = 256;

    int rate_;
    size_t maxPending_;
    mutable std::mutex lock_;
    std::deque<TimedMidiMessage> pending_;  // under lock_, in posting order
    // The audio thread's own.
    std::vector<TimedMidiMessage> due_;
    bool anchored_ = false;
    int64_t start_ = 0;
    int64_t pull_ = 1;
};

}  // namespace vtr::platform
