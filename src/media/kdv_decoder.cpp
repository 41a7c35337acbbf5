/*
 * Turns a chunked video file held in memory into palettised frames and two channels of sound
 * samples. Opening checks the header, sizes the frame buffer and walks the chunk list once to
 * gather the sound; each later decodeNextFrame call walks on through the same list from
 * nextChunk_, applying palettes until one frame is decoded. Frames paint over the picture left by
 * the one before, so they have to be decoded in file order. A failed open ends in release(), which
 * leaves the decoder closed and its buffers freed.
 */
#include "media/kdv_decoder.h"

#include <cstring>
#include <new>

#include "data/file_bytes.h"

namespace vtr {

namespace {

// Little-endian read without a bounds check: the caller must know that at + 4 lies within the
// file.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// The chunk at `at`, when its header and its whole size lie inside the file; a chunk that does
// not ends the chunk list.
bool chunkAt(const std::vector<uint8_t>& b, size_t at, uint32_t& size) {
    // The position is compared first, since b.size() - at would wrap round for a position past the
    // end.
    if (at > b.size() || b.size() - at < 8)
        return false;
    size = u32At(b, at + 4);
    // The size counts the 8-byte header too. Smaller values are refused because a size of 0 would
    // keep the chunk walks on the same chunk for ever.
    return size >= 8 && size <= b.size() - at;
}

// Bytes of a frame payload: whatever lies past its end reads as 0.
class PayloadCursor {
public:
    explicit PayloadCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t at(size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    uint8_t next() { return at(pos_++); }
    size_t position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// A zero pixel keeps what the previous frame left there.
inline void put(uint8_t* dst, uint8_t v) {
    if (v != 0)
        *dst = v;
}

void fourColourBlock(uint8_t* dst, size_t stride, const uint8_t colours[4], PayloadCursor& c) {
    for (int r = 0; r < 4; ++r, dst += stride) {
        // One byte per row, two bits per pixel, lowest bits leftmost: 0xE4 picks colours 0, 1, 2,
        // 3 from left to right.
        const uint8_t bits = c.next();
        for (int x = 0; x < 4; ++x)
            put(dst + x, colours[(bits >> (2 * x)) & 3]);
    }
}

void twoColourBlock(uint8_t* dst, size_t stride, uint8_t c0, uint8_t c1, PayloadCursor& c) {
    const uint8_t lo = c.next();
    // Sixteen bits, one per pixel, from the top left on: row 1, column 2 is bit 6, in the first
    // byte.
    const unsigned bits = lo | (static_cast<unsigned>(c.next()) << 8);
    for (int r = 0; r < 4; ++r, dst += stride) {
        for (int x = 0; x < 4; ++x)
            put(dst + x, ((bits >> (4 * r + x)) & 1) ? c1 : c0);
    }
}

void fillBlock(uint8_t* dst, size_t stride, uint8_t colour) {
    if (colour == 0)
        return;
    for (int r = 0; r < 4; ++r, dst += stride)
        std::memset(dst, colour, 4);
}

}  // namespace

int kdvFramesPerSecond(int32_t rateValue) {
    if (rateValue == 0)
        return kKdvDefaultFps;
    // Integer division: 8 gives 15, 50 gives 2, while 200 gives 0 and is raised to 1.
    const int32_t fps = 120 / rateValue;
    return fps >= 1 ? fps : 1;
}

uint64_t kdvChannelSampleLimit(int32_t frameCount, int framesPerSecond) {
    const uint64_t frames = frameCount > 0 ? static_cast<uint64_t>(frameCount) : 0;
    const uint64_t fps = framesPerSecond > 0 ? static_cast<uint64_t>(framesPerSecond) : 1;
    const uint64_t rate = kKdvSampleRate;
    // The frames' length is rounded up to a whole sample: 1 frame at 120 fps is 183.75 samples, so
    // 184, and the margin of 661500 makes 661684.
    const uint64_t length = (frames * rate + fps - 1) / fps + kKdvSoundMarginSeconds * rate;
    return length < kKdvMaxChannelSamples ? length : kKdvMaxChannelSamples;
}

bool KdvDecoder::open(const std::string& path) {
    release();
    // A file too large for the memory there is is a video that cannot be played, not the end of
    // the program.
    try {
        std::vector<uint8_t> bytes;
        if (!readFileBytes(path, bytes))
            return false;
        return openBytes(std::move(bytes));
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
}

void KdvDecoder::release() {
    open_ = false;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(file_);
    std::vector<uint8_t>().swap(left_);
    std::vector<uint8_t>().swap(right_);
    std::vector<uint8_t>().swap(frame_);
}

bool KdvDecoder::openBytes(std::vector<uint8_t> file) {
    release();
    try {
        file_ = std::move(file);
        if (readHeaderAndSound())
            return true;
    } catch (const std::bad_alloc&) {
    }
    release();
    return false;
}

bool KdvDecoder::readHeaderAndSound() {
    // This size check covers all the fixed header reads below, the last of which ends at byte 24.
    if (file_.size() < static_cast<size_t>(kKdvHeaderSize) || !tagAt(file_, 0, kKdvMagic))
        return false;
    const auto width = static_cast<int32_t>(u32At(file_, 8));
    const auto height = static_cast<int32_t>(u32At(file_, 12));
    // Sides must be multiples of 4 because decodePayload paints whole 4×4 blocks only.
    if (width < 1 || width > kKdvMaxSide || width % 4 != 0 || height < 1 || height > kKdvMaxSide ||
        height % 4 != 0) {
        return false;
    }
    width_ = width;
    height_ = height;
    // Not checked here: an offset outside the file makes chunkAt fail at once, so the chunk list
    // is simply empty.
    firstChunk_ = u32At(file_, 4);
    frameCount_ = static_cast<int32_t>(u32At(file_, 16));
    fps_ = kdvFramesPerSecond(static_cast<int32_t>(u32At(file_, 20)));
    palette_.fill(0);
    frame_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    memory_ = {};
    if (!collectSound())
        return false;
    nextChunk_ = firstChunk_;
    lastFrame_ = -1;
    open_ = true;
    return true;
}

bool KdvDecoder::collectSound() {
    left_.clear();
    right_.clear();
    // Every sample of a sound track stands once in the file, so no channel of a sound file can
    // be longer than the file; chunks whose data would make it so (data reaching into the
    // chunks after them, counted again and again) are not used.
    const size_t limit = file_.size();
    const uint64_t channelLimit = kdvChannelSampleLimit(frameCount_, fps_);
    bool withinLimit = true;
    const auto append = [limit, channelLimit, &withinLimit](std::vector<uint8_t>& to,
                                                            const uint8_t* from, size_t n) {
        if (n > limit - to.size())
            return;
        // Unlike the file-size test above, which only drops the chunk, passing this limit fails
        // the whole open. Neither subtraction can wrap, as nothing is appended beyond either
        // limit.
        if (n > channelLimit - to.size()) {
            withinLimit = false;
            return;
        }
        to.insert(to.end(), from, from + n);
    };
    size_t at = firstChunk_;
    uint32_t size = 0;
    while (chunkAt(file_, at, size)) {
        const size_t fileSize = file_.size();
        if (tagAt(file_, at, kKdvMonoTag) && fileSize - at >= 16) {
            const uint64_t length = u32At(file_, at + 12);
            // The samples start 24 bytes into the chunk; their length is held against the end of
            // the file, not against the chunk's size.
            if (fileSize - at >= 24 && length <= fileSize - at - 24)
                append(left_, file_.data() + at + 24, static_cast<size_t>(length));
        } else if (tagAt(file_, at, kKdvStereoTag)) {
            const size_t end = at + size;
            size_t sub = at + 8;
            // The first block in a stereo chunk goes to the left channel, later ones to the right.
            // Each has a 16-byte header, so one of 100 samples moves sub on by 116.
            bool first = true;
            while (sub < end && fileSize - sub >= 16) {
                const uint64_t length = u32At(file_, sub + 4);
                if (length > fileSize - sub - 16)
                    break;
                append(first ? left_ : right_, file_.data() + sub + 16,
                       static_cast<size_t>(length));
                first = false;
                sub += 16 + static_cast<size_t>(length);
            }
        }
        if (!withinLimit)
            return false;
        at += size;
    }
    // Mono sound plays on both sides; a file without sound leaves both channels empty.
    if (right_.empty())
        right_ = left_;
    return true;
}

bool KdvDecoder::decodeNextFrame() {
    if (!open_)
        return false;
    uint32_t size = 0;
    while (chunkAt(file_, nextChunk_, size)) {
        const size_t at = nextChunk_;
        // Moved on before the tag is looked at, so the next call starts behind this chunk whatever
        // it holds.
        nextChunk_ += size;
        if (tagAt(file_, at, kKdvPaletteTag)) {
            if (size >= kKdvFullPaletteChunk)
                std::memcpy(palette_.data(), file_.data() + at + 8, palette_.size());
        } else if (tagAt(file_, at, kKdvFrameTag)) {
            decodePayload(std::span(file_.data() + at + 8, size - 8), width_, height_, frame_,
                          memory_);
            ++lastFrame_;
            return true;
        }
    }
    return false;
}

void KdvDecoder::decodePayload(std::span<const uint8_t> payload, int width, int height,
                               std::span<uint8_t> frame, BlockMemory& memory) {
    PayloadCursor c(payload);
    const size_t stride = static_cast<size_t>(width);
    const int blocksAcross = width / 4;
    const int blocksDown = height / 4;
    if (frame.size() < stride * static_cast<size_t>(height))
        return;
    unsigned types = 0;
    unsigned blockIndex = 0;
    for (int by = 0; by < blocksDown; ++by) {
        uint8_t* row = frame.data() + static_cast<size_t>(by) * 4 * stride;
        for (int bx = 0; bx < blocksAcross; ++bx, ++blockIndex) {
            // One type byte serves four blocks, lowest bits first: 0x1B gives types 3, 2, 1, 0.
            // The count runs on across block rows, so with two blocks across, a byte covers two
            // rows.
            if ((blockIndex & 3) == 0)
                types = c.next();
            uint8_t* dst = row + static_cast<size_t>(bx) * 4;
            switch ((types >> (2 * (blockIndex & 3))) & 3) {
                case 0: {
                    const size_t at = c.position();
                    // Elements of a braced list are evaluated left to right, so the four reads
                    // keep the payload's order.
                    const uint8_t colours[4] = {c.next(), c.next(), c.next(), c.next()};
                    fourColourBlock(dst, stride, colours, c);
                    memory = {0, at};
                    break;
                }
                case 1: {
                    const size_t at = c.position();
                    const uint8_t c0 = c.next();
                    const uint8_t c1 = c.next();
                    // Two equal colours announce 16 literal pixels instead of a bit pattern. The
                    // block memory is left alone, so a later repeat still uses the colour block
                    // before this one.
                    if (c0 == c1) {
                        for (int r = 0; r < 4; ++r) {
                            for (int x = 0; x < 4; ++x)
                                put(dst + r * stride + x, c.next());
                        }
                    } else {
                        twoColourBlock(dst, stride, c0, c1, c);
                        memory = {1, at};
                    }
                    break;
                }
                case 2: {
                    const size_t at = c.position();
                    fillBlock(dst, stride, c.next());
                    memory = {2, at};
                    break;
                }
                default: {
                    // A repeat block reads its colours at the remembered offset without moving the
                    // cursor; only its pattern bytes are consumed, and a repeated fill consumes
                    // none.
                    const size_t at = memory.offset;
                    if (memory.kind == 2) {
                        fillBlock(dst, stride, c.at(at));
                    } else if (memory.kind == 1) {
                        twoColourBlock(dst, stride, c.at(at), c.at(at + 1), c);
                    } else {
                        const uint8_t colours[4] = {c.at(at), c.at(at + 1), c.at(at + 2),
                                                    c.at(at + 3)};
                        fourColourBlock(dst, stride, colours, c);
                    }
                    break;
                }
            }
        }
    }
}

void KdvDecoder::convertFrame(std::span<uint32_t> out) const {
    if (out.size() < frame_.size())
        return;
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i) {
        // Red goes into the lowest byte: palette bytes 1, 2, 3 become 0xFF030201.
        lookup[i] = 0xFF000000u | (static_cast<uint32_t>(palette_[i * 3 + 2]) << 16) |
                    (static_cast<uint32_t>(palette_[i * 3 + 1]) << 8) | palette_[i * 3];
    }
    for (size_t i = 0; i < frame_.size(); ++i)
        out[i] = lookup[frame_[i]];
}

}  // namespace vtr
