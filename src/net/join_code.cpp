/*
 * Draws join codes, cleans up typed ones and turns them into session keys. deriveSessionKeys
 * normalizes its input first, so every accepted spelling of a code leads to the same ten letters
 * and the same keys. A failure of the random source, the parsing or the key derivation comes back
 * as an empty optional.
 */
#include "net/join_code.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/net_crypto.h"

namespace vtr::net {

namespace {

// Fixed, since the code is the only thing the machines share beforehand; the code's own entropy
// is what a precomputed table would have to cover.
constexpr std::string_view kKeySalt = "vtrnative lockstep session key v1";

}  // namespace

std::optional<std::string> generateJoinCode() {
    std::array<uint8_t, kJoinCodeLength> random{};
    if (!platform::secureRandomBytes(random))
        return std::nullopt;
    std::string letters;
    // 256 is a multiple of 32: the low five bits of a random byte are uniform.
    for (uint8_t b : random)
        letters.push_back(kJoinCodeAlphabet[b & 31]);
    return formatJoinCode(letters);
}

std::optional<std::string> normalizeJoinCode(std::string_view typed) {
    std::string letters;
    for (char c : typed) {
        if (c == ' ' || c == '-')
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // Comes after the change to capitals, so o, i and l are covered too. U has no replacement
        // and is refused by the alphabet check.
        if (c == 'O')
            c = '0';
        else if (c == 'I' || c == 'L')
            c = '1';
        if (kJoinCodeAlphabet.find(c) == std::string_view::npos)
            return std::nullopt;
        letters.push_back(c);
        // Gives up at the eleventh letter, so a long input cannot grow the string further.
        if (letters.size() > kJoinCodeLength)
            return std::nullopt;
    }
    if (letters.size() != kJoinCodeLength)
        return std::nullopt;
    return letters;
}

std::string formatJoinCode(std::string_view letters) {
    // substr clamps its count, so five letters or fewer come back whole and without a dash.
    std::string out(letters.substr(0, 5));
    if (letters.size() > 5) {
        out.push_back('-');
        out.append(letters.substr(5));
    }
    return out;
}

std::optional<SessionKeys> deriveSessionKeys(std::string_view code, uint32_t iterations) {
    const std::optional<std::string> letters = normalizeJoinCode(code);
    if (!letters)
        return std::nullopt;
    // One derivation yields both values: bytes 0 to 31 become the MAC key, bytes 32 to 39 the
    // session id.
    std::array<uint8_t, 40> derived{};
    const auto* password = reinterpret_cast<const uint8_t*>(letters->data());
    const auto* salt = reinterpret_cast<const uint8_t*>(kKeySalt.data());
    if (!platform::pbkdf2HmacSha256({password, letters->size()}, {salt, kKeySalt.size()},
                                    iterations, derived))
        return std::nullopt;
    SessionKeys keys;
    std::copy(derived.begin(), derived.begin() + 32, keys.macKey.begin());
    // Built by shifts, lowest byte first, so machines of either byte order get the same id: bytes
    // 01 02 followed by zeros contribute 0x0201.
    for (int i = 0; i < 8; ++i)
        keys.sessionId |= uint64_t{derived[static_cast<size_t>(32 + i)]} << (8 * i);
    return keys;
}

}  // namespace vtr::net
