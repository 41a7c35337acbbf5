/*
 * Writes KDV movies in three layers. KdvFrameEncoder compares a picture with the one decoded so
 * far and picks a form for each 4×4 block, KdvFrameWriter packs those blocks into a payload, and
 * KdvWriter collects payloads, palettes and sound as chunks behind a file header. The encoder
 * carries the decoded picture and the block memory from frame to frame, so pictures must be
 * encoded in the order in which they will be played.
 */
#include "datakit/kdv_writer.h"

#include <algorithm>
#include <cstring>

#include "data/file_bytes.h"

namespace datakit {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Always writes four bytes: a shorter tag is filled up with spaces and a longer one is cut.
void putTag(std::vector<uint8_t>& out, std::string_view tag) {
    for (size_t i = 0; i < 4; ++i)
        out.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : uint8_t{' '});
}

void putChunk(std::vector<uint8_t>& out, std::string_view tag, std::span<const uint8_t> payload) {
    putTag(out, tag);
    // The length counts the tag and itself, so a payload of 10 bytes is written as 18.
    putU32(out, static_cast<uint32_t>(payload.size() + 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

// The 16-byte header of a sound block with its length at offset 4.
void putSoundHeader(std::vector<uint8_t>& out, size_t length) {
    putU32(out, 0);
    putU32(out, static_cast<uint32_t>(length));
    putU32(out, vtr::kKdvSampleRate);
    putU32(out, 0);
}

}  // namespace

// Four block types share one byte, two bits each, lowest bits first: types 0, 1, 2, 3 give 0xE4.
// The byte is put in when the first of the four blocks starts, and later blocks are merged into
// it. Each block must therefore call this before it writes its data. The place is kept as an index
// because the buffer may move as it grows.
void KdvFrameWriter::type(unsigned t) {
    if (blocks_ % 4 == 0) {
        typeAt_ = bytes_.size();
        bytes_.push_back(0);
    }
    bytes_[typeAt_] = static_cast<uint8_t>(bytes_[typeAt_] | ((t & 3u) << (2 * (blocks_ % 4))));
    ++blocks_;
}

KdvFrameWriter& KdvFrameWriter::fourColour(std::array<uint8_t, 4> colours,
                                           std::array<uint8_t, 4> rows) {
    type(0);
    bytes_.insert(bytes_.end(), colours.begin(), colours.end());
    bytes_.insert(bytes_.end(), rows.begin(), rows.end());
    return *this;
}

// raw uses the same block type and starts with two equal bytes, so c0 and c1 must differ to keep
// the two forms apart.
KdvFrameWriter& KdvFrameWriter::twoColour(uint8_t c0, uint8_t c1, uint16_t bits) {
    type(1);
    bytes_.insert(bytes_.end(),
                  {c0, c1, static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)});
    return *this;
}

KdvFrameWriter& KdvFrameWriter::raw(std::array<uint8_t, 16> pixels, uint8_t marker) {
    type(1);
    bytes_.insert(bytes_.end(), {marker, marker});
    bytes_.insert(bytes_.end(), pixels.begin(), pixels.end());
    return *this;
}

KdvFrameWriter& KdvFrameWriter::fill(uint8_t colour) {
    type(2);
    bytes_.push_back(colour);
    return *this;
}

// The bytes needed depend on the table being reused. The encoder passes none for a single colour,
// two for two colours and four for four colours.
KdvFrameWriter& KdvFrameWriter::repeat(std::span<const uint8_t> indexBytes) {
    type(3);
    bytes_.insert(bytes_.end(), indexBytes.begin(), indexBytes.end());
    return *this;
}

// Appends bytes without a type, so the block count does not change.
KdvFrameWriter& KdvFrameWriter::bytes(std::span<const uint8_t> b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

// Starts from a picture of all zeros. The palette is held by pointer and must outlive the encoder;
// null means that blocks are never reduced to fewer colours.
KdvFrameEncoder::KdvFrameEncoder(int width, int height, const KdvPalette* lossyPalette)
    : width_(width),
      height_(height),
      palette_(lossyPalette),
      decoded_(static_cast<size_t>(width) * height, 0) {}

std::vector<uint8_t> KdvFrameEncoder::encode(std::span<const uint8_t> picture) {
    KdvFrameWriter w;
    // A working copy that follows the colour table last written in this payload. The member itself
    // changes only in the decoding at the end.
    vtr::KdvDecoder::BlockMemory memory = memory_;
    const size_t stride = static_cast<size_t>(width_);
    // Colours at the remembered table in this payload, when they are written already.
    const auto remembered = [&w, &memory](size_t n, uint8_t* out) {
        const std::vector<uint8_t>& p = w.payload();
        if (memory.offset + n > p.size())
            return false;
        std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(memory.offset), n, out);
        return true;
    };
    // Only whole 4×4 blocks are visited, so width and height should be multiples of four.
    for (int by = 0; by < height_ / 4; ++by) {
        for (int bx = 0; bx < width_ / 4; ++bx) {
            uint8_t want[16];
            uint8_t prev[16];
            bool keep[16];
            for (int i = 0; i < 16; ++i) {
                // i / 4 is the row in the block and i % 4 the column. For by 1, bx 2 and i 6 this
                // is row 5, column 10 of the picture.
                const size_t at = (static_cast<size_t>(by) * 4 + i / 4) * stride + bx * 4 + i % 4;
                want[i] = picture[at];
                prev[i] = decoded_[at];
                // 0 stands for leaving a pixel as it was, so a 0 in the picture keeps the earlier
                // colour.
                keep[i] = want[i] == 0 || want[i] == prev[i];
            }
            // The colours the block needs; a pixel that stays may take 0 when its own colour
            // is not among them.
            std::vector<uint8_t> set;
            for (int i = 0; i < 16; ++i) {
                if (!keep[i] && std::find(set.begin(), set.end(), want[i]) == set.end())
                    set.push_back(want[i]);
            }
            uint8_t colour[16];
            for (int i = 0; i < 16; ++i) {
                if (!keep[i]) {
                    colour[i] = want[i];
                } else if (std::find(set.begin(), set.end(), prev[i]) != set.end()) {
                    colour[i] = prev[i];
                } else {
                    colour[i] = 0;
                }
            }
            // 0 cannot be in the set yet, since the colours gathered above come from changing
            // pixels and are not 0. A block with no change at all ends up with 0 alone and becomes
            // a fill with 0.
            if (std::find(colour, colour + 16, 0) != colour + 16)
                set.push_back(0);
            if (set.size() > 4 && palette_) {
                // The four commonest colours of the block stand for the others.
                int counts[256] = {};
                // A pixel the picture leaves alone counts under the colour it already shows.
                for (int i = 0; i < 16; ++i)
                    ++counts[want[i] ? want[i] : prev[i]];
                std::vector<uint8_t> order;
                for (int c = 0; c < 256; ++c) {
                    if (counts[c] > 0)
                        order.push_back(static_cast<uint8_t>(c));
                }
                // The list starts in index order and the sort is stable, so among equally common
                // colours the lower index comes first.
                std::stable_sort(order.begin(), order.end(),
                                 [&counts](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
                set.assign(order.begin(),
                           order.begin() + std::min<std::ptrdiff_t>(4, std::ssize(order)));
                const KdvPalette& pal = *palette_;
                for (int i = 0; i < 16; ++i) {
                    const uint8_t c = want[i] ? want[i] : prev[i];
                    int best = 0;
                    int bestDistance = 1 << 30;
                    // Four entries are certain here: a set of more than four holds at least four
                    // colours besides 0, and each of them was counted.
                    for (int k = 0; k < 4; ++k) {
                        int d = 0;
                        for (int ch = 0; ch < 3; ++ch) {
                            const int e = pal[c * 3 + ch] - pal[set[k] * 3 + ch];
                            d += e * e;
                        }
                        // Distances are squared differences over red, green and blue. On a tie the
                        // earlier colour, which is at least as common, wins.
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = k;
                        }
                    }
                    colour[i] = set[best];
                }
            }
            // Reached only without a palette, as the step above cuts the set to four. The continue
            // leaves memory alone, so the last colour table stays available to later blocks.
            if (set.size() > 4) {
                std::array<uint8_t, 16> px;
                std::copy_n(colour, 16, px.begin());
                w.raw(px);
                continue;
            }
            // Returns the first match, or -1 when the colour is missing.
            const auto indexIn = [](const uint8_t* table, size_t n, uint8_t c) {
                for (size_t k = 0; k < n; ++k) {
                    if (table[k] == c)
                        return static_cast<int>(k);
                }
                return -1;
            };
            const auto covers = [&](const uint8_t* table, size_t n) {
                for (int i = 0; i < 16; ++i) {
                    if (indexIn(table, n, colour[i]) < 0)
                        return false;
                }
                return true;
            };
            uint8_t table[4];
            // The forms are tried from short to long. Besides the type bits, a repeated fill takes
            // 0 bytes, a fill 1, a repeated two-colour table 2, a repeated four-colour table 4, a
            // new two-colour block 4 and a new four-colour block 8.
            if (set.size() == 1 && memory.kind == 2 && remembered(1, table) && table[0] == set[0]) {
                w.repeat();
            } else if (set.size() == 1) {
                w.fill(set[0]);
                // The offset points at the colour just written, the last byte of the payload.
                memory = {2, w.size() - 1};
            } else if (memory.kind == 1 && remembered(2, table) && covers(table, 2)) {
                uint16_t bits = 0;
                // Bit i belongs to pixel i and picks the second colour. Pixels 0 and 5 give
                // 0x0021, written as 21 00.
                for (int i = 0; i < 16; ++i) {
                    if (indexIn(table, 2, colour[i]) == 1)
                        bits = static_cast<uint16_t>(bits | (1u << i));
                }
                const uint8_t idx[2] = {static_cast<uint8_t>(bits & 0xFF),
                                        static_cast<uint8_t>(bits >> 8)};
                w.repeat(idx);
            } else if (memory.kind == 0 && remembered(4, table) && covers(table, 4)) {
                uint8_t rows[4] = {};
                // Each row is one byte with the leftmost pixel in the lowest two bits. covers has
                // made sure that no index is -1, which would spoil the other bits.
                for (int i = 0; i < 16; ++i)
                    rows[i / 4] = static_cast<uint8_t>(
                        rows[i / 4] | (indexIn(table, 4, colour[i]) << (2 * (i % 4))));
                w.repeat(rows);
            } else if (set.size() == 2) {
                uint16_t bits = 0;
                for (int i = 0; i < 16; ++i) {
                    if (colour[i] == set[1])
                        bits = static_cast<uint16_t>(bits | (1u << i));
                }
                w.twoColour(set[0], set[1], bits);
                // The block's data is two colours and two bytes of bits, so its table starts four
                // bytes back.
                memory = {1, w.size() - 4};
            } else {
                // With three colours the last slot repeats the first. indexIn finds the first
                // match, so that slot is never picked.
                std::array<uint8_t, 4> colours = {set[0], set[1], set[2],
                                                  set.size() > 3 ? set[3] : set[0]};
                std::array<uint8_t, 4> rows = {};
                for (int i = 0; i < 16; ++i)
                    rows[i / 4] = static_cast<uint8_t>(
                        rows[i / 4] | (indexIn(colours.data(), 4, colour[i]) << (2 * (i % 4))));
                w.fourColour(colours, rows);
                // Four colours and four row bytes were written, so the table starts eight bytes
                // back.
                memory = {0, w.size() - 8};
            }
        }
    }
    // The decoder itself says what the frame becomes, so the model cannot drift from it.
    std::vector<uint8_t> payload = w.payload();
    vtr::KdvDecoder::decodePayload(payload, width_, height_, decoded_, memory_);
    return payload;
}

KdvWriter::KdvWriter(int width, int height, int32_t rateValue)
    : width_(width), height_(height), rate_(rateValue) {}

KdvWriter& KdvWriter::frame(std::span<const uint8_t> payload) {
    putChunk(chunks_, vtr::kKdvFrameTag, payload);
    ++frames_;
    return *this;
}

KdvWriter& KdvWriter::palette(const KdvPalette& rgb) {
    putChunk(chunks_, vtr::kKdvPaletteTag, rgb);
    return *this;
}

KdvWriter& KdvWriter::shortPalette(const KdvPalette& rgb, size_t bytes) {
    // Cuts the palette after the given number of bytes, at most its full size: 48 bytes leave 16
    // colours.
    putChunk(chunks_, vtr::kKdvPaletteTag, std::span(rgb).first(std::min(bytes, rgb.size())));
    return *this;
}

KdvWriter& KdvWriter::monoSound(std::span<const uint8_t> samples) {
    std::vector<uint8_t> payload;
    // The header's length covers the samples alone. 100 samples make a payload of 116 bytes and a
    // chunk length of 124.
    putSoundHeader(payload, samples.size());
    payload.insert(payload.end(), samples.begin(), samples.end());
    putChunk(chunks_, vtr::kKdvMonoTag, payload);
    return *this;
}

KdvWriter& KdvWriter::stereoSound(std::span<const uint8_t> left, std::span<const uint8_t> right) {
    std::vector<uint8_t> payload;
    // Each side has its own header and length, left first, so the two may differ in length.
    putSoundHeader(payload, left.size());
    payload.insert(payload.end(), left.begin(), left.end());
    putSoundHeader(payload, right.size());
    payload.insert(payload.end(), right.begin(), right.end());
    putChunk(chunks_, vtr::kKdvStereoTag, payload);
    return *this;
}

// Takes any tag. A frame added this way is not counted in frames_, unlike one added with frame.
KdvWriter& KdvWriter::chunk(std::string_view tag, std::span<const uint8_t> payload) {
    putChunk(chunks_, tag, payload);
    return *this;
}

// Goes in without tag or length, after the chunks added so far.
KdvWriter& KdvWriter::trailing(std::span<const uint8_t> bytes) {
    chunks_.insert(chunks_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> KdvWriter::build() const {
    std::vector<uint8_t> out;
    putTag(out, vtr::kKdvMagic);
    putU32(out, vtr::kKdvHeaderSize);
    putU32(out, static_cast<uint32_t>(width_));
    putU32(out, static_cast<uint32_t>(height_));
    // A claimed count replaces the counted one, so the header can state a number other than the
    // frames added.
    putU32(out, static_cast<uint32_t>(claimCount_ ? frameCount_ : frames_));
    putU32(out, static_cast<uint32_t>(rate_));
    putU32(out, 0);
    // The header before this is seven four-byte fields, 28 bytes. The chunks follow in the order
    // of the calls, and the writer is unchanged, so more can be added and build called again.
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

bool KdvWriter::writeFile(const std::string& path) const {
    return vtr::writeFileBytes(path, build());
}

}  // namespace datakit
