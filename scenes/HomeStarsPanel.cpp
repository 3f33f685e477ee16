/*
 * Builds the panel for bringing in stars from a save file, and the button that opens it. The
 * controls are tied to one HomeStarsScript, which sits on the panel and holds the texts, file
 * buttons, menu and star total it works with. The opening button hangs on the bar instead, so it
 * stays usable while the panel is switched off.
 */
#include "scenes/HomeStarsPanel.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/DisplayStarTotal.h"
#include "menus/HomeStarsScript.h"
#include "menus/LevelSelectMenu.h"
#include "menus/MenuButton.h"
#include "scenes/ScreenWidgets.h"

#include <string>

namespace zimbly {

using namespace ScreenWidgets;

namespace {

constexpr int fileButtonCount = 4;
constexpr float fileButtonHeight = 66;
// 66 of button and 10 of space. The four file buttons stand at 120, 44, -32 and -108, and the
// choose button takes the next step at 120 - 4 * 76 = -184.
constexpr float fileButtonStep = 76;
constexpr float firstFileY = 120;

}  // namespace

GameObject* AddHomeStarsButton(Scene& scene, GameObject* bar, GameObject* canvas, Vector2 position, LevelSelectMenu& menu,
                               DisplayStarTotal* starTotal) {
    // Over everything else on the screen, so that its taps reach it and nothing under it.
    GameObject* panel = AddPanel(scene, canvas, "Home Stars Panel", {0, 0}, {780, 560}, paper);
    auto& script = panel->AddComponent<HomeStarsScript>();
    script.panel = panel;
    script.menu = &menu;
    // The star total may be null; the script's member is then left as it was.
    if (starTotal) script.starTotal = starTotal;
    AddText(scene, panel, "Home Stars Heading", {0, 230}, {640, 60}, Tr("Bring your stars from home"), 40);
    script.folderLabel = &AddText(scene, panel, "Home Stars Folder", {0, 180}, {720, 36}, "", 20);
    for (int i = 0; i < fileButtonCount; ++i) {
        GameObject* file = AddButton(scene, panel, "Home Stars File " + std::to_string(i + 1),
                                     {0, firstFileY - i * fileButtonStep}, {500, fileButtonHeight}, buttonBlue, Tr("save file"), 30);
        // The file buttons get no click here; the script receives them from top to bottom.
        script.fileButtons.emplace_back(file->GetComponent<MenuButton>());
    }
    GameObject* choose = AddButton(scene, panel, "Home Stars Choose", {0, firstFileY - fileButtonCount * fileButtonStep},
                                   {500, fileButtonHeight}, easyGreen, Tr("Choose a file"), 32);
    choose->GetComponent<MenuButton>()->onClick = MenuButton::Calls(script, &HomeStarsScript::Choose);
    script.chooseButton = choose->GetComponent<MenuButton>();
    script.message = &AddText(scene, panel, "Home Stars Message", {0, -246}, {740, 50}, "", 24);
    GameObject* close = AddButton(scene, panel, "Home Stars Close", {350, 240}, {72, 72}, hardOrange, "X", 40);
    close->GetComponent<MenuButton>()->onClick = MenuButton::Calls(script, &HomeStarsScript::Close);
    panel->SetActive(false);

    GameObject* button = AddButton(scene, bar, "Home Stars Button", position, {280, 66}, easyGreen, Tr("Home stars"), 32);
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(script, &HomeStarsScript::Open);
    // Stars from home are a pupil's own; teachers and trial accounts have none to bring.
    GameManager* game = GameManager::instance.Get();
    // Decided once, as the button is built, and hidden without a GameManager. The roles are not
    // taken as exclusive: a student who also counts as a teacher does not see it.
    button->SetActive(game && game->IsStudent() && !game->IsTeacher() && !game->IsAdmin());
    return button;
}

}  // namespace zimbly
