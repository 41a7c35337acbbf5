// The join code of a session and the keys it gives. The host's machine draws the code from the
// system's random source and its player tells it to the others by voice or chat; every machine
// then derives the same packet key and session id from it with PBKDF2-HMAC-SHA-256. Knowing the
// code is what lets a machine into the session (docs/network.md weighs what that protects).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/packet.h"

namespace vtr::net {

// Ten letters of a 32-letter alphabet: 50 bits from the random source.
constexpr size_t kJoinCodeLength = 10;
// Digits and capitals without I, L, O and U, which are easily misread.
constexpr std::string_view kJoinCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Slow enough that trying codes against a captured packet costs real time per guess, quick
// enough (a fraction of a second) for the two moments it runs: hosting and joining.
constexpr uint32_t kJoinCodeIterations = 200000;

// A new code as the player reads it ("ABCDE-12345"); nothing when the random source fails.
std::optional<std::string> generateJoinCode();
// The code's ten letters from what a player typed: case, spaces and dashes do not matter, and
// O, I and L are read as 0, 1 and 1. Nothing when it is not a code.
std::optional<std::string> normalizeJoinCode(std::string_view typed);
// The ten letters as "ABCDE-12345".
std::string formatJoinCode(std::string_view letters);
// The packet key and session id of a code (typed in any of the accepted ways).
std::optional<SessionKeys> deriveSessionKeys(std::string_view code,
                                             uint32_t iterations = kJoinCodeIterations);

}  // namespace vtr::net
