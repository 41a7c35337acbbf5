/*
 * Checks how a program image is accepted and how texts, numbers and byte ranges are read from it
 * by offset. Each test fills an ImageWriter, builds its bytes and hands them to LegacyImage,
 * either directly or through a temporary file. The reads need no bounds check by the caller:
 * beyond the end, numbers and bytes read as zero and texts as empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "data/legacy_image.h"
#include "datakit/image_writer.h"

namespace {

using datakit::ImageWriter;
using vtr::LegacyImage;

TEST(LegacyImage, ValidityNeedsSizeAboveLimitAndEverySignatureByte) {
    struct Case {
        const char* what;
        size_t size;
        int flipSignatureByte;  // -1: none
        bool valid;
    };
    // The size must exceed 0x8A000, so the limit itself is refused and one byte more is accepted.
    // Flipping byte 0, 4 or 8 of the signature would catch a comparison that starts late or stops
    // early.
    const Case cases[] = {
        {"smallest valid size", 0x8A001, -1, true},
        {"exactly the limit", 0x8A000, -1, false},
        {"first signature byte differs", 0x8A001, 0, false},
        {"middle signature byte differs", 0x8A001, 4, false},
        {"last signature byte differs", 0x8A001, 8, false},
    };
    for (const Case& c : cases) {
        ImageWriter w(c.size);
        if (c.flipSignatureByte >= 0) {
            // The signature byte is flipped inside the writer before the image is built. XOR with
            // 0x20 changes one bit, so the result differs whatever the byte was.
            const uint32_t at =
                ImageWriter::kSignatureOffset + static_cast<uint32_t>(c.flipSignatureByte);
            w.putU8(at, static_cast<uint8_t>(w.bytes()[at] ^ 0x20));
        }
        LegacyImage image;
        EXPECT_EQ(image.assign(w.build()), c.valid) << c.what;
        EXPECT_EQ(image.size(), c.size) << c.what << ": content replaced either way";
    }
}

TEST(LegacyImage, TextStopsAtZeroOrEndOfImage) {
    ImageWriter w;
    w.putText(0x1000, "PRIMARY OBJECTIVE");
    w.putU8(0x2000, 0);
    const size_t end = w.size();
    const char tail[] = {'E', 'N', 'D'};
    // The three letters fill the very last bytes, with no terminating zero after them. Only the
    // image's size can stop the read.
    w.putBytes(static_cast<uint32_t>(end - 3),
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tail), 3));
    LegacyImage image;
    ASSERT_TRUE(image.assign(w.build()));

    EXPECT_EQ(image.textAt(0x1000), "PRIMARY OBJECTIVE");
    EXPECT_EQ(image.textAt(0x2000), "");
    EXPECT_EQ(image.textAt(static_cast<uint32_t>(end - 3)), "END");
    // An offset equal to the size is the first one outside the image, and it gives an empty text
    // just as the far larger one below does.
    EXPECT_EQ(image.textAt(static_cast<uint32_t>(end)), "");
    EXPECT_EQ(image.textAt(0xFFFFFFFFu), "");
}

TEST(LegacyImage, ReadsPastTheEndGiveZero) {
    ImageWriter w;
    const auto end = static_cast<uint32_t>(w.size());
    w.putU32(0x100, 0xA1B2C3D4u);
    // Stored low byte first, so the last two bytes of the image are 0xEF and 0xBE.
    w.putU16(end - 2, 0xBEEF);
    LegacyImage image;
    ASSERT_TRUE(image.assign(w.build()));

    EXPECT_EQ(image.u32At(0x100), 0xA1B2C3D4u);
    EXPECT_EQ(image.i32At(0x100), static_cast<int32_t>(0xA1B2C3D4u));
    EXPECT_EQ(image.u16At(end - 2), 0xBEEF);
    EXPECT_EQ(image.u32At(end - 2), 0u);  // straddles the end
    // In 32-bit arithmetic this offset plus 4 wraps to 2, which would look like a position inside
    // the image.
    EXPECT_EQ(image.u32At(0xFFFFFFFEu), 0u);
    EXPECT_EQ(image.u8At(end), 0);
    // Unlike u32At, which gives 0 for the whole value when it straddles the end, bytesAt keeps the
    // two bytes that exist and fills the rest with zeros.
    const std::vector<uint8_t> straddle = image.bytesAt(end - 2, 4);
    EXPECT_EQ(straddle, (std::vector<uint8_t>{0xEF, 0xBE, 0, 0}));
}

TEST(LegacyImage, LoadReadsFileAndFailsWhenMissing) {
    // The random suffix keeps test runs that share the temporary directory from using each other's
    // files.
    const auto dir =
        std::filesystem::temp_directory_path() /
        (std::string("vtr_legacy_image_test") + "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "VTR_decrypted.bin").string();
    ImageWriter w;
    w.putText(0x222AE, "MISSION COMPLETE");
    ASSERT_TRUE(w.writeFile(path));

    LegacyImage image;
    EXPECT_TRUE(image.load(path));
    EXPECT_EQ(image.textAt(0x222AE), "MISSION COMPLETE");
    // Loading a missing file into an image that already holds content shows both the failure and
    // that the earlier content survives it.
    EXPECT_FALSE(image.load((dir / "absent.bin").string()));
    EXPECT_EQ(image.textAt(0x222AE), "MISSION COMPLETE")
        << "a file that does not open keeps the content";
    std::filesystem::remove_all(dir);
}

}  // namespace
