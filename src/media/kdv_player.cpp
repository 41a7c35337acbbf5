/*
 * Plays a video in a blocking loop that draws the frame the clock says is due. The position of the
 * left sound channel, or else the host's clock, gives a target frame; the decoder is run forward
 * to it, and the frame it stops at is converted, scaled and shown. Frames passed over are still
 * decoded, because later ones build on them. The list version runs the same loop once per name
 * with a decoder of its own.
 */
#include "media/kdv_player.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vtr {

void scaleKdvFrame(std::span<const uint32_t> frame, int width, int height,
                   std::span<uint32_t> picture) {
    const size_t pictureSize = static_cast<size_t>(kKdvPictureWidth) * kKdvPictureHeight;
    if (picture.size() < pictureSize)
        return;
    if (width < 1 || height < 1 || frame.size() < static_cast<size_t>(width) * height) {
        std::fill_n(picture.begin(), pictureSize, 0xFF000000u);
        return;
    }
    // Every picture pixel takes a frame pixel, so no black shows through the copy.
    int columns[kKdvPictureWidth];
    // The column map is the same for every row, so it is worked out once. For a frame 320 wide,
    // picture columns 0 and 1 take column 0, and 639 takes 319.
    for (int x = 0; x < kKdvPictureWidth; ++x)
        columns[x] = width == kKdvPictureWidth ? x : x * width / kKdvPictureWidth;
    for (int y = 0; y < kKdvPictureHeight; ++y) {
        const int sy = height == kKdvPictureHeight ? y : y * height / kKdvPictureHeight;
        const uint32_t* src = frame.data() + static_cast<size_t>(sy) * width;
        uint32_t* dst = picture.data() + static_cast<size_t>(y) * kKdvPictureWidth;
        for (int x = 0; x < kKdvPictureWidth; ++x)
            dst[x] = src[columns[x]];
    }
}

bool playKdv(KdvDecoder& decoder, KdvPlaybackHost& host, KdvSoundTrack& sound,
             const KdvPlayOptions& options) {
    if (!decoder.isOpen())
        return true;
    // Memory that cannot be had for the pictures skips the video like a file that does not open;
    // for the sound it leaves the video silent, on the wall clock.
    std::vector<uint32_t> converted;
    try {
        converted.resize(static_cast<size_t>(decoder.width()) * decoder.height());
    } catch (const std::bad_alloc&) {
        return true;
    }
    sound.stopAll();
    int left = -1;
    int right = -1;
    try {
        left = sound.registerSound(kKdvLeftSound, decoder.leftSamples(), kKdvSampleRate);
        right = sound.registerSound(kKdvRightSound, decoder.rightSamples(), kKdvSampleRate);
    } catch (const std::bad_alloc&) {
        left = right = -1;
    }
    // This clears the interrupt flag, so it has to come before the loop first tests it.
    host.setPlaybackActive(true);

    const uint64_t start = host.nowNanoseconds();
    const bool soundClock =
        sound.enabled() && !decoder.leftSamples().empty() && left >= 0 && right >= 0;
    if (soundClock) {
        sound.startChannel(kKdvLeftChannel, left, 1.0f, -1.0f);
        sound.startChannel(kKdvRightChannel, right, 1.0f, 1.0f);
    }
    const auto mustShow = [&options](int frame) {
        return std::find(options.framesToShow.begin(), options.framesToShow.end(), frame) !=
               options.framesToShow.end();
    };

    const int64_t frameCount = decoder.frameCount();
    int shown = -1;
    while (!host.interrupted() && !host.quitRequested()) {
        host.pumpMessages();
        // Tested again because dispatching the messages is what can set these flags.
        if (host.interrupted() || host.quitRequested())
            break;
        double t = -1.0;
        if (soundClock)
            t = sound.channelPosition(kKdvLeftChannel);
        // Once the channel stops playing its position is -1, and the time since the start takes
        // over, so pictures outlasting the sound still run.
        if (t < 0.0)
            t = static_cast<double>(host.nowNanoseconds() - start) / 1e9;
        const double frames = std::trunc(decoder.framesPerSecond() * t);
        // At 15 fps, 2.5 s gives 37.5 and so frame 37. The cap keeps the conversion within the
        // integer's range.
        const int64_t target = frames < 2e9 ? static_cast<int64_t>(frames) : int64_t{2000000000};
        // Time must have run past the last frame and that frame must be decoded; until then it
        // stays on screen.
        if (target >= frameCount && decoder.lastFrame() >= frameCount - 1)
            break;
        bool finished = false;
        while (decoder.lastFrame() < target) {
            // A frame that must be seen is shown before the clock's catching up passes it.
            if (decoder.lastFrame() > shown && mustShow(decoder.lastFrame()))
                break;
            if (!decoder.decodeNextFrame()) {
                finished = true;
                break;
            }
        }
        if (finished)
            break;
        // No new frame is due, so the loop waits briefly instead of spinning.
        if (decoder.lastFrame() == shown || decoder.lastFrame() < 0) {
            host.sleepMilliseconds(2);
            continue;
        }
        decoder.convertFrame(converted);
        scaleKdvFrame(converted, decoder.width(), decoder.height(), host.picture());
        shown = decoder.lastFrame();
        host.showPicture(shown);
    }
    // Read before setPlaybackActive(false) below, which clears the flag. A quit request alone
    // still counts as completed.
    const bool completed = !host.interrupted();
    sound.stopChannel(kKdvLeftChannel);
    sound.stopChannel(kKdvRightChannel);
    host.setPlaybackActive(false);
    return completed;
}

bool playKdvList(const std::vector<std::string>& names, bool stopOnSkip,
                 const std::function<void(const std::string&, KdvDecoder&)>& open,
                 KdvPlaybackHost& host, KdvSoundTrack& sound) {
    bool all = true;
    for (const std::string& name : names) {
        if (host.quitRequested())
            break;
        // Made anew for each name, so one video's memory is freed before the next is opened.
        KdvDecoder decoder;
        open(name, decoder);
        if (!playKdv(decoder, host, sound)) {
            all = false;
            if (stopOnSkip)
                break;
        }
    }
    return all;
}

}  // namespace vtr
