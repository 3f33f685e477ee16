#include "scenes/SamplerLevelSelectScene.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "game_state/SamplerChooseCourse.h"
#include "menus/ChangeBackgroundColour.h"
#include "menus/ChangeTextColor.h"
#include "menus/DisplayStarTotal.h"
#include "menus/GoToSplash.h"
#include "menus/MenuButton.h"
#include "menus/SamplerBackgroundChooser.h"
#include "menus/SamplerDefaultCourse.h"
#include "menus/SamplerGroundChooser.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "menus/SamplerLockMessages.h"
#include "menus/SamplerSlideArrows.h"
#include "menus/SceneNames.h"
#include "menus/SelectScene.h"
#include "scenes/AccessWidgets.h"
#include "scenes/SamplerBackdrops.h"
#include "scenes/ScreenWidgets.h"

#include <string>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

constexpr float buttonSize = 150;
constexpr float buttonSpacing = 40;
constexpr float starSize = 44;

// One level button: its children by index are the circle, the three stars, the number and the
// lock (the order the menu draws them in).
void AddLevelButton(Scene& scene, GameObject* row, int slot) {
    GameObject* button = AddRect(scene, row, "Level Button " + std::to_string(slot), {0, 0}, {buttonSize, buttonSize});
    GameObject* circle = AddPanel(scene, button, "Circle", {0, 0}, {buttonSize, buttonSize}, Color::White());
    (void)circle;
    for (int star = 0; star < 3; ++star) {
        // The middle star sits a little higher, like a crown over the number.
        float x = (star - 1) * (starSize + 4);
        float y = buttonSize / 2 + starSize / 2 + (star == 1 ? 10.0f : 0.0f);
        AddPanel(scene, button, "Star" + std::to_string(star + 1), {x, y}, {starSize, starSize}, Color::White(), "star");
    }
    AddText(scene, button, "Number", {0, 0}, {buttonSize, buttonSize}, "", 48);
    AddPanel(scene, button, "Lock", {0, 0}, {70, 70}, Color::FromBytes(150, 150, 160), "padlock");
    auto& tap = button->AddComponent<MenuButton>();
    auto& select = button->AddComponent<SelectScene>();
    select.buttonType = NextScene::ButtonType::Select;
    select.loadingScene = SceneNames::SamplerLoadingGame;
    tap.onClick = MenuButton::Calls(select, &SelectScene::ClickOnLevel);
}

// The certificate slide's own picture: a paper certificate with its two texts.
GameObject* AddCertificate(Scene& scene, SamplerLevelSelectMenu& menu) {
    GameObject* slide = AddCanvas(scene, "Background Certificate", -1);
    SamplerBackdrops::BuildBackdrop(scene, slide, SamplerBackdrops::certificateSlide);
    // Above the cat on its podium, which the backdrop shows in the lower half of the screen.
    GameObject* border = AddPanel(scene, slide, "Certificate Border", {0, 160}, {790, 330}, Color::FromBytes(232, 143, 160));
    GameObject* sheet = AddPanel(scene, border, "Certificate", {0, 0}, {760, 300}, paper);
    menu.certificateHeading = &AddText(scene, sheet, "Certificate Heading", {0, 80}, {740, 100}, Tr("Certificate"), 76,
                                       Color::FromBytes(200, 70, 110));
    menu.certificateMessage = &AddText(scene, sheet, "Certificate Message", {0, -5}, {740, 60}, Tr("Zimbly - Sampler"), 42);
    for (int star = 0; star < 3; ++star) {
        AddPanel(scene, sheet, "Certificate Star " + std::to_string(star + 1), {(star - 1) * 90.0f, -95}, {64, 64},
                 menu.colour_star, "star");
    }
    return slide;
}

void AddBackgrounds(Scene& scene, SamplerLevelSelectMenu& menu, SamplerBackgroundChooser& chooser) {
    for (int slide = 0; slide < SamplerBackdrops::certificateSlide; ++slide) {
        GameObject* background = AddCanvas(scene, "Background " + std::to_string(slide), -1);
        SamplerBackdrops::BuildBackdrop(scene, background, slide);
        chooser.backgroundList.emplace_back(background);
    }
    chooser.backgroundList.emplace_back(AddCertificate(scene, menu));
}

GameObject* AddArrow(Scene& scene, GameObject* canvas, const char* name, float x, const char* label, SamplerLevelSelectMenu& menu,
                     void (SamplerLevelSelectMenu::*page)()) {
    GameObject* arrow = AddButton(scene, canvas, name, {x, 110}, {110, 150}, buttonBlue, label, 90);
    arrow->GetComponent<MenuButton>()->onClick = MenuButton::Calls(menu, page);
    return arrow;
}

}  // namespace

void BuildSamplerLevelSelect(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    // Opened with no course chosen, the screen shows the easy course.
    GameObject* defaultCourse = scene.CreateObject("Default Course");
    defaultCourse->AddComponent<SamplerChooseCourse>().course = SamplerChooseCourse::Course::Easy;
    defaultCourse->AddComponent<SamplerDefaultCourse>();

    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    SamplerBackdrops::PlaceBackdropCamera(*camera);
    camera->AddComponent<Camera>();
    camera->AddComponent<ChangeBackgroundColour>();

    // By keys: the level buttons first, then the page arrows, then the rest (home, settings).
    AddEventSystem(scene)->GetComponent<KeyboardFocus>()->areas = {{"Level Buttons"}, {"Previous Slide", "Next Slide"}};
    GameObject* canvas = AddCanvas(scene, "Canvas");
    Text& heading = AddText(scene, canvas, "LevelsText", {0, 290}, {1000, 90}, "", 64);
    heading.gameObject().tag = Tags::InterfaceText;
    heading.gameObject().AddComponent<ChangeTextColor>();

    // The menu's own object holds the row, so the certificate slide can hide the buttons.
    GameObject* buttons = AddRect(scene, canvas, "Level Buttons", {0, 110}, {1000, 260});
    const float rowWidth = samplerLevelSlots * buttonSize + (samplerLevelSlots - 1) * buttonSpacing;
    GameObject* row = AddRect(scene, buttons, "Slide1", {0, 0}, {rowWidth, 260});
    row->AddComponent<HorizontalLayoutGroup>().spacing = buttonSpacing;
    for (int slot = 0; slot < samplerLevelSlots; ++slot) AddLevelButton(scene, row, slot);

    auto& menu = buttons->AddComponent<SamplerLevelSelectMenu>();
    GameObject* chooserObject = scene.CreateObject("Backgrounds");
    auto& chooser = chooserObject->AddComponent<SamplerBackgroundChooser>();
    AddBackgrounds(scene, menu, chooser);
    menu.backgroundChooser = &chooser;

    // After the menu, so that the arrows follow the slide it has drawn in the same frame.
    auto& arrows = scene.CreateObject("Slide Arrows")->AddComponent<SamplerSlideArrows>();
    arrows.menu = &menu;
    arrows.previousArrow = AddArrow(scene, canvas, "Previous Slide", -570, "<", menu, &SamplerLevelSelectMenu::DisplayPreviousSlide);
    arrows.nextArrow = AddArrow(scene, canvas, "Next Slide", 570, ">", menu, &SamplerLevelSelectMenu::DisplayNextSlide);

    // Under the row of buttons, what the padlocks mean; after the menu, which opens the topics
    // it reads.
    GameObject* lockPanel = AddPanel(scene, canvas, "Lock Message", {0, -30}, {860, 72}, paper);
    Text& lockText = AddText(scene, lockPanel, "Lock Message Text", {0, 0}, {840, 68}, "", 38);
    lockPanel->SetActive(false);
    auto& lockMessages = scene.CreateObject("Lock Messages")->AddComponent<SamplerLockMessages>();
    lockMessages.menu = &menu;
    lockMessages.panel = lockPanel;
    lockMessages.message = &lockText;
    for (GameObject* button : row->Children()) button->AddComponent<LockedLevelButton>().messages = &lockMessages;

    GameObject* home = AddButton(scene, canvas, "Home Button", {-560, 300}, {140, 80}, buttonBlue, Tr("Home"), 36);
    home->GetComponent<MenuButton>()->onClick = MenuButton::Calls(home->AddComponent<GoToSplash>(), &GoToSplash::OnPointerClick);

    AccessWidgets::AddSettingsButton(scene, canvas, {-440, 300});

    GameObject* stars = AddPanel(scene, canvas, "Star Total", {540, 300}, {180, 80}, paper);
    AddPanel(scene, stars, "Star", {-55, 0}, {50, 50}, menu.colour_star, "star");
    AddText(scene, stars, "Star Total Text", {25, 0}, {110, 60}, "", 36).gameObject().AddComponent<DisplayStarTotal>();

    // The ground under the row, a strip of tiles. The chooser shows the picture at index 4 until
    // it is told otherwise, and nothing on this screen tells it: the meadow stands there, so that
    // every topic's slide sits on a plain ground.
    GameObject* ground = AddPanel(scene, canvas, "Ground", {0, -330}, {1280, 60}, Color::White());
    ground->GetComponent<Image>()->type = Image::Type::Tiled;
    ground->AddComponent<SamplerGroundChooser>().groundList = {"ground-sand",  "ground-autumn", "ground-lake",
                                                              "ground-night", "ground-meadow", "ground-party"};
}

}  // namespace zimbly
