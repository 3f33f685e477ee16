#include "scenes/SamplerSplashScene.h"

#include "effects/GradientBackgroundCamera.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "menus/DisplayVersionNumber.h"
#include "menus/MenuButton.h"
#include "scenes/AccessWidgets.h"
#include "scenes/SamplerBackdrops.h"
#include "scenes/ScreenWidgets.h"

namespace zimbly {

namespace {

using namespace ScreenWidgets;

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

// The message of a save file that cannot be read: hidden until a course button needs it.
GameObject* AddProblemPanel(Scene& scene, GameObject* canvas) {
    GameObject* panel = AddPanel(scene, canvas, "Problem", {0, -140}, {1200, 70}, paper);
    AddText(scene, panel, "Problem Text", {0, 0}, {1180, 60}, "", 24, Color::FromBytes(190, 60, 60));
    panel->SetActive(false);
    return panel;
}

void AddCourseButton(Scene& scene, GameObject* canvas, SamplerChooseCourse::Course course, GameObject* problem) {
    const bool easy = course == SamplerChooseCourse::Course::Easy;
    GameObject* button = AddButton(scene, canvas, easy ? "Easy Button" : "Hard Button", {easy ? -210.0f : 210.0f, -245},
                                   {340, 120}, easy ? easyGreen : hardOrange, easy ? Tr("Easy") : Tr("Hard"), 60);
    auto& choose = button->AddComponent<SamplerChooseCourse>();
    choose.course = course;
    choose.showProblem = [panel = ObjectRef<GameObject>(problem)](std::string_view message) {
        if (!panel) return;
        panel->SetActive(true);
        if (GameObject* text = panel->Find("Problem Text")) text->GetComponent<Text>()->text = message;
    };
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(choose, &SamplerChooseCourse::GoToLevelSelect);
}

}  // namespace

void BuildSamplerSplash(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    AddCamera(scene);

    AddEventSystem(scene);
    GameObject* canvas = AddCanvas(scene, "Canvas");
    AddText(scene, canvas, "Title", {0, 250}, {900, 150}, "Zimbly", 130);
    AddText(scene, canvas, "Subtitle", {0, 160}, {900, 60}, Tr("Help the cat find its way!"), 40);
    GameObject* problem = AddProblemPanel(scene, canvas);
    AddCourseButton(scene, canvas, SamplerChooseCourse::Course::Easy, problem);
    AddCourseButton(scene, canvas, SamplerChooseCourse::Course::Hard, problem);
    AccessWidgets::AddSettingsButton(scene, canvas, {570, 300});
    AddText(scene, canvas, "Version", {-540, -330}, {200, 40}, "", 22).gameObject().AddComponent<DisplayVersionNumber>();

    // The bin: after its confirmation both courses start again, which also clears a damaged file.
    SamplerDeleteSaveData& bin = SamplerDeleteSaveData::CreateButton(scene, canvas, {560, -290});
    bin.gameObject().AddComponent<MenuButton>().onClick =
        MenuButton::Calls(bin, &SamplerDeleteSaveData::DisplayAreYouSureDialog);
    bin.onDeleted = [panel = ObjectRef<GameObject>(problem)] {
        if (panel) panel->SetActive(false);
    };
}

}  // namespace zimbly
