#include "game_state/GameManager.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Popup.h"
#include "game_state/GameTags.h"

#include <algorithm>

namespace zimbly {

ObjectRef<GameManager> GameManager::instance;
ContainerRelayout* GameManager::containerRelayout = nullptr;

void GameManager::Awake() {
    if (!instance) {
        instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    } else if (instance.Get() != this) {
        // A later scene's loader brought its own copy: the first one keeps the game's state.
        Destroy(&gameObject());
    }
    // A duplicate resets only itself, so the live instance keeps its state.
    ResetGame();
}

void GameManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void GameManager::ResetGame() {
    shouldSwapPlayer = false;
    activePlayer = 0;
    numberOfTimesPlayerChanged = 0;
    hasJustLoggedIn = true;
    // The passwords kept for the turns' logins are overwritten before their memory is let go,
    // so that nothing of them stays behind after a logout.
    for (UserData& user : userDataList) {
        std::fill(user.password.begin(), user.password.end(), '\0');
        user.password.clear();
        user.password.shrink_to_fit();
    }
    userDataList.assign(2, UserData{});
    for (UserData& user : userDataList) user.ResetGame();
    activeUserData = &userDataList[0];
}

void GameManager::InitLevel() {
    if (!activeUserData) return;
    UserData& user = Active();
    user.numberOfStarsCollected = 0;
    user.numberOfDiamondsCollected = 0;
    // Only active objects count, so a run's reset must bring collected pickups back first.
    user.numberOfStarsOnLevel = static_cast<int>(engine().FindGameObjectsWithTag(Tags::Star).size());
    user.numberOfDiamondsOnLevel = static_cast<int>(engine().FindGameObjectsWithTag(Tags::Diamond).size());
    user.isFunctionActive = true;
}

void GameManager::CollectStar() {
    Active().numberOfStarsTotal++;
    Active().numberOfStarsCollected++;
}

void GameManager::CollectDiamond() { Active().numberOfDiamondsCollected++; }

bool GameManager::HasCollectedAllTheStars() const {
    return Active().numberOfStarsCollected >= Active().numberOfStarsOnLevel;
}

bool GameManager::HasCollectedAllTheDiamonds() const {
    return Active().numberOfDiamondsCollected >= Active().numberOfDiamondsOnLevel;
}

std::shared_ptr<LevelProgress> GameManager::GetLevelProgress(int level) const {
    if (!activeUserData || Active().levelProgressList.empty()) return nullptr;
    const LevelList& list = Active().levelProgressList;
    if (level < 0 || level >= static_cast<int>(list.size())) {
        Log::Error("GetLevelProgress: level " + std::to_string(level) + " is outside the level list of " +
                   std::to_string(list.size()) + " levels");
        return nullptr;
    }
    return list[static_cast<size_t>(level)];
}

std::shared_ptr<LevelProgress> GameManager::GetActiveLevelProgress() const {
    if (!activeUserData) return nullptr;
    return GetLevelProgress(Active().levelIndex);
}

void GameManager::ChangeActivePlayer() {
    activePlayer = activePlayer == 0 ? 1 : 0;
    activeUserData = &userDataList[static_cast<size_t>(activePlayer)];
    shouldSwapPlayer = false;
}

bool GameManager::ShouldLoginNextPlayer() {
    if (numberOfPlayers >= 2 && activePlayer + 1 < numberOfPlayers) {
        ChangeActivePlayer();
        Log::Info("Ask Player " + std::to_string(activePlayer + 1) + " to log in");
        return true;
    }
    return false;
}

Routine GameManager::ResizeAllContainers() {
    // The editor's drop has to settle into its new parent before the boxes are measured.
    co_await WaitSeconds(0.1f);
    ZIMBLY_ASSERT(containerRelayout && "register the editor's re-layout: call RegisterCommandTemplates when building the scene");
    containerRelayout->ResizeAllContainers();
}

void GameManager::Update() {
    if (!activeUserData) return;
    if (Active().shouldResizeAllContainers) {
        Active().shouldResizeAllContainers = false;
        StartRoutine(ResizeAllContainers());
    }
    // While a popup is on screen the back key is its own (a dialog takes it as "No"): the child
    // who wants out of the dialog must not lose the whole game.
    if (Input::GetKeyDown(Key::Escape) && engine().FindObjectsOfType<Popup>().empty()) {
        Application::Quit();
    }
}

void GameManager::RegisterTemplate(TemplateRegistry& templates) {
    templates.Register(templateName, [](Scene& scene, GameObject* parent) {
        GameObject* object = scene.CreateObject("GameManager", parent);
        object->AddComponent<GameManager>();
        return object;
    });
}

}  // namespace zimbly
