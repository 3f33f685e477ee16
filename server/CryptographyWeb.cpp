#include "server/Cryptography.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace zimbly::KeystileAsset {

namespace {

constexpr const char* kUnavailable = "not available in this build (the web build is the Sampler edition, without the "
                                     "school protocol's cryptography)";

}  // namespace

void SecureWipe(void* data, std::size_t size) {
    // Stores through a volatile pointer are never left out, even to memory freed right after.
    volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

bool SameBytesInConstantTime(const void* a, const void* b, std::size_t size) {
    const volatile std::uint8_t* x = static_cast<const volatile std::uint8_t*>(a);
    const volatile std::uint8_t* y = static_cast<const volatile std::uint8_t*>(b);
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i) difference |= static_cast<std::uint8_t>(x[i] ^ y[i]);
    return difference == 0;
}

Status FillRandom(std::span<std::uint8_t> out) {
    // Emscripten's getentropy draws from the browser's crypto.getRandomValues, 256 bytes a call.
    for (std::size_t at = 0; at < out.size(); at += 256) {
        const std::size_t n = std::min<std::size_t>(256, out.size() - at);
        if (getentropy(out.data() + at, n) != 0) return Status::Failure("the browser's random source failed");
    }
    return Success();
}

Result<std::array<std::uint8_t, 32>> Sha256(std::span<const std::uint8_t>) {
    return Result<std::array<std::uint8_t, 32>>::Failure(std::string("SHA-256 is ") + kUnavailable);
}

Result<std::vector<std::uint8_t>> RsaOaepEncrypt(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                                                 std::span<const std::uint8_t>, int) {
    return Result<std::vector<std::uint8_t>>::Failure(std::string("RSA encryption is ") + kUnavailable);
}

}  // namespace zimbly::KeystileAsset
