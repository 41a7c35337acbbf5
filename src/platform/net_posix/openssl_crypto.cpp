// The packet authentication's primitives from OpenSSL's libcrypto.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/net_crypto.h"

namespace vtr::platform {

bool hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message, Sha256Digest& mac) {
    // The key length goes to OpenSSL as an int, so a longer key is refused instead of being cut by
    // the cast.
    if (key.size() > INT_MAX)
        return false;
    unsigned int length = 0;
    // HMAC() returns null on failure; the length check also makes sure that all 32 bytes of mac
    // were written.
    return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(),
                message.size(), mac.data(), &length) != nullptr &&
           length == mac.size();
}

bool pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                      uint32_t iterations, std::span<uint8_t> out) {
    // Every length and the iteration count are passed as int: an unchecked count of 4294967295
    // would turn into -1.
    if (password.size() > INT_MAX || salt.size() > INT_MAX || out.size() > INT_MAX ||
        iterations == 0 || iterations > INT_MAX)
        return false;
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                             static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

bool secureRandomBytes(std::span<uint8_t> out) {
    if (out.size() > INT_MAX)
        return false;
    // RAND_bytes can return -1 as well as 0 on failure, so the result is compared with 1 and not
    // taken as a truth value.
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace vtr::platform
