/*
 * Checks that little-endian reads decode correctly, and that a read past the end fails without
 * changing the output or the position.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/byte_reader.h"

namespace {

TEST(ByteReader, ReadsLittleEndianAndRefusesToPassTheEnd) {
    const std::vector<uint8_t> bytes = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
    vtr::ByteReader r(bytes);
    uint8_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    ASSERT_TRUE(r.u8(a));
    ASSERT_TRUE(r.u16(b));
    ASSERT_TRUE(r.u32(c));
    EXPECT_EQ(a, 0x01);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, 0x12345678u);
    EXPECT_EQ(r.remaining(), 1u);

    c = 7;
    EXPECT_FALSE(r.u32(c));
    EXPECT_EQ(c, 7u) << "a failed read leaves its output alone";
    EXPECT_EQ(r.position(), 7u) << "and the position";
    std::span<const uint8_t> view;
    // One byte is left, so two are refused; the next call still gets that byte, so the refusal
    // consumed nothing.
    EXPECT_FALSE(r.bytes(2, view));
    EXPECT_TRUE(r.bytes(1, view));
    EXPECT_EQ(view.size(), 1u);
    // The end itself is a valid position, one past it is not.
    EXPECT_TRUE(r.seek(bytes.size()));
    EXPECT_FALSE(r.seek(bytes.size() + 1));

    uint32_t v = 0;
    EXPECT_TRUE(vtr::readU32LE(bytes, 4, v));
    EXPECT_FALSE(vtr::readU32LE(bytes, 5, v));
    // Adding 4 to this offset would wrap to 2 and seem in range.
    EXPECT_FALSE(vtr::readU32LE(bytes, SIZE_MAX - 1, v)) << "offset near the top does not wrap";
    uint16_t h = 0;
    EXPECT_FALSE(vtr::readU16LE(bytes, SIZE_MAX, h));
    int32_t s = 0;
    EXPECT_TRUE(vtr::readI32LE(bytes, 4, s));
    EXPECT_EQ(s, static_cast<int32_t>(0xFF123456u));
}

}  // namespace
