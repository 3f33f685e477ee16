// The voice, the settings popup and the calmer look, on the Sampler screens as RegisterGameScenes
// builds them, pressed with the mouse where they are drawn.
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "menus/SettingsPopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "tests/engine/PointerScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace zimbly {
namespace {

const char* const kTopicPageWords = "Sequencing. Movement. Use the Walk command to guide the cat to the finish tile.";
const char* const kFirstLevelWords = "Introduction. Movement. Level 1. Tutorial";

// A game started on the splash screen, on a data folder that outlives it, so that a second game
// started on the same folder is the next run of the first.
class Game {
public:
    explicit Game(const std::filesystem::path& dataFolder, bool voiceInstalled = true) {
        DataFolder::SetOverride(dataFolder);
        platform.speech().voiceInstalled = voiceInstalled;
        video.lengthSeconds = 3;
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }
    Engine& engine() { return platform.engine(); }
    // An object by its name, or by "Parent/Name" under a parent of that name anywhere on the screen.
    GameObject* Find(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return engine().Find(path);
        const std::string parent = path.substr(0, slash), name = path.substr(slash + 1);
        for (GameObject* root : engine().ActiveScene().RootObjects()) {
            for (RectTransform* rect : root->GetComponentsInChildren<RectTransform>()) {
                GameObject& object = rect->gameObject();
                if (object.name != name || !object.Parent()) continue;
                const std::string& above = object.Parent()->name;
                const std::string& grandparent = object.Parent()->Parent() ? object.Parent()->Parent()->name : "";
                if (above == parent || grandparent + "/" + above == parent) return &object;
            }
        }
        return nullptr;
    }
    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    // A click where the object is drawn, then the frames it takes for what it opens to start.
    void Click(const std::string& name, int frames = 2) {
        GameObject* object = Find(name);
        ASSERT_TRUE(object) << name;
        ASSERT_TRUE(object->ActiveInHierarchy()) << name;
        mouse.Tap(CentreOf(object));
        platform.StepFrames(frames);
    }
    // From the splash screen through the easy course's level select to its first topic page.
    void GoToFirstTopicPage() {
        Click("Easy Button");
        ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
        Click("Slide1/Level Button 0", 3);
        ASSERT_EQ(engine().ActiveSceneName(), SceneNames::SamplerIntroTemplate);
    }
    // On to the first level, past the topic's video.
    void GoToFirstLevel() {
        Click("Continue Button");
        ASSERT_EQ(engine().ActiveSceneName(), SceneNames::IntroVideo);
        Click("Thumbnail Panel", 1);
        ASSERT_TRUE(platform.RunUntil([&] { return engine().ActiveSceneName() == "Sampler-Forward-Demo"; }, 8));
        platform.StepFrames(2);
    }
    SettingsPopup* Settings() { return engine().FindObjectOfType<SettingsPopup>(); }
    std::string LanguageTickOf(const std::string& code) {
        GameObject* box = Find("Language/" + code + "/Tick Box");
        return box ? box->GetComponent<Image>()->sprite : "";
    }
    std::string TickOf(const std::string& row) {
        GameObject* box = Find("Settings Popup/" + row + "/Tick Box");
        return box ? box->GetComponent<Image>()->sprite : "";
    }

    HeadlessVideo video;
    HeadlessPlatform platform;
    testing::PointerScript mouse{platform};
};

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-access-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override {
        Languages::SetSystemLocale("");
        Settings::Reload();
        std::filesystem::remove_all(folder);
    }
    std::string SettingsFile() {
        std::ifstream in(folder / "settings.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path folder;
};

TEST_F(AccessibilityTest, TheSpeakerButtonsReadTheTopicPageAndTheLevelOnlyWhenTapped) {
    Game game(folder);
    game.GoToFirstTopicPage();
    EXPECT_TRUE(game.platform.speech().Spoken().empty()) << "read without being asked";
    game.Click("Speaker Button");
    EXPECT_EQ(game.platform.speech().Texts(), std::vector<std::string>{kTopicPageWords});

    game.platform.speech().Clear();
    game.GoToFirstLevel();
    EXPECT_TRUE(game.platform.speech().Spoken().empty());
    game.Click("Level Info/Speaker Button");
    EXPECT_EQ(game.platform.speech().Texts(), std::vector<std::string>{kFirstLevelWords});
    // A second tap starts the reading again from its beginning.
    game.Click("Level Info/Speaker Button");
    EXPECT_EQ(game.platform.speech().Texts().size(), 2u);
    EXPECT_GE(game.platform.speech().StopCount(), 2);
}

TEST_F(AccessibilityTest, WithReadingAloudChosenInTheSettingsEachTextIsReadOnceWhenItAppears) {
    Game game(folder);
    game.Click("Settings Button", 30);
    ASSERT_TRUE(game.Settings());
    EXPECT_EQ(game.TickOf("Read Aloud"), "tick-box-off");
    game.Click("Settings Popup/Read Aloud");
    EXPECT_EQ(game.TickOf("Read Aloud"), "tick-box-on");
    // Its speaker says what the rows are.
    game.Click("Settings Popup/Speaker Button");
    EXPECT_EQ(game.platform.speech().Texts(),
              std::vector<std::string>{"Settings. Read texts aloud by themselves. Calmer motion. High contrast. Guess where the cat stops"});
    game.platform.speech().Clear();
    game.Click("Settings Popup/Done Button", 30);
    EXPECT_FALSE(game.Settings());

    game.GoToFirstTopicPage();
    game.platform.StepFrames(10);
    EXPECT_EQ(game.platform.speech().Texts(), std::vector<std::string>{kTopicPageWords});
    const int readAt = game.platform.speech().Spoken()[0].frame;

    game.platform.speech().Clear();
    game.GoToFirstLevel();
    game.platform.StepFrames(10);
    EXPECT_EQ(game.platform.speech().Texts(), std::vector<std::string>{kFirstLevelWords});
    EXPECT_GT(game.platform.speech().Spoken()[0].frame, readAt);
}

TEST_F(AccessibilityTest, WithoutAVoiceThereAreNoSpeakerButtons) {
    Game game(folder, false);
    game.GoToFirstTopicPage();
    ASSERT_TRUE(game.Find("Continue Button"));
    EXPECT_FALSE(game.Find("Speaker Button"));
}

TEST_F(AccessibilityTest, TheSettingsAreRememberedAcrossARestart) {
    {
        Game game(folder);
        game.Click("Settings Button", 30);
        for (const char* row : {"Read Aloud", "Calm Motion", "High Contrast"}) game.Click(std::string("Settings Popup/") + row);
        for (const char* row : {"Read Aloud", "Calm Motion", "High Contrast"}) EXPECT_EQ(game.TickOf(row), "tick-box-on") << row;
        // Calm motion is on: the popup goes at once, and the new contrast rebuilds the screen.
        game.Click("Settings Popup/Done Button");
        EXPECT_FALSE(game.Settings());
        EXPECT_EQ(game.engine().ActiveSceneName(), SceneNames::SamplerSplash);
        EXPECT_EQ(game.Find("Title")->GetComponent<Text>()->color, Color::Black());
    }
    const std::string saved = SettingsFile();
    for (const char* line : {"CalmMotion=1", "HighContrast=1", "ReadAloud=1"}) EXPECT_NE(saved.find(line), std::string::npos) << saved;

    // The next run reads the file again.
    Settings::Reload();
    Game next(folder);
    EXPECT_TRUE(Preferences::Current().readAloud);
    EXPECT_TRUE(Preferences::Current().calmMotion);
    EXPECT_TRUE(Preferences::Current().highContrast);
    next.Click("Easy Button");
    ASSERT_EQ(next.engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    // The level select's gear opens the same popup, showing the saved choices, at its full size
    // from its first frame.
    next.Click("Settings Button", 1);
    ASSERT_TRUE(next.Settings());
    EXPECT_EQ(next.Settings()->transform().LocalScale(), Vector3::one());
    next.Click("Settings Popup/High Contrast");
    EXPECT_EQ(next.TickOf("High Contrast"), "tick-box-off");
    EXPECT_EQ(next.TickOf("Calm Motion"), "tick-box-on");
    EXPECT_NE(SettingsFile().find("HighContrast=0"), std::string::npos);
}

TEST_F(AccessibilityTest, ANewPlayerSwitchesTheGameToFrenchInTheSettingsAndPlaysInIt) {
    {
        Game game(folder);
        EXPECT_EQ(game.Find("Subtitle")->GetComponent<Text>()->text, "Help the cat find its way!");
        game.Click("Settings Button", 30);
        EXPECT_EQ(game.LanguageTickOf("en"), "tick-box-on") << "English when the system names no language";
        game.Click("Settings Popup/Language/fr");
        // The popup speaks French at once, and the choice is saved at once.
        EXPECT_EQ(game.LanguageTickOf("fr"), "tick-box-on");
        EXPECT_EQ(game.LanguageTickOf("en"), "tick-box-off");
        EXPECT_EQ(game.Find("Settings Popup/Heading")->GetComponent<Text>()->text, "Réglages");
        EXPECT_EQ(game.Find("Read Aloud/Label")->GetComponent<Text>()->text, "Lire les textes tout seul");
        EXPECT_NE(SettingsFile().find("Language=fr"), std::string::npos) << SettingsFile();
        // The screen behind it follows when the popup closes.
        game.Click("Settings Popup/Done Button", 30);
        EXPECT_FALSE(game.Settings());
        EXPECT_EQ(game.Find("Subtitle")->GetComponent<Text>()->text, "Aide le chat à trouver son chemin\u00a0!");
        game.GoToFirstTopicPage();
        EXPECT_EQ(game.Find("Continue Button/Text")->GetComponent<Text>()->text, "Continuer");
        EXPECT_EQ(game.Find("Main Heading")->GetComponent<Text>()->text, "Séquences ");
        // Read in French, without the quotation marks.
        game.Click("Speaker Button");
        EXPECT_EQ(game.platform.speech().Texts(),
                  std::vector<std::string>{"Séquences. Avancer. Utilise le bloc Avancer pour guider le chat jusqu’à la case d’arrivée."});
        game.GoToFirstLevel();
        EXPECT_EQ(game.Find("Level Info/Level Title")->GetComponent<Text>()->text, "Niveau 1");
    }
    // The next run starts in French, whatever the system says.
    Settings::Reload();
    Languages::SetSystemLocale("de_DE.UTF-8");
    Game next(folder);
    EXPECT_EQ(next.Find("Easy Button/Text")->GetComponent<Text>()->text, "Facile");
}

TEST_F(AccessibilityTest, WithoutAChoiceTheGameSpeaksTheSystemsLanguage) {
    Languages::SetSystemLocale("de_DE.UTF-8");
    Game game(folder);
    EXPECT_EQ(game.Find("Easy Button/Text")->GetComponent<Text>()->text, "Leicht");
    game.Click("Settings Button", 30);
    EXPECT_EQ(game.LanguageTickOf("de"), "tick-box-on");
    EXPECT_EQ(SettingsFile().find("Language="), std::string::npos) << "nothing chosen, nothing saved";
}

}  // namespace
}  // namespace zimbly

namespace zimbly {
namespace {

// The Sampler's own row: guessing where the cat stops is on until the player turns it off, and
// then the first level, which would ask, asks nothing.
TEST_F(AccessibilityTest, TheGuessOfWhereTheCatStopsIsASettingOfTheSampler) {
    {
        Game game(folder);
        game.GoToFirstTopicPage();
        game.GoToFirstLevel();
        ASSERT_TRUE(game.Find("Prediction Panel")) << "the first topic asks";
    }

    Game next(folder);
    next.Click("Settings Button", 30);
    ASSERT_TRUE(next.Settings());
    EXPECT_EQ(next.TickOf("Guess First"), "tick-box-on");
    next.Click("Settings Popup/Guess First");
    EXPECT_EQ(next.TickOf("Guess First"), "tick-box-off");
    EXPECT_NE(SettingsFile().find("PredictStop=0"), std::string::npos);
    // Every row and the OK button inside the popup, one under the other.
    const float top = Game::CentreOf(next.Find("Settings Popup/Read Aloud")).y;
    const float ok = Game::CentreOf(next.Find("Settings Popup/Done Button")).y;
    EXPECT_GT(top, Game::CentreOf(next.Find("Settings Popup/Guess First")).y);
    EXPECT_GT(Game::CentreOf(next.Find("Settings Popup/Guess First")).y - 80, ok);
    next.Click("Settings Popup/Done Button", 30);
    next.GoToFirstTopicPage();
    next.GoToFirstLevel();
    EXPECT_FALSE(next.Find("Prediction Panel"));
}

}  // namespace
}  // namespace zimbly
