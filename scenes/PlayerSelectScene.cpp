/*
 * Builds the screen that asks whether one or two children play. BuildPlayerSelect sets up the
 * loader, a camera with a plain background and the event system, then a canvas with a title and
 * two buttons from AddCountButton. Each button carries its own PlayerCountSelecter with its count
 * set beforehand, and a press calls GoToLogin on that component.
 */
#include "scenes/PlayerSelectScene.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/MenuButton.h"
#include "menus/PlayerCountSelecter.h"
#include "scenes/ScreenWidgets.h"

#include <vector>

namespace zimbly {

using namespace ScreenWidgets;

namespace {

// Light enough to sit behind every later screen's dark text.
constexpr Color onePlayerColour = Color::FromBytes(147, 208, 229);
constexpr Color twoPlayersColour = Color::FromBytes(250, 204, 130);

// A tall button with its cats above its caption; the whole face is the button, for small fingers.
void AddCountButton(Scene& scene, GameObject* canvas, std::string_view name, float x, Color colour, int cats,
                    std::string_view caption, PlayerCountSelecter::NumberOfPlayers count) {
    GameObject* button = AddButton(scene, canvas, name, {x, -20}, {500, 470}, colour, caption, 60, ink);
    Text* label = button->Find("Text")->GetComponent<Text>();
    // The caption and the cats lie over the button's face, so they take no pointer and a press on
    // them counts for the button.
    label->raycastTarget = false;
    auto* labelRect = label->GetComponent<RectTransform>();
    labelRect->SetAnchoredPosition({0, -160});
    labelRect->SetSizeDelta({460, 90});
    const float step = 205;
    for (int i = 0; i < cats; ++i) {
        // Centres the row on the button: one cat stands at 0, two at -102.5 and 102.5. With cats
        // 185 wide, a step of 205 leaves a gap of 20.
        const float at = (static_cast<float>(i) - static_cast<float>(cats - 1) / 2) * step;
        GameObject* cat = AddPanel(scene, button, "Cat " + std::to_string(i + 1), {at, 50}, {185, 185},
                                   Color::White(), "cat-face");
        cat->GetComponent<Image>()->raycastTarget = false;
    }
    auto& selecter = button->AddComponent<PlayerCountSelecter>();
    selecter.numberOfPlayers = count;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(selecter, &PlayerCountSelecter::GoToLogin);
}

}  // namespace

void BuildPlayerSelect(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    auto& view = camera->AddComponent<Camera>();
    view.clearFlags = CameraClearFlags::SolidColor;
    view.backgroundColor = Color::FromBytes(240, 248, 255);
    AddEventSystem(scene);

    GameObject* canvas = AddCanvas(scene, "Canvas");
    AddText(scene, canvas, "Title", {0, 290}, {1100, 100}, Tr("Who is playing?"), 72);
    // At 500 wide and centred on -280 and 280, the buttons keep 60 between them.
    AddCountButton(scene, canvas, "One Player Button", -280, onePlayerColour, 1, Tr("1 player"),
                   PlayerCountSelecter::NumberOfPlayers::OnePlayer);
    AddCountButton(scene, canvas, "Two Players Button", 280, twoPlayersColour, 2, Tr("2 players"),
                   PlayerCountSelecter::NumberOfPlayers::TwoPlayers);
}

}  // namespace zimbly
