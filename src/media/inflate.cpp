#include "media/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vtr {

namespace {

constexpr int kMaxBits = 15;
// Codes up to this length resolve with one table look-up; longer (rare) ones walk the canonical
// code bit by bit.
constexpr int kFastBits = 10;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;
// Bytes kept writable past the output end so that matches can be copied eight bytes at a time.
constexpr size_t kSlack = 16;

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
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: a fast table (entry = symbol << 4 | length, 0 = not in the table)
// and the counts and sorted symbols for the long codes.
struct Huffman {
    std::array<uint16_t, 1u << kFastBits> fast{};
    std::array<uint16_t, kMaxBits + 1> counts{};
    std::array<uint16_t, 288> symbols{};

    // False when the lengths over-subscribe the code space. Incomplete codes are accepted; a
    // bit pattern outside them fails when it is met.
    bool build(const uint8_t* lengths, int n) {
        counts.fill(0);
        fast.fill(0);
        for (int i = 0; i < n; ++i)
            ++counts[lengths[i]];
        counts[0] = 0;
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = (left << 1) - counts[len];
            if (left < 0)
                return false;
        }
        std::array<uint16_t, kMaxBits + 2> offsets{};
        for (int len = 1; len <= kMaxBits; ++len)
            offsets[len + 1] = static_cast<uint16_t>(offsets[len] + counts[len]);
        std::array<uint32_t, kMaxBits + 1> nextCode{};
        uint32_t code = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code = (code + counts[len - 1]) << 1;
            nextCode[len] = code;
        }
        for (int sym = 0; sym < n; ++sym) {
            const int len = lengths[sym];
            if (len == 0)
                continue;
            symbols[offsets[len]++] = static_cast<uint16_t>(sym);
            const uint32_t c = nextCode[len]++;
            if (len > kFastBits)
                continue;
            uint32_t reversed = 0;
            for (int b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1u) << (len - 1 - b);
            const auto entry = static_cast<uint16_t>((sym << 4) | len);
            for (uint32_t i = reversed; i < (1u << kFastBits); i += 1u << len)
                fast[i] = entry;
        }
        return true;
    }
};

class Inflater {
public:
    Inflater(std::span<const uint8_t> in, size_t maxOutput, std::vector<uint8_t>& out)
        : pos_(in.data()), end_(in.data() + in.size()), maxOutput_(maxOutput), out_(out) {}

    bool run() {
        out_.clear();
        // No stream can expand its input more than about 1032 times, so this first size never
        // claims much more memory than the stream could really fill.
        const size_t inSize = static_cast<size_t>(end_ - pos_);
        const size_t possible =
            inSize > (SIZE_MAX - 65536) / 1040 ? SIZE_MAX : inSize * 1040 + 65536;
        const size_t initial = std::min(maxOutput_, possible);
        out_.resize(initial + kSlack);
        cap_ = initial;
        bool last = false;
        while (!last) {
            refill();
            last = (buf_ & 1u) != 0;
            const uint32_t type = static_cast<uint32_t>(buf_ >> 1) & 3u;
            consume(3);
            bool ok = false;
            if (type == 0) {
                ok = stored();
            } else if (type == 1) {
                ok = codes(fixedLit(), fixedDist());
            } else if (type == 2) {
                ok = dynamic();
            }
            if (!ok || overrun())
                return finish(false);
        }
        return finish(true);
    }

private:
    static const Huffman& fixedLit() {
        static const Huffman table = [] {
            std::array<uint8_t, 288> lengths{};
            std::fill(lengths.begin(), lengths.begin() + 144, uint8_t{8});
            std::fill(lengths.begin() + 144, lengths.begin() + 256, uint8_t{9});
            std::fill(lengths.begin() + 256, lengths.begin() + 280, uint8_t{7});
            std::fill(lengths.begin() + 280, lengths.end(), uint8_t{8});
            Huffman h;
            h.build(lengths.data(), 288);
            return h;
        }();
        return table;
    }
    static const Huffman& fixedDist() {
        static const Huffman table = [] {
            std::array<uint8_t, 30> lengths{};
            lengths.fill(5);
            Huffman h;
            h.build(lengths.data(), 30);
            return h;
        }();
        return table;
    }

    bool finish(bool ok) {
        out_.resize(size_);
        return ok;
    }

    // Keeps at least 56 bits in the buffer; past the end of the input it feeds zero bytes and
    // counts them, so a truncated stream is caught by overrun().
    void refill() {
        if (end_ - pos_ >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, pos_, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = byteSwap(word);
            buf_ |= word << bits_;
            pos_ += (63 - bits_) >> 3;
            bits_ |= 56;
            return;
        }
        while (bits_ < 56) {
            uint64_t b = 0;
            if (pos_ < end_)
                b = *pos_++;
            else
                ++padding_;
            buf_ |= b << bits_;
            bits_ += 8;
        }
    }
    static uint64_t byteSwap(uint64_t v) {
        uint64_t r = 0;
        for (int i = 0; i < 8; ++i)
            r = (r << 8) | ((v >> (8 * i)) & 0xFF);
        return r;
    }
    void consume(unsigned n) {
        buf_ >>= n;
        bits_ -= n;
    }
    uint32_t take(unsigned n) {
        const auto v = static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1));
        consume(n);
        return v;
    }
    bool overrun() const { return padding_ != 0 && padding_ * 8 > bits_; }

    // One symbol; -1 for a bit pattern outside the code. The buffer must hold 15 bits.
    int decode(const Huffman& h) {
        const uint16_t e = h.fast[buf_ & kFastMask];
        if (e != 0) {
            consume(e & 15u);
            return e >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>((buf_ >> (len - 1)) & 1u);
            const int count = h.counts[len];
            if (code - first < count) {
                consume(static_cast<unsigned>(len));
                return h.symbols[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    // Room for n more output bytes (plus the slack); false past the output limit.
    bool reserve(size_t n) {
        if (n > maxOutput_ - size_)
            return false;
        if (size_ + n > cap_) {
            size_t grown = std::max(size_ + n, cap_ * 2);
            grown = std::min(grown, maxOutput_);
            out_.resize(grown + kSlack);
            cap_ = grown;
        }
        return true;
    }

    bool stored() {
        const unsigned drop = bits_ & 7u;
        consume(drop);
        // Hand the whole bytes still in the bit buffer back to the input.
        const size_t held = bits_ / 8;
        if (padding_ > held)
            return false;
        pos_ -= held - padding_;
        buf_ = 0;
        bits_ = 0;
        padding_ = 0;
        if (end_ - pos_ < 4)
            return false;
        const uint32_t len = pos_[0] | (pos_[1] << 8);
        const uint32_t nlen = pos_[2] | (pos_[3] << 8);
        pos_ += 4;
        if ((len ^ 0xFFFFu) != nlen)
            return false;
        if (static_cast<size_t>(end_ - pos_) < len || !reserve(len))
            return false;
        std::memcpy(out_.data() + size_, pos_, len);
        size_ += len;
        pos_ += len;
        return true;
    }

    bool dynamic() {
        refill();
        const uint32_t hlit = take(5) + 257;
        const uint32_t hdist = take(5) + 1;
        const uint32_t hclen = take(4) + 4;
        if (hlit > 286 || hdist > 30)
            return false;
        std::array<uint8_t, 19> clLengths{};
        for (uint32_t i = 0; i < hclen; ++i) {
            refill();
            clLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(take(3));
        }
        Huffman clCode;
        if (!clCode.build(clLengths.data(), 19))
            return false;
        std::array<uint8_t, 286 + 30> lengths{};
        uint32_t n = 0;
        while (n < hlit + hdist) {
            refill();
            if (overrun())
                return false;
            const int sym = decode(clCode);
            if (sym < 0)
                return false;
            if (sym < 16) {
                lengths[n++] = static_cast<uint8_t>(sym);
                continue;
            }
            uint8_t value = 0;
            uint32_t repeat = 0;
            if (sym == 16) {
                if (n == 0)
                    return false;
                value = lengths[n - 1];
                repeat = 3 + take(2);
            } else if (sym == 17) {
                repeat = 3 + take(3);
            } else {
                repeat = 11 + take(7);
            }
            if (repeat > hlit + hdist - n)
                return false;
            std::fill_n(lengths.begin() + n, repeat, value);
            n += repeat;
        }
        // A block without an end-of-block code could never finish.
        if (lengths[256] == 0)
            return false;
        Huffman lit;
        Huffman dist;
        if (!lit.build(lengths.data(), static_cast<int>(hlit)) ||
            !dist.build(lengths.data() + hlit, static_cast<int>(hdist)))
            return false;
        return codes(lit, dist);
    }

    bool codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            refill();
            if (overrun())
                return false;
            const int sym = decode(lit);
            if (sym < 256) {
                if (sym < 0 || !reserve(1))
                    return false;
                out_[size_++] = static_cast<uint8_t>(sym);
                continue;
            }
            if (sym == 256)
                return true;
            const int li = sym - 257;
            if (li >= 29)
                return false;
            const size_t len = kLengthBase[li] + take(kLengthExtra[li]);
            const int ds = decode(dist);
            if (ds < 0 || ds >= 30)
                return false;
            const size_t d = kDistBase[ds] + take(kDistExtra[ds]);
            if (d > size_ || !reserve(len))
                return false;
            uint8_t* dst = out_.data() + size_;
            const uint8_t* src = dst - d;
            if (d == 1) {
                std::memset(dst, *src, len);
            } else {
                // A match repeats with period d, so once a whole multiple of d that is at least 8
                // has been written, the rest can be copied eight bytes at a time from that far
                // back. Whole steps may run up to 7 bytes past the match into the slack.
                const size_t step = d >= 8 ? d : d * ((8 + d - 1) / d);
                size_t i = 0;
                for (; i < len && i < step - d; ++i)
                    dst[i] = src[i];
                for (; i < len; i += 8)
                    std::memcpy(dst + i, dst + i - step, 8);
            }
            size_ += len;
        }
    }

    const uint8_t* pos_;
    const uint8_t* end_;
    uint64_t buf_ = 0;
    unsigned bits_ = 0;
    size_t padding_ = 0;
    size_t maxOutput_;
    std::vector<uint8_t>& out_;
    size_t size_ = 0;
    size_t cap_ = 0;
};

}  // namespace

bool inflateRaw(std::span<const uint8_t> in, size_t maxOutput, std::vector<uint8_t>& out) {
    if (maxOutput > SIZE_MAX - kSlack)
        maxOutput = SIZE_MAX - kSlack;
    return Inflater(in, maxOutput, out).run();
}

}  // namespace vtr
