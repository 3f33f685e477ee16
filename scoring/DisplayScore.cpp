#include "scoring/DisplayScore.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "server/Keystile.h"

#include <string>

namespace zimbly {

void DisplayScore::Start() { ShowScore(); }

void DisplayScore::ShowScore() {
    Text* text = GetComponent<Text>();
    if (!text) {
        Log::Error("DisplayScore on \"" + gameObject().name + "\": there is no Text to show the stars in");
        return;
    }
    GameManager* manager = GameManager::instance.Get();
    if (!KeystileAsset::Keystile::Session().LoggedIn || !manager) {
        text->text.clear();
        return;
    }
    // Wide arithmetic: the totals come from the server.
    const long long earned = manager->Points() / 100;
    const long long possible = static_cast<long long>(manager->NumberOfLevelsPlayed()) * 3;
    text->text = Tr("Stars: {0}/{1}", {std::to_string(earned), std::to_string(possible)});
}

}  // namespace zimbly
