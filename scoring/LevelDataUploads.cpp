#include "scoring/LevelDataUploads.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"
#include "sound/SoundPlayer.h"
#include "world/MoveCamera.h"
#include "world/SetCamera.h"

namespace zimbly {

using KeystileAsset::CallbackOn;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_UserRole;

namespace {

bool IsAdministrator() {
    const auto& session = Keystile::Session();
    return session.LoggedIn && session.Role == Keystile_UserRole::Admin;
}

void HideUnlessAdministrator(Component& button) {
    if (!IsAdministrator()) button.gameObject().SetActive(false);
}

std::shared_ptr<LevelProgress> ActiveLevel() {
    GameManager* manager = GameManager::instance.Get();
    return manager && manager->activeUserData ? manager->GetActiveLevelProgress() : nullptr;
}

CommandBox* BoxOf(const Engine& engine, const char* name) {
    GameObject* object = engine.Find(name);
    return object ? object->GetComponent<CommandBox>() : nullptr;
}

// Sends through the scene's request component, or reports that there is none.
void Send(std::string action, Keystile_Manager::SuccessCallback success, Keystile_Manager::ErrorCallback error,
          Keystile_Manager::Values values) {
    if (Keystile_Manager* requests = Keystile::Manager()) {
        requests->ExecuteOnServer(std::move(action), std::move(success), std::move(error), std::move(values));
        return;
    }
    error("the scene has no request component; nothing was sent");
}

}  // namespace

void UpdateSolutionInDatabase::Start() { HideUnlessAdministrator(*this); }

void UpdateSolutionInDatabase::ButtonClicked() {
    if (!Keystile::Session().LoggedIn) return;
    SoundPlayer::PlayClickButton();
    auto level = ActiveLevel();
    if (!level) {
        Log::Warning("UpdateSolutionInDatabase: there is no active level to update");
        return;
    }
    CommandBox* program = BoxOf(engine(), "Program");
    CommandBox* function = BoxOf(engine(), "Function");
    const std::string programText = program ? program->GetCommandString() : "";
    if (programText.empty()) {
        Log::Warning("You are trying to upload a blank Program!");
        return;
    }
    const std::string text = "Program=" + programText + "-Function=" + (function ? function->GetCommandString() : "");
    const int moves = program->GetNumberOfCommmandsUsed() + (function ? function->GetNumberOfCommmandsUsed() : 0);
    Log::Info("Sending updated solution data...");
    Log::Info(text);
    Send("UpdateSolutionData", CallbackOn(*this, &UpdateSolutionInDatabase::UpdateSolutionDataSuccess),
         CallbackOn(*this, &UpdateSolutionInDatabase::UpdateSolutionDataError),
         {std::to_string(level->LevelID), text, std::to_string(moves)});
}

void UpdateSolutionInDatabase::UpdateSolutionDataSuccess(const std::vector<std::string>&) {
    Log::Info("Update Solution Succeeded!");
}

void UpdateSolutionInDatabase::UpdateSolutionDataError(const std::string& errorMessage) { Log::Warning(errorMessage); }

void UpdateCameraInDatabase::Start() { HideUnlessAdministrator(*this); }

void UpdateCameraInDatabase::ButtonClicked() {
    if (!Keystile::Session().LoggedIn) return;
    SoundPlayer::PlayClickButton();
    auto level = ActiveLevel();
    if (!level) {
        Log::Warning("UpdateCameraInDatabase: there is no active level to update");
        return;
    }
    int cameraIndex = 0;
    if (auto* preset = engine().FindObjectOfType<SetCamera>()) {
        cameraIndex = preset->GetCameraIndex();
    } else if (auto* random = engine().FindObjectOfType<MoveCamera>()) {
        cameraIndex = random->cameraIndex;
    }
    Log::Info("Sending updated camera data...");
    Log::Info(std::to_string(cameraIndex));
    Send("UpdateCameraData", CallbackOn(*this, &UpdateCameraInDatabase::UpdateCameraDataSuccess),
         CallbackOn(*this, &UpdateCameraInDatabase::UpdateCameraDataError),
         {std::to_string(level->LevelID), std::to_string(cameraIndex)});
}

void UpdateCameraInDatabase::UpdateCameraDataSuccess(const std::vector<std::string>&) {
    Log::Info("Update Camera Succeeded!");
}

void UpdateCameraInDatabase::UpdateCameraDataError(const std::string& errorMessage) { Log::Warning(errorMessage); }

void SaveProgressDataScript::Start() { HideUnlessAdministrator(*this); }

void SaveProgressDataScript::SendProgressData() {
    GameManager* manager = GameManager::instance.Get();
    auto level = ActiveLevel();
    if (!manager || !level) {
        Log::Warning("SaveProgressDataScript: there is no active level to send a result for");
        return;
    }
    const std::string collected = std::to_string(manager->NumberOfStarsCollected());
    Send("SendProgressData", CallbackOn(*this, &SaveProgressDataScript::SendProgressSuccess),
         CallbackOn(*this, &SaveProgressDataScript::SendProgressError),
         {std::to_string(level->LevelID), "F,L,F,F,L,L,P", "4", collected,
          std::to_string(manager->NumberOfStarsOnLevel()), collected});
}

void SaveProgressDataScript::SendProgressSuccess(const std::vector<std::string>& datas) {
    Log::Info("Send Progress Data Succeeded: " + (datas.empty() ? std::string() : datas.front()));
}

void SaveProgressDataScript::SendProgressError(const std::string& errorMessage) { Log::Warning(errorMessage); }

}  // namespace zimbly
