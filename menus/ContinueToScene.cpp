#include "menus/ContinueToScene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game_state/GameTags.h"

namespace zimbly {

void ContinueToScene::LoadScene() {
    // The loader is found by name and reached by message, so the same button serves whichever
    // edition's loader sits in the loading scene.
    GameObject* loadingText = engine().Find("LoadingText");
    if (!loadingText || !loadingText->SendMessage(Messages::LoadScene)) {
        Log::Error("ContinueToScene on \"" + gameObject().name + "\": there is no loader on \"LoadingText\" to continue");
    }
}

}  // namespace zimbly
