#pragma once

#include "engine/Log.h"
#include "engine/Result.h"
#include "server/Cryptography.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zimbly::KeystileAsset {

// The cryptography of the school protocol. The server decrypts and encrypts with the same
// parameters, so every text form here must match it byte for byte:
//  - Rijndael with a 256-bit block and a 256-bit key, CBC, PKCS#7, over the UTF-8 of the text
//    followed by "<ENC_END>"; key and initialisation vector travel as Base64 (44 characters).
//  - RSA with OAEP padding (SHA-1, MGF1 with SHA-1) under the server's public key, which ships
//    as the text resource "PublicCertificate": Base64 modulus, "<CERTIFICATE_SEPARATOR>",
//    Base64 exponent, both big-endian.
//  - Passwords as the lower-case hexadecimal SHA-256 of their UTF-8.
// The key set lives in Keystile::Session(); this class keeps nothing but its settings.
//
// Secrets (key, initialisation vector, token, passwords, their hashes, decrypted payloads) never
// reach the log: failures are logged by what failed, and handed to the caller as a Result.
class Keystile_Security {
public:
    static constexpr std::string_view separator = "<DATA_SEPARATOR>";
    static constexpr std::string_view delimitor = "<ENCRYPTED_DATA_DELIMITOR>";
    static constexpr std::string_view endMarker = "<ENC_END>";
    static constexpr std::string_view certificateSeparator = "<CERTIFICATE_SEPARATOR>";
    static constexpr int keySize = 256;
    static constexpr int blockSize = 256;
    static constexpr int tokenSize = 128;
    static constexpr std::string_view stringCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789?#";
    // Public keys below this size are refused: they no longer protect the key set.
    static constexpr int minimumModulusBits = 2048;

    // Where readPublicCertificate finds the text resource of a given name.
    // FIXME: replace by the engine's text resources once they exist.
    using TextResourceReader = std::function<Result<std::string>(std::string_view name)>;
    static void SetTextResourceReader(TextResourceReader reader);

    // A new key set in the session: key and initialisation vector, token, and the public key
    // read again. Fails when any part came out empty; the parts that worked are kept.
    static Status PrepareSecurityInformation();
    // A fresh random 32-byte key and initialisation vector, as Base64. On failure the missing
    // part is "" and the log names it.
    static Status generateAESkeyAndIV(std::string& AES_Key, std::string& AES_IV);
    // A fresh token of tokenSize characters, or "" on failure.
    static Status generateToken(std::string& token);
    // Modulus and exponent from the resource "PublicCertificate"; a missing part is "".
    static Status readPublicCertificate(std::string& modulus, std::string& exponent);

    // Base64 of the RSA-OAEP encryption of the UTF-8 text under the session's public key.
    static Result<std::string> RSA_encrypt(std::string_view toBeEncrypted);
    // The same, answering later where the platform's cryptography does (the browser's); the
    // session's public key is read at the call.
    static Later<std::string> RSA_encryptLater(std::string_view toBeEncrypted);
    // Base64 of the Rijndael encryption of input + "<ENC_END>" under the session's key set.
    static Result<std::string> AES_encrypt(std::string_view input);
    // The decrypted text with every "<ENC_END>" removed. Fails on "", on text that is not
    // Base64, and on cipher text that does not decrypt under the session's key set. Byte
    // sequences that are not UTF-8 come back as U+FFFD.
    static Result<std::string> AES_decrypt(std::string_view input);

    // Lower-case hexadecimal SHA-256 of the UTF-8 of input (64 characters); "" for "".
    static std::string hash(std::string_view input);
    // The same, answering later where the platform's cryptography does; "" for "" and on failure.
    static Later<std::string> hashLater(std::string_view input);
    // `size` characters of stringCharacters, each drawn uniformly from the cryptographic random
    // source; "" for a size of 0 or less. Fails only when the random source does.
    static Result<std::string> randomString(int size);

    // The member of enumeration E named by value, ignoring case, or whose number value is;
    // spaces around value are ignored. E declares its members through
    // `EnumMembersOf(E)` (see Keystile_UserRole.h).
    template <typename E>
    static Result<E> ToEnum(std::string_view value);

    // Loads the scene of that name at the start of the next frame; logged when there is no
    // engine or the build has no such scene.
    static void Load(std::string_view sceneName);
};

template <typename E>
Result<E> Keystile_Security::ToEnum(std::string_view value) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    auto sameIgnoringCase = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [&](char x, char y) { return lower(x) == lower(y); });
    };

    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool isNumber = !value.empty() && error == std::errc() && end == value.data() + value.size();

    for (const auto& [name, member] : EnumMembersOf(E{})) {
        if (isNumber ? number == static_cast<std::int64_t>(member) : sameIgnoringCase(value, name)) {
            return member;
        }
    }
    // A number that is no member's value is refused too: an unnamed value is no valid role.
    // The value comes from a server answer: quote only its start, so a huge one cannot flood the log.
    constexpr std::size_t quoted = 40;
    std::string message = "ToEnum: \"" + std::string(value.substr(0, quoted)) + (value.size() > quoted ? "..." : "") +
                          "\" names no member of the enumeration";
    Log::Warning(message);
    return Result<E>::Failure(std::move(message));
}

}  // namespace zimbly::KeystileAsset
