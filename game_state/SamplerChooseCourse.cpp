#include "game_state/SamplerChooseCourse.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/ProgressRecords.h"
#include "game_state/SamplerLevelData.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void SamplerChooseCourse::Start() {
    if (GameManager::instance) GameManager::instance->isSamplerVersion = true;
}

void SamplerChooseCourse::GoToLevelSelect() {
    SoundPlayer::PlayClickButton();
    GameManager* manager = GameManager::instance.Get();
    if (!manager) {
        Log::Error("SamplerChooseCourse: there is no game state; the scene needs a Loader");
        return;
    }
    if (!StartCourse().ok()) {
        if (showProblem) showProblem(Tr(damagedSaveMessage));
        return;
    }
    engine().LoadScene("SamplerLevelSelect");
}

Status SamplerChooseCourse::StartCourse() {
    Status loaded = LoadCourseLevelData();
    if (!loaded) return loaded;
    GameManager& manager = *GameManager::instance;
    CreateTopicData(manager.LevelProgressList(), manager.TopicData());
    manager.SetIsStudent(true);
    manager.hasProgressLoaded = true;
    manager.isLoggedIn = true;
    return Success();
}

Status SamplerChooseCourse::LoadCourseLevelData() {
    GameManager& manager = *GameManager::instance;
    manager.ResetGame();
    const std::string name = CourseName(course);
    Result<std::optional<SamplerSave>> save = manager.LoadGame(name);
    if (!save.ok()) {
        // The child's results are still in the file: nothing replaces it, and the course does
        // not start from nothing behind the child's back.
        return Status::Failure(save.error());
    }
    const auto& table = course == Course::Hard ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
    LevelDataParse parse = ProcessLevelData(table, manager.LevelProgressList());
    if (parse.levelsTaken > 0) manager.SetNumberOfOneStarsAllowed(1);
    if (save->has_value()) AddProgressData((*save)->progressList);
    manager.SetPoints(GetPoints());
    return Success();
}

void SamplerChooseCourse::AddProgressData(const LevelList& progressData) {
    zimbly::AddProgressData(progressData, GameManager::instance->LevelProgressList());
}

int SamplerChooseCourse::GetPoints() { return zimbly::GetPoints(GameManager::instance->LevelProgressList()); }

}  // namespace zimbly
