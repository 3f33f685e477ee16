#include "server/Keystile_LocalSettings.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Keystile.h"
#include "server/Keystile_Security.h"

#include <gtest/gtest.h>

#include <optional>

namespace zimbly::KeystileAsset {
namespace {

using LS = Keystile_LocalSettings;

class Keystile_LocalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        LS::RestoreDefaults();
        folder = platform.UseTemporaryDataFolder();
    }
    void TearDown() override {
        LS::RestoreDefaults();
        Keystile_Security::SetTextResourceReader(nullptr);
        Keystile::Session().ClearSession();
        Log::SetEcho(true);
    }
    HeadlessPlatform platform;
    std::filesystem::path folder;
    LogCapture log;
};

TEST_F(Keystile_LocalSettingsTest, DefaultsAreTheServersScriptAndVersion) {
    EXPECT_EQ(LS::URLtoDomain, "");
    EXPECT_EQ(LS::URLtoServer, "/Keystile_Server/Game/Server.php");
    EXPECT_EQ(LS::GameVersion, "1.0");
    EXPECT_EQ(LS::GameName, "Zimbly");
    EXPECT_EQ(LS::RequestURL(), "https:///Keystile_Server/Game/Server.php") << "fails as unreachable until configured";
}

TEST_F(Keystile_LocalSettingsTest, ServerAddressesAreCheckedBeforeTheyAreUsed) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"school.example", "school.example"},
        {"school.example/", "school.example"},
        {"school.example:8443/zimbly/", "school.example:8443/zimbly"},
        {"[::1]:8080", "[::1]:8080"},
        {"localhost", "localhost"},
    };
    for (const auto& [input, stored] : accepted) {
        ASSERT_TRUE(LS::SetURLtoDomain(input).ok()) << input;
        EXPECT_EQ(LS::URLtoDomain, stored);
    }
    for (const char* refused : {"", "/", "https://school.example", "school.example/a b", "user@evil.example",
                                "school.example?x=1", "school.example#frag", "school.example/../admin",
                                "school\\example", "/prefix-only", ":8080", "school.example/\n"}) {
        const Status status = LS::SetURLtoDomain(refused);
        EXPECT_FALSE(status.ok()) << refused;
    }
    EXPECT_EQ(LS::URLtoDomain, "localhost") << "a refused address leaves the setting";
    EXPECT_TRUE(LS::SetURLtoServer("/zimbly/server.php").ok());
    EXPECT_FALSE(LS::SetURLtoServer("server.php").ok());
    EXPECT_FALSE(LS::SetURLtoServer("/a?b").ok());
}

TEST_F(Keystile_LocalSettingsTest, SettingsFileThenCommandLine) {
    Settings::SetString("URLtoDomain", "school.example/zimbly");
    Settings::SetString("URLtoServer", "bad path");
    Settings::SetString("GameName", "Zimbly School");
    Settings::SetString("GameVersion", "2.0");
    LS::LoadFromSettings();
    EXPECT_EQ(LS::URLtoDomain, "school.example/zimbly");
    EXPECT_EQ(LS::URLtoServer, "/Keystile_Server/Game/Server.php");
    EXPECT_TRUE(log.Contains("\"bad path\" is refused"));
    EXPECT_EQ(LS::GameName, "Zimbly School");
    EXPECT_EQ(LS::GameVersion, "2.0");

    std::vector<std::string> args = {"--fullscreen", "--school", "other.example", "--public-key=/keys/pub.txt", "x"};
    ASSERT_TRUE(LS::ApplyCommandLine(args).ok());
    EXPECT_EQ(args, (std::vector<std::string>{"--fullscreen", "x"}));
    EXPECT_EQ(LS::URLtoDomain, "other.example");
    EXPECT_EQ(LS::PublicKeyFile, "/keys/pub.txt");

    for (std::vector<std::string> bad : {std::vector<std::string>{"--school"}, {"--school", "http://x"},
                                         {"--public-key="}}) {
        EXPECT_FALSE(LS::ApplyCommandLine(bad).ok());
    }
}

TEST_F(Keystile_LocalSettingsTest, PublicKeyComesFromTheDataFolderOrTheGivenFile) {
    LS::UsePublicKeyFile();
    std::string modulus, exponent;
    EXPECT_FALSE(Keystile_Security::readPublicCertificate(modulus, exponent).ok());
    EXPECT_TRUE(log.Contains("PublicCertificate.txt cannot be read"));

    ASSERT_TRUE(WriteFileAtomic(folder / "PublicCertificate.txt", "AAAA<CERTIFICATE_SEPARATOR>AQAB\n").ok());
    ASSERT_TRUE(Keystile_Security::readPublicCertificate(modulus, exponent).ok());
    EXPECT_EQ(modulus, "AAAA");
    EXPECT_EQ(exponent, "AQAB");

    LS::PublicKeyFile = folder / "given.txt";
    ASSERT_TRUE(WriteFileAtomic(LS::PublicKeyFile, "BBBB<CERTIFICATE_SEPARATOR>AQAB").ok());
    ASSERT_TRUE(Keystile_Security::readPublicCertificate(modulus, exponent).ok());
    EXPECT_EQ(modulus, "BBBB");

    ASSERT_TRUE(WriteFileAtomic(LS::PublicKeyFile, std::string(LS::maxPublicKeyFileBytes + 1, 'A')).ok());
    EXPECT_FALSE(Keystile_Security::readPublicCertificate(modulus, exponent).ok());
    EXPECT_TRUE(log.Contains("more than a key's"));
}

TEST_F(Keystile_LocalSettingsTest, TheKeyFilesFingerprintIsOptionalButMustBeWellFormed) {
    const std::string pin = "sha256//" + std::string(43, 'A') + "=";
    const std::string other = "sha256//" + std::string(42, 'b') + "+=";
    const std::string key = "AAAA<CERTIFICATE_SEPARATOR>AQAB";
    const std::vector<std::pair<std::string, std::string>> read = {
        {key, ""},                                            // written before fingerprints
        {key + "\n", ""},
        {key + "<CERTIFICATE_SEPARATOR>", ""},
        {key + "<CERTIFICATE_SEPARATOR>" + pin + "\n", pin},
        {key + "<CERTIFICATE_SEPARATOR>" + pin + ";" + other, pin + ";" + other},  // a certificate being renewed
    };
    for (const auto& [text, expected] : read) {
        auto got = LS::PinnedPublicKeyOf(text);
        ASSERT_TRUE(got.ok()) << text << ": " << got.error();
        EXPECT_EQ(*got, expected) << text;
    }
    for (const std::string& bad : {"sha1//" + std::string(43, 'A') + "=", "sha256//" + std::string(43, 'A'),
                                   "sha256//" + std::string(43, '%') + "=", pin + ";", pin + " x"}) {
        auto got = LS::PinnedPublicKeyOf(key + "<CERTIFICATE_SEPARATOR>" + bad);
        ASSERT_FALSE(got.ok()) << bad;
        EXPECT_NE(got.error().find("is not \"sha256//\" and 44 Base64 characters"), std::string::npos) << got.error();
    }
}

TEST_F(Keystile_LocalSettingsTest, TheSchoolEditionStartsOnlyWithAnAddressAndAUsableKeyFile) {
    const std::string pin = "sha256//" + std::string(43, 'Q') + "=";
    EXPECT_NE(LS::PrepareSchoolEdition().error().find("no school server address: give --school HOST[/PREFIX]"),
              std::string::npos);
    ASSERT_TRUE(LS::SetURLtoDomain("192.168.1.20:8080").ok());
    const std::filesystem::path file = folder / "key.txt";
    LS::PublicKeyFile = file;
    struct Case {
        std::optional<std::string> text;  // nothing: no file at all
        std::string message;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "the school server's public key " + file.string() + " cannot be read: "},
        {"not a key", "is not the file that 'zimbly-school-server init' writes: it has no \"<CERTIFICATE_SEPARATOR>\""},
        {"<CERTIFICATE_SEPARATOR>AQAB", "its modulus or exponent is empty"},
        {"AAAA<CERTIFICATE_SEPARATOR>AQAB<CERTIFICATE_SEPARATOR>sha256//short", "certificate fingerprint \"sha256//short\""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        if (c.text) {
            ASSERT_TRUE(WriteFileAtomic(file, *c.text).ok());
        }
        const Status status = LS::PrepareSchoolEdition();
        ASSERT_FALSE(status.ok()) << c.message;
        EXPECT_NE(status.error().find(c.message), std::string::npos) << status.error();
    }
    // A folder where the file should be cannot be read either.
    LS::PublicKeyFile = folder;
    EXPECT_NE(LS::PrepareSchoolEdition().error().find("cannot be read"), std::string::npos);

    LS::PublicKeyFile = file;
    ASSERT_TRUE(WriteFileAtomic(file, "BBBB<CERTIFICATE_SEPARATOR>AQAB<CERTIFICATE_SEPARATOR>" + pin + "\n").ok());
    ASSERT_TRUE(LS::PrepareSchoolEdition().ok());
    EXPECT_EQ(LS::PinnedPublicKey, pin);
    EXPECT_EQ(LS::RequestURL(), "https://192.168.1.20:8080/Keystile_Server/Game/Server.php");
    std::string modulus, exponent;
    ASSERT_TRUE(Keystile_Security::readPublicCertificate(modulus, exponent).ok()) << "every request reads the same file";
    EXPECT_EQ(modulus, "BBBB");
    EXPECT_EQ(exponent, "AQAB");

    ASSERT_TRUE(WriteFileAtomic(file, "BBBB<CERTIFICATE_SEPARATOR>AQAB").ok());
    ASSERT_TRUE(LS::PrepareSchoolEdition().ok());
    EXPECT_EQ(LS::PinnedPublicKey, "") << "a file without a fingerprint checks certificates as usual";
}

}  // namespace
}  // namespace zimbly::KeystileAsset
