#include "scenes/LevelSelectScene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenEdgeAnchor.h"
#include "engine/ui/StartGamePopup.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/ChangeBackgroundColour.h"
#include "menus/ChangeTextColor.h"
#include "menus/DisplayStarTotal.h"
#include "menus/DisplayUsername.h"
#include "menus/LevelSelectMenu.h"
#include "menus/LevelSelectMessage.h"
#include "menus/LevelSelectSlides.h"
#include "menus/LogoutScript.h"
#include "menus/MenuButton.h"
#include "menus/PlayGameScript.h"
#include "menus/SamplerLockMessages.h"
#include "menus/SceneNames.h"
#include "menus/SelectScene.h"
#include "scenes/AccessWidgets.h"
#include "scenes/ClassAdministrationScene.h"
#include "scenes/HomeStarsPanel.h"
#include "scenes/SamplerBackdrops.h"
#include "scenes/ScreenWidgets.h"
#include "server/Keystile_Manager.h"

#include <string>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

constexpr float buttonSize = 116;
constexpr float buttonSpacing = 16;
constexpr float starSize = 38;
constexpr float normalRowY = 95;
constexpr float challengeRowY = -140;

// The words over a topic's colour keep readable whatever the colour.
Text& AddInterfaceText(Scene& scene, GameObject* parent, const char* name, Vector2 at, Vector2 size, int fontSize) {
    Text& text = AddText(scene, parent, name, at, size, "", fontSize);
    text.gameObject().tag = Tags::InterfaceText;
    text.gameObject().AddComponent<ChangeTextColor>();
    return text;
}

// One level button: its children by index are the circle, the three stars, the number and the
// lock (the order the menu draws them in). A tap opens the start-game popup, whose play button
// loads the level.
void AddLevelButton(Scene& scene, GameObject* row, const std::string& name) {
    // The button's own colour, which the menu's translucent circle darkens (more on the level to
    // play next).
    GameObject* button = AddPanel(scene, row, name, {0, 0}, {buttonSize, buttonSize}, buttonBlue);
    AddPanel(scene, button, "Circle", {0, 0}, {buttonSize, buttonSize}, Color::White());
    for (int star = 0; star < 3; ++star) {
        // The middle star sits a little higher, like a crown over the number.
        float x = (star - 1) * (starSize + 4);
        float y = buttonSize / 2 + starSize / 2 + (star == 1 ? 10.0f : 0.0f);
        AddPanel(scene, button, "Star" + std::to_string(star + 1), {x, y}, {starSize, starSize}, Color::White(), "star");
    }
    AddText(scene, button, "Number", {0, 0}, {buttonSize, buttonSize}, "", 52, Color::White());
    AddPanel(scene, button, "Lock", {0, 0}, {66, 66}, Color::FromBytes(235, 235, 240), "padlock");

    auto& select = button->AddComponent<SelectScene>();
    select.buttonType = NextScene::ButtonType::Select;
    select.loadingScene = SceneNames::LoadingGame;
    auto& opener = button->AddComponent<StartGamePopupOpener>();
    opener.popupTemplate = startGamePopupTemplate;
    opener.onPlay = MenuButton::Calls(select, &SelectScene::ClickOnLevel);
    auto& tap = button->AddComponent<MenuButton>();
    tap.onClick = [ref = ObjectRef<StartGamePopupOpener>(opener)] {
        if (StartGamePopupOpener* live = ref.Get()) live->OpenStartGamePopup();
    };
}

GameObject* AddRow(Scene& scene, GameObject* canvas, const char* name, float y, int slots, const char* buttonName) {
    const float width = slots * buttonSize + (slots - 1) * buttonSpacing;
    GameObject* row = AddRect(scene, canvas, name, {0, y}, {width, buttonSize});
    row->AddComponent<HorizontalLayoutGroup>().spacing = buttonSpacing;
    for (int slot = 0; slot < slots; ++slot) AddLevelButton(scene, row, buttonName + std::to_string(slot));
    return row;
}

void RegisterStartGamePopup(TemplateRegistry& templates) {
    templates.Register(startGamePopupTemplate, [](Scene& scene, GameObject* parent) {
        GameObject* root = AddPanel(scene, parent, "Start Game Popup", {0, 10}, {560, 420}, paper);
        auto& popup = root->AddComponent<StartGamePopup>();
        popup.titleText = &AddText(scene, root, "Title", {0, 150}, {520, 80}, "", 60);
        const Color missing = Color::FromBytes(0, 0, 0, 70);
        popup.disabledColor = missing;
        // The gold of the level buttons' stars.
        popup.enabledColor = Color::FromBytes(254, 207, 88, 255);
        popup.enabledSprite = "star";
        popup.disabledSprite = "star-empty";
        popup.leftStarImage = AddPanel(scene, root, "Left Star", {-120, 35}, {96, 96}, missing, "star")->GetComponent<Image>();
        popup.middleStarImage = AddPanel(scene, root, "Middle Star", {0, 60}, {110, 110}, missing, "star")->GetComponent<Image>();
        popup.rightStarImage = AddPanel(scene, root, "Right Star", {120, 35}, {96, 96}, missing, "star")->GetComponent<Image>();

        GameObject* play = AddButton(scene, root, "Play Button", {0, -120}, {300, 110}, easyGreen, Tr("Play"), 56);
        play->GetComponent<MenuButton>()->onClick = MenuButton::Calls<StartGamePopup>(popup, &StartGamePopup::Play);
        GameObject* close = AddButton(scene, root, "Close Button", {250, 180}, {84, 84}, hardOrange, "X", 44);
        close->GetComponent<MenuButton>()->onClick = MenuButton::Calls<Popup>(popup, &Popup::Close);
        return root;
    });
}

// The player's name and star total, in the top-right corner.
DisplayStarTotal& AddPlayerBadge(Scene& scene, GameObject* canvas, const Color& starColour) {
    GameObject* badge = AddPanel(scene, canvas, "Player Badge", {505, 290}, {250, 116}, paper);
    AddText(scene, badge, "Username Text", {0, 28}, {230, 46}, "", 30).gameObject().AddComponent<DisplayUsername>();
    AddPanel(scene, badge, "Star", {-60, -24}, {46, 46}, starColour, "star");
    return AddText(scene, badge, "Star Total Text", {30, -24}, {130, 50}, "", 34).gameObject().AddComponent<DisplayStarTotal>();
}

GameObject* AddArrow(Scene& scene, GameObject* canvas, const char* name, float x, const char* label, LevelSelectMenu& menu,
                     void (LevelSelectMenu::*page)()) {
    GameObject* arrow = AddButton(scene, canvas, name, {x, normalRowY}, {90, 150}, buttonBlue, label, 90);
    arrow->GetComponent<MenuButton>()->onClick = MenuButton::Calls(menu, page);
    return arrow;
}

}  // namespace

void BuildLevelSelect(Scene& scene) {
    TemplateRegistry& templates = scene.GetEngine().Templates();
    if (!templates.Contains(startGamePopupTemplate)) RegisterStartGamePopup(templates);
    scene.CreateObject("Loader")->AddComponent<Loader>();

    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    SamplerBackdrops::PlaceBackdropCamera(*camera);
    camera->AddComponent<Camera>();
    camera->AddComponent<ChangeBackgroundColour>();

    // The topics' little worlds, one shown at a time behind the buttons.
    std::vector<ObjectRef<GameObject>> backdrops;
    for (int slide = 0; slide < SamplerBackdrops::certificateSlide; ++slide) {
        GameObject* backdrop = AddCanvas(scene, "Background " + std::to_string(slide), -1);
        SamplerBackdrops::BuildBackdrop(scene, backdrop, slide);
        backdrop->SetActive(slide == 0);
        backdrops.emplace_back(backdrop);
    }

    // The ring starts on the level buttons; in the start-game popup on its Play, not its X.
    AddEventSystem(scene)->GetComponent<KeyboardFocus>()->areas = {
        {"Play Button"}, {"Slide1"}, {"Challenges"}, {"Previous Slide", "Next Slide"}};
    GameObject* canvas = AddCanvas(scene, "Canvas");
    // The bars at the top and bottom edges of the screen, however tall it is.
    GameObject* topBar = AddRect(scene, canvas, "Top Bar", {0, 0}, {1280, 720});
    topBar->AddComponent<ScreenEdgeAnchor>().edge = ScreenEdgeAnchor::Edge::Top;
    GameObject* bottomBar = AddRect(scene, canvas, "Bottom Bar", {0, 0}, {1280, 720});
    bottomBar->AddComponent<ScreenEdgeAnchor>().edge = ScreenEdgeAnchor::Edge::Bottom;
    AddInterfaceText(scene, topBar, "LevelsText", {0, 292}, {740, 90}, 56);
    GameObject* normalRow = AddRow(scene, canvas, "Slide1", normalRowY, levelSelectNormalSlots, "Level Button ");
    AddInterfaceText(scene, canvas, "ChallengesHeading", {0, 2}, {600, 64}, 46);
    GameObject* challengeRow = AddRow(scene, canvas, "Challenges", challengeRowY, levelSelectChallengeSlots, "Challenge Button ");

    // Over the locked challenge row, what opens it.
    AddPanel(scene, canvas, "ChallengesPanel", {0, challengeRowY + 10}, {900, 150}, paper);
    AddText(scene, canvas, "ChallengesText", {0, challengeRowY + 10}, {860, 130}, "", 36);

    auto& menu = scene.CreateObject("Level Select Menu")->AddComponent<LevelSelectMenu>();
    GameObject* lockPanel = AddPanel(scene, canvas, "Unlock Panel", {0, -262}, {820, 76}, paper);
    AddPanel(scene, lockPanel, "Unlock Padlock", {-370, 0}, {52, 52}, buttonBlue, "padlock");
    menu.unlockText = &AddText(scene, lockPanel, "Unlock Text", {30, 0}, {740, 70}, "", 32);
    menu.unlockPanel = lockPanel;
    lockPanel->SetActive(false);
    // A tap on a padlock says, in the same panel, what opens it.
    auto& lockMessages = scene.CreateObject("Lock Messages")->AddComponent<SamplerLockMessages>();
    lockMessages.schoolMenu = &menu;
    lockMessages.panel = lockPanel;
    lockMessages.message = menu.unlockText;
    for (GameObject* row : {normalRow, challengeRow}) {
        for (GameObject* button : row->Children()) button->AddComponent<LockedLevelButton>().messages = &lockMessages;
    }
    // Why the child is back here instead of in the level chosen, when that is so.
    AddText(scene, topBar, "Level Select Message", {0, 226}, {1000, 40}, "", 28, hardOrange)
        .gameObject()
        .AddComponent<LevelSelectMessage>();

    // After the menu, so that the arrows and the world follow the topic it has drawn in the same frame.
    auto& slides = scene.CreateObject("Slides")->AddComponent<LevelSelectSlides>();
    slides.menu = &menu;
    slides.previousArrow = AddArrow(scene, canvas, "Previous Slide", -590, "<", menu, &LevelSelectMenu::DisplayPreviousSlide);
    slides.nextArrow = AddArrow(scene, canvas, "Next Slide", 590, ">", menu, &LevelSelectMenu::DisplayNextSlide);
    slides.backdrops = std::move(backdrops);
    slides.rows = {ObjectRef<GameObject>(normalRow), ObjectRef<GameObject>(challengeRow)};

    GameObject* logout = AddButton(scene, topBar, "Logout Button", {-550, 300}, {160, 80}, buttonBlue, Tr("Logout"), 36);
    logout->GetComponent<MenuButton>()->onClick = MenuButton::Calls(logout->AddComponent<LogoutScript>(), &LogoutScript::Disconnect);
    DisplayStarTotal& starTotal = AddPlayerBadge(scene, topBar, menu.colour_star);
    AccessWidgets::AddSettingsButton(scene, topBar, {-420, 300});

    // Plays on from where the player stopped.
    GameObject* play = AddButton(scene, bottomBar, "Play On Button", {525, -290}, {220, 90}, easyGreen, Tr("Continue"), 44);
    play->GetComponent<MenuButton>()->onClick = MenuButton::Calls(play->AddComponent<PlayGameScript>(), &PlayGameScript::PlayGame);

    // Teachers and administrators register pupils from here; pupils bring their stars from home
    // in the same place, through the request component the results travel by.
    AddClassAdministrationButton(scene, bottomBar, {-530, -290});
    scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>();
    AddHomeStarsButton(scene, bottomBar, canvas, {-480, -290}, menu, &starTotal);
}

}  // namespace zimbly
