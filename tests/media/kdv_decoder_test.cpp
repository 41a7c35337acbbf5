#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "datakit/kdv_writer.h"
#include "media/kdv_decoder.h"

namespace {

using datakit::KdvFrameEncoder;
using datakit::KdvFrameWriter;
using datakit::KdvPalette;
using datakit::KdvWriter;
using vtr::KdvDecoder;

using Pixels = std::vector<uint8_t>;

KdvDecoder openVideo(const KdvWriter& w) {
    KdvDecoder d;
    EXPECT_TRUE(d.openBytes(w.build()));
    return d;
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(KdvHeader, OpenChecksSizeMagicAndDimensions) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        bool opens;
    };
    const Case cases[] = {
        {"valid", [](auto&) {}, true},
        {"27 bytes", [](auto& b) { b.resize(27); }, false},
        {"magic", [](auto& b) { b[0] = 'X'; }, false},
        {"width 0", [](auto& b) { putU32(b, 8, 0); }, false},
        {"width 2048", [](auto& b) { putU32(b, 8, 2048); }, true},
        {"width 2052", [](auto& b) { putU32(b, 8, 2052); }, false},
        {"width 6", [](auto& b) { putU32(b, 8, 6); }, false},
        {"width -4", [](auto& b) { putU32(b, 8, static_cast<uint32_t>(-4)); }, false},
        {"height 0", [](auto& b) { putU32(b, 12, 0); }, false},
        {"height 2", [](auto& b) { putU32(b, 12, 2); }, false},
        {"height -2048", [](auto& b) { putU32(b, 12, static_cast<uint32_t>(-2048)); }, false},
        {"first chunk past the end", [](auto& b) { putU32(b, 4, 0xFFFFFFF0u); }, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = KdvWriter(8, 4, 0).build();
        c.change(bytes);
        KdvDecoder d;
        EXPECT_EQ(d.openBytes(bytes), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(d.lastFrame(), -1) << c.name;
            EXPECT_FALSE(d.decodeNextFrame()) << c.name;
        }
    }
    KdvDecoder missing;
    EXPECT_FALSE(missing.open("no/such/video.kdv"));
}

TEST(KdvHeader, FramesPerSecondFromTheRateValue) {
    const std::pair<int32_t, int> cases[] = {{0, 15},  {8, 15},  {4, 30}, {1, 120},      {7, 17},
                                             {120, 1}, {121, 1}, {-4, 1}, {INT32_MIN, 1}};
    for (auto [rate, fps] : cases) {
        EXPECT_EQ(vtr::kdvFramesPerSecond(rate), fps) << rate;
        EXPECT_EQ(openVideo(KdvWriter(4, 4, rate)).framesPerSecond(), fps) << rate;
    }
}

// One frame of a 16×4 video (four blocks) after a first frame filled with colour 9.
struct BlockCase {
    const char* name;
    std::function<void(KdvFrameWriter&)> blocks;
    const char* rows[4];  // 16 pixels a row, hex digits
};

Pixels expectedPixels(const char* const rows[4]) {
    Pixels p;
    for (int r = 0; r < 4; ++r) {
        for (int x = 0; x < 16; ++x) {
            const char c = rows[r][x];
            p.push_back(static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10));
        }
    }
    return p;
}

TEST(KdvBlocks, EveryBlockTypeAndTheRepeatMemory) {
    const std::array<uint8_t, 16> ramp = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    const BlockCase cases[] = {
        {"four-colour rows pick two bits a pixel, lowest first",
         [](KdvFrameWriter& w) {
             w.fourColour({1, 2, 3, 4}, {0xE4, 0x1B, 0x00, 0xFF}).fill(5).fill(6).fill(7);
         },
         {"1234555566667777", "4321555566667777", "1111555566667777", "4444555566667777"}},
        {"two-colour: first index byte is rows 0 and 1",
         [](KdvFrameWriter& w) { w.twoColour(1, 2, 0x8421).fill(5).fill(6).fill(7); },
         {"2111555566667777", "1211555566667777", "1121555566667777", "1112555566667777"}},
        {"raw takes 18 bytes, the next block follows them",
         [&ramp](KdvFrameWriter& w) { w.raw(ramp, 3).fill(5).fill(6).fill(7); },
         {"1234555566667777", "5678555566667777", "1234555566667777", "5678555566667777"}},
        {"colour 0 keeps the previous frame",
         [](KdvFrameWriter& w) {
             w.fourColour({0, 2, 0, 4}, {0xE4, 0xE4, 0xE4, 0xE4})
                 .fill(0)
                 .twoColour(0, 3, 0xF0F0)
                 .raw({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
         },
         {"9294999999999191", "9294999933339191", "9294999999999191", "9294999933339191"}},
        {"repeat after a fill refills without bytes",
         [](KdvFrameWriter& w) { w.fill(5).repeat().repeat().fill(6); },
         {"5555555555556666", "5555555555556666", "5555555555556666", "5555555555556666"}},
        {"repeat after two-colour reads two index bytes",
         [](KdvFrameWriter& w) {
             const uint8_t idx[2] = {0x0F, 0x00};
             w.twoColour(1, 2, 0x0000).repeat(idx).fill(6).fill(7);
         },
         {"1111222266667777", "1111111166667777", "1111111166667777", "1111111166667777"}},
        {"repeat after four-colour reads four index bytes",
         [](KdvFrameWriter& w) {
             const uint8_t idx[4] = {0xFF, 0xAA, 0x55, 0x00};
             w.fourColour({1, 2, 3, 4}, {0, 0, 0, 0}).repeat(idx).fill(6).fill(7);
         },
         {"1111444466667777", "1111333366667777", "1111222266667777", "1111111166667777"}},
        {"a raw block leaves the memory at the block before it",
         [&ramp](KdvFrameWriter& w) {
             const uint8_t idx[4] = {0xE4, 0xE4, 0xE4, 0xE4};
             w.fourColour({1, 2, 3, 4}, {0, 0, 0, 0}).raw(ramp).repeat(idx).fill(7);
         },
         {"1111123412347777", "1111567812347777", "1111123412347777", "1111567812347777"}},
        {"bytes missing at the end read as 0",
         [](KdvFrameWriter& w) {
             const uint8_t cut[] = {0x00, 5, 6};  // type byte, two of four colours
             w.bytes(cut);
         },
         {"5555999999999999", "5555999999999999", "5555999999999999", "5555999999999999"}},
    };
    for (const BlockCase& c : cases) {
        KdvFrameWriter first;
        first.fill(9).repeat().repeat().repeat();
        KdvFrameWriter second;
        c.blocks(second);
        KdvWriter w(16, 4, 0);
        w.frame(first.payload()).frame(second.payload());
        KdvDecoder d = openVideo(w);
        ASSERT_TRUE(d.decodeNextFrame()) << c.name;
        ASSERT_TRUE(d.decodeNextFrame()) << c.name;
        EXPECT_EQ(d.lastFrame(), 1);
        EXPECT_EQ(d.frame(), expectedPixels(c.rows)) << c.name;
    }
}

TEST(KdvBlocks, TypeOneIsRawOnlyWhenItsFirstTwoBytesAreEqual) {
    // The same bytes after the type byte: 4, 4 makes a raw block of the 16 bytes after them;
    // 4, 5 a two-colour block of 4 bytes, after which the next block's type byte follows.
    for (bool equal : {true, false}) {
        // Type byte: block 0 of type 1, block 1 a fill.
        std::vector<uint8_t> payload = {0x09, 4,    static_cast<uint8_t>(equal ? 4 : 5),
                                        0xFF, 0xFF, 8};
        while (payload.size() < 19)
            payload.push_back(7);
        payload.push_back(9);
        KdvWriter w(4, 8, 0);
        w.frame(payload);
        KdvDecoder d = openVideo(w);
        ASSERT_TRUE(d.decodeNextFrame());
        if (equal) {
            EXPECT_EQ(d.frame()[0], 0xFF);  // the raw block's first pixel
            EXPECT_EQ(d.frame()[16], 9);    // the block after the 18 bytes
        } else {
            EXPECT_EQ(d.frame()[0], 5);
            EXPECT_EQ(d.frame()[16], 8);
        }
    }
}

TEST(KdvBlocks, RepeatMemoryIsAnOffsetThatOutlivesItsFrame) {
    // Right after open a repeat reads a four-colour table at payload offset 0: here the type
    // byte 0xFF and the first three index bytes.
    KdvWriter first(4, 4, 0);
    first.frame(std::vector<uint8_t>{0xFF, 0xE4, 0x00, 0xFF, 0xAA});
    KdvDecoder d = openVideo(first);
    ASSERT_TRUE(d.decodeNextFrame());
    EXPECT_EQ(d.frame(), (Pixels{0xFF, 0xE4, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0, 0, 0, 0}));

    // A two-colour table at offset 1 of frame 1; frame 2 starts with a repeat, which takes its
    // colours from offset 1 of frame 2's own payload.
    KdvFrameWriter a;
    a.twoColour(1, 2, 0xFFFF);
    std::vector<uint8_t> b = {0x03, 0xFF, 0x00};  // a repeat; index bytes 0xFF, 0x00
    KdvWriter w(4, 4, 0);
    w.frame(a.payload()).frame(b);
    KdvDecoder d2 = openVideo(w);
    ASSERT_TRUE(d2.decodeNextFrame());
    EXPECT_EQ(d2.frame(), Pixels(16, 2));
    EXPECT_EQ(d2.blockMemory().kind, 1);
    EXPECT_EQ(d2.blockMemory().offset, 1u);
    ASSERT_TRUE(d2.decodeNextFrame());
    // The table is b[1], b[2] = 0xFF, 0: rows 0 and 1 take colour 1 (0, kept), rows 2 and 3
    // colour 0xFF.
    Pixels expected(16, 2);
    std::fill(expected.begin() + 8, expected.end(), 0xFF);
    EXPECT_EQ(d2.frame(), expected);
}

KdvPalette rampPalette(int shift) {
    KdvPalette p{};
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = static_cast<uint8_t>(i);
        p[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        p[i * 3 + 2] = static_cast<uint8_t>((i + shift) & 0xFF);
    }
    return p;
}

TEST(KdvChunks, PalettesUnknownChunksAndTheEndOfTheList) {
    KdvFrameWriter fill3;
    fill3.fill(3);
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
    KdvWriter w(4, 4, 0);
    w.palette(rampPalette(0))
        .chunk("zVDK", junk)
        .frame(fill3.payload())
        .shortPalette(rampPalette(100), 767)
        .frame(fill3.payload())
        .palette(rampPalette(50))
        .chunk("JUNK", {})
        .frame(fill3.payload());
    std::vector<uint32_t> rgba(16);
    KdvDecoder d = openVideo(w);
    EXPECT_EQ(d.frameCount(), 3);
    const uint32_t expected[] = {0xFF000000u | (3u << 16) | (252u << 8) | 3u,    // first palette
                                 0xFF000000u | (3u << 16) | (252u << 8) | 3u,    // short: ignored
                                 0xFF000000u | (53u << 16) | (252u << 8) | 3u};  // replaced
    for (uint32_t value : expected) {
        ASSERT_TRUE(d.decodeNextFrame());
        d.convertFrame(rgba);
        EXPECT_EQ(rgba[5], value);
    }
    EXPECT_FALSE(d.decodeNextFrame());
    EXPECT_EQ(d.lastFrame(), 2);

    // A chunk of size below 8, or one reaching past the file, ends the list.
    for (uint32_t badSize : {0u, 7u, 1000u}) {
        KdvWriter t(4, 4, 0);
        t.frame(fill3.payload()).frame(fill3.payload()).frame(fill3.payload());
        std::vector<uint8_t> bytes = t.build();
        putU32(bytes, 28 + 10 + 4, badSize);  // the second frame chunk's size
        KdvDecoder cut;
        ASSERT_TRUE(cut.openBytes(bytes));
        EXPECT_TRUE(cut.decodeNextFrame());
        EXPECT_FALSE(cut.decodeNextFrame()) << badSize;
        EXPECT_EQ(cut.lastFrame(), 0);
    }
}

TEST(KdvSound, MonoStereoAndDataPastTheEnd) {
    const std::vector<uint8_t> l1 = {1, 2, 3}, l2 = {4, 5}, r1 = {200, 201};
    {
        KdvWriter w(4, 4, 0);
        w.monoSound(l1).monoSound(l2);
        KdvDecoder d = openVideo(w);
        EXPECT_EQ(d.leftSamples(), (Pixels{1, 2, 3, 4, 5}));
        EXPECT_EQ(d.rightSamples(), d.leftSamples());
    }
    {
        // Sub-blocks after the first go right; chunks append in file order.
        KdvWriter w(4, 4, 0);
        w.stereoSound(l1, r1).stereoSound(l2, r1);
        KdvDecoder d = openVideo(w);
        EXPECT_EQ(d.leftSamples(), (Pixels{1, 2, 3, 4, 5}));
        EXPECT_EQ(d.rightSamples(), (Pixels{200, 201, 200, 201}));
    }
    {
        // Mono data whose length reaches past the end of the file is not used; the chunk list
        // still goes on when the chunk itself fits.
        KdvWriter w(4, 4, 0);
        w.monoSound(l1).monoSound(l2);
        std::vector<uint8_t> bytes = w.build();
        putU32(bytes, 28 + 12, 1000);
        KdvDecoder d;
        ASSERT_TRUE(d.openBytes(bytes));
        EXPECT_EQ(d.leftSamples(), (Pixels{4, 5}));
    }
    {
        // A stereo sub-block past the end of the file ends that chunk's sequence.
        KdvWriter w(4, 4, 0);
        w.stereoSound(l1, r1);
        std::vector<uint8_t> bytes = w.build();
        putU32(bytes, 28 + 8 + 16 + 3 + 4, 0x7FFFFFFF);
        KdvDecoder d;
        ASSERT_TRUE(d.openBytes(bytes));
        EXPECT_EQ(d.leftSamples(), l1);
        EXPECT_EQ(d.rightSamples(), l1);
    }
    {
        // Mono chunks of 16 bytes each claiming the rest of the file: read as the Part's rule
        // gives it, they would repeat the same bytes far beyond the file's own size.
        std::vector<uint8_t> bytes = KdvWriter(4, 4, 0).build();
        const size_t chunks = 4000;
        for (size_t i = 0; i < chunks; ++i) {
            const size_t at = bytes.size();
            bytes.resize(at + 16, 0x80);
            std::memcpy(bytes.data() + at, "aVDK", 4);
            putU32(bytes, at + 4, 16);
            putU32(bytes, at + 12, static_cast<uint32_t>((chunks - i) * 16 - 24 + 8));
        }
        bytes.resize(bytes.size() + 8, 0x80);
        KdvDecoder d;
        ASSERT_TRUE(d.openBytes(bytes));
        EXPECT_LE(d.leftSamples().size(), bytes.size());
    }
}

TEST(KdvSound, AChannelPastTheLengthOfTheFramesSkipsTheVideo) {
    // The frames' length at their rate, rounded up, and 30 s more; never above the cap.
    constexpr uint64_t kMargin = 30 * 22050;
    struct Limit {
        int32_t frames;
        int fps;
        uint64_t samples;
    };
    const Limit limits[] = {
        {15, 15, 22050 + kMargin},   {1, 30, 735 + kMargin},
        {2, 15, 2940 + kMargin},     {0, 15, kMargin},
        {-5, 15, kMargin},           {0x7FFFFFFF, 1, vtr::kKdvMaxChannelSamples},
        {1'000'000, 15, vtr::kKdvMaxChannelSamples},
    };
    for (const Limit& l : limits) {
        EXPECT_EQ(vtr::kdvChannelSampleLimit(l.frames, l.fps), l.samples)
            << l.frames << " at " << l.fps;
    }

    // One second of frames at 15 a second: up to 31 s of sound per channel.
    const size_t limit = 22050 + kMargin;
    const auto oneSecond = [](KdvWriter& w) {
        for (int n = 0; n < 15; ++n) {
            KdvFrameWriter f;
            f.fill(1).repeat().repeat().repeat();
            w.frame(f.payload());
        }
    };
    struct Case {
        const char* name;
        std::function<void(KdvWriter&)> sound;
        bool opens;
    };
    const Case cases[] = {
        {"mono at the limit",
         [&](KdvWriter& w) { w.monoSound(Pixels(limit, 0x80)); },
         true},
        {"mono one sample over",
         [&](KdvWriter& w) { w.monoSound(Pixels(limit + 1, 0x80)); },
         false},
        {"over by the chunks together",
         [&](KdvWriter& w) { w.monoSound(Pixels(limit - 10, 0x80)).monoSound(Pixels(11, 0x80)); },
         false},
        {"the right channel over",
         [&](KdvWriter& w) {
             w.stereoSound(Pixels(100, 0x80), Pixels(limit / 2, 0x80))
                 .stereoSound(Pixels(100, 0x80), Pixels(limit / 2 + 2, 0x80));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdvWriter w(4, 4, 8);
        c.sound(w);
        oneSecond(w);
        KdvDecoder d;
        EXPECT_EQ(d.openBytes(w.build()), c.opens);
        EXPECT_EQ(d.isOpen(), c.opens);
        if (!c.opens) {
            // Nothing of the refused file is kept, and it plays no frame.
            EXPECT_TRUE(d.leftSamples().empty());
            EXPECT_TRUE(d.rightSamples().empty());
            EXPECT_FALSE(d.decodeNextFrame());
        }
    }

    // The same sound is fine for a video whose header claims ten seconds of frames.
    KdvWriter w(4, 4, 8);
    w.monoSound(Pixels(limit + 1, 0x80));
    oneSecond(w);
    w.setFrameCount(150);
    KdvDecoder d;
    EXPECT_TRUE(d.openBytes(w.build()));
    EXPECT_EQ(d.leftSamples().size(), limit + 1);
}

// Pictures of a 32×16 video: flat areas, a moving bar, a block of many colours and unchanged
// parts, so the encoder uses fills, two- and four-colour tables, raw blocks and repeats.
Pixels testPicture(int n) {
    Pixels p(32 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t v = y < 8 ? 10 : 20;
            if (x >= n * 3 % 28 && x < n * 3 % 28 + 3)
                v = 30;
            if (x < 4 && y < 4)
                v = static_cast<uint8_t>(40 + (x + y * 4 + n) % 16);
            if (x >= 16 && x < 20 && y >= 8 && y < 12)
                v = static_cast<uint8_t>(50 + (x + y + n) % 3);
            p[y * 32 + x] = v;
        }
    }
    return p;
}

TEST(KdvEncoder, DecodedFramesEqualThePicturesGiven) {
    KdvFrameEncoder enc(32, 16);
    KdvWriter w(32, 16, 4);
    w.palette(rampPalette(0));
    std::vector<Pixels> pictures;
    for (int n = 0; n < 12; ++n) {
        pictures.push_back(testPicture(n));
        const std::vector<uint8_t> payload = enc.encode(pictures.back());
        w.frame(payload);
        if (n == 5)
            w.monoSound(std::vector<uint8_t>(100, 0x90));
    }
    KdvDecoder d = openVideo(w);
    for (size_t n = 0; n < pictures.size(); ++n) {
        ASSERT_TRUE(d.decodeNextFrame());
        EXPECT_EQ(d.frame(), pictures[n]) << "frame " << n;
    }
    EXPECT_FALSE(d.decodeNextFrame());

    // Lossy: what the decoder shows is what the encoder says it shows, and the blocks of many
    // colours cost no more than a colour table.
    const KdvPalette palette = rampPalette(0);
    KdvFrameEncoder lossy(32, 16, &palette);
    KdvFrameEncoder exact(32, 16);
    KdvWriter lw(32, 16, 4);
    size_t lossyBytes = 0, exactBytes = 0;
    std::vector<Pixels> shown;
    for (int n = 0; n < 6; ++n) {
        const std::vector<uint8_t> payload = lossy.encode(testPicture(n));
        lossyBytes += payload.size();
        exactBytes += exact.encode(testPicture(n)).size();
        lw.frame(payload);
        shown.push_back(lossy.decoded());
    }
    EXPECT_LT(lossyBytes, exactBytes);
    KdvDecoder ld = openVideo(lw);
    for (const Pixels& s : shown) {
        ASSERT_TRUE(ld.decodeNextFrame());
        EXPECT_EQ(ld.frame(), s);
    }
}

}  // namespace
