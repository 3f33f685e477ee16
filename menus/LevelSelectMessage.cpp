#include "menus/LevelSelectMessage.h"

#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/MenuHelpers.h"

namespace zimbly {

void LevelSelectMessage::Start() {
    Text* text = Helpers::OwnText(*this, "LevelSelectMessage");
    GameManager* manager = GameManager::instance.Get();
    if (!text) return;
    text->text = manager ? manager->levelSelectMessage : std::string();
    if (manager) manager->levelSelectMessage.clear();
    if (!text->text.empty()) shownFor = 0;
}

void LevelSelectMessage::Update() {
    if (shownFor < 0) return;
    shownFor += Time::deltaTime();
    if (shownFor < showSeconds) return;
    shownFor = -1;
    if (Text* text = GetComponent<Text>()) text->text.clear();
}

}  // namespace zimbly
