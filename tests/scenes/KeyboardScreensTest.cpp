// The screens around the levels by keys alone: the ring goes to every button a tap would reach and
// to no other, Enter presses through the pointer's path, a popup keeps the ring to its own buttons
// and Escape closes it, and the ring is drawn round the button it is on.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly {
namespace {

class KeyboardScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }
    Engine& engine() { return platform.engine(); }
    KeyboardFocus& ring() { return *engine().FindObjectOfType<KeyboardFocus>(); }
    std::string RingOn() {
        GameObject* item = ring().FocusedItem();
        return item ? item->name : "(nothing)";
    }
    void Press(Key key) {
        platform.TapKey(key);
        platform.RunSeconds(0.5f);
    }
    // The buttons Tab visits from the ring's place, once round.
    std::vector<std::string> TabRound() {
        std::vector<std::string> visited{RingOn()};
        for (int i = 0; i < 20; ++i) {
            Press(Key::Tab);
            if (RingOn() == visited.front()) break;
            visited.push_back(RingOn());
        }
        return visited;
    }
    void ExpectRingAround(const std::string& name) {
        GameObject* drawn = engine().Find("Focus Ring");
        ASSERT_TRUE(drawn && drawn->ActiveInHierarchy());
        const CanvasRect ringBounds = drawn->Child(0)->GetComponent<RectTransform>()->CanvasBounds();
        const CanvasRect button = engine().Find(name)->GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_LT(ringBounds.left, button.left) << name;
        EXPECT_GT(ringBounds.right, button.right) << name;
        EXPECT_GT(ringBounds.top, button.top) << name;
    }
    HeadlessPlatform platform;
};

TEST_F(KeyboardScreensTest, TheSplashScreensButtonsTheSettingsPopupAndTheBinsDialogByKeys) {
    // No ring before Tab; the first Tab only shows it.
    EXPECT_FALSE(ring().IsShown());
    EXPECT_FALSE(engine().Find("Focus Ring") && engine().Find("Focus Ring")->ActiveInHierarchy());
    Press(Key::Tab);
    ASSERT_TRUE(ring().IsShown());
    const std::string bin(SamplerDeleteSaveData::buttonName);
    EXPECT_EQ(TabRound(), (std::vector<std::string>{"Settings Button", "Easy Button", "Hard Button", bin}));
    for (int i = 0; i < 4 && RingOn() != "Settings Button"; ++i) Press(Key::Tab);
    ExpectRingAround("Settings Button");

    // The settings popup: only its rows and its buttons, in reading order; Enter ticks a row.
    Press(Key::Return);
    ASSERT_TRUE(engine().FindObjectOfType<Popup>());
    const std::vector<std::string> inPopup = TabRound();
    EXPECT_EQ(inPopup.front(), "Speaker Button") << ::testing::PrintToString(inPopup);
    EXPECT_EQ(inPopup.back(), "Done Button") << ::testing::PrintToString(inPopup);
    for (const std::string& name : inPopup) EXPECT_NE(name, "Easy Button");
    for (int i = 0; i < 8 && RingOn() != "Calm Motion"; ++i) Press(Key::DownArrow);
    ASSERT_EQ(RingOn(), "Calm Motion");
    ExpectRingAround("Calm Motion");
    Press(Key::Return);
    EXPECT_TRUE(Preferences::Current().calmMotion);
    // Escape closes it as its OK does; the ring is on the screen's buttons again.
    Press(Key::Escape);
    EXPECT_FALSE(engine().FindObjectOfType<Popup>());
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerSplash);
    EXPECT_EQ(TabRound().size(), 4u);

    // The bin's dialog: Tab between its answers, Enter on "No" keeps the save.
    for (int i = 0; i < 4 && RingOn() != bin; ++i) Press(Key::Tab);
    Press(Key::Return);
    ASSERT_TRUE(engine().Find("Delete Save Data Popup"));
    const std::vector<std::string> answers = TabRound();
    EXPECT_EQ(answers, (std::vector<std::string>{"Yes", "No"})) << ::testing::PrintToString(answers);
    for (int i = 0; i < 3 && RingOn() != "No"; ++i) Press(Key::Tab);
    Press(Key::Return);
    EXPECT_FALSE(engine().Find("Delete Save Data Popup"));

    // Enter on a course goes where a tap goes.
    for (int i = 0; i < 4 && RingOn() != "Hard Button"; ++i) Press(Key::Tab);
    Press(Key::Return);
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::SamplerLevelSelect);
    // The ring shows from the start of the next screen, on its level buttons first.
    EXPECT_EQ(RingOn(), "Level Button 0");
}

}  // namespace
}  // namespace zimbly
