#include "server/Cryptography.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

// The browser's WebCrypto (crypto.subtle) answers through promises. Each question gets a ticket;
// the page keeps the answer's bytes under it until the game takes them (ZimblyWebCryptoAnswered
// below), so no memory of the game's is written from outside a call of the game's.
// crypto.subtle exists only on pages the browser counts as secure (https, or localhost): on any
// other the answer is a failure that says so.

EM_JS(void, ZimblyWebCryptoAsk, (int ticket, int kind, const std::uint8_t* a, int aSize, const std::uint8_t* b,
                                 int bSize, const std::uint8_t* c, int cSize), {
    var answers = Module.zimblyCryptoAnswers || (Module.zimblyCryptoAnswers = {});
    var copy = function(at, size) { return HEAPU8.slice(at, at + size); };
    var first = copy(a, aSize), second = copy(b, bSize), third = copy(c, cSize);
    var done = function(ok, bytes) {
        answers[ticket] = bytes;
        _ZimblyWebCryptoAnswered(ticket, ok ? 1 : 0, bytes.length);
    };
    var failed = function(error) {
        done(false, new TextEncoder().encode(error && error.message ? (error.name + ': ' + error.message) : String(error)));
    };
    var subtle = self.crypto && self.crypto.subtle;
    if (!subtle) {
        failed('this page is not one the browser counts as secure (https, or this computer), so it offers no cryptography');
        return;
    }
    // JWK wants unpadded base64url of the big-endian numbers.
    var base64url = function(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
        return btoa(text).replace(/[+]/g, '-').replace(/[/]/g, '_').replace(/=+$/, "");
    };
    var work;
    if (kind === 0) {
        work = subtle.digest('SHA-256', first);
    } else {
        var jwk = {kty: 'RSA', n: base64url(first), e: base64url(second), alg: 'RSA-OAEP', ext: true};
        work = subtle.importKey('jwk', jwk, {name: 'RSA-OAEP', hash: 'SHA-1'}, false, ['encrypt'])
            .then(function(key) { return subtle.encrypt({name: 'RSA-OAEP'}, key, third); });
    }
    work.then(function(result) { done(true, new Uint8Array(result)); }, failed);
});

EM_JS(void, ZimblyWebCryptoTake, (int ticket, std::uint8_t* into), {
    var answers = Module.zimblyCryptoAnswers;
    HEAPU8.set(answers[ticket], into);
    delete answers[ticket];
});

namespace zimbly::KeystileAsset {

namespace {

constexpr const char* kLaterOnly = "is answered later in the browser (use the ...Later form)";

using Digest = std::array<std::uint8_t, 32>;
using Bytes = std::vector<std::uint8_t>;

// What waits for the browser's answer, by ticket. One kind of result per question.
struct Waiting {
    std::shared_ptr<Later<Digest>::State> digest;
    std::shared_ptr<Later<Bytes>::State> bytes;
};

std::map<int, Waiting>& Questions() {
    static std::map<int, Waiting> questions;
    return questions;
}

int Ask(Waiting waiting, int kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
        std::span<const std::uint8_t> c) {
    static int next = 0;
    const int ticket = ++next;
    Questions().emplace(ticket, std::move(waiting));
    ZimblyWebCryptoAsk(ticket, kind, a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                       c.data(), static_cast<int>(c.size()));
    return ticket;
}

// The same checks as on the desktop, before the browser sees the key: a key unfit to carry the
// key set is refused whatever the browser would accept.
std::string KeyFault(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent,
                     int minimumModulusBits) {
    auto significant = [](std::span<const std::uint8_t> number) {
        std::size_t first = 0;
        while (first < number.size() && number[first] == 0) ++first;
        return number.subspan(first);
    };
    auto bitsOf = [](std::span<const std::uint8_t> number) {
        if (number.empty()) return 0;
        int bits = static_cast<int>(number.size() - 1) * 8;
        for (unsigned top = number[0]; top != 0; top >>= 1) ++bits;
        return bits;
    };
    const auto n = significant(modulus);
    const auto e = significant(exponent);
    const int bits = bitsOf(n);
    if (bits < minimumModulusBits || (n.back() & 1) == 0) {
        return "the public modulus has " + std::to_string(bits) + " bits; an odd modulus of at least " +
               std::to_string(minimumModulusBits) + " bits is needed";
    }
    const bool belowModulus = e.size() < n.size() || (e.size() == n.size() && std::lexicographical_compare(e.begin(), e.end(), n.begin(), n.end()));
    if (bitsOf(e) < 2 || (e.back() & 1) == 0 || !belowModulus) {
        return "the public exponent is not an odd number from 3 up to the modulus";
    }
    return "";
}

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

Result<Digest> Sha256(std::span<const std::uint8_t>) {
    return Result<Digest>::Failure(std::string("SHA-256 ") + kLaterOnly);
}

Result<Bytes> RsaOaepEncrypt(std::span<const std::uint8_t>, std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                             int) {
    return Result<Bytes>::Failure(std::string("RSA encryption ") + kLaterOnly);
}

Later<Digest> Sha256Later(std::span<const std::uint8_t> input) {
    Later<Digest> later;
    Ask(Waiting{later.Shared(), nullptr}, 0, input, {}, {});
    return later;
}

Later<Bytes> RsaOaepEncryptLater(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent,
                                 std::span<const std::uint8_t> plain, int minimumModulusBits) {
    if (std::string fault = KeyFault(modulus, exponent, minimumModulusBits); !fault.empty()) {
        return Later<Bytes>::Now(Result<Bytes>::Failure(std::move(fault)));
    }
    Later<Bytes> later;
    Ask(Waiting{nullptr, later.Shared()}, 1, modulus, exponent, plain);
    return later;
}

}  // namespace zimbly::KeystileAsset

using zimbly::KeystileAsset::Questions;

extern "C" EMSCRIPTEN_KEEPALIVE void ZimblyWebCryptoAnswered(int ticket, int ok, int size) {
    auto found = Questions().find(ticket);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(0, size)));
    ZimblyWebCryptoTake(ticket, bytes.data());
    if (found == Questions().end()) return;
    zimbly::KeystileAsset::Waiting waiting = std::move(found->second);
    Questions().erase(found);
    const std::string reason = ok ? std::string() : "the browser's cryptography failed: " + std::string(bytes.begin(), bytes.end());
    if (waiting.digest) {
        if (!ok || bytes.size() != 32) {
            waiting.digest->Finish(zimbly::Result<std::array<std::uint8_t, 32>>::Failure(
                ok ? "SHA-256 gave " + std::to_string(bytes.size()) + " bytes" : reason));
        } else {
            std::array<std::uint8_t, 32> digest{};
            std::copy(bytes.begin(), bytes.end(), digest.begin());
            zimbly::KeystileAsset::SecureWipe(bytes.data(), bytes.size());
            waiting.digest->Finish(digest);
        }
    } else if (waiting.bytes) {
        if (!ok) {
            waiting.bytes->Finish(zimbly::Result<std::vector<std::uint8_t>>::Failure(reason));
        } else {
            waiting.bytes->Finish(std::move(bytes));
        }
    }
}
