#include "server/ProgressUpload.h"

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"

namespace zimbly::KeystileAsset {

ProgressUpload::ProgressUpload(Component& owner, ProgressUploadHost& host) : owner(owner), host(&host) {}

void ProgressUpload::Update(float deltaTime) {
    if (isTryingToSaveData) {
        savingTimer -= deltaTime;
        if (savingTimer <= 0) {
            shouldRetrySendData = true;
            isTryingToSaveData = false;
            retryTimer = 0;
            host->ShowSendDataPanel(Translatable("Saving failed!"), 1);
            host->ShowLevelCompletePanel();
        }
    }
    // In the same frame as a time-out, so that the first retry follows it at once.
    if (shouldRetrySendData && retryCounter < maxRetries) {
        retryTimer -= deltaTime;
        if (retryTimer <= 0) {
            Log::Info("Trying to send again... counter = " + std::to_string(retryCounter));
            retryTimer = retryDelay;
            shouldRetrySendData = false;
            ++retryCounter;
            SendProgressData();
        }
    }
}

void ProgressUpload::SendProgressData() {
    if (data.empty() || data.front().empty()) {
        Log::Error("SendProgressData: there is no result record to send");
        return;
    }
    // Retries come here too; by then the popup has been started, so they show nothing.
    if (!host->IsShowingLevelCompletePanel()) {
        host->ShowSendDataPanel(Translatable("Saving data..."), 0);
        savingTimer = savingTimeout;
        isTryingToSaveData = true;
    }
    shouldResetTimer = true;

    Keystile_Manager* manager = Keystile::Manager();
    if (!manager) {
        // Without a request component the result cannot leave; it is still kept locally.
        Log::Error("SendProgressData: the scene has no Keystile_Manager; the result was not sent");
        SendProgressError("no request component in this scene");
        return;
    }
    Keystile_Manager::Values values(data.begin(), data.end());
    ObjectRef<Component> alive = owner;
    const unsigned sentFor = completion;
    auto current = [this, alive, sentFor] {
        if (!alive) return false;
        if (sentFor == completion) return true;
        Log::Info("SendProgressData: an answer for a result that a level reset left behind is ignored");
        return false;
    };
    manager->ExecuteOnServer(
        "SendProgressData",
        [this, current](const std::vector<std::string>& datas) {
            if (current()) SendProgressSuccess(datas);
        },
        [this, current](const std::string& errorMessage) {
            if (current()) SendProgressError(errorMessage);
        },
        std::move(values));
}

void ProgressUpload::SendProgressSuccess(const std::vector<std::string>&) {
    Log::Info("Send Progress Data Succeeded!");
    shouldRetrySendData = false;
    isTryingToSaveData = false;
    if (!host->IsShowingLevelCompletePanel()) {
        host->ShowSendDataPanel(Translatable("Saved!"), 1);
        host->ShowLevelCompletePanel();
    }
}

void ProgressUpload::SendProgressError(const std::string& errorMessage) {
    Log::Warning(errorMessage);
    shouldRetrySendData = true;
    isTryingToSaveData = false;
    if (!host->IsShowingLevelCompletePanel()) {
        host->ShowSendDataPanel(Translatable("Saving failed!"), 1);
        host->ShowLevelCompletePanel();
    }
}

void ProgressUpload::ResetPosition() {
    ++completion;
    shouldRetrySendData = false;
    isTryingToSaveData = false;
    retryCounter = 0;
    retryTimer = firstRetryDelay;
    savingTimer = savingTimeout;
    data.clear();
}

}  // namespace zimbly::KeystileAsset
