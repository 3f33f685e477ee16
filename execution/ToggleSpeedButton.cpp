#include "execution/ToggleSpeedButton.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "execution/ButtonState.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "sound/SoundPlayer.h"
#include "world/MoveRobotScript.h"

namespace zimbly {

void ToggleSpeedButton::Start() {
    GameObject* player = engine().FindWithTag(Tags::Player);
    robot = player ? player->GetComponent<MoveRobotScript>() : nullptr;
    textObj = gameObject().GetComponentInChildren<Text>(true);
    ShowSpeed();
}

void ToggleSpeedButton::ButtonClick() {
    if (!IsButtonInteractable(gameObject())) {
        SoundPlayer::PlayErrorCommand();
        return;
    }
    SoundPlayer::PlayClickButton();
    if (robot) {
        robot->ToggleCurrentSpeed();
    } else if (GameManager::instance) {
        // No robot on this screen: the player's setting still changes.
        GameManager::instance->SetShouldMoveAtNormalSpeed(!GameManager::instance->ShouldMoveAtNormalSpeed());
    }
    ShowSpeed();
}

void ToggleSpeedButton::EnableButton() { SetButtonInteractable(gameObject(), true); }
void ToggleSpeedButton::DisableButton() { SetButtonInteractable(gameObject(), false); }

void ToggleSpeedButton::ShowSpeed() {
    if (!textObj) return;
    const bool normal = !GameManager::instance || GameManager::instance->ShouldMoveAtNormalSpeed();
    textObj->text = normal ? "x1" : "x2";
}

}  // namespace zimbly
