// The platform's primitives against the published test vectors, so the Linux and the Windows
// build are known to compute the same thing: HMAC-SHA-256 (RFC 4231) and PBKDF2-HMAC-SHA-256
// (RFC 7914, section 11), and the join code's own key derivation against a fixed result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/join_code.h"
#include "platform/net_crypto.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string hex(std::span<const uint8_t> b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t v : b) {
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return out;
}

TEST(NetCrypto, HmacSha256MatchesRfc4231) {
    struct Case {
        std::vector<uint8_t> key;
        std::vector<uint8_t> data;
        const char* mac;
    };
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(20, 0x0b), bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytes("Jefe"), bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        // A key longer than the hash's block is hashed first (test case 6).
        {std::vector<uint8_t>(131, 0xaa),
         bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        vtr::platform::Sha256Digest mac{};
        ASSERT_TRUE(vtr::platform::hmacSha256(c.key, c.data, mac));
        EXPECT_EQ(hex(mac), c.mac);
    }
}

TEST(NetCrypto, Pbkdf2HmacSha256MatchesRfc7914) {
    std::vector<uint8_t> out(64);
    ASSERT_TRUE(vtr::platform::pbkdf2HmacSha256(bytes("passwd"), bytes("salt"), 1, out));
    EXPECT_EQ(hex(out),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    ASSERT_TRUE(vtr::platform::pbkdf2HmacSha256(bytes("Password"), bytes("NaCl"), 80000, out));
    EXPECT_EQ(hex(out),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(NetCrypto, JoinCodeGivesTheSameKeysOnEveryMachine) {
    // What every build must derive from this code: a machine that differs cannot join.
    const std::optional<vtr::net::SessionKeys> keys = vtr::net::deriveSessionKeys("abcde-12345");
    ASSERT_TRUE(keys);
    EXPECT_EQ(hex(keys->macKey),
              "5840e4d392757a3357166f1843f2f788d89472faf8202fd7d4095f04d5430a1b");
    EXPECT_EQ(keys->sessionId, 0xd6d0d2684ec2c068ull);
}

TEST(NetCrypto, RandomBytesAreNotRepeated) {
    std::vector<uint8_t> a(32), b(32);
    ASSERT_TRUE(vtr::platform::secureRandomBytes(a));
    ASSERT_TRUE(vtr::platform::secureRandomBytes(b));
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<uint8_t>(32, 0));
}

}  // namespace
