#pragma once

// A level scene as the finish detectors see it, for a detector of type `Detector`: the Program
// and Function boxes (filled from program text by the editor's reader), "Send Data Panel" with
// its popup opener, a robot tagged "Player" that the test moves, and the finish tile tagged
// "Tile_Finish" with its trigger, its reset and the detector. The easy course is loaded through
// the course choice, in a temporary data folder, with the third level (LevelID 136, a target of 3 moves) active.

#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/ProgramBoxes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "game_state/SamplerChooseCourse.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scoring/LevelCompletePopup.h"
#include "scoring/LevelCompletePopupOpener.h"
#include "scoring/SendDataPanel.h"
#include "sound/SoundPlayer.h"
#include "server/Keystile.h"
#include "world/BasicReset.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly::testing {

template <typename Detector>
class DetectorTestScene : public ::testing::Test {
protected:
    static constexpr Vector3 finishPosition{3, 0, 0};
    static constexpr int activeLevel = 2;

    void SetUp() override {
        Log::SetEcho(false);
        dataFolder = platform.UseTemporaryDataFolder();
        RegisterLoaderTemplates(engine());
        LevelCompletePopup::RegisterTemplate(engine().Templates());
        RegisterCommandTemplates(engine().Templates());
        engine().Scenes().Register("Choose", [this](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            chooser = &scene.CreateObject("Easy")->AddComponent<SamplerChooseCourse>();
        });
        engine().Scenes().Register("Level", [this](Scene& scene) { BuildLevel(scene); });
        engine().LoadScene("Choose");
        platform.Step();
        ASSERT_TRUE(chooser->LoadCourseLevelData().ok());
        manager().isLoggedIn = true;
        manager().SetLevelIndex(activeLevel);
    }
    void TearDown() override {
        KeystileAsset::Keystile::Session().ClearSession();
        Log::SetEcho(true);
    }

    void BuildLevel(Scene& scene) {
        scene.CreateObject("Loader")->AddComponent<Loader>();
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        boxes = CreateProgramBoxes(scene, canvas);
        GameObject* panel = scene.CreateObject("Send Data Panel", canvas);
        panel->AddComponent<RectTransform>().SetAnchoredPosition({0, 500});
        GameObject* label = scene.CreateObject("Text", panel);
        label->AddComponent<RectTransform>();
        panel->AddComponent<SendDataPanel>().sendDataText = &label->AddComponent<Text>();
        auto& opener = panel->AddComponent<LevelCompletePopupOpener>();
        opener.popupTemplate = std::string(LevelCompletePopup::templateName);
        opener.canvas = canvas;

        robot = scene.CreateObject("Robot");
        robot->tag = std::string(Tags::Player);
        auto& body = robot->AddComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        robot->AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};

        GameObject* finish = scene.CreateObject("Tile_Finish");
        finish->tag = std::string(Tags::TileFinish);
        finish->transform.SetPosition(finishPosition);
        auto& trigger = finish->AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {0.6f, 0.5f, 0.6f};
        finish->AddComponent<BasicReset>();
        detector = &finish->AddComponent<Detector>();
        if (addToLevel) addToLevel(scene);
    }

    // Opens the level scene with `program` in the boxes and the level's pickups.
    void Play(const std::string& program, int coins = 0, int coinsTotal = 0, int diamonds = 0, int diamondsTotal = 0) {
        engine().LoadScene("Level");
        platform.Step();
        Program(program);
        Pickups(coins, coinsTotal, diamonds, diamondsTotal);
    }
    void Program(const std::string& program) {
        for (GameObject* box : {boxes.program, boxes.function}) {
            for (GameObject* child : box->Children()) {
                child->SetParent(nullptr, false);
                engine().Destroy(child);
            }
        }
        ASSERT_TRUE(boxes.reader->SetupProgramAndFunction(program).Complete()) << program;
    }
    void Pickups(int coins, int coinsTotal, int diamonds, int diamondsTotal) {
        manager().SetNumberOfStarsCollected(coins);
        manager().SetNumberOfStarsOnLevel(coinsTotal);
        manager().SetNumberOfDiamondsCollected(diamonds);
        manager().SetNumberOfDiamondsOnLevel(diamondsTotal);
    }
    CommandBox& ProgramBox() { return *boxes.program->GetComponent<CommandBox>(); }
    // The program has run to its end with the robot on the finish tile.
    void Finish() {
        ProgramBox().isComplete = true;
        robot->transform.SetPosition(finishPosition);
        ASSERT_TRUE(platform.RunUntil([&] { return detector->isComplete; }, 1)) << "the level did not complete";
    }
    // The run control's level reset.
    void Reset() {
        ProgramBox().isComplete = false;
        robot->transform.SetPosition(Vector3::zero());
        for (GameObject* finish : engine().FindGameObjectsWithTag(Tags::TileFinish)) finish->SendMessage(Messages::ResetPosition);
        platform.Step();
    }
    LevelCompletePopup* LastPopup() {
        auto popups = platform.engine().FindObjectsOfType<LevelCompletePopup>();
        return popups.empty() ? nullptr : popups.back();
    }
    int PopupCount() { return static_cast<int>(platform.engine().FindObjectsOfType<LevelCompletePopup>().size()); }
    LevelProgress& Record() { return *manager().GetLevelProgress(activeLevel); }
    SendDataPanel& Panel() { return *platform.engine().Find("Send Data Panel")->GetComponent<SendDataPanel>(); }
    std::string PanelText() { return Panel().sendDataText->text; }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }

    HeadlessPlatform platform;
    std::filesystem::path dataFolder;
    std::function<void(Scene&)> addToLevel;
    SamplerChooseCourse* chooser = nullptr;
    GameObject* canvas = nullptr;
    GameObject* robot = nullptr;
    ProgramBoxes boxes;
    Detector* detector = nullptr;
    LogCapture log;
};

}  // namespace zimbly::testing
