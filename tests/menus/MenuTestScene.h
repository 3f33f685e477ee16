#pragma once

// A headless engine with the game state, and small courses made to measure, for the tests of
// the menus and displays.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "tests/support/GameStart.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zimbly::testing {

// One topic of a made-up course: its name, colour and the scores of its levels, the first of
// which is the topic's introduction page.
struct TopicSpec {
    std::string name = "Sequencing - Movement";
    std::string colour = "D1E7C1";
    std::vector<int> scores = {0, 0, 0};
    bool enabled = false;  // the first level's Enabled flag
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.UseTemporaryDataFolder();
        ASSERT_TRUE(BootGame(platform, "Start"));
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }

    // Replaces the level list with the topics given, logged in as a pupil, the way a loaded
    // course leaves the game state.
    void UseCourse(const std::vector<TopicSpec>& topics, int levelIndex = 0) {
        LevelList& list = manager().LevelProgressList();
        list.clear();
        manager().TopicData().clear();
        int topicIndex = 0;
        for (const TopicSpec& topic : topics) {
            for (std::size_t i = 0; i < topic.scores.size(); ++i) {
                auto level = std::make_shared<LevelProgress>();
                level->TopicIndex = topicIndex;
                level->LevelID = static_cast<int>(list.size()) + 100;
                level->LevelFilename = i == 0 ? "Sampler-Intro-" + std::to_string(topicIndex)
                                              : "Sampler-Level-" + std::to_string(list.size());
                level->LevelTitle = i == 0 ? "Intro" : "Level " + std::to_string(i);
                level->TopicName = topic.name;
                level->TopicColor = topic.colour;
                level->TopicColor2 = "D0D98A";
                level->Score = topic.scores[i];
                level->Normal = true;
                level->Enabled = i == 0 && topic.enabled;
                list.push_back(level);
            }
            ++topicIndex;
        }
        CreateTopicData(list, manager().TopicData());
        manager().SetLevelIndex(levelIndex);
        manager().SetIsStudent(true);
        manager().SetNumberOfOneStarsAllowed(1);
        manager().isLoggedIn = true;
        manager().hasProgressLoaded = true;
        manager().isSamplerVersion = true;
    }

    // Builds a scene of its own (with a Loader first, as every game scene has), opens it and runs
    // its first frame.
    void Open(const std::function<void(Scene&)>& build, int frames = 1) {
        std::string name = "Scene" + std::to_string(++scenesMade);
        engine().Scenes().Register(name, [build](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            build(scene);
        });
        engine().LoadScene(name);
        platform.StepFrames(frames);
    }

    HeadlessPlatform platform;
    int scenesMade = 0;
};

}  // namespace zimbly::testing
