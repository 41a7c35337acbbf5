// KDV videos: a chunked file of 8-bit palettised frames compressed in 4×4 blocks, palette
// changes, and unsigned 8-bit sound at 22050 Hz. The whole file is held in memory; all sound is
// collected at open, frames are decoded on demand into one frame buffer kept between frames.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

inline constexpr int kKdvSampleRate = 22050;
inline constexpr int kKdvHeaderSize = 28;
inline constexpr int kKdvMaxSide = 2048;
// Frames per second of a file whose rate value is 0.
inline constexpr int kKdvDefaultFps = 15;

// The four-byte chunk tags as they stand in the file.
inline constexpr char kKdvMagic[] = "xVDK";
inline constexpr char kKdvFrameTag[] = "iVDK";
inline constexpr char kKdvPaletteTag[] = "pVDK";
inline constexpr char kKdvMonoTag[] = "aVDK";
inline constexpr char kKdvStereoTag[] = "sVDK";
// A palette chunk replaces the palette only when it holds all 256 entries.
inline constexpr uint32_t kKdvFullPaletteChunk = 8 + 768;

// The most sound one channel of a video may hold, in samples: the length of its frames at its rate
// and a margin, and never more than the cap (about 25 minutes at 22050 Hz, longer than any film
// of these videos). Playback ends with the last frame, so sound past it is never heard; a file
// that carries far more is not taken as a video, since the mixer keeps every sample as a float
// (four times its size again, for both channels).
inline constexpr uint64_t kKdvSoundMarginSeconds = 30;
inline constexpr uint64_t kKdvMaxChannelSamples = uint64_t{32} << 20;
uint64_t kdvChannelSampleLimit(int32_t frameCount, int framesPerSecond);

// Frames per second from the header's rate value: 120 / u in integers, 15 for 0. A value that
// gives less than one frame a second (negative, or over 120) is taken as one, so that every
// video reaches its end.
int kdvFramesPerSecond(int32_t rateValue);

class KdvDecoder {
public:
    // Which colour table a repeat block reuses: the kind of the last colour block and where its
    // colours stand in a frame payload.
    struct BlockMemory {
        int kind = 0;  // 0 four-colour, 1 two-colour, 2 fill
        size_t offset = 0;
    };

    // Reads the file; false when it cannot be read or is not a valid KDV file (its sound over the
    // limit above included), or when the memory for it cannot be had.
    bool open(const std::string& path);
    // The same on bytes already in memory.
    bool openBytes(std::vector<uint8_t> file);

    // Reads chunks up to and including the next frame: palettes on the way replace the palette,
    // the frame is decoded into the frame buffer. False at the end of the chunk list.
    bool decodeNextFrame();

    // The frame buffer through the palette as 0xAABBGGRR values (alpha 255); out holds at
    // least width × height values.
    void convertFrame(std::span<uint32_t> out) const;

    bool isOpen() const { return open_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int32_t frameCount() const { return frameCount_; }
    int framesPerSecond() const { return fps_; }
    // Index of the last decoded frame, -1 before the first.
    int lastFrame() const { return lastFrame_; }
    const std::vector<uint8_t>& leftSamples() const { return left_; }
    const std::vector<uint8_t>& rightSamples() const { return right_; }
    const std::array<uint8_t, 768>& palette() const { return palette_; }
    const std::vector<uint8_t>& frame() const { return frame_; }
    BlockMemory blockMemory() const { return memory_; }

    // Decodes one frame payload into a width × height frame buffer with the given block memory;
    // the decoder's own frames go through here, and the encoder of the tools checks itself
    // against it.
    static void decodePayload(std::span<const uint8_t> payload, int width, int height,
                              std::span<uint8_t> frame, BlockMemory& memory);

private:
    // The header's checks and the sound of the file in file_.
    bool readHeaderAndSound();
    // False when a channel would grow past its limit.
    bool collectSound();
    void release();

    std::vector<uint8_t> file_;
    bool open_ = false;
    int width_ = 0;
    int height_ = 0;
    int32_t frameCount_ = 0;
    int fps_ = kKdvDefaultFps;
    size_t firstChunk_ = 0;
    size_t nextChunk_ = 0;
    int lastFrame_ = -1;
    std::vector<uint8_t> left_;
    std::vector<uint8_t> right_;
    std::array<uint8_t, 768> palette_{};
    std::vector<uint8_t> frame_;
    BlockMemory memory_;
};

}  // namespace vtr
