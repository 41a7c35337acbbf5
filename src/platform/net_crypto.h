// The cryptographic primitives of network play, taken from the system's own implementation
// (BCrypt on Windows) or from OpenSSL's libcrypto (Linux): never written here. Both give the
// same standard algorithms, so a Windows and a Linux machine derive the same key from a join
// code and check each other's packets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vtr::platform {

using Sha256Digest = std::array<uint8_t, 32>;

// HMAC-SHA-256 (RFC 2104, FIPS 180-4) of message under key. False only when the system fails.
bool hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Sha256Digest& mac);

// PBKDF2 with HMAC-SHA-256 (RFC 8018) into out (any length).
bool pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                      uint32_t iterations, std::span<uint8_t> out);

// Bytes from the system's cryptographic random source.
bool secureRandomBytes(std::span<uint8_t> out);

}  // namespace vtr::platform
