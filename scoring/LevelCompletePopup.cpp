#include "scoring/LevelCompletePopup.h"

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/ProgressRules.h"
#include "sound/SoundPlayer.h"

#include <string>

namespace zimbly {

namespace {

// The one-star list counts a topic's levels from its introduction page; the child sees the
// levels after it numbered from 1 ("Level 1" on the level and 1 on its button).
int NumberShownOnLevel(int positionInTopic) {
    GameManager* manager = GameManager::instance.Get();
    auto level = manager ? manager->GetActiveLevelProgress() : nullptr;
    if (!level || level->TopicIndex < 0 || level->TopicIndex >= static_cast<int>(manager->TopicData().size())) {
        return positionInTopic;
    }
    const int first = manager->TopicData()[static_cast<std::size_t>(level->TopicIndex)].OffsetIndex;
    const LevelList& levels = manager->LevelProgressList();
    const bool opensWithIntroduction = first >= 0 && first < static_cast<int>(levels.size()) && levels[static_cast<std::size_t>(first)] &&
                                       levels[static_cast<std::size_t>(first)]->LevelFilename.find("Intro-") != std::string::npos;
    return opensWithIntroduction ? positionInTopic - 1 : positionInTopic;
}

}  // namespace

void LevelCompletePopup::Awake() {
    StarPopup::Awake();
    starShownMessages = {std::string(Messages::PlayLeftStarAudio), std::string(Messages::PlayMiddleStarAudio),
                         std::string(Messages::PlayRightStarAudio)};
}

void LevelCompletePopup::CreateMessage(int rating, int delta, int movesTaken, int movesTarget) {
    starRating = rating;
    std::string heading;
    std::string verdict = ratingVerdict ? ratingVerdict->text : std::string();
    switch (rating) {
    case 0:
        heading = Tr("NICE ONE!");
        verdict = Tr("Click the arrow to move on to the next level.");
        break;
    case 1: {
        const std::vector<int> oneStarLevels =
            Helpers::NumberOfOneStarsRemaining() < 0 ? Helpers::GetOneStarLevelList() : std::vector<int>();
        if (!oneStarLevels.empty()) {
            heading = Tr("KEEP TRYING!");
            verdict = Tr("You have too many 1 stars! Earn at least 2 stars on this level, or level {0}, to unlock the next level.",
                         {std::to_string(NumberShownOnLevel(oneStarLevels.front()))});
        } else {
            // Also when the allowance is exceeded without a one-star level to name (an allowance
            // below zero from the server): there is nothing to point the child to but coins.
            heading = Tr("GOOD START!");
            verdict = Tr("Try collecting all the COINS to earn 2 stars and increase your score.");
        }
        break;
    }
    case 2:
        heading = Tr("WELL DONE!");
        verdict = Tr("You used {0} commands. See if you can use {1} or fewer to earn 3 stars.",
                     {std::to_string(movesTaken), std::to_string(movesTarget)});
        break;
    case 3:
        heading = Tr("SUPERB!");
        verdict = Tr("You found an optimal solution, using {0} commands!", {std::to_string(movesTaken)});
        break;
    default:
        break;
    }
    if (delta >= 1) heading = Tr("IMPROVED SCORE!");
    if (!ratingHeading || !ratingVerdict) {
        Log::Error("LevelCompletePopup on \"" + gameObject().name + "\": the heading or verdict text is missing");
    }
    if (ratingHeading) ratingHeading->text = heading;
    if (ratingVerdict) ratingVerdict->text = verdict;
}

void LevelCompletePopup::PlayLeftStarAudio() {
    if (starRating > 0) SoundPlayer::Play1Star();
}

void LevelCompletePopup::PlayMiddleStarAudio() {
    if (starRating > 1) SoundPlayer::Play2Star();
}

void LevelCompletePopup::PlayRightStarAudio() {
    if (starRating > 2) SoundPlayer::Play3Star();
}

bool LevelCompletePopup::OnMessage(std::string_view name) {
    if (name == Messages::PlayLeftStarAudio) {
        PlayLeftStarAudio();
    } else if (name == Messages::PlayMiddleStarAudio) {
        PlayMiddleStarAudio();
    } else if (name == Messages::PlayRightStarAudio) {
        PlayRightStarAudio();
    } else {
        return false;
    }
    return true;
}

void LevelCompletePopup::RegisterTemplate(TemplateRegistry& templates, AddControls addControls) {
    templates.Register(std::string(templateName), [addControls](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Level Complete Popup", parent);
        root->AddComponent<RectTransform>().SetSizeDelta({760, 440});
        // High contrast: white paper, black words and a deep orange heading.
        const bool strong = Preferences::Current().highContrast;
        root->AddComponent<Image>().color = strong ? Color::White() : Color::FromBytes(255, 250, 240);
        auto& popup = root->AddComponent<LevelCompletePopup>();

        auto text = [&](const char* name, float y, int fontSize, Color colour) {
            GameObject* object = scene.CreateObject(name, root);
            object->AddComponent<RectTransform>().SetSizeDelta({720, fontSize * 1.4f});
            object->transform.SetLocalPosition({0, y, 0});
            Text& added = object->AddComponent<Text>();
            added.fontSize = fontSize;
            added.color = colour;
            return &added;
        };
        popup.ratingHeading = text("Heading", 160, 56, strong ? Color::FromBytes(170, 60, 10) : Color::FromBytes(233, 105, 44));
        popup.ratingVerdict = text("Verdict", -70, 24, strong ? Color::Black() : Color::FromBytes(60, 60, 80));

        GameObject* stars = scene.CreateObject("Stars", root);
        stars->AddComponent<RectTransform>().SetSizeDelta({420, 140});
        stars->transform.SetLocalPosition({0, 50, 0});
        auto star = [&](const char* name, float x, float y, float size) {
            GameObject* object = scene.CreateObject(name, stars);
            object->AddComponent<RectTransform>().SetSizeDelta({size, size});
            object->transform.SetLocalPosition({x, y, 0});
            Image& image = object->AddComponent<Image>();
            image.sprite = "star";
            return &image;
        };
        popup.leftStarImage = star("Left Star", -140, 0, 110);
        popup.middleStarImage = star("Middle Star", 0, 16, 130);
        popup.rightStarImage = star("Right Star", 140, 0, 110);
        popup.enabledColor = Color::FromBytes(254, 207, 88);
        popup.disabledColor = Color::FromBytes(0, 0, 0, 70);
        popup.enabledSprite = "star";
        popup.disabledSprite = "star-empty";
        if (addControls) addControls(scene, *root);
        return root;
    });
}

}  // namespace zimbly
