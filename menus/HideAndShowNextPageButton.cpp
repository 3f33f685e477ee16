#include "menus/HideAndShowNextPageButton.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "game_state/GameManager.h"
#include "game_state/ProgressRules.h"
#include "menus/HideAndShow.h"
#include "menus/MenuHelpers.h"
#include "menus/SceneNames.h"

#include <string>

namespace zimbly {

void HideAndShowNextPageButton::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || manager->LevelProgressList().empty()) {
        HideObject();
        return;
    }
    const int index = manager->LevelIndex();
    const int count = static_cast<int>(manager->LevelProgressList().size());
    if (index < count - 1) {
        auto active = Helpers::LevelAt(index);
        auto next = Helpers::LevelAt(index + 1);
        if (active && next && active->Normal && !next->Normal) {
            numberOfStarsEarned = Helpers::NumberOfStarsEarnedThisTopic(active->TopicIndex);
            if (numberOfStarsEarned < Helpers::numberOfStarsToUnlockChallenges) {
                ShowObject();
                if (nextLevelButton) {
                    if (auto* hide = nextLevelButton->GetComponent<HideAndShow>()) hide->HideObject();
                }
                return;
            }
        }
        HideObject();
        return;
    }
    // The course's last level: the Sampler scene decides whether the way to the certificate shows.
    if (!manager->isSamplerVersion) HideObject();
}

void HideAndShowNextPageButton::OnPointerClick() {
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->isSamplerVersion) {
        manager->shouldShowCertificate = true;
        engine().LoadScene(SceneNames::SamplerLevelSelect);
    } else {
        if (heading) heading->text = Tr("Not enough stars!");
        if (message) {
            message->text = Tr("You need {0} more stars to unlock the Challenge levels. Try replaying levels where you earned "
                               "fewer than 3 stars.",
                               {std::to_string(Helpers::numberOfStarsToUnlockChallenges - numberOfStarsEarned)});
        }
    }
    HideObject();
}

void HideAndShowNextPageButton::HideObject() { gameObject().SetActive(false); }

void HideAndShowNextPageButton::ShowObject() { gameObject().SetActive(true); }

}  // namespace zimbly
