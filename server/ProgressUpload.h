#pragma once

#include "engine/ObjectRef.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {
class Component;
}

namespace zimbly::KeystileAsset {

// What the school edition's finish detector (`LevelCompleteDetector`) does around an upload of
// its result: the detector implements this and owns a ProgressUpload.
class ProgressUploadHost {
public:
    virtual ~ProgressUploadHost() = default;
    // `isShowingLevelCompletePanel`: the level-complete popup has been started.
    virtual bool IsShowingLevelCompletePanel() const = 0;
    // The status panel: `t` 0 keeps it shown, any other value shows it for 1 s.
    virtual void ShowSendDataPanel(std::string_view message, float t) = 0;
    // improvedDelta = UpdateScore(); isShowingLevelCompletePanel = true; start
    // DisplayThePanel(score, improvedDelta). Called at most once per completion by the upload.
    virtual void ShowLevelCompletePanel() = 0;
};

// The school upload of a level's result, "SendProgressData" through Keystile_Manager, with the
// detector's saving time-out and retries:
//  - the first upload shows "Saving data..." and counts savingTimeout seconds; no answer by then
//    shows "Saving failed!", opens the popup (the local record is updated) and retries at once;
//  - an error answer does the same if the popup has not been started; a retry is then due
//    firstRetryDelay seconds later, and retryDelay seconds after each further error answer;
//  - at most maxRetries retries; a success ends them (nothing more is shown).
// Only the first upload has a time-out: a retry that gets no answer is not followed by another.
// A level reset ends the completion: answers to its attempts that arrive afterwards change
// nothing, and an empty record is never sent. Field names are the detector's. Make it a member of the detector component (`owner`): its
// answer handlers do nothing once that component is gone.
class ProgressUpload {
public:
    static constexpr float savingTimeout = 4;
    static constexpr float firstRetryDelay = 1;
    static constexpr float retryDelay = 3;
    static constexpr int maxRetries = 5;

    ProgressUpload(Component& owner, ProgressUploadHost& host);
    ProgressUpload(const ProgressUpload&) = delete;
    ProgressUpload& operator=(const ProgressUpload&) = delete;

    bool shouldRetrySendData = false;
    float retryTimer = firstRetryDelay;
    float savingTimer = savingTimeout;
    bool isTryingToSaveData = false;
    int retryCounter = 0;
    // The next level reset sets the level timer back to 0; the detector reads and clears it.
    bool shouldResetTimer = false;
    // The result record: the ten texts sent with "SendProgressData", and the guess of where the
    // cat stops as an eleventh when the child made one.
    std::vector<std::string> data;

    // Steps 2 and 3 of the detector's frame: the saving time-out, then a due retry.
    void Update(float deltaTime);
    void SendProgressData();
    void SendProgressSuccess(const std::vector<std::string>& datas);
    void SendProgressError(const std::string& errorMessage);
    // The upload's part of the level reset: flags, counter, timers and record back to their start;
    // the attempts made so far are left behind.
    void ResetPosition();

private:
    ObjectRef<Component> owner;
    ProgressUploadHost* host;
    // Counts the level resets: an answer belongs to the completion it was sent for, and one sent
    // before the last reset would otherwise show a message, open the popup and score a run that
    // the child has already thrown away.
    unsigned completion = 0;
};

}  // namespace zimbly::KeystileAsset
