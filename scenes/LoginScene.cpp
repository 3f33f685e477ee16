#include "scenes/LoginScene.h"

#include "effects/GradientBackgroundCamera.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupOpener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/DisplayVersionNumber.h"
#include "menus/LoginScript.h"
#include "menus/MenuButton.h"
#include "menus/PlayerLoginIndicator.h"
#include "scenes/SamplerBackdrops.h"
#include "scenes/ScreenWidgets.h"
#include "server/Keystile_Manager.h"
#include "ui_layout/PlaceCanvas.h"
#include "ui_layout/PlaceFontSize.h"
#include "ui_layout/PlaceUIElement.h"
#include "ui_layout/UIAnimation_Alert.h"
#include "ui_layout/UIAnimation_Place.h"

#include <tuple>
#include <utility>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

// Where a placed element stands, in percent: position of the screen from its parent's centre
// (down is positive), size of its parent.
struct Placing {
    float x = 0, y = 0, width = 100, height = 100;
};

PlaceUIElement& Place(GameObject& object, Placing landscape, Placing portrait) {
    auto& element = object.AddComponent<PlaceUIElement>();
    element.horizontalPosition = landscape.x;
    element.verticalPosition = landscape.y;
    element.horizontalSize = landscape.width;
    element.verticalSize = landscape.height;
    element.AllowPortrait = true;
    element.portraitHorizontalPosition = portrait.x;
    element.portraitVerticalPosition = portrait.y;
    element.portraitHorizontalSize = portrait.width;
    element.portraitVerticalSize = portrait.height;
    return element;
}

// A slide of `element` from where it was built to its place on the screen.
UIAnimation_Place& SlideIn(GameObject& holder, PlaceUIElement& element, Placing landscape, Placing portrait,
                           int speed) {
    auto& slide = holder.AddComponent<UIAnimation_Place>();
    slide.ElementToMove = element;
    slide.HorizontalDestination = landscape.x;
    slide.VerticalDestination = landscape.y;
    slide.PortraitHorizontalDestination = portrait.x;
    slide.PortraitVerticalDestination = portrait.y;
    slide.Speed = speed;
    return slide;
}

// Texts a size larger on an upright screen, where the interface is drawn smaller.
void FontSizes(GameObject& object, int landscape, int portrait) {
    auto& sizes = object.AddComponent<PlaceFontSize>();
    sizes.landscapeFontSize = landscape;
    sizes.portraitFontSize = portrait;
}

constexpr Color errorRed = Color::FromBytes(190, 60, 60);
constexpr Color fieldColour = Color::FromBytes(238, 244, 252);
constexpr Color alertColour = Color::FromBytes(255, 236, 230);

// Above the top of the screen in either orientation, where the panels start and the alert waits.
constexpr float offScreenAbove = -75;

void AddCamera(Scene& scene) {
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    SamplerBackdrops::PlaceRaisedBackdropCamera(*camera);
    camera->AddComponent<Camera>();
    auto& gradient = camera->AddComponent<GradientBackgroundCamera>();
    gradient.topColor = skyBlue;
    gradient.bottomColor = Color::FromBytes(0xF0, 0xF8, 0xFF);
    SamplerBackdrops::BuildBackdrop(scene, nullptr, 0);
}

InputField& AddField(Scene& scene, GameObject* panel, std::string_view name, std::string_view placeholder,
                     Placing landscape, Placing portrait) {
    GameObject* object = AddPanel(scene, panel, name, {0, 0}, {400, 70}, fieldColour);
    Place(*object, landscape, portrait);
    auto& field = object->AddComponent<InputField>();
    field.placeholder = placeholder;
    field.fontSize = 36;
    FontSizes(*object, 36, 56);
    field.textColor = ink;
    field.characterLimit = 40;
    return field;
}

// The alert that slides down from the top with a login failure, and slides back by itself.
UIAnimation_Alert& AddErrorAlert(Scene& scene, GameObject* canvas, Text*& message) {
    GameObject* alert = AddPanel(scene, canvas, "Error Alert", {0, 0}, {800, 120}, alertColour);
    PlaceUIElement& element = Place(*alert, {0, offScreenAbove, 70, 18}, {0, offScreenAbove, 88, 12});
    message = &AddText(scene, alert, "Error Message", {0, 0}, {760, 110}, "", 30, errorRed);
    FontSizes(message->gameObject(), 30, 46);
    Place(message->gameObject(), {0, 0, 94, 90}, {0, 0, 94, 90});

    auto& hide = alert->AddComponent<UIAnimation_Alert>();
    hide.MessageField = *message;
    hide.ElementToMove = element;
    hide.HorizontalDestination = hide.PortraitHorizontalDestination = 0;
    hide.VerticalDestination = hide.PortraitVerticalDestination = offScreenAbove;
    hide.Speed = 40;

    auto& show = alert->AddComponent<UIAnimation_Alert>();
    show.MessageField = *message;
    show.ElementToMove = element;
    show.HorizontalDestination = show.PortraitHorizontalDestination = 0;
    // Over the title on a wide screen; on an upright one in the sky between the title and the world.
    show.VerticalDestination = -39.5f;
    show.PortraitVerticalDestination = -21;
    show.Speed = 40;
    show.MessageDuration = 10;
    show.HideAnimation = hide;
    return show;
}

}  // namespace

std::vector<CourseChoice> DemoSchoolCourses() { return {{2, Translatable("Easy course")}, {3, Translatable("Hard course")}}; }

void BuildInitialise(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>();
    AddCamera(scene);
    AddEventSystem(scene);

    GameObject* canvas = AddCanvas(scene, "Canvas");
    canvas->SetActive(false);  // its placement wakes once the tree below it is built
    auto& root = canvas->AddComponent<PlaceCanvas>();
    root.AllowScreenRotation = true;

    // The title and the panel start above the screen and slide down into place. On a wide screen
    // the panel stands to the right, so that the cat's little world shows beside it; on an upright
    // one it stands below that world.
    const Placing titleAt{-25, -36, 40, 20}, titlePortraitAt{0, -35, 90, 10};
    Text& title = AddText(scene, canvas, "Title", {0, 0}, {900, 150}, "Zimbly", 120);
    FontSizes(title.gameObject(), 120, 170);
    PlaceUIElement& titleElement =
        Place(title.gameObject(), {titleAt.x, offScreenAbove, titleAt.width, titleAt.height},
              {0, offScreenAbove, titlePortraitAt.width, titlePortraitAt.height});
    root.AnimationToLaunchAtStartup.push_back(SlideIn(*canvas, titleElement, titleAt, titlePortraitAt, 40));

    const Placing panelAt{21, 5, 40, 66}, panelPortraitAt{0, 27, 84, 40};
    GameObject* panel = AddPanel(scene, canvas, "Login Panel", {0, 0}, {560, 500}, paper);
    PlaceUIElement& panelElement = Place(*panel, {panelAt.x, offScreenAbove, panelAt.width, panelAt.height},
                                         {0, offScreenAbove, panelPortraitAt.width, panelPortraitAt.height});
    root.AnimationToLaunchAtStartup.push_back(SlideIn(*canvas, panelElement, panelAt, panelPortraitAt, 25));

    Text& heading = AddText(scene, panel, "Heading", {0, 0}, {500, 70}, Tr("Log in to play"), 44);
    FontSizes(heading.gameObject(), 44, 66);
    Place(heading.gameObject(), {0, -23.6f, 90, 14}, {0, -14.6f, 90, 12});
    InputField& user = AddField(scene, panel, "Username", Tr("User name"), {0, -11.1f, 86, 14}, {0, -7, 86, 14});
    InputField& password = AddField(scene, panel, "Password", Tr("Password"), {0, 1.4f, 86, 14}, {0, 0, 86, 14});
    password.contentType = InputField::ContentType::Password;

    Text* alertMessage = nullptr;
    UIAnimation_Alert& alert = AddErrorAlert(scene, canvas, alertMessage);

    GameObject* holder = AddRect(scene, panel, "LoginButton", {0, 0}, {300, 90});
    Place(*holder, {0, 19.4f, 60, 18}, {0, 11.1f, 60, 18});
    GameObject* button = AddButton(scene, holder, "Button", {0, 0}, {300, 90}, easyGreen, Tr(LoginScript::loginCaption), 44);
    Place(*button, {0, 0, 100, 100}, {0, 0, 100, 100});
    Place(*button->Find("Text"), {0, 0, 100, 100}, {0, 0, 100, 100});
    FontSizes(*button->Find("Text"), 44, 66);
    auto& login = button->AddComponent<LoginScript>();
    login.inputUsername = user;
    login.inputPassword = password;
    login.textErrorMessage = *alertMessage;
    login.showError = [alert = ObjectRef<UIAnimation_Alert>(alert)](const std::string& message) {
        if (!alert) return;
        if (message.empty()) {
            // A new press: the old failure slides away at once rather than after its time.
            if (alert->HideAnimation) alert->HideAnimation->Show("", 0);
        } else {
            alert->Show(message, -1);
        }
    };
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(login, &LoginScript::Launch);
    button->AddComponent<PopupOpener>().popupTemplate = LoginScript::coursePopupTemplate;
    // Enter in either field presses the button.
    user.onSubmit = password.onSubmit = MenuButton::Calls(login, &LoginScript::Launch);

    // Which of two children logs in now: two labels above the panel, the one due in green.
    GameObject* indicator = AddRect(scene, canvas, "Player Login Indicator", {0, 0}, {560, 110});
    Place(*indicator, {21, -35, 40, 12}, {0, 2, 84, 8});
    auto& players = indicator->AddComponent<PlayerLoginIndicator>();
    players.selectedColor = Color::FromBytes(40, 150, 70);
    players.unselectedColor = Color::FromBytes(150, 150, 160);
    // Placed in percent of the screen from the indicator's centre: the labels side by side, each
    // name under its label.
    const auto addPlayer = [&](std::string_view label, std::string_view nameObject, float x, float portraitX) {
        Text& caption = AddText(scene, indicator, label, {0, 0}, {270, 60}, Tr(label), 44);
        FontSizes(caption.gameObject(), 44, 60);
        Place(caption.gameObject(), {x, -2, 50, 55}, {portraitX, -1.2f, 50, 55});
        Text& name = AddText(scene, indicator, nameObject, {0, 0}, {270, 45}, "", 30);
        FontSizes(name.gameObject(), 30, 44);
        Place(name.gameObject(), {x, 3.5f, 50, 40}, {portraitX, 2, 50, 40});
        return std::pair<Text*, Text*>(&caption, &name);
    };
    std::tie(players.player1Text, players.player1NameText) = addPlayer(Translatable("Player 1"), "Player 1 Name", -10, -21);
    std::tie(players.player2Text, players.player2NameText) = addPlayer(Translatable("Player 2"), "Player 2 Name", 10, 21);
    // A failure's alert slides down over the labels, never under them.
    alert.gameObject().SetAsLastSibling();

    Text& version = AddText(scene, canvas, "Version", {0, 0}, {200, 40}, "", 22);
    version.gameObject().AddComponent<DisplayVersionNumber>();
    FontSizes(version.gameObject(), 22, 34);
    Place(version.gameObject(), {-42, 45, 12, 6}, {-40, -47.5f, 16, 3});
    canvas->SetActive(true);
}

void RegisterCoursePopup(TemplateRegistry& templates, std::vector<CourseChoice> courses) {
    templates.Register(LoginScript::coursePopupTemplate, [courses](Scene& scene, GameObject* parent) {
        constexpr float buttonHeight = 96, gap = 24, top = 150;
        const float height = top + (buttonHeight + gap) * static_cast<float>(courses.size()) + 30;
        GameObject* popup = AddPanel(scene, parent, LoginScript::coursePopupName, {0, 0}, {640, height}, paper);
        popup->AddComponent<Popup>();
        AddText(scene, popup, "Heading", {0, height / 2 - 70}, {600, 70}, Tr("Choose a course"), 48);
        float y = height / 2 - top - buttonHeight / 2;
        for (std::size_t i = 0; i < courses.size(); ++i) {
            const CourseChoice& choice = courses[i];
            GameObject* button = AddButton(scene, popup, "Course " + std::to_string(choice.courseID), {0, y},
                                           {480, buttonHeight}, i % 2 == 0 ? easyGreen : hardOrange, Tr(choice.caption), 40);
            auto& select = button->AddComponent<CourseSelect>();
            select.courseID = choice.courseID;
            button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(select, &CourseSelect::SelectCourse);
            y -= buttonHeight + gap;
        }
        return popup;
    });
}

}  // namespace zimbly
