/*
 * Builds PNG images in memory, with its own deflate compressor so that the caller can choose the
 * block type, row filter and chunk sizes. buildPng filters the pixel rows, compresses them, adds
 * the zlib header and checksum, cuts the result into IDAT chunks and has assemble frame them with
 * lengths and CRCs. Inside deflate, lz77 turns each compressed block into tokens, code lengths are
 * chosen or computed for them, and emitTokens writes the codes. One BitWriter serves the whole
 * stream, because a block may begin in the middle of a byte.
 */
#include "media/png_builder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <queue>

namespace pngtest {

namespace {

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which dynamicHeader writes the lengths of the code length code. Lengths seldom used
// come last, so that trailing zeros can be dropped.
constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// Packs bits into bytes from the lowest bit up. Bits of an unfinished byte wait in acc_, with
// count_ from 0 to 7 between calls.
class BitWriter {
public:
    // Plain numbers go out least significant bit first, the reverse of putCode.
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i)
            bit((value >> i) & 1u);
    }
    // Huffman codes go out most significant bit first.
    void putCode(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1u);
    }
    void align() {
        while (count_ != 0)
            bit(0);
    }
    // Bypasses acc_, so align() must come first, or the byte would land ahead of bits still
    // waiting.
    void byte(uint8_t b) { out_.push_back(b); }
    // Pads the last byte with zero bits and moves the buffer out, so the writer is spent
    // afterwards.
    std::vector<uint8_t> finish() {
        align();
        return std::move(out_);
    }

private:
    void bit(uint32_t b) {
        acc_ |= b << count_;
        if (++count_ == 8) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
    std::vector<uint8_t> out_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// Huffman code lengths of at most `limit` bits; frequencies are flattened until they fit.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> freq, int limit) {
    std::vector<uint8_t> lengths(freq.size(), 0);
    for (;;) {
        std::vector<int> used;
        for (size_t i = 0; i < freq.size(); ++i)
            if (freq[i] > 0)
                used.push_back(static_cast<int>(i));
        if (used.empty())
            return lengths;
        // A tree with one leaf has depth 0, which would mark the symbol as unused, so it gets one
        // bit.
        if (used.size() == 1) {
            lengths[static_cast<size_t>(used[0])] = 1;
            return lengths;
        }
        // Leaves take indices 0 to n-1 and merged nodes follow from n. Merging n leaves makes n-1
        // nodes, so 2n slots are enough. The root keeps -1, which ends the climb below.
        std::vector<int> parent(used.size() * 2, -1);
        using Node = std::pair<uint64_t, int>;
        // Smallest weight on top. Equal weights are ordered by node index, so the same input gives
        // the same lengths.
        std::priority_queue<Node, std::vector<Node>, std::greater<>> heap;
        for (size_t k = 0; k < used.size(); ++k)
            heap.push({freq[static_cast<size_t>(used[k])], static_cast<int>(k)});
        int next = static_cast<int>(used.size());
        while (heap.size() > 1) {
            const Node a = heap.top();
            heap.pop();
            const Node b = heap.top();
            heap.pop();
            parent[static_cast<size_t>(a.second)] = next;
            parent[static_cast<size_t>(b.second)] = next;
            heap.push({a.first + b.first, next++});
        }
        int deepest = 0;
        for (size_t k = 0; k < used.size(); ++k) {
            int depth = 0;
            for (int n = static_cast<int>(k); parent[static_cast<size_t>(n)] >= 0;
                 n = parent[static_cast<size_t>(n)])
                ++depth;
            lengths[static_cast<size_t>(used[k])] = static_cast<uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit)
            return lengths;
        // Halving narrows the gaps between weights, and the set low bit keeps used symbols above
        // zero: 1000 and 3 become 501 and 1. At worst all weights reach 1 and the tree is
        // balanced, 9 deep for 286 symbols and 5 for 19, within the limits of 15 and 7 used here.
        for (auto& f : freq)
            if (f > 0)
                f = (f >> 1) | 1u;
    }
}

// Assigns codes from lengths alone, so a decoder can rebuild them: shorter codes come first, and
// equal lengths count up in symbol order. Lengths {2, 1, 2} give the codes 10, 0 and 11. Lengths
// may not exceed 16.
std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
    std::array<uint32_t, 17> count{}, next{};
    for (uint8_t l : lengths)
        ++count[l];
    // Unused symbols must not take up code space, or the first code of every length would shift.
    count[0] = 0;
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + count[static_cast<size_t>(len - 1)]) << 1;
        next[static_cast<size_t>(len)] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0)
            codes[i] = next[lengths[i]]++;
    return codes;
}

struct Token {
    uint16_t value = 0;  // literal byte, or match length
    uint16_t dist = 0;   // 0 for a literal
};

// Greedy matching over data[begin, end): the tokens reproduce exactly that range, though matches
// may copy from before it. head holds the latest position for a hash, and prev links each position
// to the one before it with the same hash.
std::vector<Token> lz77(std::span<const uint8_t> data, size_t begin, size_t end) {
    std::vector<Token> tokens;
    std::vector<int64_t> head(1 << 15, -1);
    std::vector<int64_t> prev(data.size(), -1);
    // Reads three bytes, so callers check that i + 2 is in range first.
    auto hash = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & 0x7FFF;
    };
    auto insert = [&](size_t i) {
        if (i + 2 < data.size()) {
            const int h = hash(i);
            prev[i] = head[static_cast<size_t>(h)];
            head[static_cast<size_t>(h)] = static_cast<int64_t>(i);
        }
    };
    // Matches may reach back before this block's start: deflate's window spans blocks.
    const size_t warm = begin > 32768 ? begin - 32768 : 0;
    for (size_t i = warm; i < begin; ++i)
        insert(i);
    size_t i = begin;
    while (i < end) {
        size_t bestLen = 0, bestDist = 0;
        // A match needs three bytes, so the last two positions of a block are not searched and
        // become literals if reached.
        if (i + 2 < end) {
            int64_t cand = head[static_cast<size_t>(hash(i))];
            // The chain runs from near to far, so the first candidate beyond the window ends the
            // search. The cap of 64 bounds the time on repetitive data.
            for (int chain = 0; cand >= 0 && chain < 64; ++chain) {
                const size_t c = static_cast<size_t>(cand);
                if (i - c > 32768)
                    break;
                size_t len = 0;
                // The source may run into the bytes being matched: five equal bytes become one
                // literal and a match of length 4 at distance 1. Stopping at end keeps a match
                // inside its block.
                while (len < 258 && i + len < end && data[c + len] == data[i + len])
                    ++len;
                // Only a longer match replaces the best, so among equals the nearest wins, which
                // needs no more extra bits.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = i - c;
                }
                cand = prev[c];
            }
        }
        if (bestLen >= 3) {
            tokens.push_back({static_cast<uint16_t>(bestLen), static_cast<uint16_t>(bestDist)});
            // Positions inside the match are added too, so later matches can start there. Adding
            // comes after the search, so a position cannot find itself at distance 0, the mark of
            // a literal.
            for (size_t k = 0; k < bestLen; ++k)
                insert(i + k);
            i += bestLen;
        } else {
            tokens.push_back({data[i], 0});
            insert(i);
            ++i;
        }
    }
    return tokens;
}

// Returns the table index, to which 257 is added for the symbol. Length 20 gives index 12, base
// 19, with 1 left for the two extra bits. Lengths start at 3, which ends the loop at index 0.
int lengthCode(int len) {
    // 258 has a code of its own without extra bits and must not fall to index 27, whose base of
    // 227 would reach it with an extra value of 31.
    if (len == 258)
        return 28;
    int i = 27;
    while (kLengthBase[static_cast<size_t>(i)] > len)
        --i;
    return i;
}
// Distance 10 gives code 6, base 9, with 1 left for the two extra bits. Distances start at 1.
int distCode(int dist) {
    int i = 29;
    while (kDistBase[static_cast<size_t>(i)] > dist)
        --i;
    return i;
}

// For a match the order is fixed: length code, its extra bits, distance code, its extra bits.
// Every symbol used needs a nonzero length here, as a zero length would write no bits.
void emitTokens(BitWriter& w, const std::vector<Token>& tokens, const std::vector<uint8_t>& litLen,
                const std::vector<uint8_t>& distLen) {
    const auto litCodes = canonicalCodes(litLen);
    const auto distCodes = canonicalCodes(distLen);
    for (const Token& t : tokens) {
        if (t.dist == 0) {
            w.putCode(litCodes[t.value], litLen[t.value]);
            continue;
        }
        const int lc = lengthCode(t.value);
        w.putCode(litCodes[static_cast<size_t>(257 + lc)], litLen[static_cast<size_t>(257 + lc)]);
        w.put(t.value - kLengthBase[static_cast<size_t>(lc)],
              kLengthExtra[static_cast<size_t>(lc)]);
        const int dc = distCode(t.dist);
        w.putCode(distCodes[static_cast<size_t>(dc)], distLen[static_cast<size_t>(dc)]);
        w.put(t.dist - kDistBase[static_cast<size_t>(dc)], kDistExtra[static_cast<size_t>(dc)]);
    }
    // Symbol 256 closes the block, even one without tokens.
    w.putCode(litCodes[256], litLen[256]);
}

void dynamicHeader(BitWriter& w, std::vector<uint8_t>& litLen, std::vector<uint8_t>& distLen) {
    // Trailing zero lengths are dropped down to the smallest counts the header can express, 257
    // and 1. A block without matches therefore still sends one distance length, which is zero.
    size_t hlit = 286;
    while (hlit > 257 && litLen[hlit - 1] == 0)
        --hlit;
    size_t hdist = 30;
    while (hdist > 1 && distLen[hdist - 1] == 0)
        --hdist;
    // Both tables are coded as one sequence, so a run may cross from the first into the second.
    std::vector<uint8_t> all(litLen.begin(), litLen.begin() + static_cast<std::ptrdiff_t>(hlit));
    all.insert(all.end(), distLen.begin(), distLen.begin() + static_cast<std::ptrdiff_t>(hdist));

    struct Op {
        uint8_t sym, extra;
    };
    std::vector<Op> ops;
    for (size_t i = 0; i < all.size();) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i])
            ++run;
        size_t left = run;
        if (all[i] == 0) {
            // A run of 140 zeros becomes symbol 18 for 138 of them, with extra 127, and two plain
            // zeros. A run of 10 takes symbol 17 with extra 7.
            while (left >= 11) {
                const size_t n = std::min<size_t>(left, 138);
                ops.push_back({18, static_cast<uint8_t>(n - 11)});
                left -= n;
            }
            if (left >= 3) {
                ops.push_back({17, static_cast<uint8_t>(left - 3)});
                left = 0;
            }
        } else {
            // Symbol 16 repeats the previous length, so the value itself must go out once first. A
            // run of eight becomes the value, a repeat of six and the value again.
            ops.push_back({all[i], 0});
            --left;
            while (left >= 3) {
                const size_t n = std::min<size_t>(left, 6);
                ops.push_back({16, static_cast<uint8_t>(n - 3)});
                left -= n;
            }
        }
        for (; left > 0; --left)
            ops.push_back({all[i], 0});
        i += run;
    }
    std::vector<uint32_t> freq(19, 0);
    for (const Op& op : ops)
        ++freq[op.sym];
    // At most 7 bits, because each of these lengths is sent in a 3-bit field.
    const auto clLen = codeLengths(freq, 7);
    const auto clCodes = canonicalCodes(clLen);
    size_t hclen = 19;
    while (hclen > 4 && clLen[kOrder[hclen - 1]] == 0)
        --hclen;
    w.put(static_cast<uint32_t>(hlit - 257), 5);
    w.put(static_cast<uint32_t>(hdist - 1), 5);
    w.put(static_cast<uint32_t>(hclen - 4), 4);
    for (size_t i = 0; i < hclen; ++i)
        w.put(clLen[kOrder[i]], 3);
    for (const Op& op : ops) {
        w.putCode(clCodes[op.sym], clLen[op.sym]);
        if (op.sym == 16)
            w.put(op.extra, 2);
        else if (op.sym == 17)
            w.put(op.extra, 3);
        else if (op.sym == 18)
            w.put(op.extra, 7);
    }
}

void putU32BE(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// Bitwise CRC-32 as PNG chunks use it, low bit first, inverted at the start and the end.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace

// blockSize counts input bytes, and must be above zero for the loop to advance. Stored blocks also
// need it to be at most 65535, as their length field has 16 bits.
std::vector<uint8_t> deflate(std::span<const uint8_t> data, Blocks blocks, size_t blockSize) {
    BitWriter w;
    size_t begin = 0;
    // Runs at least once, so empty input still yields a final block.
    do {
        const size_t end = std::min(data.size(), begin + blockSize);
        const bool last = end == data.size();
        w.put(last ? 1 : 0, 1);
        if (blocks == Blocks::Stored) {
            w.put(0, 2);
            // The length field of a stored block starts on a byte boundary. It is followed by its
            // complement: five bytes give 05 00 FA FF.
            w.align();
            const size_t n = end - begin;
            w.byte(static_cast<uint8_t>(n));
            w.byte(static_cast<uint8_t>(n >> 8));
            w.byte(static_cast<uint8_t>(~n));
            w.byte(static_cast<uint8_t>(~n >> 8));
            for (size_t i = begin; i < end; ++i)
                w.byte(data[i]);
        } else {
            const auto tokens = lz77(data, begin, end);
            // The fixed code is defined over 288 symbols. The last two are not emitted, but
            // leaving them out would change the count of 8-bit codes and shift the 9-bit ones.
            std::vector<uint8_t> litLen(288, 0), distLen(30, 0);
            if (blocks == Blocks::Fixed) {
                w.put(1, 2);
                std::fill(litLen.begin(), litLen.begin() + 144, uint8_t{8});
                std::fill(litLen.begin() + 144, litLen.begin() + 256, uint8_t{9});
                std::fill(litLen.begin() + 256, litLen.begin() + 280, uint8_t{7});
                std::fill(litLen.begin() + 280, litLen.end(), uint8_t{8});
                std::fill(distLen.begin(), distLen.end(), uint8_t{5});
            } else {
                w.put(2, 2);
                std::vector<uint32_t> litFreq(286, 0), distFreq(30, 0);
                for (const Token& t : tokens) {
                    if (t.dist == 0) {
                        ++litFreq[t.value];
                    } else {
                        ++litFreq[static_cast<size_t>(257 + lengthCode(t.value))];
                        ++distFreq[static_cast<size_t>(distCode(t.dist))];
                    }
                }
                // The end marker is no token, so it is counted by hand. Without this it would get
                // no code.
                litFreq[256] = 1;
                litLen = codeLengths(litFreq, 15);
                distLen = codeLengths(distFreq, 15);
                dynamicHeader(w, litLen, distLen);
            }
            emitTokens(w, tokens, litLen, distLen);
        }
        begin = end;
    } while (begin < data.size());
    return w.finish();
}

// Sum a starts at 1 and b adds up the values of a, so order matters. The single byte 1 gives
// 0x00020002.
uint32_t adler32(std::span<const uint8_t> data) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// data must be the uncompressed input of stream, since the checksum covers what a reader gets
// after inflating. The two header bytes read as a 16-bit number divisible by 31, which zlib
// requires.
std::vector<uint8_t> zlibWrap(std::span<const uint8_t> stream, std::span<const uint8_t> data) {
    std::vector<uint8_t> z;
    z.reserve(stream.size() + 6);
    z.push_back(0x78);
    z.push_back(0x01);
    z.insert(z.end(), stream.begin(), stream.end());
    putU32BE(z, adler32(data));
    return z;
}

std::vector<uint8_t> filterRows(std::span<const uint8_t> pixels, size_t rowBytes, size_t rows,
                                size_t bpp, int filterType) {
    // Output has rows × (rowBytes + 1) bytes, each row led by its filter type. Predictions use the
    // unfiltered neighbours, which a decoder has already restored when it needs them.
    std::vector<uint8_t> out;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels.data() + y * rowBytes;
        const uint8_t* up = y == 0 ? zeros.data() : row - rowBytes;
        // Type 5 is not a PNG filter: it cycles through 0 to 4 row by row, so five rows exercise
        // them all.
        const int f = filterType == 5 ? static_cast<int>(y % 5) : filterType;
        out.push_back(static_cast<uint8_t>(f));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Left, above and upper left, taken bpp bytes back so that like channels are compared.
            // Neighbours outside the image count as 0.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = up[i];
            const int c = i >= bpp ? up[i - bpp] : 0;
            int pred = 0;
            if (f == 1) {
                pred = a;
            } else if (f == 2) {
                pred = b;
            } else if (f == 3) {
                pred = (a + b) / 2;
            } else if (f == 4) {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // The neighbour closest to a + b - c wins, with ties going to a, then b. For a =
                // 10, b = 20, c = 15 the estimate is 15, so c is chosen. A different tie order
                // would not match decoders.
                pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            // The difference wraps modulo 256: 3 less a prediction of 5 is stored as 254.
            out.push_back(static_cast<uint8_t>(row[i] - pred));
        }
    }
    return out;
}

std::vector<uint8_t> ihdr(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                          uint8_t interlace) {
    std::vector<uint8_t> d;
    putU32BE(d, width);
    putU32BE(d, height);
    d.insert(d.end(), {bitDepth, colourType, 0, 0, interlace});
    return d;
}

std::vector<uint8_t> assemble(const std::vector<Chunk>& chunks) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    for (const Chunk& c : chunks) {
        putU32BE(out, static_cast<uint32_t>(c.data.size()));
        // The CRC covers type and data but not the length, so its start is marked here. The type
        // must be four characters, as the count below assumes.
        const size_t at = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        putU32BE(out, crc32(out.data() + at, 4 + c.data.size()));
    }
    return out;
}

std::vector<uint8_t> buildPng(const PngParts& p) {
    // Bytes per pixel by colour type at 8 bits per channel, matching the depth passed to ihdr. The
    // zeros stand at types PNG does not define.
    static constexpr std::array<size_t, 7> kBpp = {1, 0, 3, 1, 2, 0, 4};
    const size_t bpp = p.colourType < kBpp.size() ? kBpp[p.colourType] : 4;
    const auto filtered = filterRows(p.pixels, p.width * bpp, p.height, bpp, p.filterType);
    const auto z = zlibWrap(deflate(filtered, p.blocks), filtered);
    std::vector<Chunk> chunks = {{"IHDR", ihdr(p.width, p.height, 8, p.colourType)}};
    // PNG wants the palette before tRNS, and both before the image data.
    if (!p.palette.empty())
        chunks.push_back({"PLTE", p.palette});
    if (!p.trns.empty())
        chunks.push_back({"tRNS", p.trns});
    // One zlib stream is cut without regard to its blocks: 250 bytes at an idatSize of 100 give
    // chunks of 100, 100 and 50. idatSize must be above zero.
    for (size_t at = 0; at < z.size(); at += p.idatSize) {
        const size_t n = std::min(p.idatSize, z.size() - at);
        chunks.push_back(
            {"IDAT", std::vector<uint8_t>(z.begin() + static_cast<std::ptrdiff_t>(at),
                                          z.begin() + static_cast<std::ptrdiff_t>(at + n))});
    }
    chunks.push_back({"IEND", {}});
    return assemble(chunks);
}

}  // namespace pngtest
