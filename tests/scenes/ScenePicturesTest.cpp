// Every picture that a screen of the game shows, or switches to later, is one the renderer draws:
// a missing one is drawn as a plain panel, a button without its symbol.
#include "editor/ChangeChoice.h"
#include "engine/Engine.h"
#include "engine/render/UiPictures.h"
#include "engine/ui/Image.h"
#include "execution/TogglePlayButton.h"
#include "execution/ToggleSprite.h"
#include "menus/SamplerGroundChooser.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "presentation/GamePresentation.h"
#include "scenes/GameScenes.h"
#include "video/DisplayVideoThumbnail.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace zimbly {
namespace {

// Every component of type T in the active scene, also on hidden objects.
template <typename T>
std::vector<T*> AllInScene(Engine& engine) {
    std::vector<T*> found;
    for (GameObject* root : engine.ActiveScene().RootObjects()) {
        for (T* component : root->GetComponentsInChildren<T>(true)) found.push_back(component);
    }
    return found;
}

bool IsVideoThumbnail(const std::string& name) { return name.size() >= 3 && name.compare(name.size() - 3, 3, "-tn") == 0; }

TEST(ScenePicturesTest, EveryPictureTheScenesNameIsDrawn) {
    RegisterGamePresentation();
    HeadlessVideo video;
    int sceneCount = 0;
    {
        HeadlessPlatform platform;
        RegisterGameScenes(platform.engine());
        sceneCount = platform.engine().Scenes().Count();
    }

    // Picture name -> the first scene that asks for it.
    std::map<std::string, std::string> wanted;
    for (int index = 0; index < sceneCount; ++index) {
        // Each screen in a game of its own: a course one screen loads would carry the next one on.
        HeadlessPlatform platform;
        platform.UseTemporaryDataFolder();
        Engine& engine = platform.engine();
        RegisterGameScenes(engine);
        const std::string scene = engine.Scenes().NameAt(index);
        engine.LoadScene(scene);
        platform.StepFrames(3);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << "a scene moved on by itself before its pictures were read";
        auto want = [&](const std::string& name) {
            if (!name.empty() && !IsVideoThumbnail(name)) wanted.emplace(name, scene);
        };
        for (const Image* image : AllInScene<Image>(engine)) want(image->sprite);
        for (const TogglePlayButton* button : AllInScene<TogglePlayButton>(engine)) {
            want(button->pauseSprite);
            want(button->resetSprite);
        }
        for (const ToggleSprite* toggle : AllInScene<ToggleSprite>(engine)) want(toggle->newSprite);
        for (const SamplerGroundChooser* ground : AllInScene<SamplerGroundChooser>(engine)) {
            for (const std::string& name : ground->groundList) want(name);
        }
        for (const ChangeChoice* choice : AllInScene<ChangeChoice>(engine)) {
            for (const std::string& name : choice->choiceList) want(name);
        }
        for (const DisplayVideoThumbnail* thumbnails : AllInScene<DisplayVideoThumbnail>(engine)) {
            for (const std::string& name : thumbnails->thumbnails) want(name);
        }
    }
    for (const auto& [name, scene] : wanted) EXPECT_NE(FindUiPicture(name), nullptr) << name << " (in " << scene << ")";
    // The screens' own controls are among them, not only the command blocks.
    for (const char* control : {"button-run", "button-pause", "button-reset", "button-step", "button-reload", "button-speed",
                                "indicator-arrow", "padlock", "play", "pause", "bin", "ground-party"}) {
        EXPECT_TRUE(wanted.count(control)) << control;
    }
}

}  // namespace
}  // namespace zimbly
