#include "menus/RetryConnection.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Popup.h"
#include "menus/NextSceneLoader.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void RetryConnection::Retry() {
    SoundPlayer::PlayClickButton();
    GameObject* loadingText = engine().Find("LoadingText");
    NextSceneLoader* loader = loadingText ? loadingText->GetComponent<NextSceneLoader>() : nullptr;
    if (!loader) {
        Log::Error("RetryConnection: there is no loader on \"LoadingText\" to log in again");
        return;
    }
    // A new failure opens a popup of its own; this one would stay behind it.
    if (Popup* popup = gameObject().GetComponentInParent<Popup>()) popup->Close();
    loader->LogInPlayer();
}

}  // namespace zimbly
