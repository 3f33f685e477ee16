#include "scenes/SamplerLoadingScene.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/LoadingAnimation.h"
#include "menus/SamplerNextSceneLoader.h"
#include "menus/SetBackgroundColour.h"
#include "scenes/ScreenWidgets.h"

namespace zimbly {

using namespace ScreenWidgets;

void BuildSamplerLoadingGame(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    camera->AddComponent<Camera>();
    camera->AddComponent<SetBackgroundColour>();

    GameObject* canvas = AddCanvas(scene, "Canvas");
    GameObject* spinner = AddPanel(scene, canvas, "Spinner", {0, 40}, {90, 90}, buttonBlue);
    spinner->AddComponent<LoadingAnimation>();
    AddText(scene, canvas, "LoadingText", {0, -60}, {600, 70}, Tr("Loading..."), 44)
        .gameObject()
        .AddComponent<SamplerNextSceneLoader>();
}

}  // namespace zimbly
