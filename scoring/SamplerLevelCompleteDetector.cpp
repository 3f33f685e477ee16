#include "scoring/SamplerLevelCompleteDetector.h"

#include "engine/FileSystem.h"
#include "engine/Languages.h"
#include "game_state/GameManager.h"

namespace zimbly {

bool SamplerLevelCompleteDetector::IsLoggedIn() const {
    GameManager* manager = GameManager::instance.Get();
    return manager && manager->isLoggedIn;
}

void SamplerLevelCompleteDetector::CreateProgressData() {
    // The base makes this run's program the record's; a replay that does not improve the best
    // result must leave the best one's program in place.
    const std::shared_ptr<LevelProgress> record = GameManager::instance->GetActiveLevelProgress();
    const std::string bestProgram = record ? record->PlayerSolution : std::string();
    FinishDetector::CreateProgressData();
    if (!result) return;
    oldScore = result->Score;
    // The save file is the only copy of a child's stars: a worse replay overwriting the best
    // score would take earned stars away, from the level select's total and from the progress
    // rules at the next load. A better run, or as good a run in fewer moves, becomes the record;
    // its moves are written now, as UpdateScore would record them only after the save.
    const bool improves = oldScore <= 0 || score > oldScore || (score == oldScore && movesTaken < result->MovesTaken);
    if (improves) {
        result->PlayerSolution = data[1];
        result->Score = score;
        result->MovesTaken = movesTaken;
    } else {
        result->PlayerSolution = bestProgram;
    }
    const std::uint64_t before = LastingWrites::Latest();
    lastSaveSucceeded = GameManager::instance->SaveGame().ok();
    lastSaveTicket = lastSaveSucceeded && LastingWrites::Latest() != before ? LastingWrites::Latest() : 0;
}

void SamplerLevelCompleteDetector::SendProgressData() {
    isTryingToSaveData = false;
    shouldResetTimer = true;
    shouldRetrySendData = false;
    if (isShowingLevelCompletePanel) return;
    ShowSendDataPanel(Translatable("Saving data..."), 0);
    savingTimer = 4;
    // The save was written (or failed) before this point; saying "Saved!" after a failure would
    // tell the child the stars are safe when they are not.
    const std::optional<Status> lasting = lastSaveSucceeded ? LastingWrites::Outcome(lastSaveTicket) : std::nullopt;
    if (!lastSaveSucceeded || lasting) {
        ShowSendDataPanel(lastSaveSucceeded && lasting->ok() ? Translatable("Saved!") : Translatable("Saving failed!"), 1);
    } else {
        StartRoutine(ShowLastingOutcome(lastSaveTicket));
    }
    ShowLevelCompletePanel();
}

Routine SamplerLevelCompleteDetector::ShowLastingOutcome(std::uint64_t ticket) {
    co_await WaitUntil([&ticket] { return LastingWrites::Outcome(ticket).has_value(); });
    ShowSendDataPanel(LastingWrites::Outcome(ticket)->ok() ? Translatable("Saved!") : Translatable("Saving failed!"), 1);
}

void SamplerLevelCompleteDetector::ResetPosition() {
    shouldRetrySendData = false;
    isTryingToSaveData = false;
    retryCounter = 0;
    retryTimer = 1;
    savingTimer = 4;
    FinishDetector::ResetPosition();
}

}  // namespace zimbly
