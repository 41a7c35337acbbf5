// Full-screen playback of a KDV video in a blocking loop that keeps the picture in step with the
// sound (or the wall clock without sound). The window, the clock and the mixer are reached
// through the two interfaces below, so the loop itself runs without any of them in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "media/kdv_decoder.h"

namespace vtr {

inline constexpr int kKdvPictureWidth = 640;
inline constexpr int kKdvPictureHeight = 480;
inline constexpr int kKdvLeftChannel = 6;
inline constexpr int kKdvRightChannel = 7;
inline constexpr const char* kKdvLeftSound = "KDV_L";
inline constexpr const char* kKdvRightSound = "KDV_R";

// The mixer operations the video's sound track uses. This base is silent: with it every video
// runs on the wall clock.
class KdvSoundTrack {
public:
    virtual ~KdvSoundTrack() = default;
    // Sound output is on (the mixer opened).
    virtual bool enabled() const { return false; }
    virtual void stopAll() {}
    // Stores unsigned 8-bit samples under a name; returns the sound's index (-1 for none).
    virtual int registerSound(const std::string& name, std::span<const uint8_t> samples,
                              int sampleRate) {
        return -1;
    }
    virtual void startChannel(int channel, int sound, float volume, float pan) {}
    virtual void stopChannel(int channel) {}
    // Seconds played on the channel while it plays a sound, else -1.
    virtual double channelPosition(int channel) const { return -1.0; }
};

// What the player asks of the shell.
class KdvPlaybackHost {
public:
    virtual ~KdvPlaybackHost() = default;
    virtual uint64_t nowNanoseconds() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;
    // Dispatches the pending window messages (keys and clicks set the interrupt).
    virtual void pumpMessages() = 0;
    // Playback active: keys and clicks interrupt it. Either way the interrupt flag is cleared.
    virtual void setPlaybackActive(bool active) = 0;
    virtual bool interrupted() const = 0;
    // The application was asked to quit.
    virtual bool quitRequested() const = 0;
    // The 640×480 picture (0xAABBGGRR) in which the frame is to be shown.
    virtual std::span<uint32_t> picture() = 0;
    // Presents the picture and swaps buffers; frameIndex is the frame it shows.
    virtual void showPicture(int frameIndex) = 0;
};

struct KdvPlayOptions {
    // Frames that are shown even when the clock has passed them (the video test's pictures).
    std::vector<int> framesToShow;
};

// Copies a converted frame into the 640×480 picture by nearest neighbour over opaque black.
void scaleKdvFrame(std::span<const uint32_t> frame, int width, int height,
                   std::span<uint32_t> picture);

// Plays an opened video to its end; true when it was not interrupted. A decoder that is not open
// returns true at once (an unopenable video counts as played).
bool playKdv(KdvDecoder& decoder, KdvPlaybackHost& host, KdvSoundTrack& sound,
             const KdvPlayOptions& options = {});

// Plays the names in order (open opens each name's decoder, or leaves it closed when it cannot);
// with stopOnSkip an interrupted video ends the list. True when nothing was interrupted.
bool playKdvList(const std::vector<std::string>& names, bool stopOnSkip,
                 const std::function<void(const std::string&, KdvDecoder&)>& open,
                 KdvPlaybackHost& host, KdvSoundTrack& sound);

}  // namespace vtr
