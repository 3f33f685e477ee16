/*
 * Keeps the secrets of one session and does the cryptography with them. PrepareSecurityInformation
 * fills Keystile::Session() with a key set, a token and the server's public key, mostly as Base64
 * text; the encrypting and decrypting methods decode what they need from there on each call, so
 * preparation has to come first, and the resource reader has to be set before that. Failures are
 * logged where they arise and travel up as Result or Status. Temporary buffers that held secret
 * bytes are wiped before they are let go.
 */
#include "server/Keystile_Security.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/Base64.h"
#include "server/Cryptography.h"
#include "server/Keystile.h"
#include "server/Rijndael.h"

#include <array>
#include <memory>
#include <vector>

namespace zimbly::KeystileAsset {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sizes are declared in bits and used here in bytes, so 256 bits become 32.
constexpr std::size_t keyBytes = Keystile_Security::keySize / 8;
constexpr std::size_t blockBytes = Keystile_Security::blockSize / 8;
constexpr std::string_view certificateResource = "PublicCertificate";

// A static inside the function is built on first use, so a reader can be set even while other
// globals are still being constructed. It stays empty until then, which readPublicCertificate
// checks before calling it.
Keystile_Security::TextResourceReader& ResourceReader() {
    static Keystile_Security::TextResourceReader reader;
    return reader;
}

// The span borrows the text's memory without copying, so the text must outlive its use.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

template <typename Container>
void Wipe(Container& secret) {
    // The length is counted in bytes, not elements. The container keeps its size, so a caller that
    // needs it empty has to assign to it afterwards.
    SecureWipe(secret.data(), secret.size() * sizeof(secret[0]));
}

// Logs the failure and hands the same text to the caller.
template <typename T>
Result<T> Fail(std::string message) {
    // Logging comes first because the next line moves the message away.
    Log::Error(message);
    return Result<T>::Failure(std::move(message));
}

// The session's Rijndael key set, decoded and checked. Wiped when it goes.
struct SessionKeySet {
    Rijndael cipher;
    std::array<std::uint8_t, blockBytes> iv{};
    // Declaring a destructor leaves the struct without an implicit move, so returning it copies,
    // and each copy wipes its own vector when it dies.
    ~SessionKeySet() { Wipe(iv); }
};

// Decodes the session's texts anew on each call, so a key set replaced in the session takes effect
// with the next operation. The operation's name only prefixes the error messages.
Result<SessionKeySet> ReadSessionKeySet(std::string_view operation) {
    const Keystile_Session& session = Keystile::Session();
    const std::string prefix = std::string(operation) + ": ";
    // Empty texts are also what generateAESkeyAndIV leaves behind when the random source fails, so
    // that case ends here too.
    if (session.AES_Key.empty() || session.AES_IV.empty()) {
        return Fail<SessionKeySet>(prefix + "the session has no key set");
    }
    // Both parts are decoded before either is judged, so that release can wipe a good one when the
    // other is bad.
    auto key = Base64Decode(session.AES_Key);
    auto iv = Base64Decode(session.AES_IV);
    auto release = [&] {
        if (key) Wipe(*key);
        if (iv) Wipe(*iv);
    };
    std::string fault;
    // The exact sizes matter further down: the cipher is created without a recoverable error path,
    // and the vector is copied into a fixed array of blockBytes that a longer one would overrun.
    if (!key || key->size() != keyBytes) {
        fault = "the session's key is not " + std::to_string(keyBytes) + " bytes of Base64";
    } else if (!iv || iv->size() != blockBytes) {
        fault = "the session's initialisation vector is not " + std::to_string(blockBytes) + " bytes of Base64";
    }
    if (!fault.empty()) {
        release();
        return Fail<SessionKeySet>(prefix + fault);
    }
    auto cipher = Rijndael::Create(*key, blockBytes);
    ZIMBLY_ASSERT(cipher.ok() && "the protocol's key and block sizes are Rijndael sizes");
    SessionKeySet keySet{*cipher, {}};
    std::copy(iv->begin(), iv->end(), keySet.iv.begin());
    // The decoded copies may be wiped only now, after the cipher and the array have taken what
    // they need.
    release();
    return keySet;
}

// The bytes read as UTF-8: each maximal ill-formed part becomes U+FFFD, as the platform's
// decoders do, so that what leaves here is always valid text. `replaced` counts them.
std::string ToValidUtf8(std::span<const std::uint8_t> bytes, std::size_t& replaced) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    replaced = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte (RFC 3629 section 4),
        // which excludes overlong forms, surrogates and values above U+10FFFF.
        std::size_t length = 0;
        // Defaults for the second byte; some lead bytes narrow them. E0 80 80 is overlong: low
        // becomes A0, so 80 does not fit, E0 is replaced alone, and each 80 is then replaced as an
        // invalid lead, which counts three.
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) length = 3, low = 0xA0;
        else if (lead == 0xED) length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) length = 4, low = 0x90;
        else if (lead == 0xF4) length = 4, high = 0x8F;
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;

        // Starting at 1 guarantees progress, since the lead byte is consumed even when it is
        // invalid and length stays 0.
        std::size_t taken = 1;
        while (length != 0 && taken < length && i + taken < bytes.size()) {
            const std::uint8_t next = bytes[i + taken];
            const bool fits = taken == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            if (!fits) break;
            ++taken;
        }
        // A sequence cut short by a wrong byte or the end of input gives one replacement for the
        // part that fitted. E2 82 41 takes two bytes, writes one U+FFFD, and 41 is then read as
        // the letter A.
        if (length != 0 && taken == length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        } else {
            text.append(replacement);
            ++replaced;
        }
        i += taken;
    }
    return text;
}

// Every occurrence, left to right, as the server removes them; what the removal joins together
// is not looked at again.
std::string RemoveAll(std::string_view text, std::string_view marker) {
    // The marker must not be empty, or the search would never advance. With the marker "<x>", the
    // text "a<<x>x>b" gives "a<x>b": the match at index 2 is dropped and the search resumes at
    // index 5, behind it.
    std::string kept;
    kept.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, from)) {
        kept.append(text.substr(from, at - from));
        from = at + marker.size();
    }
    kept.append(text.substr(from));
    return kept;
}

// Returns a view into the caller's text. Text made only of blanks becomes empty, which
// readPublicCertificate then treats as a missing part.
std::string_view TrimSpaces(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The lower-case hexadecimal character of a nibble, computed rather than looked up: the digest
// of a password is a secret.
char HexCharacter(unsigned nibble) {
    const int n = static_cast<int>(nibble);
    // For 0 to 9 the shifted difference is 0 and adds nothing. For 11, 9 - 11 is -2, the shift
    // makes it -1, the mask lets 39 through, and 48 + 11 + 39 is 98, the letter b.
    return static_cast<char>('0' + n + (((9 - n) >> 8) & ('a' - '0' - 10)));
}

// The lower-case hexadecimal text of a digest; "" when there is none, which makes the server
// refuse the login (only a broken library, or an immediate call in the browser, gets there).
std::string HexDigest(Result<std::array<std::uint8_t, 32>> digest) {
    if (!digest) {
        Log::Error("hash: " + digest.error());
        return "";
    }
    std::string hex;
    hex.reserve(2 * digest->size());
    for (const std::uint8_t byte : *digest) {
        hex.push_back(HexCharacter(byte >> 4));
        hex.push_back(HexCharacter(byte & 0x0f));
    }
    // The digest was passed by value, so this clears the function's own copy.
    Wipe(*digest);
    return hex;
}

// The shared last step of both RSA paths, so the immediate and the later result have the same form
// and the same error text.
Result<std::string> SealedText(Result<Bytes> encrypted) {
    if (!encrypted) return Fail<std::string>("RSA_encrypt: " + encrypted.error());
    return Base64Encode(*encrypted);
}

}  // namespace

// Replaces any earlier reader; it is consulted again at each readPublicCertificate.
void Keystile_Security::SetTextResourceReader(TextResourceReader reader) { ResourceReader() = std::move(reader); }

Status Keystile_Security::PrepareSecurityInformation() {
    Keystile_Session& session = Keystile::Session();
    // All three parts run even when an early one fails, so no key or token from an earlier session
    // survives. The first failure in the order key, token, certificate is the one returned.
    const Status keys = generateAESkeyAndIV(session.AES_Key, session.AES_IV);
    const Status token = generateToken(session.Session_token);
    const Status certificate = readPublicCertificate(session.PublicModulus, session.PublicExponent);
    for (const Status* part : {&keys, &token, &certificate}) {
        if (!part->ok()) return *part;
    }
    return Success();
}

// On failure the text concerned is left empty, which ReadSessionKeySet refuses.
Status Keystile_Security::generateAESkeyAndIV(std::string& AES_Key, std::string& AES_IV) {
    // Each part comes straight from the cryptographic generator, 32 bytes for the key (keySize)
    // and 32 for the initialisation vector (one blockSize block).
    auto fresh = [](std::string& out, std::size_t size, std::string_view part) -> Status {
        std::array<std::uint8_t, 32> bytes{};
        const Status drawn = FillRandom(std::span(bytes.data(), size));
        // The old secret is overwritten in place before the assignment, which might otherwise
        // release its buffer with the contents intact.
        Wipe(out);
        out = drawn ? Base64Encode(std::span(bytes.data(), size)) : std::string();
        Wipe(bytes);
        if (!drawn) {
            return Fail<Ok>("generateAESkeyAndIV: no " + std::string(part) + " was generated: " + drawn.error());
        }
        return Success();
    };
    // The lambda draws into a fixed array of 32 bytes, so larger sizes must fail to compile.
    static_assert(keyBytes <= 32 && blockBytes <= 32);
    const Status key = fresh(AES_Key, keyBytes, "key");
    const Status iv = fresh(AES_IV, blockBytes, "initialisation vector");
    return key.ok() ? iv : key;
}

Status Keystile_Security::generateToken(std::string& token) {
    auto drawn = randomString(tokenSize);
    Wipe(token);
    token = drawn ? std::move(*drawn) : std::string();
    // Built without Fail because randomString has already logged the reason; a second line would
    // repeat it.
    if (!drawn) return Status::Failure("generateToken: " + drawn.error());
    return Success();
}

Status Keystile_Security::readPublicCertificate(std::string& modulus, std::string& exponent) {
    // Cleared first so that a failed read cannot leave the previous server key in use.
    modulus.clear();
    exponent.clear();
    Result<std::string> text = ResourceReader() ? ResourceReader()(certificateResource)
                                                : Result<std::string>::Failure("no text resources are available");
    if (!text) {
        Log::Error("readPublicCertificate: the resource \"" + std::string(certificateResource) + "\" could not be read: " +
                   text.error());
    } else {
        const std::string_view whole = *text;
        const std::size_t at = whole.find(certificateSeparator);
        if (at == std::string_view::npos) {
            Log::Error("readPublicCertificate: the resource \"" + std::string(certificateResource) + "\" has no \"" +
                       std::string(certificateSeparator) + "\"");
            // The exponent stays empty, so the check below still fails, but its message can show
            // what the resource held.
            modulus = TrimSpaces(whole);
        } else {
            // Pieces 0 and 1 of the split; anything after a second separator is not read.
            const std::string_view rest = whole.substr(at + certificateSeparator.size());
            modulus = TrimSpaces(whole.substr(0, at));
            // Without a second separator find gives npos and substr takes the whole rest.
            exponent = TrimSpaces(rest.substr(0, rest.find(certificateSeparator)));
        }
    }
    // The one exit for an unreadable resource, a missing separator and a blank part. Whether the
    // parts are valid Base64 only shows when RSA_encrypt decodes them.
    if (modulus.empty() || exponent.empty()) {
        // Both are public, so the line may show them.
        return Fail<Ok>("Security information problem:\nModulus = [" + modulus + "]\n\nExponent = [" + exponent + "]");
    }
    return Success();
}

Result<std::string> Keystile_Security::RSA_encrypt(std::string_view toBeEncrypted) {
    const Keystile_Session& session = Keystile::Session();
    if (session.PublicModulus.empty() || session.PublicExponent.empty()) {
        return Fail<std::string>("EncryptWithPublicKey : Modulus or Exponent not received !");
    }
    auto modulus = Base64Decode(session.PublicModulus);
    if (!modulus) return Fail<std::string>("RSA_encrypt: the public modulus is not Base64 (" + modulus.error() + ")");
    auto exponent = Base64Decode(session.PublicExponent);
    if (!exponent) return Fail<std::string>("RSA_encrypt: the public exponent is not Base64 (" + exponent.error() + ")");
    // OAEP padding is randomised, so encrypting the same text twice gives different results; they
    // cannot be compared or cached by value.
    auto encrypted = RsaOaepEncrypt(*modulus, *exponent, AsBytes(toBeEncrypted), minimumModulusBits);
    return SealedText(std::move(encrypted));
}

// Takes the same steps as RSA_encrypt, but errors known at once are wrapped with Now, so the
// caller handles one kind of result.
Later<std::string> Keystile_Security::RSA_encryptLater(std::string_view toBeEncrypted) {
    const Keystile_Session& session = Keystile::Session();
    if (session.PublicModulus.empty() || session.PublicExponent.empty()) {
        return Later<std::string>::Now(Fail<std::string>("EncryptWithPublicKey : Modulus or Exponent not received !"));
    }
    auto modulus = Base64Decode(session.PublicModulus);
    if (!modulus) {
        return Later<std::string>::Now(
            Fail<std::string>("RSA_encrypt: the public modulus is not Base64 (" + modulus.error() + ")"));
    }
    auto exponent = Base64Decode(session.PublicExponent);
    if (!exponent) {
        return Later<std::string>::Now(
            Fail<std::string>("RSA_encrypt: the public exponent is not Base64 (" + exponent.error() + ")"));
    }
    // The continuation captures nothing, so it does not depend on this call's locals or on the
    // session when it runs.
    return RsaOaepEncryptLater(*modulus, *exponent, AsBytes(toBeEncrypted), minimumModulusBits)
        .Then<std::string>([](Result<Bytes> encrypted) { return SealedText(std::move(encrypted)); });
}

Result<std::string> Keystile_Security::AES_encrypt(std::string_view input) {
    auto keySet = ReadSessionKeySet("AES_encrypt");
    if (!keySet) return Result<std::string>::Failure(keySet.error());
    std::string plain;
    // Reserving the full length up front keeps the appends from reallocating, so the Wipe below
    // reaches the only buffer that held the plain text.
    plain.reserve(input.size() + endMarker.size());
    plain.append(input).append(endMarker);
    const Bytes encrypted = RijndaelCbcEncrypt(keySet->cipher, keySet->iv, AsBytes(plain));
    Wipe(plain);
    return Base64Encode(encrypted);
}

// Reverses AES_encrypt under the same session key set; if the set was regenerated in between, the
// text can't be recovered.
Result<std::string> Keystile_Security::AES_decrypt(std::string_view input) {
    if (input.empty()) return Fail<std::string>("The string to decrypt in AES is empty");
    auto keySet = ReadSessionKeySet("AES_decrypt");
    if (!keySet) return Result<std::string>::Failure(keySet.error());
    auto encrypted = Base64Decode(input);
    if (!encrypted) return Fail<std::string>("AES_decrypt: the cipher text is not Base64 (" + encrypted.error() + ")");
    auto plain = RijndaelCbcDecrypt(keySet->cipher, keySet->iv, *encrypted);
    if (!plain) return Fail<std::string>("AES_decrypt: " + plain.error());

    std::size_t replaced = 0;
    std::string text = ToValidUtf8(*plain, replaced);
    Wipe(*plain);
    // Ill-formed bytes do not fail the decryption; the caller gets the text with its replacements
    // and only the log tells.
    if (replaced > 0) {
        Log::Warning("AES_decrypt: " + std::to_string(replaced) +
                     " byte sequences of the decrypted text are not UTF-8 and read as U+FFFD");
    }
    // Removes the marker that AES_encrypt appended, but also each one inside the text, so a value
    // containing it does not come back unchanged.
    std::string result = RemoveAll(text, endMarker);
    Wipe(text);
    return result;
}

std::string Keystile_Security::hash(std::string_view input) {
    // An empty input gives an empty text instead of the digest of nothing. HexDigest also returns
    // "" for a failure, so only the log tells the two apart.
    if (input.empty()) return "";
    return HexDigest(Sha256(AsBytes(input)));
}

Later<std::string> Keystile_Security::hashLater(std::string_view input) {
    if (input.empty()) return Later<std::string>::Now(std::string());
    return Sha256Later(AsBytes(input)).Then<std::string>([](Result<std::array<std::uint8_t, 32>> digest) {
        // A failed digest arrives as a successful empty text, just as with hash, so callers must
        // look at the text itself.
        return Result<std::string>(HexDigest(std::move(digest)));
    });
}

Result<std::string> Keystile_Security::randomString(int size) {
    if (size <= 0) return std::string();
    // Rejection sampling: bytes at or above the largest multiple of the alphabet's size are
    // drawn again, so that every character is exactly as likely (with 64 characters none are).
    constexpr unsigned alphabet = stringCharacters.size();
    // An alphabet of 62 would give 256 - 8 = 248, and bytes 248 to 255 would be drawn again. With
    // 64 the limit is 256 and the test below is compiled out.
    constexpr unsigned accepted = 256 - 256 % alphabet;
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    std::array<std::uint8_t, 64> random{};
    // Random bytes come in batches of 64; the inner loop stops once the text is full and the rest
    // of the batch goes unused.
    while (text.size() < static_cast<std::size_t>(size)) {
        if (const Status drawn = FillRandom(random); !drawn) {
            Wipe(random);
            // A partly built text is wiped, never returned, so a caller gets the full length or a
            // failure.
            Wipe(text);
            return Fail<std::string>("randomString: the random source failed: " + drawn.error());
        }
        for (std::size_t k = 0; k < random.size() && text.size() < static_cast<std::size_t>(size); ++k) {
            if constexpr (accepted < 256) {
                if (random[k] >= accepted) continue;
            }
            // The character is selected by a full pass over the alphabet instead of an index,
            // which would show in the cache which characters a token holds.
            const unsigned index = random[k] % alphabet;
            unsigned chosen = 0;
            for (unsigned c = 0; c < alphabet; ++c) {
                // Equal values give 0 - 1, which wraps to all ones and shifts down to 1; 5 against
                // 4 gives 1 - 1 = 0. The next line turns 1 into a full mask and 0 into an empty
                // one, so one character is kept.
                const unsigned same = ((c ^ index) - 1u) >> 31;  // 1 when c == index
                chosen |= static_cast<unsigned char>(stringCharacters[c]) & (0u - same);
            }
            text.push_back(static_cast<char>(chosen));
        }
    }
    Wipe(random);
    return text;
}

// Without a current engine the request is logged and dropped, and the caller is not told.
void Keystile_Security::Load(std::string_view sceneName) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        Log::Error("Keystile_Security::Load: no engine to load \"" + std::string(sceneName) + "\" in");
        return;
    }
    engine->LoadScene(sceneName);
}

}  // namespace zimbly::KeystileAsset
