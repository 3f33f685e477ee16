#include "engine/ui/InputField.h"

#include "engine/ui/PointerInputModule.h"
#include "engine/ui/UiList.h"
#include "EngineTestSupport.h"
#include "PointerScript.h"
#include "PointerTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace zimbly {
namespace {

using testing::MakeCanvas;
using testing::MakeRect;
using testing::PointerScript;

// A login form: a user name field, a password field under it and a button beside them. With no
// font, every character is half as wide as the text is high (EstimatedFontMetrics): 16 units at 32.
class InputFieldTest : public ::testing::Test {
protected:
    InputFieldTest() {
        engine().ActiveScene().CreateObject("EventSystem")->AddComponent<PointerInputModule>();
        GameObject* canvas = MakeCanvas(engine());
        user = &MakeRect(canvas, "User", {0, 100}, {400, 60})->AddComponent<InputField>();
        user->placeholder = "Username";
        password = &MakeRect(canvas, "Password", {0, 0}, {400, 60})->AddComponent<InputField>();
        password->contentType = InputField::ContentType::Password;
        MakeRect(canvas, "Button", {400, -200}, {200, 80});
        platform.Step();
    }
    Engine& engine() { return platform.engine(); }
    void Tap(Vector2 where) { PointerScript(platform).Tap(where); }
    void Type(std::string_view text) {
        platform.TypeText(text);
        platform.Step();
    }
    void Press(Key key) {
        platform.TapKey(key);
        platform.Step();
    }
    // The drawing items of the field at `centre`, as the renderer gets them.
    std::vector<UiItem> ItemsOver(Vector2 centre) {
        UiList list;
        list.Build(engine(), engine().ScreenWidth(), engine().ScreenHeight());
        std::vector<UiItem> found;
        const Vector2 pixel = list.Space().ToScreen(centre);
        for (const UiItem& item : list.Items()) {
            if (std::abs((item.corners[0].y + item.corners[2].y) / 2 - pixel.y) < 1) found.push_back(item);
        }
        return found;
    }

    // Before the platform, so that the components the engine tears down can still write to it.
    testing::Journal journal;
    HeadlessPlatform platform;
    InputField* user = nullptr;
    InputField* password = nullptr;
};

TEST_F(InputFieldTest, ATapGivesAFieldTheKeyboardTabMovesItAndEnterSubmits) {
    int submitted = 0;
    password->onSubmit = [&] { ++submitted; };
    Type("ignored");  // no field has the keyboard yet
    EXPECT_EQ(user->text, "");

    Tap({0, 100});
    EXPECT_TRUE(user->isFocused());
    Type("ada");
    Press(Key::Tab);
    EXPECT_TRUE(password->isFocused());
    Type("secret");
    platform.PressKey(Key::LeftShift);
    Press(Key::Tab);
    platform.ReleaseKey(Key::LeftShift);
    EXPECT_TRUE(user->isFocused());
    Type("!");
    Press(Key::Tab);
    Press(Key::Return);
    EXPECT_EQ(user->text, "ada!");
    EXPECT_EQ(password->text, "secret");
    EXPECT_EQ(submitted, 1);

    // A tap elsewhere, and Escape, let the keyboard go.
    Tap({400, -200});
    EXPECT_FALSE(password->isFocused());
    Tap({0, 0});
    Press(Key::Escape);
    EXPECT_EQ(engine().KeyboardFocus(), nullptr);
}

TEST_F(InputFieldTest, KeysTypedIntoAFieldDoNotReachTheGame) {
    // What the game's key users read (the camera's A and D, Escape for the quit dialog).
    std::vector<std::string> seen;
    auto& reader = engine().ActiveScene().CreateObject("Reader")->AddComponent<testing::Recorder>(journal, "reader");
    reader.onUpdate = [&](testing::Recorder&) {
        if (Input::GetKeyUp(Key::A)) seen.push_back("A");
        if (Input::GetKeyDown(Key::Escape)) seen.push_back("Escape");
        if (Input::IsKeyboardTaken()) seen.push_back("taken");
    };
    Tap({0, 100});
    seen.clear();
    platform.PressKey(Key::A);
    Type("a");
    platform.ReleaseKey(Key::A);
    platform.Step();
    // Escape ends the typing in the frame it goes down; the game still never sees it.
    Press(Key::Escape);
    platform.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"taken", "taken"}));
    EXPECT_EQ(user->text, "a");

    Press(Key::A);
    Press(Key::Escape);
    EXPECT_EQ(seen, (std::vector<std::string>{"taken", "taken", "A", "Escape"}));
}

TEST_F(InputFieldTest, EditingKeysWorkOnWholeCharacters) {
    Tap({0, 100});
    struct Step {
        std::string typed;  // typed first, then the key
        Key key;
        std::string text;
        std::size_t caret;
    };
    const Step steps[] = {
        {"caté🐱", Key::Backspace, "caté", 5},  // the cat face is one character of four bytes
        {"", Key::Backspace, "cat", 3},
        {"", Key::LeftArrow, "cat", 2},
        {"é", Key::Home, "caét", 0},
        {"", Key::Delete, "aét", 0},
        {"", Key::RightArrow, "aét", 1},
        {"", Key::RightArrow, "aét", 3},
        {"\t\n", Key::End, "aét", 4},  // control characters are not typed
        {"", Key::RightArrow, "aét", 4},
    };
    for (const Step& step : steps) {
        if (!step.typed.empty()) platform.TypeText(step.typed);
        Press(step.key);
        SCOPED_TRACE(step.text);
        EXPECT_EQ(user->text, step.text);
        EXPECT_EQ(user->CaretPosition(), step.caret);
    }

    // A held backspace deletes once for the press and once for every repeat.
    platform.PressKey(Key::Backspace);
    platform.RepeatKey(Key::Backspace);
    platform.RepeatKey(Key::Backspace);
    platform.Step();
    platform.ReleaseKey(Key::Backspace);
    platform.Step();
    EXPECT_EQ(user->text, "");

    user->characterLimit = 4;
    Type("abcdef");
    EXPECT_EQ(user->text, "abcd");
}

TEST_F(InputFieldTest, APasswordDrawsAsDotsAndAnEmptyFieldItsPlaceholder) {
    std::vector<UiItem> items = ItemsOver({0, 100});
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().text, "Username");
    EXPECT_EQ(items.back().color, user->placeholderColor);

    Tap({0, 0});
    Type("pässword");
    items = ItemsOver({0, 0});
    std::string dots;
    for (int i = 0; i < 8; ++i) dots += InputField::kMaskCharacter;
    auto label = std::find_if(items.begin(), items.end(), [](const UiItem& i) { return i.kind == UiItem::Kind::Label; });
    ASSERT_NE(label, items.end());
    EXPECT_EQ(label->text, dots);
    EXPECT_EQ(password->text, "pässword");
}

TEST_F(InputFieldTest, TheCaretStaysInViewInALongTextAndBlinks) {
    // The field's inside is 400 - 2 x 16 = 368 units: 23 characters of 16.
    const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
    const float insideLeft = space.ToScreen({-200 + 16, 0}).x, insideRight = space.ToScreen({200 - 16, 0}).x;
    auto caretAndLabel = [&] {
        std::vector<UiItem> items = ItemsOver({0, 100});
        const UiItem* caret = nullptr;
        const UiItem* label = nullptr;
        for (const UiItem& item : items) {
            if (item.kind == UiItem::Kind::Label) label = &item;
            if (item.kind == UiItem::Kind::Panel && !item.shadow) caret = &item;
        }
        return std::pair{caret ? std::optional(*caret) : std::nullopt, label ? std::optional(*label) : std::nullopt};
    };
    Tap({0, 100});
    Type("abcdefghijklmnopqrstuvwxyz0123456789");
    auto [caret, label] = caretAndLabel();
    ASSERT_TRUE(caret && label);
    EXPECT_NEAR((caret->corners[0].x + caret->corners[1].x) / 2, insideRight, 1);
    EXPECT_LT(label->corners[0].x, insideLeft);  // scrolled: the start is cut off
    EXPECT_TRUE(label->clipped && label->singleLine);
    EXPECT_NEAR(label->clipMin.x, insideLeft, 0.5f);
    EXPECT_NEAR(label->clipMax.x, insideRight, 0.5f);

    // Home scrolls back to the start.
    Press(Key::Home);
    std::tie(caret, label) = caretAndLabel();
    ASSERT_TRUE(caret && label);
    EXPECT_NEAR(label->corners[0].x, insideLeft, 0.5f);
    EXPECT_NEAR((caret->corners[0].x + caret->corners[1].x) / 2, insideLeft, 1);

    // Half a second after the last key the caret hides, then shows again.
    platform.RunSeconds(0.55f);
    EXPECT_FALSE(caretAndLabel().first);
    platform.RunSeconds(0.5f);
    EXPECT_TRUE(caretAndLabel().first);

    // A tap near the third character's end puts the caret after it.
    Tap({-200 + 16 + 3 * 16 + 4, 100});
    EXPECT_EQ(user->CaretPosition(), 3u);
}

}  // namespace
}  // namespace zimbly
