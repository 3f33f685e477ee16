#include "server/Keystile_Security.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"

#include "server/Base64.h"
#include "server/Keystile.h"
#include "server/Keystile_UserRole.h"
#include "server/Rijndael.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zimbly::KeystileAsset {
namespace {

using Bytes = std::vector<std::uint8_t>;
using S = Keystile_Security;

// An RSA key pair made by OpenSSL, with its public half in the form of the "PublicCertificate"
// resource: Base64 of the big-endian modulus, the separator, Base64 of the exponent.
struct TestKeyPair {
    std::shared_ptr<EVP_PKEY> key;
    std::string certificate;
};

std::string Base64OfParameter(EVP_PKEY* key, const char* name) {
    BIGNUM* number = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(key, name, &number), 1);
    Bytes bytes(static_cast<std::size_t>(BN_num_bytes(number)));
    BN_bn2bin(number, bytes.data());
    BN_free(number);
    return Base64Encode(bytes);
}

TestKeyPair MakeKeyPair(unsigned bits) {
    std::shared_ptr<EVP_PKEY> key(EVP_RSA_gen(bits), EVP_PKEY_free);
    EXPECT_TRUE(key);
    return {key, Base64OfParameter(key.get(), OSSL_PKEY_PARAM_RSA_N) + std::string(S::certificateSeparator) +
                     Base64OfParameter(key.get(), OSSL_PKEY_PARAM_RSA_E)};
}

const TestKeyPair& ServerKeys() {
    static const TestKeyPair keys = MakeKeyPair(2048);
    return keys;
}

// The server's side: OpenSSL's own OAEP decryption with SHA-1 and MGF1 with SHA-1.
Result<std::string> DecryptWithOpenSsl(EVP_PKEY* key, const std::string& base64) {
    auto encrypted = Base64Decode(base64);
    if (!encrypted) return Result<std::string>::Failure(encrypted.error());
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    std::size_t size = 0;
    if (EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, encrypted->data(), encrypted->size()) <= 0) {
        return Result<std::string>::Failure("decrypt set-up failed");
    }
    std::string plain(size, '\0');
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &size, encrypted->data(),
                         encrypted->size()) <= 0) {
        return Result<std::string>::Failure("decrypt failed");
    }
    plain.resize(size);
    return plain;
}

class Keystile_SecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Keystile::Session().ClearSession();
        S::SetTextResourceReader(nullptr);
    }
    void TearDown() override {
        Keystile::Session().ClearSession();
        S::SetTextResourceReader(nullptr);
        Log::SetEcho(true);
    }

    Keystile_Session& Session() { return Keystile::Session(); }

    void ServeCertificate(std::string text) {
        S::SetTextResourceReader([text](std::string_view name) -> Result<std::string> {
            if (name == "PublicCertificate") return text;
            return Result<std::string>::Failure("no resource " + std::string(name));
        });
    }

    void UseFreshKeySet() {
        ServeCertificate(ServerKeys().certificate);
        ASSERT_TRUE(S::PrepareSecurityInformation().ok());
    }

    // The session's key set as the server would hold it.
    std::pair<Rijndael, Bytes> SessionCipher() {
        auto key = Base64Decode(Session().AES_Key);
        auto iv = Base64Decode(Session().AES_IV);
        EXPECT_TRUE(key.ok() && iv.ok());
        auto cipher = Rijndael::Create(*key, 32);
        EXPECT_TRUE(cipher.ok());
        return {*cipher, *iv};
    }

    std::string EncryptRaw(std::string_view plain) {
        auto [cipher, iv] = SessionCipher();
        return Base64Encode(RijndaelCbcEncrypt(cipher, iv, Bytes(plain.begin(), plain.end())));
    }

    LogCapture log;
};

bool InAlphabet(const std::string& text) {
    return text.find_first_not_of(S::stringCharacters) == std::string::npos;
}

TEST_F(Keystile_SecurityTest, HashIsLowerCaseHexSha256AndEmptyForEmpty) {
    const std::map<std::string, std::string> digests = {
        {"", ""},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"password", "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8"},
        {"The quick brown fox jumps over the lazy dog", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    };
    for (const auto& [input, digest] : digests) {
        EXPECT_EQ(S::hash(input), digest) << '"' << input << '"';
    }
}

TEST_F(Keystile_SecurityTest, RandomStringHasTheSizeAskedAndOnlyAlphabetCharacters) {
    EXPECT_EQ(S::stringCharacters.size(), 64u);
    for (int size : {0, -1, INT_MIN}) {
        auto text = S::randomString(size);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, "") << size;
    }
    for (int size : {1, 63, 128, 1000}) {
        auto text = S::randomString(size);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text->size(), static_cast<std::size_t>(size));
        EXPECT_TRUE(InAlphabet(*text)) << *text;
    }
}

// A biased choice (a modulo over a byte, a short alphabet, a lost character) shows in the counts.
// The bound is far out in the tail: a fair source exceeds it about once in 10^12 runs.
TEST_F(Keystile_SecurityTest, RandomStringDrawsEveryCharacterEquallyOften) {
    constexpr int perCharacter = 1000;
    auto text = S::randomString(64 * perCharacter);
    ASSERT_TRUE(text.ok());
    std::map<char, int> counts;
    for (char c : *text) ++counts[c];
    ASSERT_EQ(counts.size(), 64u);
    double chiSquare = 0;
    for (const auto& [c, count] : counts) {
        chiSquare += double(count - perCharacter) * (count - perCharacter) / perCharacter;
    }
    EXPECT_LT(chiSquare, 160.0) << "63 degrees of freedom";
}

TEST_F(Keystile_SecurityTest, PrepareSecurityInformationMakesANewKeySetEachTime) {
    ServeCertificate(ServerKeys().certificate);
    ASSERT_TRUE(S::PrepareSecurityInformation().ok());
    const Keystile_Session first = Session();
    for (const std::string* part : {&first.AES_Key, &first.AES_IV}) {
        EXPECT_EQ(part->size(), 44u);
        auto bytes = Base64Decode(*part);
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(bytes->size(), 32u);
    }
    EXPECT_EQ(first.Session_token.size(), 128u);
    EXPECT_TRUE(InAlphabet(first.Session_token));
    const auto split = ServerKeys().certificate.find(S::certificateSeparator);
    EXPECT_EQ(first.PublicModulus, ServerKeys().certificate.substr(0, split));
    EXPECT_EQ(first.PublicExponent, "AQAB");

    ASSERT_TRUE(S::PrepareSecurityInformation().ok());
    EXPECT_NE(Session().AES_Key, first.AES_Key);
    EXPECT_NE(Session().AES_IV, first.AES_IV);
    EXPECT_NE(Session().AES_Key, Session().AES_IV);
    EXPECT_NE(Session().Session_token, first.Session_token);
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
}

TEST_F(Keystile_SecurityTest, AesRoundTripGivesTheTextBackWithoutEndMarkers) {
    UseFreshKeySet();
    const struct {
        std::string input, expected;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {std::string(22, 'x'), std::string(22, 'x')},  // with "<ENC_END>" exactly one block
        {std::string(23, 'x'), std::string(23, 'x')},
        {"Zoë<DATA_SEPARATOR>Léa 🐱<DATA_SEPARATOR>", "Zoë<DATA_SEPARATOR>Léa 🐱<DATA_SEPARATOR>"},
        {std::string(5000, 'q'), std::string(5000, 'q')},
        {"before<ENC_END>after<ENC_END>", "beforeafter"},
    };
    for (const auto& c : cases) {
        auto encrypted = S::AES_encrypt(c.input);
        ASSERT_TRUE(encrypted.ok()) << encrypted.error();
        auto decrypted = S::AES_decrypt(*encrypted);
        ASSERT_TRUE(decrypted.ok()) << decrypted.error();
        EXPECT_EQ(*decrypted, c.expected);
    }
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
}

// What the server sees: Base64 of Rijndael-256-CBC over the UTF-8 text, "<ENC_END>" and PKCS#7.
TEST_F(Keystile_SecurityTest, AesEncryptionIsWhatTheServerDecrypts) {
    UseFreshKeySet();
    auto encrypted = S::AES_encrypt("Zoë");
    ASSERT_TRUE(encrypted.ok());
    auto bytes = Base64Decode(*encrypted);
    ASSERT_TRUE(bytes.ok());
    auto [cipher, iv] = SessionCipher();
    auto plain = RijndaelCbcDecrypt(cipher, iv, *bytes);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "Zo\xC3\xAB<ENC_END>");

    // The token alone: 128 + 9 bytes, padded to five 32-byte blocks, 216 Base64 characters.
    auto tokenOnly = S::AES_encrypt(Session().Session_token);
    ASSERT_TRUE(tokenOnly.ok());
    EXPECT_EQ(tokenOnly->size(), 216u);
    EXPECT_EQ(Base64Decode(*tokenOnly)->size(), 160u);
}

TEST_F(Keystile_SecurityTest, AesDecryptRefusesWhatDoesNotDecrypt) {
    UseFreshKeySet();
    std::string badPadding = [&] {
        // One block whose decryption ends in a zero byte: never valid PKCS#7.
        auto [cipher, iv] = SessionCipher();
        Bytes block(32, 'x');
        block[31] = 0;
        for (std::size_t k = 0; k < 32; ++k) block[k] ^= iv[k];
        cipher.EncryptBlock(block, block);
        return Base64Encode(block);
    }();
    const struct {
        const char* what;
        std::string input, logged;
    } cases[] = {
        {"empty", "", "The string to decrypt in AES is empty"},
        {"not Base64", "this is not <Base64>", "AES_decrypt: the cipher text is not Base64"},
        {"not whole blocks", Base64Encode(Bytes(31, 7)), "not a whole number of 32-byte blocks"},
        {"bad padding", badPadding, "does not end in valid padding"},
    };
    for (const auto& c : cases) {
        log.Clear();
        auto decrypted = S::AES_decrypt(c.input);
        EXPECT_FALSE(decrypted.ok()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << decrypted.error();
        EXPECT_EQ(log.CountLevel(Log::Level::Error), 1) << c.what;
    }
}

TEST_F(Keystile_SecurityTest, AesRefusesAMissingOrDamagedKeySet) {
    auto refused = [&](const char* what) {
        log.Clear();
        EXPECT_FALSE(S::AES_encrypt("hello").ok()) << what;
        EXPECT_FALSE(S::AES_decrypt(Base64Encode(Bytes(32, 1))).ok()) << what;
        EXPECT_EQ(log.CountLevel(Log::Level::Error), 2) << what;
    };
    refused("no key set");
    EXPECT_TRUE(log.Contains("AES_encrypt: the session has no key set"));

    UseFreshKeySet();
    const std::string goodKey = Session().AES_Key;
    Session().AES_Key = Base64Encode(Bytes(16, 1));
    refused("a 16-byte key");
    Session().AES_Key = "not base64";
    refused("a key that is not Base64");
    Session().AES_Key = goodKey;
    Session().AES_IV = Base64Encode(Bytes(16, 1));
    refused("a 16-byte initialisation vector");
    EXPECT_TRUE(log.Contains("initialisation vector is not 32 bytes"));
}

TEST_F(Keystile_SecurityTest, DecryptedBytesThatAreNotUtf8ReadAsReplacementCharacters) {
    UseFreshKeySet();
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string plain, expected;
    } cases[] = {
        {"a\xFF" "b", "a" + R + "b"},                         // never a UTF-8 byte
        {"a\xE2\x82" "b", "a" + R + "b"},                     // a sequence cut short is one fault
        {"\xC0\x80", R + R},                                  // overlong form of U+0000
        {"\xED\xA0\x80", R + R + R},                          // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},                  // above U+10FFFF
        {"end\xF0\x9F\x98", "end" + R},                       // cut off at the end
        {"\xF0\x9F\x98\xBA \xC3\xA9", "\xF0\x9F\x98\xBA \xC3\xA9"},  // valid text is untouched
    };
    for (const auto& c : cases) {
        auto decrypted = S::AES_decrypt(EncryptRaw(c.plain + "<ENC_END>"));
        ASSERT_TRUE(decrypted.ok()) << decrypted.error();
        EXPECT_EQ(*decrypted, c.expected);
    }
    EXPECT_EQ(log.CountLevel(Log::Level::Error), 0);
    EXPECT_TRUE(log.Contains("not UTF-8"));
}

TEST_F(Keystile_SecurityTest, RsaEncryptionOfTheKeySetIsReadByOpenSsl) {
    UseFreshKeySet();
    const std::string keySet = Session().AES_Key + std::string(S::separator) + Session().AES_IV;
    ASSERT_EQ(keySet.size(), 104u);
    auto encrypted = S::RSA_encrypt(keySet);
    ASSERT_TRUE(encrypted.ok()) << encrypted.error();
    EXPECT_EQ(encrypted->size(), 344u) << "one 2048-bit block in Base64";
    auto decrypted = DecryptWithOpenSsl(ServerKeys().key.get(), *encrypted);
    ASSERT_TRUE(decrypted.ok()) << decrypted.error();
    EXPECT_EQ(*decrypted, keySet);

    // OAEP is randomised: the same text never gives the same cipher text twice.
    auto again = S::RSA_encrypt(keySet);
    ASSERT_TRUE(again.ok());
    EXPECT_NE(*again, *encrypted);
    EXPECT_EQ(*DecryptWithOpenSsl(ServerKeys().key.get(), *again), keySet);
}

TEST_F(Keystile_SecurityTest, RsaRefusesAMissingOrUnfitPublicKey) {
    const std::string sep(S::certificateSeparator);
    const std::string modulus = ServerKeys().certificate.substr(0, ServerKeys().certificate.find(sep));
    const std::string smallKey = MakeKeyPair(1024).certificate;
    const struct {
        const char* what;
        std::string certificate;
        bool readable;
        std::string logged;
    } cases[] = {
        {"empty modulus", sep + "AQAB", false, "EncryptWithPublicKey : Modulus or Exponent not received !"},
        {"empty exponent", modulus + sep, false, "EncryptWithPublicKey : Modulus or Exponent not received !"},
        {"no separator", modulus, false, "EncryptWithPublicKey : Modulus or Exponent not received !"},
        {"a 1024-bit key", smallKey, true, "the public modulus has 1024 bits"},
        {"exponent 1", modulus + sep + "AQ==", true, "the public exponent is not an odd number"},
        {"even exponent", modulus + sep + "AAI=", true, "the public exponent is not an odd number"},
        {"modulus not Base64", "%%%%" + sep + "AQAB", true, "the public modulus is not Base64"},
    };
    for (const auto& c : cases) {
        log.Clear();
        ServeCertificate(c.certificate);
        EXPECT_EQ(S::PrepareSecurityInformation().ok(), c.readable) << c.what;
        EXPECT_EQ(log.Contains("Security information problem:\nModulus = ["), !c.readable) << c.what;
        auto encrypted = S::RSA_encrypt("secret");
        EXPECT_FALSE(encrypted.ok()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << encrypted.error();
    }

    log.Clear();
    UseFreshKeySet();
    EXPECT_FALSE(S::RSA_encrypt(std::string(300, 'x')).ok()) << "more than one OAEP block";
    EXPECT_TRUE(log.Contains("RSA_encrypt: "));
}

TEST_F(Keystile_SecurityTest, AnUnreadableCertificateLeavesTheKeyEmptyButTheRestOfTheKeySet) {
    log.Clear();
    EXPECT_FALSE(S::PrepareSecurityInformation().ok());
    EXPECT_TRUE(log.Contains("readPublicCertificate: the resource \"PublicCertificate\" could not be read"));
    EXPECT_TRUE(log.Contains("Security information problem:\nModulus = []\n\nExponent = []"));
    EXPECT_EQ(Session().PublicModulus, "");
    EXPECT_EQ(Session().AES_Key.size(), 44u);
    EXPECT_EQ(Session().Session_token.size(), 128u);
}

// Every operation, succeeding and failing, with secrets that would be easy to spot in the log.
TEST_F(Keystile_SecurityTest, SecretsNeverReachTheLog) {
    UseFreshKeySet();
    const std::string password = "PurpleCatJumps42";
    const std::string payload = "pupil-4711<DATA_SEPARATOR>" + S::hash(password) + "<DATA_SEPARATOR>";
    auto encrypted = S::AES_encrypt(payload + Session().Session_token);
    ASSERT_TRUE(encrypted.ok());
    ASSERT_TRUE(S::AES_decrypt(*encrypted).ok());
    ASSERT_TRUE(S::RSA_encrypt(Session().AES_Key + std::string(S::separator) + Session().AES_IV).ok());
    EXPECT_FALSE(S::RSA_encrypt(std::string(300, 'x') + password).ok());
    ASSERT_TRUE(S::AES_decrypt(EncryptRaw(payload + "\xFF<ENC_END>")).ok());  // not UTF-8: a warning
    std::string tampered = *encrypted;
    tampered[tampered.size() - 6] = tampered[tampered.size() - 6] == 'A' ? 'B' : 'A';
    (void)S::AES_decrypt(tampered);
    (void)S::AES_decrypt(tampered.substr(0, 40));
    const Keystile_Session keys = Session();
    Session().AES_IV = Base64Encode(Bytes(8, 1));
    EXPECT_FALSE(S::AES_encrypt(payload).ok());
    ASSERT_GE(log.Entries().size(), 4u);

    const std::vector<std::string> secrets = {keys.AES_Key, keys.AES_IV, keys.Session_token, password,
                                              S::hash(password), payload, "pupil-4711"};
    for (const auto& entry : log.Entries()) {
        for (const auto& secret : secrets) {
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << "the log shows a secret: " << entry.message;
        }
    }
}

TEST_F(Keystile_SecurityTest, ToEnumReadsNamesInAnyCaseAndNumbers) {
    using enum Keystile_UserRole;
    const struct {
        const char* value;
        Keystile_UserRole role;
    } known[] = {{"student", Student}, {"STUDENT", Student}, {"Teacher", Teacher}, {"4", Teacher},
                 {"0", Trial},         {"oWnEr", Owner},     {" Admin\n", Admin},  {"7", Owner}};
    for (const auto& k : known) {
        auto role = S::ToEnum<Keystile_UserRole>(k.value);
        ASSERT_TRUE(role.ok()) << '"' << k.value << '"';
        EXPECT_EQ(*role, k.role) << '"' << k.value << '"';
    }
    for (const char* unknown : {"", "8", "-1", "Stud", "Teacher1", "4x", "0x4", "Stu dent", "99999999999999999999"}) {
        log.Clear();
        auto role = S::ToEnum<Keystile_UserRole>(unknown);
        EXPECT_FALSE(role.ok()) << '"' << unknown << '"';
        EXPECT_TRUE(log.Contains("names no member of the enumeration")) << '"' << unknown << '"';
    }
}

TEST_F(Keystile_SecurityTest, LoadOpensTheSceneOfThatNameInTheNextFrame) {
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    engine.Scenes().Register("Initialise", [](Scene& scene) { scene.CreateObject("Login"); });
    S::Load("Initialise");
    EXPECT_NE(engine.ActiveSceneName(), "Initialise");
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Initialise");
    EXPECT_TRUE(engine.Find("Login"));

    S::Load("Nowhere");
    platform.Step();
    EXPECT_EQ(engine.ActiveSceneName(), "Initialise");
    EXPECT_TRUE(log.Contains("no scene named \"Nowhere\""));
}

}  // namespace
}  // namespace zimbly::KeystileAsset
