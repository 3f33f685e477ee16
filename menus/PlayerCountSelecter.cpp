#include "menus/PlayerCountSelecter.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "game_state/GameManager.h"
#include "menus/SceneNames.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void PlayerCountSelecter::GoToLogin() {
    SoundPlayer::PlayClickButton();
    if (GameManager* manager = GameManager::instance.Get()) {
        if (const Image* image = GetComponent<Image>()) {
            // Both children share the screen, so both records take the colour chosen for it.
            for (UserData& user : manager->userDataList) user.backgroundColour = image->color;
        }
        manager->numberOfPlayers = numberOfPlayers == NumberOfPlayers::TwoPlayers ? 2 : 1;
    }
    engine().LoadScene(SceneNames::Initialise);
}

}  // namespace zimbly
