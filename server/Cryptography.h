#pragma once

#include "engine/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zimbly::KeystileAsset {

// The few primitives of the school protocol that come from a cryptographic library: OpenSSL on
// the desktop and the server (CryptographyOpenSsl.cpp). The web build has no OpenSSL; there
// (CryptographyWeb.cpp) randomness comes from the browser and the rest fails with a reason that
// says the build has none, so a school login on the web fails clearly instead of sending
// anything readable. Failure texts name what failed, never the data.

// Overwrites the bytes where they are, in a way the compiler cannot leave out.
void SecureWipe(void* data, std::size_t size);
// Whether both hold the same bytes, in a time that does not depend on where they differ.
bool SameBytesInConstantTime(const void* a, const void* b, std::size_t size);
// Fills `out` from the system's cryptographic random source.
Status FillRandom(std::span<std::uint8_t> out);
Result<std::array<std::uint8_t, 32>> Sha256(std::span<const std::uint8_t> input);
// RSA with OAEP padding (SHA-1, MGF1 with SHA-1) of `plain` under the public key of the big-endian
// modulus and exponent. Refuses a modulus below `minimumModulusBits` or even, and an exponent
// that is even, below 3 or not below the modulus.
Result<std::vector<std::uint8_t>> RsaOaepEncrypt(std::span<const std::uint8_t> modulus,
                                                 std::span<const std::uint8_t> exponent,
                                                 std::span<const std::uint8_t> plain, int minimumModulusBits);

}  // namespace zimbly::KeystileAsset
