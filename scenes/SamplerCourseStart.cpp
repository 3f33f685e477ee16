#include "scenes/SamplerCourseStart.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

Status PrepareSamplerCourse(Engine& engine, SamplerChooseCourse::Course course) {
    TemplateRegistry& templates = engine.Templates();
    if (!templates.Contains(GameManager::templateName)) GameManager::RegisterTemplate(templates);
    if (!templates.Contains(SoundPlayer::templateName)) SoundPlayer::RegisterTemplate(templates);
    // As the first scene's Loader does: both outlive every scene change from here on.
    if (!GameManager::instance) engine.Instantiate(GameManager::templateName);
    if (!SoundPlayer::instance) engine.Instantiate(SoundPlayer::templateName);
    GameManager::instance->isSamplerVersion = true;

    // The course button's own loading, without its click sound and its way on to the level select.
    GameObject* button = engine.ActiveScene().CreateObject("Course");
    SamplerChooseCourse& chooser = button->AddComponent<SamplerChooseCourse>();
    chooser.course = course;
    Status started = chooser.StartCourse();
    engine.ActiveScene().Destroy(button);
    return started;
}

Status PrepareCourseFile(Engine& engine, const CourseText& course) {
    TemplateRegistry& templates = engine.Templates();
    if (!templates.Contains(GameManager::templateName)) GameManager::RegisterTemplate(templates);
    if (!templates.Contains(SoundPlayer::templateName)) SoundPlayer::RegisterTemplate(templates);
    if (!GameManager::instance) engine.Instantiate(GameManager::templateName);
    if (!SoundPlayer::instance) engine.Instantiate(SoundPlayer::templateName);
    GameManager& manager = *GameManager::instance;
    manager.isSamplerVersion = false;
    manager.isLoggedIn = true;
    std::vector<std::string> answer = {course.name};
    answer.insert(answer.end(), course.records.begin(), course.records.end());
    manager.LevelProgressList().clear();
    manager.TopicData().clear();
    auto index = GetLevelDataSuccess(std::span<const std::string>(answer), 0, manager.LevelProgressList(), manager.TopicData());
    if (!index) return Status::Failure(index.error());
    return Success();
}

}  // namespace zimbly
