// The screens of both editions in each of the game's languages, walked through by pointer on a
// 1024 x 600 screen: every text is laid out as the renderer lays it out, in the real font, and must fit its
// box (shrunk if need be, never cut); in a translated game no text may still be in English.
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Languages.h"
#include "engine/Preferences.h"
#include "engine/Settings.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "game_state/GameManager.h"
#include "menus/LoginScript.h"
#include "menus/SceneNames.h"
#include "menus/SettingsPopup.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/gles/FontAtlas.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "scoring/LevelCompletePopup.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace zimbly {
namespace {

constexpr int kWidth = 1024, kHeight = 600;

std::unique_ptr<FontAtlas> LoadFont() {
    auto font = FontAtlas::Load(DesktopPlatform::DefaultFontFile());
    return font ? std::move(*font) : nullptr;
}

// A shortened version of the code points of UTF-8 `text`.
std::vector<int> CodePoints(std::string_view text) {
    std::vector<int> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        int point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) point = (point << 6) | (text[i + static_cast<std::size_t>(k)] & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

TEST(LanguageFontTest, TheFontDrawsEveryCharacterOfTheLanguages) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    std::set<int> needed;
    for (int point : CodePoints("éèêàâçôûùïîëñáíóúüöäßÉÀÇÑÜÖÄ¡¿«»’„“…")) needed.insert(point);
    for (const GameLanguage& language : gameLanguages) {
        for (int point : CodePoints(language.name)) needed.insert(point);
        if (language.code == "en") continue;
        auto catalogue = ReadFile(Languages::CatalogueFile(language.code));
        ASSERT_TRUE(catalogue) << catalogue.error();
        for (int point : CodePoints(*catalogue)) {
            if (point >= 0x20) needed.insert(point);
        }
    }
    for (int point : needed) EXPECT_TRUE(font->HasGlyph(point)) << "U+" << std::hex << point << " has no glyph in the font";
}

TEST(LanguageFontTest, TextTooBigForItsBoxIsShrunkNotCut) {
    auto font = LoadFont();
    ASSERT_TRUE(font);
    const float wide = font->LayOut("Einstellungen", 40).width;
    struct Case {
        const char* what;
        std::string text;
        float width, height;
        bool shrunk;
    };
    const Case cases[] = {
        {"fits as it is", "Einstellungen", wide + 10, 60, false},
        {"one word wider than its box", "Einstellungen", wide * 0.8f, 60, true},
        {"wrapped lines taller than the box", "Einstellungen Einstellungen Einstellungen", wide + 10, 100, true},
        {"one line in a box lower than its font", "Einstellungen", wide + 10, 20, false},
    };
    for (const Case& c : cases) {
        const FontAtlas::Fitted fitted = font->LayOutToFit(c.text, 40, c.width, c.height);
        EXPECT_TRUE(fitted.fits) << c.what;
        EXPECT_EQ(fitted.pixels < 40, c.shrunk) << c.what << ": drawn " << fitted.pixels << " high";
        EXPECT_LE(fitted.layout.width, c.width + 1) << c.what;
        EXPECT_EQ(fitted.layout.quads.size(), font->LayOut(c.text, 40, c.width).quads.size()) << c.what << ": no glyph is dropped";
    }
    // Past the smallest size it says so, and still draws every glyph.
    const FontAtlas::Fitted tiny = font->LayOutToFit("Einstellungen", 40, wide * 0.3f, 60);
    EXPECT_FALSE(tiny.fits);
    EXPECT_EQ(tiny.layout.quads.size(), 13u);
}

// The game on the splash screen in one language, on its own data folder.
class Game {
public:
    explicit Game(std::string_view language) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-languages-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        DataFolder::SetOverride(folder);
        Languages::Choose(language);
        video.lengthSeconds = 1;
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }
    ~Game() {
        Settings::Reload();
        std::filesystem::remove_all(folder);
    }
    Engine& engine() { return platform.engine(); }
    GameObject* Find(const std::string& name) {
        for (GameObject* root : engine().ActiveScene().RootObjects()) {
            for (RectTransform* rect : root->GetComponentsInChildren<RectTransform>()) {
                GameObject& object = rect->gameObject();
                const std::string path = object.Parent() ? object.Parent()->name + "/" + object.name : object.name;
                if ((object.name == name || path == name) && object.ActiveInHierarchy()) return &object;
            }
        }
        return nullptr;
    }
    void Click(const std::string& name, int frames = 2) {
        GameObject* object = Find(name);
        ASSERT_TRUE(object) << name;
        mouse.Tap(object->GetComponent<RectTransform>()->CanvasBounds().Centre());
        platform.StepFrames(frames);
    }

    HeadlessVideo video;
    HeadlessPlatform platform;
    testing::PointerScript mouse{platform};
    std::filesystem::path folder;
};

class LanguageScreensTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        font = LoadFont();
        ASSERT_TRUE(font);
        if (GetParam() != "en") {
            auto text = ReadFile(Languages::CatalogueFile(GetParam()));
            ASSERT_TRUE(text);
            for (const auto& [english, translated] : Languages::ParseCatalogue(*text, GetParam())) {
                if (english != translated) untranslated.insert(english);
            }
        }
    }
    // Every text of the screen as the renderer lays it out at 1024 x 600.
    void ExpectTextsFit(Game& game, const std::string& screen) { ExpectTextsFit(game.engine(), screen); }
    void ExpectTextsFit(Engine& engine, const std::string& screen) {
        UiList list;
        list.Build(engine, kWidth, kHeight);
        int labels = 0;
        for (const UiItem& item : list.Items()) {
            if (item.kind != UiItem::Kind::Label || item.singleLine) continue;
            ++labels;
            const float width = Vector2::Distance(item.corners[0], item.corners[1]);
            const float height = Vector2::Distance(item.corners[0], item.corners[3]);
            const FontAtlas::Fitted fitted = font->LayOutToFit(item.text, item.fontPixels, width, height);
            EXPECT_TRUE(fitted.fits) << GetParam() << ", " << screen << ": \"" << item.text << "\" (" << fitted.layout.width << " x "
                                     << fitted.layout.height << " at the smallest size) overflows its " << width << " x " << height << " box";
            EXPECT_FALSE(untranslated.contains(item.text)) << GetParam() << ", " << screen << ": \"" << item.text << "\" is shown in English";
        }
        EXPECT_GT(labels, 0) << screen;
    }

    std::unique_ptr<FontAtlas> font;
    std::set<std::string> untranslated;
};

TEST_P(LanguageScreensTest, EveryTextFitsItsBoxOnEachScreen) {
    Game game(GetParam());
    ExpectTextsFit(game, "the splash");
    game.Click("Settings Button", 30);
    ASSERT_TRUE(game.engine().FindObjectOfType<SettingsPopup>());
    ExpectTextsFit(game, "the settings popup");
    game.Click("Settings Popup/Done Button", 30);

    game.Click("Easy Button");
    ASSERT_EQ(game.engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    ExpectTextsFit(game, "the level select");
    game.Click("Slide1/Level Button 2", 3);
    ExpectTextsFit(game, "the level select's lock message");
    game.Click("Slide1/Level Button 0", 3);
    ASSERT_EQ(game.engine().ActiveSceneName(), SceneNames::SamplerIntroTemplate);
    ExpectTextsFit(game, "the topic page");

    // The first level, with its official program already in the boxes, run from the run button.
    GameManager& manager = *GameManager::instance.Get();
    auto level = manager.LevelProgressList()[1];
    level->PlayerSolution = level->OfficialSolution;
    game.Click("Continue Button");
    game.Click("Thumbnail Panel", 1);
    ASSERT_TRUE(game.platform.RunUntil([&] { return game.engine().ActiveSceneName() == "Sampler-Forward-Demo"; }, 8));
    game.platform.StepFrames(2);
    ExpectTextsFit(game, "the level");
    game.Click("Execute Button");
    ASSERT_TRUE(game.platform.RunUntil(
        [&] {
            auto* popup = game.engine().FindObjectOfType<LevelCompletePopup>();
            return popup && popup->HasFinishedOpening();
        },
        30));
    game.platform.StepFrames(2);
    ExpectTextsFit(game, "the result popup");
}

TEST_P(LanguageScreensTest, EveryTextFitsItsBoxOnTheSchoolScreens) {
    testing::SchoolGame game;
    Languages::Choose(GetParam());
    RegisterSchoolScenes(game.engine());
    game.engine().LoadScene(SceneNames::SchoolStart);
    game.Step(2);
    ExpectTextsFit(game.engine(), "the players' choice");
    game.Tap("One Player Button");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::Initialise, 900));
    game.Step(60);
    ExpectTextsFit(game.engine(), "the login");
    game.TypeInto("Username", "teacher");
    game.TypeInto("Password", "wrong");
    game.Tap(LoginScript::buttonPath);
    game.Step(120);
    ExpectTextsFit(game.engine(), "the login's error");

    game.Find("Password")->GetComponent<InputField>()->text.clear();
    game.TypeInto("Password", testing::SchoolGame::PasswordOf("teacher"));
    game.Tap(LoginScript::buttonPath);
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    game.Step(30);
    ExpectTextsFit(game.engine(), "the course popup");
    game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course 2"));
    ASSERT_TRUE(game.StepUntilScene(SceneNames::LevelSelect, 900));
    game.Step(30);
    ExpectTextsFit(game.engine(), "the school level select");
    game.Tap("Canvas/Slide1/Level Button 1", 30);
    ExpectTextsFit(game.engine(), "the start-game popup");
    game.Tap("Canvas/Start Game Popup/Close Button", 30);
    game.Tap("ClassAdministrationButton");
    ASSERT_TRUE(game.StepUntilScene(SceneNames::ClassAdministration, 900));
    game.Step(10);
    ExpectTextsFit(game.engine(), "the class registration");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreensTest, ::testing::Values("en", "fr", "es", "de"));

}  // namespace
}  // namespace zimbly
