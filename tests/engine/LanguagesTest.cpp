#include "engine/Languages.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace zimbly {
namespace {

class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A content folder of this test's own, with a small French catalogue.
        std::filesystem::create_directories(content / "languages");
        std::ofstream(content / "languages" / "fr.txt") << "# a comment\n"
                                                            "en: Level {0}\n"
                                                            "fr: Niveau {0}\n"
                                                            "\n"
                                                            "en: It's {0}'s turn!\\nPass the computer to {0}.\n"
                                                            "fr: C’est au tour de {0} !\\nPasse l’ordinateur à {0}.\n"
                                                            "en: Debugging\\n(bugs)\n"
                                                            "fr: Déboguer\\n(les bugs)\n";
        Application::SetContentFolder(content);
    }
    void TearDown() override {
        Languages::SetSystemLocale("");
        std::filesystem::remove_all(content);
    }

    HeadlessPlatform platform;
    std::filesystem::path data = platform.UseTemporaryDataFolder();
    std::filesystem::path content = data / "content";
};

TEST_F(LanguagesTest, TheLanguageOfALocaleName) {
    const std::map<std::string, std::string> cases = {
        {"fr_FR.UTF-8", "fr"}, {"fr_CA", "fr"},      {"fr", "fr"},       {"de_AT.UTF-8@euro", "de"},
        {"de-CH", "de"},       {"es_MX.utf8", "es"}, {"ES-es", "es"},    {"en_GB.UTF-8", "en"},
        {"C", ""},             {"C.UTF-8", ""},      {"POSIX", ""},      {"ja_JP.UTF-8", ""},
        {"", ""},              {"french", ""},       {"f", ""},          {"_FR", ""},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(Languages::FromLocale(locale), language) << locale;
}

TEST_F(LanguagesTest, LcAllThenLcMessagesThenLangNameTheLanguage) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string shown;
    };
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, "es"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr"},
        // An empty variable is not set; "C" is set, and it says English.
        {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de"},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}, "en"},
        {{{"LANG", "ja_JP.UTF-8"}}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        const std::string locale = Languages::LocaleFromEnvironment([&](const char* name) -> const char* {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        Languages::SetSystemLocale(locale);
        EXPECT_EQ(Languages::Current(), c.shown) << locale;
    }
}

TEST_F(LanguagesTest, ThePlayersChoiceWinsOverTheSystemsAndIsKeptInTheSettingsFile) {
    Languages::SetSystemLocale("de_DE.UTF-8");
    EXPECT_EQ(Languages::Current(), "de");
    Languages::Choose("fr");
    EXPECT_EQ(Languages::Current(), "fr");
    EXPECT_EQ(Tr("Level {0}", {"3"}), "Niveau 3");
    Settings::Reload();
    Preferences::Forget();
    EXPECT_EQ(Settings::GetString(Preferences::languageKey), "fr");
    EXPECT_EQ(Languages::Current(), "fr");
    // Back to following the system: the key goes, not an empty value that reads as a choice.
    Languages::Choose("");
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey(Preferences::languageKey));
    EXPECT_EQ(Languages::Current(), "de");
    // A language the game does not speak, written into the file by hand, is no choice.
    Settings::SetString(Preferences::languageKey, "xx");
    Preferences::Forget();
    EXPECT_EQ(Languages::Current(), "de");
}

TEST_F(LanguagesTest, TextsAreTranslatedWithTheirValuesAndShownInEnglishWhenTheCatalogueLacksThem) {
    Languages::SetSystemLocale("en_GB.UTF-8");
    EXPECT_EQ(Tr("It's {0}'s turn!\nPass the computer to {0}.", {"ada"}), "It's ada's turn!\nPass the computer to ada.");
    Languages::SetSystemLocale("fr_FR.UTF-8");
    EXPECT_EQ(Tr("It's {0}'s turn!\nPass the computer to {0}.", {"ada"}), "C’est au tour de ada !\nPasse l’ordinateur à ada.");
    EXPECT_EQ(Tr("Debugging\r\n(bugs)"), "Déboguer\n(les bugs)") << "data written with Windows line ends";
    EXPECT_EQ(Tr("Not in the catalogue {0}", {"7"}), "Not in the catalogue 7");
    EXPECT_EQ(Tr("{1} and {0} and {5}", {"a", "b"}), "b and a and {5}") << "a value the caller did not give stays as written";
    // A language whose file is missing shows English and says why once.
    LogCapture log;
    Languages::SetSystemLocale("es_ES.UTF-8");
    EXPECT_EQ(Tr("Level {0}", {"2"}), "Level 2");
    EXPECT_EQ(Tr("Level {0}", {"3"}), "Level 3");
    EXPECT_EQ(log.CountLevel(Log::Level::Warning), 1);
}

TEST_F(LanguagesTest, FaultyCatalogueLinesAreNamedAndSkipped) {
    LogCapture log;
    const auto catalogue = Languages::ParseCatalogue("en: One\n"
                                                     "fr: Un\n"
                                                     "fr: translation without English\n"
                                                     "en: Two\n"
                                                     "en: Three\n"
                                                     "fr: Trois\n"
                                                     "no colon here\n"
                                                     "en: Bad \\t escape\n"
                                                     "en: One\n"
                                                     "fr: Une seconde\n"
                                                     "en: Last without translation\n",
                                                     "fr.txt");
    EXPECT_EQ(catalogue, (std::map<std::string, std::string, std::less<>>{{"One", "Un"}, {"Three", "Trois"}}));
    for (const char* where : {"fr.txt:3:", "fr.txt:4:", "fr.txt:7:", "fr.txt:8:", "fr.txt:10:", "fr.txt:11:"}) {
        EXPECT_TRUE(log.Contains(where)) << where;
    }
}

}  // namespace
}  // namespace zimbly
