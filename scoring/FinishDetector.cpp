#include "scoring/FinishDetector.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "scoring/LevelCompletePopupOpener.h"
#include "scoring/SendDataPanel.h"
#include "scoring/StopPrediction.h"
#include "sound/SoundPlayer.h"

#include <cstdio>

namespace zimbly {

namespace {

constexpr std::string_view programObject = "Program";
constexpr std::string_view functionObject = "Function";
constexpr std::string_view sendDataPanelObject = "Send Data Panel";
// Out of the level, so that the robot cannot touch it again; a level reset brings it back.
constexpr Vector3 finishTileAway{-1000, 0, 0};

}  // namespace

std::string FinishDetector::TimeText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(seconds));
    return text;
}

void FinishDetector::Start() {
    GameObject* program = engine().Find(programObject);
    programCommandController = program ? program->GetComponent<CommandBox>() : nullptr;
    GameObject* function = engine().Find(functionObject);
    functionCommandController = function ? function->GetComponent<CommandBox>() : nullptr;
    GameObject* panel = engine().Find(sendDataPanelObject);
    sendDataPanel = panel ? panel->GetComponent<SendDataPanel>() : nullptr;
    if (!programCommandController) {
        Log::Error("Finish detector on \"" + gameObject().name + "\": there is no Program box; the level cannot be completed");
    }

    // Reloading the same level keeps counting; a new level, or nobody logged in, starts at 0.
    GameManager* manager = GameManager::instance.Get();
    if (!manager) return;
    if (!IsLoggedIn()) {
        manager->SetTimeTaken(0);
        return;
    }
    if (manager->LevelIndex() != manager->LevelIndexPrevious()) manager->SetTimeTaken(0);
    manager->SetLevelIndexPrevious(manager->LevelIndex());
}

void FinishDetector::Update() {
    if (GameManager* manager = GameManager::instance.Get()) manager->TimeTaken() += Time::deltaTime();
}

void FinishDetector::OnTriggerEnter(Collider& other) { CheckCompletion(other); }

void FinishDetector::OnTriggerStay(Collider& other) { CheckCompletion(other); }

void FinishDetector::CheckCompletion(Collider& other) {
    if (isComplete) return;
    // The robot need not stand still: the program's end with the robot on the tile is enough,
    // and passing over the tile while the program runs is not.
    if (!other.gameObject().CompareTag(Tags::Player) || !gameObject().CompareTag(Tags::TileFinish)) return;
    if (!programCommandController || !programCommandController->isComplete) return;
    LevelComplete(other.gameObject());
}

void FinishDetector::LevelComplete(GameObject& robot) {
    isComplete = true;
    transform().SetPosition(finishTileAway);
    GameManager* manager = GameManager::instance.Get();
    if (!manager) {
        Log::Error("Finish detector: the level was completed without a game state; the result is not kept");
        return;
    }
    Log::Info("Time taken = " + TimeText(manager->TimeTaken()) + " seconds");
    if (manager->HasCollectedAllTheStars() && manager->HasCollectedAllTheDiamonds()) {
        robot.SendMessage(Messages::PlayLevelCompleteAnimation);
    } else {
        SoundPlayer::PlayLevelComplete1Star();
    }
    if (IsLoggedIn() && manager->GetActiveLevelProgress()) {
        CreateProgressData();
        SendProgressData();
        return;
    }
    if (IsLoggedIn()) {
        // A level opened without its course has no record to keep the result in.
        Log::Error("Finish detector: there is no active level record; the result is shown but not kept");
    }
    isShowingLevelCompletePanel = true;
    StartRoutine(DisplayThePanel(0, 0));
}

int FinishDetector::GetCalculatedScore(bool hasOptimalMoves) const {
    GameManager* manager = GameManager::instance.Get();
    const bool everything = manager && manager->HasCollectedAllTheStars() && manager->HasCollectedAllTheDiamonds();
    if (!everything) return 100;
    return hasOptimalMoves ? 300 : 200;
}

void FinishDetector::CreateProgressData() {
    GameManager& manager = *GameManager::instance;
    const std::string functionText = functionCommandController ? functionCommandController->GetCommandString() : "";
    data.assign(10, std::string());
    score = 0;
    movesTaken = 0;
    result = manager.GetActiveLevelProgress();
    if (!result) return;
    Log::Info("The number of moves you took last time was: " + std::to_string(result->MovesTaken));
    Log::Info("The optimal number of moves for this level is: " + std::to_string(result->MovesTarget));

    const std::string programText = programCommandController ? programCommandController->GetCommandString() : "";
    data[0] = std::to_string(result->LevelID);
    data[1] = "Program=" + programText + "-Function=" + functionText;
    movesTaken = (programCommandController ? programCommandController->GetNumberOfCommmandsUsed() : 0) +
                 (functionCommandController ? functionCommandController->GetNumberOfCommmandsUsed() : 0);
    data[2] = std::to_string(movesTaken);
    Log::Info("The number of moves you took this time is: " + std::to_string(movesTaken));
    data[3] = std::to_string(manager.NumberOfStarsCollected() + manager.NumberOfDiamondsCollected());
    data[4] = std::to_string(manager.NumberOfStarsOnLevel() + manager.NumberOfDiamondsOnLevel());

    score = GetCalculatedScore(movesTaken <= result->MovesTarget);
    data[5] = std::to_string(score);
    data[6] = TimeText(manager.TimeTaken());
    data[7] = Application::PlatformName();
    data[8] = Application::Version();
    data[9] = std::to_string(result->CourseID);
    // Whether the child's guess of where the cat stops was right, only when there was one: the
    // record stays the ten texts every server reads, and a server that knows the eleventh keeps it.
    if (const StopPrediction* prediction = engine().FindObjectOfType<StopPrediction>()) {
        if (const std::optional<bool> right = prediction->GuessIsRight()) data.push_back(*right ? "1" : "0");
    }

    emailData = manager.Username();
    for (const std::string& field : data) emailData += "|" + field;
    Log::Info(emailData);

    result->PlayerSolution = data[1];
}

int FinishDetector::UpdateScore() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !result) return 0;
    const int old = ScoreBeforeCompletion();
    if (old <= 0) {
        manager->Points() += score;
        manager->NumberOfLevelsPlayed() += 1;
        result->Score = score;
        result->MovesTaken = movesTaken;
        return 0;
    }
    if (old >= score) return 0;
    // The moves of the first completion stay: they are what the record reports.
    manager->Points() -= old;
    manager->Points() += score;
    result->Score = score;
    return score - old;
}

void FinishDetector::ShowLevelCompletePanel() {
    const int improvedDelta = UpdateScore();
    if (onResultStored) onResultStored();
    isShowingLevelCompletePanel = true;
    StartRoutine(DisplayThePanel(score, improvedDelta));
}

Routine FinishDetector::DisplayThePanel(int rating, int improvedDelta) {
    co_await WaitSeconds(popupDelay);
    GameObject* panel = engine().Find(sendDataPanelObject);
    ObjectRef<LevelCompletePopupOpener> opener = panel ? panel->GetComponent<LevelCompletePopupOpener>() : nullptr;
    co_await WaitSeconds(popupOpenerDelay);
    const int movesTarget = IsLoggedIn() && result ? result->MovesTarget : movesTargetWhenNotLoggedIn;
    if (opener) {
        opener->OpenPopup(rating / 100, improvedDelta / 100, movesTaken, movesTarget);
    } else {
        Log::Error("Finish detector: \"Send Data Panel\" has no LevelCompletePopupOpener; the result popup cannot open");
    }
    if (GameManager* manager = GameManager::instance.Get()) manager->SetShouldSwapPlayer(true);
}

void FinishDetector::ShowSendDataPanel(std::string_view message, float t) {
    if (!sendDataPanel) {
        GameObject* panel = engine().Find(sendDataPanelObject);
        sendDataPanel = panel ? panel->GetComponent<SendDataPanel>() : nullptr;
    }
    if (!sendDataPanel) return;
    sendDataPanel->UpdateText(Tr(message));
    sendDataPanel->ShowSendDataPanel(t);
}

void FinishDetector::ResetPosition() {
    Log::Info("Resetting Position");
    isShowingLevelCompletePanel = false;
    isComplete = false;
    data.clear();
    emailData.clear();
    if (shouldResetTimer) {
        Log::Info("Resetting Timer");
        if (GameManager* manager = GameManager::instance.Get()) manager->SetTimeTaken(0);
        shouldResetTimer = false;
    }
}

bool FinishDetector::OnMessage(std::string_view name) {
    if (name != Messages::ResetPosition) return false;
    ResetPosition();
    return true;
}

}  // namespace zimbly
