#include "menus/PlayerLoginIndicator.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"

namespace zimbly {

void PlayerLoginIndicator::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || manager->numberOfPlayers < 2) {
        gameObject().SetActive(false);
        return;
    }
    const bool secondDue = manager->activePlayer == 1;
    if (player1NameText) {
        player1NameText->text = secondDue && !manager->userDataList.empty() ? "(" + manager->userDataList[0].username + ")" : "";
    }
    if (player2NameText) player2NameText->text.clear();
    if (player1Text) player1Text->color = secondDue ? unselectedColor : selectedColor;
    if (player2Text) player2Text->color = secondDue ? selectedColor : unselectedColor;
}

}  // namespace zimbly
