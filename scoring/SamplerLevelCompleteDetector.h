#pragma once

#include "engine/Routine.h"
#include "scoring/FinishDetector.h"

#include <cstdint>

namespace zimbly {

// The Sampler edition's finish detector: the result goes into the course's save file at once,
// before "Saved!" is shown; nothing is sent anywhere. Logged in means the game state's
// `isLoggedIn` (set when a course is chosen).
class SamplerLevelCompleteDetector : public FinishDetector {
public:
    // The same fields as the school detector's, though nothing here retries or times out.
    bool shouldRetrySendData = false;
    float retryTimer = 1;
    float savingTimer = 4;
    bool isTryingToSaveData = false;
    int retryCounter = 0;
    // The record's score before this completion.
    int oldScore = 0;
    // Whether the last completion's save file was written.
    bool lastSaveSucceeded = false;
    // Where the platform copies the written file to lasting storage later (the browser), the
    // copy's ticket (LastingWrites); 0 when the write itself was the lasting one.
    std::uint64_t lastSaveTicket = 0;

    // The record as the base builds it; the program, score and moves go into the level's record
    // only when the run improves on its best (a higher score, or the same in fewer moves); then
    // the save file is written.
    void CreateProgressData() override;
    // "Saving data...", then "Saved!" (or "Saving failed!" when the file could not be written,
    // or its lasting copy failed: the result stays in memory) and the popup. Where the copy ends
    // later, "Saving data..." stays until it has.
    void SendProgressData() override;
    void ResetPosition() override;

protected:
    bool IsLoggedIn() const override;

private:
    // "Saved!" or "Saving failed!" once the lasting copy of the save has ended.
    Routine ShowLastingOutcome(std::uint64_t ticket);
    int ScoreBeforeCompletion() const override { return oldScore; }
};

}  // namespace zimbly
