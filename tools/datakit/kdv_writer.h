// Writes KDV videos: the file with its chunks (frames, palettes, mono and stereo sound, any other
// chunk), frame payloads block by block, and an encoder that turns whole pictures into payloads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/kdv_decoder.h"

namespace datakit {

using KdvPalette = std::array<uint8_t, 768>;

// One frame payload, block by block in raster order; the type bytes go in before every fourth
// block. Colour value 0 leaves the pixel of the previous frame.
class KdvFrameWriter {
public:
    // rows[r] holds row r, two bits a pixel (pixel 0 in the lowest bits).
    KdvFrameWriter& fourColour(std::array<uint8_t, 4> colours, std::array<uint8_t, 4> rows);
    // bits: pixel n (row-major) takes colour (bits >> n) & 1; c0 and c1 must differ.
    KdvFrameWriter& twoColour(uint8_t c0, uint8_t c1, uint16_t bits);
    // 16 pixels in row order after two equal marker bytes.
    KdvFrameWriter& raw(std::array<uint8_t, 16> pixels, uint8_t marker = 0);
    KdvFrameWriter& fill(uint8_t colour);
    // The last colour table again with new index bytes: none after a fill, 2 after a two-colour
    // block, 4 after a four-colour block.
    KdvFrameWriter& repeat(std::span<const uint8_t> indexBytes = {});
    // Bytes added as they stand (a payload cut short, stray bytes).
    KdvFrameWriter& bytes(std::span<const uint8_t> b);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& payload() const { return bytes_; }

private:
    void type(unsigned t);
    std::vector<uint8_t> bytes_;
    size_t typeAt_ = 0;
    unsigned blocks_ = 0;
};

// Encodes pictures (width × height palette indices, top row first) against what the decoder
// will hold: unchanged blocks cost a repeat or one byte, blocks of up to four colours a colour
// table or a repeat of the last one, the rest raw pixels. Lossless unless a palette is given:
// then blocks of more than four colours keep their four commonest and map the rest to the
// nearest of those, which keeps rendered pictures small.
class KdvFrameEncoder {
public:
    KdvFrameEncoder(int width, int height, const KdvPalette* lossyPalette = nullptr);

    std::vector<uint8_t> encode(std::span<const uint8_t> picture);
    // What the decoder holds after the frames encoded so far.
    const std::vector<uint8_t>& decoded() const { return decoded_; }

private:
    int width_;
    int height_;
    const KdvPalette* palette_;
    std::vector<uint8_t> decoded_;
    vtr::KdvDecoder::BlockMemory memory_;
};

class KdvWriter {
public:
    KdvWriter(int width, int height, int32_t rateValue);

    KdvWriter& frame(std::span<const uint8_t> payload);
    // A palette chunk with the 256 entries; a short palette chunk holds only `bytes` of them.
    KdvWriter& palette(const KdvPalette& rgb);
    KdvWriter& shortPalette(const KdvPalette& rgb, size_t bytes);
    // Mono sound: a 16-byte header holding the length at its offset 4, then the samples.
    KdvWriter& monoSound(std::span<const uint8_t> samples);
    // Stereo sound: sub-blocks of a 16-byte header (length at its offset 4) and the samples;
    // the first is the left channel, the later ones the right.
    KdvWriter& stereoSound(std::span<const uint8_t> left, std::span<const uint8_t> right);
    // Any chunk with the first four characters of tag (the readers skip unknown tags).
    KdvWriter& chunk(std::string_view tag, std::span<const uint8_t> payload);
    // Bytes after the last chunk as they stand (a chunk cut short).
    KdvWriter& trailing(std::span<const uint8_t> bytes);

    // The header claims the frames added unless a count is set.
    void setFrameCount(int32_t count) {
        frameCount_ = count;
        claimCount_ = true;
    }
    int framesAdded() const { return frames_; }

    std::vector<uint8_t> build() const;
    bool writeFile(const std::string& path) const;

private:
    int width_;
    int height_;
    int32_t rate_;
    int frames_ = 0;
    int32_t frameCount_ = 0;
    bool claimCount_ = false;
    std::vector<uint8_t> chunks_;
};

}  // namespace datakit
