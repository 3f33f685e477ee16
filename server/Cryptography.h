#pragma once

#include "engine/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zimbly::KeystileAsset {

// The few primitives of the school protocol that come from a cryptographic library: OpenSSL on
// the desktop and the server (CryptographyOpenSsl.cpp), the browser's WebCrypto in the web build
// (CryptographyWeb.cpp). WebCrypto answers through promises, in a later turn of the browser's
// event loop, so SHA-256 and RSA have a form that answers later (the ...Later functions): the
// request routine waits for it frame by frame. With OpenSSL those answer at once; in the web build
// the immediate forms fail with a reason that says so. Failure texts name what failed, never the data.

// A result that may arrive after the call that asked for it, always on the game thread (between
// frames in the browser). Copies share one result. Then() chains a conversion that runs as soon
// as the result is there; a result takes one Then().
template <typename T>
class Later {
public:
    struct State {
        std::optional<Result<T>> result;
        std::function<void()> whenReady;
        void Finish(Result<T> value) {
            if (result) return;
            result.emplace(std::move(value));
            if (auto next = std::exchange(whenReady, nullptr)) next();
        }
    };

    Later() : state(std::make_shared<State>()) {}
    static Later Now(Result<T> value) {
        Later later;
        later.state->Finish(std::move(value));
        return later;
    }

    bool Ready() const { return state->result.has_value(); }
    // Only once Ready().
    Result<T>& Get() { return *state->result; }
    // The producer's side.
    const std::shared_ptr<State>& Shared() const { return state; }

    template <typename U, typename F>
    Later<U> Then(F convert) const {
        Later<U> next;
        auto from = state;
        auto to = next.Shared();
        auto run = [from, to, convert = std::move(convert)]() mutable { to->Finish(convert(std::move(*from->result))); };
        if (Ready()) {
            run();
        } else {
            state->whenReady = std::move(run);
        }
        return next;
    }

private:
    std::shared_ptr<State> state;
};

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

// The same two, answering later where the library answers asynchronously (the browser). The
// input is copied: the caller's buffers may go before the answer comes.
Later<std::array<std::uint8_t, 32>> Sha256Later(std::span<const std::uint8_t> input);
Later<std::vector<std::uint8_t>> RsaOaepEncryptLater(std::span<const std::uint8_t> modulus,
                                                     std::span<const std::uint8_t> exponent,
                                                     std::span<const std::uint8_t> plain, int minimumModulusBits);

}  // namespace zimbly::KeystileAsset
