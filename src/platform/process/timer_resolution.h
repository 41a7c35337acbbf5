// The system timer's resolution while the program runs. At the Windows default of 15.6 ms a
// 2 ms sleep lasts a whole tick, so the music sequencer's notes go out up to 16 ms late and
// unevenly, and the video loop's waits are just as coarse; raised to 1 ms they last about what
// they ask for. Elsewhere sleeps are already fine-grained and this does nothing.
#pragma once

namespace vtr::platform {

class TimerResolution {
public:
    // Raises the resolution to periodMs for the object's lifetime.
    explicit TimerResolution(unsigned periodMs = 1);
    ~TimerResolution();
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

    // The system took the request (always false where there is nothing to raise).
    bool raised() const { return raised_; }
    // The requests the system took that are still held in this process.
    static int held();

private:
    unsigned period_;
    bool raised_ = false;
};

}  // namespace vtr::platform
