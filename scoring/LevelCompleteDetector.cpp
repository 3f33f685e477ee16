#include "scoring/LevelCompleteDetector.h"

#include "engine/Time.h"
#include "scoring/SendDataPanel.h"
#include "server/Keystile.h"

namespace zimbly {

bool LevelCompleteDetector::IsLoggedIn() const { return KeystileAsset::Keystile::Session().LoggedIn; }

void LevelCompleteDetector::Update() {
    FinishDetector::Update();
    upload.Update(Time::deltaTime());
}

void LevelCompleteDetector::SendProgressData() {
    upload.data = data;
    upload.SendProgressData();
    shouldResetTimer = true;
}

void LevelCompleteDetector::ResetPosition() {
    // "Saving data..." is kept in view until its answer; the reset leaves that answer behind, so
    // nothing else would ever take the message away.
    if (upload.isTryingToSaveData && sendDataPanel) sendDataPanel->ResetPosition();
    upload.ResetPosition();
    upload.shouldResetTimer = false;
    FinishDetector::ResetPosition();
}

}  // namespace zimbly
