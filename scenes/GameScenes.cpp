#include "scenes/GameScenes.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "game_state/GameManager.h"
#include "menus/LoginScript.h"
#include "menus/SceneNames.h"
#include "scenes/ClassAdministrationScene.h"
#include "scenes/IntroVideoScene.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelSelectScene.h"
#include "scenes/LoginScene.h"
#include "scenes/PlayerSelectScene.h"
#include "scenes/SamplerIntroTemplateScene.h"
#include "scenes/SamplerLevelSelectScene.h"
#include "scenes/SamplerLoadingScene.h"
#include "scenes/SamplerSplashScene.h"
#include "scenes/SchoolLoadingScenes.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

void RegisterGameScenes(Engine& engine, const std::filesystem::path& levelsFolder) {
    TemplateRegistry& templates = engine.Templates();
    if (!templates.Contains(GameManager::templateName)) GameManager::RegisterTemplate(templates);
    if (!templates.Contains(SoundPlayer::templateName)) SoundPlayer::RegisterTemplate(templates);

    // Position 0 is the first screen; the build walk without a login never returns to it.
    SceneRegistry& scenes = engine.Scenes();
    scenes.Register(SceneNames::SamplerSplash, BuildSamplerSplash);
    scenes.Register(SceneNames::SamplerLevelSelect, BuildSamplerLevelSelect);
    scenes.Register(SceneNames::SamplerLoadingGame, BuildSamplerLoadingGame);
    scenes.Register(SceneNames::SamplerIntroTemplate, BuildSamplerIntroTemplate);
    scenes.Register(SceneNames::IntroVideo, BuildIntroVideo);
    RegisterLevelScenes(scenes, levelsFolder);
}

void RegisterGameScenes(Engine& engine) { RegisterGameScenes(engine, GameContentFolder() / "levels"); }

void RegisterSchoolScenes(Engine& engine, const std::filesystem::path& levelsFolder) {
    TemplateRegistry& templates = engine.Templates();
    if (!templates.Contains(GameManager::templateName)) GameManager::RegisterTemplate(templates);
    if (!templates.Contains(SoundPlayer::templateName)) SoundPlayer::RegisterTemplate(templates);

    // A test may register a popup with other courses first.
    if (!templates.Contains(LoginScript::coursePopupTemplate)) RegisterCoursePopup(templates, DemoSchoolCourses());

    SceneRegistry& scenes = engine.Scenes();
    // Where the school edition starts: one or two players.
    scenes.Register(SceneNames::PlayerSelect, BuildPlayerSelect);
    // The login screen and its course popup.
    scenes.Register(SceneNames::Initialise, BuildInitialise);
    // The loading scenes before the level select and before a level.
    scenes.Register(SceneNames::LoadingLevelSelect, BuildLoadingLevelSelect);
    scenes.Register(SceneNames::LoadingGame, BuildLoadingGame);
    // The level select, the topic page and the class administration screen.
    scenes.Register(SceneNames::LevelSelect, BuildLevelSelect);
    scenes.Register(SceneNames::IntroTemplate, BuildIntroTemplate);
    scenes.Register(SceneNames::IntroVideo, BuildSchoolIntroVideo);
    scenes.Register(SceneNames::ClassAdministration, BuildClassAdministration);
    RegisterLevelScenes(scenes, levelsFolder);
}

void RegisterSchoolScenes(Engine& engine) { RegisterSchoolScenes(engine, GameContentFolder() / "levels"); }

std::filesystem::path GameContentFolder() { return Application::ContentFolder(); }

}  // namespace zimbly
