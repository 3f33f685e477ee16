/*
 * Puts together the teachers' registration screen and the button that leads to it.
 * BuildClassAdministration makes one RegisterScript first and stores the input fields and message
 * texts in it as they are created; buttons and the submit of certain fields then run its methods.
 * The left half has a form for one pupil and a form for a class, the right half a ClassListView
 * whose source is that same RegisterScript. The large panels are placed in percent of the screen,
 * while the forms' contents have fixed positions inside them.
 */
#include "scenes/ClassAdministrationScene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "menus/ClassListFiles.h"
#include "menus/ClassListView.h"
#include "menus/MenuButton.h"
#include "menus/ModifyScript.h"
#include "menus/RegisterScript.h"
#include "menus/SceneNames.h"
#include "scenes/ScreenWidgets.h"
#include "server/Keystile_Manager.h"
#include "ui_layout/PlaceCanvas.h"
#include "ui_layout/PlaceUIElement.h"
#include "ui_layout/StickToTop.h"

#include <string>

namespace zimbly {

using namespace ScreenWidgets;

namespace {

constexpr int fieldFont = 22;
// Rows of fields are 44 apart in the pupil form and 46 in the class form, which leaves 4 or 6
// between them.
constexpr float fieldHeight = 40;
constexpr Color fieldColour = Color::FromBytes(255, 255, 255);
constexpr Color panelColour = Color::FromBytes(236, 244, 252);
constexpr Color teacherPurple = Color::FromBytes(140, 110, 200);

// A panel that the proportional layout places: `x`, `y` its centre in percent of the screen
// from the screen's centre (y downwards), `width`, `height` in percent of the screen.
GameObject* AddPlacedPanel(Scene& scene, GameObject* canvas, std::string_view name, float x, float y, float width, float height,
                           Color colour) {
    // Position and size are only starting values here; PlaceUIElement holds the percentages that
    // decide them.
    GameObject* panel = AddPanel(scene, canvas, name, {0, 0}, {100, 100}, colour);
    auto& place = panel->AddComponent<PlaceUIElement>();
    place.horizontalPosition = x;
    place.verticalPosition = y;
    place.horizontalSize = width;
    place.verticalSize = height;
    return panel;
}

// The field gets no caption beside it, so the placeholder alone says what to type. Pass it already
// translated.
InputField& AddField(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, float width,
                     std::string_view placeholder, bool password = false) {
    GameObject* object = AddPanel(scene, parent, name, position, {width, fieldHeight}, fieldColour);
    auto& field = object->AddComponent<InputField>();
    field.placeholder = placeholder;
    field.fontSize = fieldFont;
    field.padding = 10;
    if (password) field.contentType = InputField::ContentType::Password;
    return field;
}

// The button must already have a MenuButton, as one from AddButton does, since the lookup is not
// checked. The method replaces any click handler set before.
template <typename T>
void Bind(GameObject* button, T& target, void (T::*method)()) {
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(target, method);
}

Text& AddLeftHeading(Scene& scene, GameObject* parent, std::string_view name, float y, std::string_view text) {
    return AddText(scene, parent, name, {0, y}, {580, 34}, text, 26, ink);
}

}  // namespace

void BuildClassAdministration(Scene& scene) {
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    camera->AddComponent<Camera>().backgroundColor = Color::FromBytes(206, 226, 246);
    scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>();
    AddEventSystem(scene);

    GameObject* canvas = AddCanvas(scene, "Canvas");
    canvas->AddComponent<PlaceCanvas>();
    GameObject* admin = scene.CreateObject("Administration");
    auto& registration = admin->AddComponent<RegisterScript>();
    admin->AddComponent<ModifyScript>();

    // Centre -25 and width 48 reach from -49 to -1, so this column and the list's, centred on 25,
    // leave 2 percent between them. Upwards is negative: -46.5 with height 6 covers -49.5 to
    // -43.5, and the pupil form's panel starts right there.
    GameObject* title = AddPlacedPanel(scene, canvas, "Title", -25, -46.5f, 48, 6, Color{0, 0, 0, 0});
    AddText(scene, title, "Text", {0, 0}, {600, 40}, Tr("Register pupils"), 32, ink);
    GameObject* back = AddPlacedPanel(scene, canvas, "Back", 38, -46.5f, 22, 6, teacherPurple);
    // The handler reaches the engine through the button itself. ObjectRef makes it do nothing once
    // the button is gone.
    back->AddComponent<MenuButton>().onClick = [ref = ObjectRef<GameObject>(back)] {
        if (GameObject* alive = ref.Get()) alive->GetEngine().LoadScene(SceneNames::LevelSelect);
    };
    AddText(scene, back, "Text", {0, 0}, {260, 40}, Tr("Back to the levels"), 24, Color::White());

    // One pupil, typed in.
    GameObject* formPanel = AddPlacedPanel(scene, canvas, "PupilFormPanel", -25, -24.75f, 48, 37.5f, panelColour);
    GameObject* form = AddRect(scene, formPanel, "PupilForm", {0, 0}, {614, 262});
    form->AddComponent<StickToTop>().margin = 4;
    AddLeftHeading(scene, form, "Heading", 112, Tr("One pupil"));
    // Two columns: 285 wide around -150 and 150, they cover -292.5 to -7.5 and 7.5 to 292.5, with
    // 15 between them and inside the form's width of 614.
    constexpr float left = -150, right = 150, half = 285;
    registration.inputFirstname = &AddField(scene, form, "Forename", {left, 66}, half, Tr("Forename"));
    registration.inputLastname = &AddField(scene, form, "Surname", {right, 66}, half, Tr("Surname"));
    registration.inputUsername = &AddField(scene, form, "Username", {left, 22}, half, Tr("User name"));
    registration.inputEmail = &AddField(scene, form, "Email", {right, 22}, half, Tr("E-mail address"));
    registration.inputPassword = &AddField(scene, form, "Password", {left, -22}, half, Tr("Password"), true);
    registration.inputConfirmPassword = &AddField(scene, form, "ConfirmPassword", {right, -22}, half, Tr("Password again"), true);
    registration.inputClassID = &AddField(scene, form, "ClassID", {left, -66}, half, Tr("Class id"));
    GameObject* registerOne = AddButton(scene, form, "RegisterPupil", {right, -66}, {half, 42}, buttonBlue, Tr("Register pupil"), 24);
    Bind(registerOne, registration, &RegisterScript::RegisterAStudent);
    // In this form the second password is the one field whose submit registers the pupil, just as
    // the button does.
    registration.inputConfirmPassword->onSubmit = MenuButton::Calls(registration, &RegisterScript::RegisterAStudent);
    registration.formMessage = &AddText(scene, form, "FormMessage", {0, -110}, {590, 30}, "", 20, ink);

    // A whole class, from a list.
    GameObject* klassPanel = AddPlacedPanel(scene, canvas, "ClassFormPanel", -25, 21.75f, 48, 52.5f, panelColour);
    GameObject* klass = AddRect(scene, klassPanel, "ClassForm", {0, 0}, {614, 372});
    klass->AddComponent<StickToTop>().margin = 2;
    AddLeftHeading(scene, klass, "Heading", 164, Tr("A whole class"));
    registration.inputTeacherEmail = &AddField(scene, klass, "TeacherEmail", {left, 120}, half, Tr("Your e-mail address"));
    registration.inputInitialPassword = &AddField(scene, klass, "InitialPassword", {right, 120}, half, Tr("Initial password"), true);
    registration.inputListClassID = &AddField(scene, klass, "ListClassID", {left, 74}, half, Tr("Class id"));
    // 445 around -70 ends at 152.5 and the button's 125 around 230 starts at 167.5, so the pair
    // keeps the outer edges and the gap of 15 of the two columns.
    registration.inputListPath = &AddField(scene, klass, "ListPath", {-70, 28}, 445, Tr("Path of a .csv or .txt file"));
    GameObject* open = AddButton(scene, klass, "OpenFile", {230, 28}, {125, 42}, buttonBlue, Tr("Open"), 24);
    Bind(open, registration, &RegisterScript::LoadListFile);
    registration.inputListPath->onSubmit = MenuButton::Calls(registration, &RegisterScript::LoadListFile);

    auto& files = klass->AddComponent<ClassListFiles>();
    // All three ways to bring in a list, a file button, a typed path and pasted text, lead to the
    // one RegisterScript.
    files.target = &registration;
    files.folderLabel = &AddText(scene, klass, "FolderLabel", {0, -12}, {590, 26}, "", 17, ink);
    for (int i = 0; i < 4; ++i) {
        // Centres at -219, -73, 73 and 219: buttons 140 wide with 6 between them.
        GameObject* file = AddButton(scene, klass, "File" + std::to_string(i + 1), {-219 + 146.0f * static_cast<float>(i), -50},
                                     {140, 38}, easyGreen, "", 18);
        AddText(scene, file, "Text", {0, 0}, {136, 38}, "", 18, Color::White());
        // No click is bound here; ClassListFiles receives the buttons from left to right.
        files.buttons.emplace_back(file->GetComponent<MenuButton>());
    }
    registration.inputPastedList = &AddField(scene, klass, "PastedList", {-70, -96}, 445, Tr("Or paste: forename,surname|forename,surname|..."));
    GameObject* use = AddButton(scene, klass, "UsePasted", {230, -96}, {125, 42}, buttonBlue, Tr("Use"), 24);
    Bind(use, registration, &RegisterScript::UsePastedList);
    registration.inputPastedList->onSubmit = MenuButton::Calls(registration, &RegisterScript::UsePastedList);
    GameObject* registerAll = AddButton(scene, klass, "RegisterClass", {0, -150}, {590, 52}, hardOrange, Tr("Register the class"), 28);
    Bind(registerAll, registration, &RegisterScript::RegisterStudents);

    // The list: the pupils, their user names and what happened, with the screen's message.
    GameObject* listPanel = AddPlacedPanel(scene, canvas, "ClassList", 25, 2.5f, 48, 92, paper);
    auto& view = listPanel->AddComponent<ClassListView>();
    view.source = &registration;
    // Everything in this panel starts at its centre. The view is given a pointer to each part and
    // does the laying out, so a new part needs a place in the view too.
    view.heading = &AddText(scene, listPanel, "Heading", {0, 0}, {600, 40}, Tr("The class"), 26, ink);
    // RegisterScript and the view share this one Text. It only carries the string: its object is
    // switched off below and is not drawn, and the view has the four line texts to show the
    // message in.
    GameObject* hidden = AddRect(scene, listPanel, "Message", {0, 0}, {1, 1});
    registration.listMessage = &hidden->AddComponent<Text>();
    registration.listMessage->text = Tr("Open a class list, or paste one, to see the user names the pupils will get.");
    hidden->SetActive(false);
    view.message = registration.listMessage;
    for (int i = 0; i < 4; ++i) {
        view.messageLines.emplace_back(&AddText(scene, listPanel, "MessageLine" + std::to_string(i + 1), {0, 0}, {600, 26}, "", 19, ink));
    }
    const char* heads[3] = {Translatable("Name"), Translatable("User name"), ""};
    for (int c = 0; c < 3; ++c) {
        view.columnHeads[c] = &AddText(scene, listPanel, std::string("Column") + std::to_string(c + 1), {0, 0}, {200, 30}, Tr(heads[c]), 21,
                                       Color::FromBytes(110, 110, 130));
    }
    // Enough rows for the tallest screen; the view shows those that fit.
    for (int r = 0; r < 32; ++r) {
        // The cells follow the order of the column heads. The finished row is copied into the
        // view, so its three pointers must be set before push_back. The second cell of the first
        // row, for example, is the object "Row1Username".
        ClassListView::RowCells row;
        for (int c = 0; c < 3; ++c) {
            static constexpr const char* columns[3] = {"Name", "Username", "State"};
            row.cells[c] = &AddText(scene, listPanel, "Row" + std::to_string(r + 1) + columns[c], {0, 0}, {200, 30}, "", 19, ink);
        }
        view.rowCells.push_back(row);
    }
    view.pageLabel = &AddText(scene, listPanel, "Page", {0, 0}, {300, 40}, "", 20, ink);
    GameObject* previous = AddButton(scene, listPanel, "PreviousPage", {0, 0}, {110, 48}, buttonBlue, Tr("Up"), 24);
    Bind(previous, view, &ClassListView::PreviousPage);
    GameObject* next = AddButton(scene, listPanel, "NextPage", {0, 0}, {110, 48}, buttonBlue, Tr("Down"), 24);
    Bind(next, view, &ClassListView::NextPage);
    // The clicks are bound already, so the view gets only the RectTransforms, which are enough to
    // place the buttons.
    view.previousButton = previous->GetComponent<RectTransform>();
    view.nextButton = next->GetComponent<RectTransform>();
}

GameObject* AddClassAdministrationButton(Scene& scene, GameObject* parent, Vector2 position) {
    GameObject* button = AddButton(scene, parent, "ClassAdministrationButton", position, {300, 66}, teacherPurple, Tr("Register pupils"), 28);
    button->GetComponent<MenuButton>()->onClick = [ref = ObjectRef<GameObject>(button)] {
        if (GameObject* alive = ref.Get()) alive->GetEngine().LoadScene(SceneNames::ClassAdministration);
    };
    GameManager* game = GameManager::instance.Get();
    // Decided once, as the button is built: a later change of login does not show or hide it from
    // here. Without a GameManager nobody counts as a teacher, and the button stays hidden.
    button->SetActive(game && (game->IsTeacher() || game->IsAdmin()));
    return button;
}

}  // namespace zimbly
