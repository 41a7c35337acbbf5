// The packet authentication's primitives from the system's BCrypt.
// windows.h first: bcrypt.h uses its types.
#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <vector>

#include "platform/net_crypto.h"

namespace vtr::platform {

namespace {

// NTSTATUS is signed: success and informational codes are zero or above, warnings and errors have
// the top bit set and are negative.
constexpr bool succeeded(NTSTATUS status) {
    return status >= 0;
}

// The provider handles are opened once and kept for the process (BCrypt allows them to be used
// from any thread).
BCRYPT_ALG_HANDLE hmacProvider() {
    // The initializer runs once even when several threads arrive together. A failed opening is
    // kept as null and not tried again, so callers check for null each time.
    static BCRYPT_ALG_HANDLE handle = [] {
        BCRYPT_ALG_HANDLE h = nullptr;
        if (!succeeded(BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                   BCRYPT_ALG_HANDLE_HMAC_FLAG)))
            h = nullptr;
        return h;
    }();
    return handle;
}

}  // namespace

bool hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Sha256Digest& mac) {
    BCRYPT_ALG_HANDLE provider = hmacProvider();
    // BCrypt takes lengths as ULONG, 32 bits even in a 64-bit program, so larger spans are refused
    // before the casts.
    if (!provider || key.size() > ULONG_MAX || message.size() > ULONG_MAX)
        return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The HMAC flag given when the provider was opened is what makes this call accept a key. With
    // no object buffer passed, BCrypt allocates the memory itself. The const_cast is there for the
    // parameter type; the key is input.
    if (!succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                    static_cast<ULONG>(key.size()), 0)))
        return false;
    const bool ok =
        succeeded(BCryptHashData(hash, const_cast<PUCHAR>(message.data()),
                                 static_cast<ULONG>(message.size()), 0)) &&
        succeeded(BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0));
    // Reached whether or not the hashing worked, so the hash object is released on both paths.
    // When false is returned, mac must not be used.
    BCryptDestroyHash(hash);
    return ok;
}

bool pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                      uint32_t iterations, std::span<uint8_t> out) {
    BCRYPT_ALG_HANDLE provider = hmacProvider();
    if (!provider || password.size() > ULONG_MAX || salt.size() > ULONG_MAX ||
        out.size() > ULONG_MAX || iterations == 0)
        return false;
    // The provider serves as the pseudo-random function of PBKDF2 and therefore has to be the one
    // opened for HMAC.
    return succeeded(BCryptDeriveKeyPBKDF2(
        provider, const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
        const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations, out.data(),
        static_cast<ULONG>(out.size()), 0));
}

bool secureRandomBytes(std::span<uint8_t> out) {
    if (out.size() > ULONG_MAX)
        return false;
    // The system-preferred generator is selected by the flag, which requires the algorithm handle
    // to be null.
    return succeeded(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace vtr::platform
