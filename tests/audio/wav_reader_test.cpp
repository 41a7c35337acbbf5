/*
 * Feeds readWav with WAV members built in memory and checks the samples it returns. The cases
 * cover the order, padding and false lengths of chunks, input that must be refused, and the
 * conversion of 8-bit, 16-bit and stereo data to mono floats. A refusal shows as an empty sample
 * list, so the tests look at that instead of an error code.
 */
#include <gtest/gtest.h>

#include "audio/wav_reader.h"
#include "datakit/sound_writer.h"

namespace vtr {
namespace {

using datakit::RiffWriter;
using datakit::wavFormat;

// WAV data is little-endian, so the low byte goes first whatever the host's order: −8192, or
// 0xE000, becomes 00 E0.
std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> out;
    for (int16_t v : values) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

// 20 frames, so that every good case is longer than 44 bytes.
std::vector<uint8_t> twentyFrames() {
    std::vector<uint8_t> d;
    for (int i = 0; i < 20; ++i) {
        // The values form a ramp up to 19 × 1024 = 19456, which fits 16 bits. Sample 1 is already
        // nonzero, so it shows a wrong width or byte order that a sample of 0 would hide.
        const auto v = pcm16({static_cast<int16_t>(i * 1024)});
        d.insert(d.end(), v.begin(), v.end());
    }
    return d;
}

TEST(WavReader, ReadsChunksTheWayTheGameDid) {
    const std::vector<uint8_t> odd = {1, 2, 3};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t samples;
        int rate;
    };
    const std::vector<uint8_t> data = twentyFrames();
    std::vector<Case> cases;
    cases.push_back(
        {"plain", RiffWriter().chunk("fmt ", wavFormat(11025, 1, 16)).chunk("data", data).build(),
         20, 11025});
    // A chunk of 3 bytes is followed by a pad byte. A reader that skipped just the 3 would look
    // for the next chunk's name one byte too early.
    cases.push_back({"odd chunk before fmt is padded",
                     RiffWriter()
                         .chunk("LIST", odd)
                         .chunk("fmt ", wavFormat(8000, 1, 16))
                         .chunk("data", data)
                         .build(),
                     20, 8000});
    cases.push_back(
        {"no fmt: 16-bit mono 22050", RiffWriter().chunk("data", data).build(), 20, 22050});
    // The data chunk claims more than the member holds: the rest of the member is the data,
    // and the half frame at its end is dropped.
    std::vector<uint8_t> cut = RiffWriter()
                                   .chunk("fmt ", wavFormat(22050, 1, 16))
                                   .chunkClaiming("data", data, 100000)
                                   .build();
    // The data is now 41 bytes: 20 frames of 2 bytes and one byte over.
    cut.push_back(0x7F);
    cases.push_back({"data cut at the member's end", cut, 20, 22050});
    // The late format, 8-bit stereo, also has 2 bytes a frame and would give 20 samples as well;
    // the rate and the value of sample 1 are what tell the two readings apart.
    cases.push_back({"data before fmt uses the defaults",
                     RiffWriter().chunk("data", data).chunk("fmt ", wavFormat(8000, 2, 8)).build(),
                     20, 22050});
    for (const Case& c : cases) {
        const WavSound s = readWav(c.bytes);
        EXPECT_EQ(s.samples.size(), c.samples) << c.what;
        EXPECT_EQ(s.rate, c.rate) << c.what;
        if (!s.samples.empty()) {
            EXPECT_FLOAT_EQ(s.samples[1], 1024.0f / 32768.0f) << c.what;
        }
    }
}

TEST(WavReader, RefusesWhatIsNotAPlayableWav) {
    const std::vector<uint8_t> data = twentyFrames();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> noRiff = RiffWriter().chunk("data", data).build();
    noRiff[0] = 'X';
    std::vector<uint8_t> shortMember = RiffWriter().chunk("data", pcm16({1, 2, 3, 4})).build();
    // The content is well formed and merely filled up with zeros to 44 bytes, so the length alone
    // is the reason to refuse it.
    shortMember.resize(44);
    // Two 12-bit channels make 3 bytes a frame, too few for two samples of 2 bytes. The rate
    // 0xFFFFFFF0 would turn negative in a signed 32-bit int, and adding to the length 0xFFFFFFFF
    // can wrap round in 32 bits, which must not lead the reader on to the data chunk behind it.
    const Case cases[] = {
        {"no RIFF", noRiff},
        {"44 bytes", shortMember},
        {"empty", {}},
        {"no data chunk",
         RiffWriter().chunk("fmt ", wavFormat(22050, 1, 16)).chunk("JUNK", data).build()},
        {"zero channels",
         RiffWriter().chunk("fmt ", wavFormat(22050, 0, 16)).chunk("data", data).build()},
        {"zero bits",
         RiffWriter().chunk("fmt ", wavFormat(22050, 1, 0)).chunk("data", data).build()},
        {"12-bit frames narrower than their samples",
         RiffWriter().chunk("fmt ", wavFormat(22050, 2, 12)).chunk("data", data).build()},
        {"rate 0", RiffWriter().chunk("fmt ", wavFormat(0, 1, 16)).chunk("data", data).build()},
        {"absurd rate",
         RiffWriter().chunk("fmt ", wavFormat(0xFFFFFFF0u, 1, 16)).chunk("data", data).build()},
        {"chunk length past the end",
         RiffWriter().chunkClaiming("JUNK", data, 0xFFFFFFFFu).chunk("data", data).build()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(readWav(c.bytes).samples.empty()) << c.what;
}

TEST(WavReader, EightBitAndStereoSamples) {
    // Unsigned 8-bit samples centre on 128, so 192 gives (192 − 128) / 128 = 0.5.
    const std::vector<uint8_t> eight(40, 192);
    const WavSound e =
        readWav(RiffWriter().chunk("fmt ", wavFormat(11025, 1, 8)).chunk("data", eight).build());
    ASSERT_EQ(e.samples.size(), 40u);
    EXPECT_FLOAT_EQ(e.samples[0], 0.5f);

    std::vector<uint8_t> stereo;
    for (int i = 0; i < 12; ++i) {
        // As floats these are 0.5 and −0.25, and their mean is 0.125. Each pair becomes one
        // sample, while channels keeps the source's count of 2.
        const auto f = pcm16({16384, -8192});
        stereo.insert(stereo.end(), f.begin(), f.end());
    }
    const WavSound s =
        readWav(RiffWriter().chunk("fmt ", wavFormat(44100, 2, 16)).chunk("data", stereo).build());
    ASSERT_EQ(s.samples.size(), 12u);
    EXPECT_FLOAT_EQ(s.samples[0], 0.125f);
    EXPECT_EQ(s.channels, 2);
}

}  // namespace
}  // namespace vtr
