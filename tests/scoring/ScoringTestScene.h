#pragma once

// A level screen as far as the result displays need it: the Loader, a canvas, the status panel
// "Send Data Panel" with its popup opener, and a course of one topic of five levels.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scoring/LevelCompletePopup.h"
#include "scoring/LevelCompletePopupOpener.h"
#include "scoring/SendDataPanel.h"
#include "sound/SoundPlayer.h"
#include "server/Keystile.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly::testing {

class ScoringTestScene : public ::testing::Test {
protected:
    static constexpr Vector2 panelRest{0, 500};

    void SetUp() override {
        RegisterLoaderTemplates(engine());
        LevelCompletePopup::RegisterTemplate(engine().Templates());
        engine().Scenes().Register("Level", [this](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            GameObject* panel = scene.CreateObject("Send Data Panel", canvas);
            panel->AddComponent<RectTransform>().SetAnchoredPosition(panelRest);
            GameObject* label = scene.CreateObject("Text", panel);
            label->AddComponent<RectTransform>();
            sendDataPanel = &panel->AddComponent<SendDataPanel>();
            sendDataPanel->sendDataText = &label->AddComponent<Text>();
            opener = &panel->AddComponent<LevelCompletePopupOpener>();
            opener->popupTemplate = std::string(LevelCompletePopup::templateName);
            opener->canvas = canvas;
            if (addToScene) addToScene(scene);
        });
    }
    void TearDown() override { KeystileAsset::Keystile::Session().ClearSession(); }

    // Loads the scene with a course of five levels in one topic, the active one at `levelIndex`.
    void Load(int levelIndex = 0) {
        engine().LoadScene("Level");
        platform.Step();
        ASSERT_TRUE(GameManager::instance);
        for (int i = 0; i < 5; ++i) {
            auto level = std::make_shared<LevelProgress>();
            level->LevelID = 100 + i;
            level->MovesTarget = 5;
            level->Normal = true;
            manager().LevelProgressList().push_back(level);
        }
        manager().SetTopicData({{5, 5, 0, 0}});
        manager().SetNumberOfOneStarsAllowed(1);
        manager().SetLevelIndex(levelIndex);
    }
    void Scores(std::vector<int> scores) {
        for (std::size_t i = 0; i < scores.size(); ++i) manager().LevelProgressList()[i]->Score = scores[i];
    }
    // The clips played so far, in order.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const auto& play : platform.audio().Plays()) names.push_back(play.clipName);
        return names;
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }

    HeadlessPlatform platform;
    std::function<void(Scene&)> addToScene;
    GameObject* canvas = nullptr;
    SendDataPanel* sendDataPanel = nullptr;
    LevelCompletePopupOpener* opener = nullptr;
};

}  // namespace zimbly::testing
