#pragma once

#include "engine/Assert.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/TemplateRegistry.h"
#include "engine/Result.h"
#include "game_state/LevelProgress.h"
#include "game_state/SamplerSave.h"
#include "game_state/UserData.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zimbly {

// The full re-layout of every command box, which lives with the editor above the game state.
class ContainerRelayout {
public:
    virtual ~ContainerRelayout() = default;
    virtual void ResizeAllContainers() = 0;
};

// The game's state across scene changes: up to two players' UserData, which one is active, the
// edition and login flags, and the coins and diamonds of the level being played. There is one
// instance for the whole run (created by a Loader); every property that names a player's field
// reads and writes the active player's record, so switching players switches them all at once.
class GameManager : public Component {
public:
    static ObjectRef<GameManager> instance;

    std::vector<UserData> userDataList;
    bool hasProgressLoaded = false;
    bool isLoggedIn = false;
    bool isSamplerVersion = false;
    bool shouldShowCertificate = false;
    int numberOfPlayers = 1;
    int activePlayer = 0;
    bool shouldSwapPlayer = false;
    int numberOfTimesPlayerChanged = 0;
    bool hasJustLoggedIn = true;
    std::string courseName;
    // A short message for the child that the next level select screen shows once (and clears):
    // why it came back there instead of opening the level chosen.
    std::string levelSelectMessage;
    // Points into userDataList; valid until the next ResetGame, which sets it again.
    UserData* activeUserData = nullptr;

    // Who lays out the command boxes again when the editor asks for it: the editor registers its
    // full re-layout here (RegisterCommandTemplates does). A request that comes due with none
    // registered stops the game, since the boxes would silently keep their old sizes.
    static ContainerRelayout* containerRelayout;

    // Properties on the manager's own fields.
    int NumberOfPlayers() const { return numberOfPlayers; }
    void SetNumberOfPlayers(int v) { numberOfPlayers = v; }
    int ActivePlayer() const { return activePlayer; }
    void SetActivePlayer(int v) { activePlayer = v; }
    bool ShouldSwapPlayer() const { return shouldSwapPlayer; }
    void SetShouldSwapPlayer(bool v) { shouldSwapPlayer = v; }
    int NumberOfTimesPlayerChanged() const { return numberOfTimesPlayerChanged; }
    void SetNumberOfTimesPlayerChanged(int v) { numberOfTimesPlayerChanged = v; }
    bool HasJustLoggedIn() const { return hasJustLoggedIn; }
    void SetHasJustLoggedIn(bool v) { hasJustLoggedIn = v; }

// Properties on the active player's record: the getter and the setter of each field.
#define ZIMBLY_ACTIVE_USER_PROPERTY(Type, Name, field)       \
    const Type& Name() const { return Active().field; }      \
    Type& Name() { return Active().field; }                  \
    void Set##Name(Type value) { Active().field = std::move(value); }

    ZIMBLY_ACTIVE_USER_PROPERTY(LevelList, LevelProgressList, levelProgressList)
    ZIMBLY_ACTIVE_USER_PROPERTY(LevelList, ChallengeProgressList, challengeProgressList)
    ZIMBLY_ACTIVE_USER_PROPERTY(TopicList, TopicData, topicData)
    ZIMBLY_ACTIVE_USER_PROPERTY(std::string, Username, username)
    ZIMBLY_ACTIVE_USER_PROPERTY(std::string, Password, password)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, LevelIndex, levelIndex)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, LevelIndexPrevious, levelIndexPrevious)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, IsStudent, isStudent)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, IsAdmin, isAdmin)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, IsTeacher, isTeacher)
    ZIMBLY_ACTIVE_USER_PROPERTY(float, TimeTaken, timeTaken)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfStarsCollected, numberOfStarsCollected)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfStarsOnLevel, numberOfStarsOnLevel)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfDiamondsCollected, numberOfDiamondsCollected)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfDiamondsOnLevel, numberOfDiamondsOnLevel)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfLevelsPlayed, numberOfLevelsPlayed)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, Points, points)
    ZIMBLY_ACTIVE_USER_PROPERTY(Color, BackgroundColour, backgroundColour)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, IsFunctionActive, isFunctionActive)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, ShouldMoveAtNormalSpeed, shouldMoveAtNormalSpeed)
    ZIMBLY_ACTIVE_USER_PROPERTY(bool, ShouldResizeAllContainers, shouldResizeAllContainers)
    ZIMBLY_ACTIVE_USER_PROPERTY(int, NumberOfOneStarsAllowed, numberOfOneStarsAllowed)
#undef ZIMBLY_ACTIVE_USER_PROPERTY

    // Replaces both players with fresh records; player 1 becomes active. The player count, the
    // edition and login flags and the course name stay.
    void ResetGame();
    // Prepares the coin and diamond counters for a run of the current level.
    void InitLevel();
    void CollectStar();
    void CollectDiamond();
    bool HasCollectedAllTheStars() const;
    bool HasCollectedAllTheDiamonds() const;
    // The record at a position of the active level list; none for an empty list and, logged as the
    // caller's error, for a position outside the list.
    std::shared_ptr<LevelProgress> GetLevelProgress(int level) const;
    std::shared_ptr<LevelProgress> GetActiveLevelProgress() const;
    void ChangeActivePlayer();
    // In a two-player game: moves on to the next player who has yet to log in.
    bool ShouldLoginNextPlayer();
    // Waits 0.1 s, then lays out every command box again.
    Routine ResizeAllContainers();

    // The Sampler edition's save file of a course, one per course ("easy", "hard") in the data
    // folder. SaveGame writes the active player's level list for `courseName`, atomically: a
    // failure leaves the old file whole and is returned (the result stays in memory).
    Status SaveGame();
    // Sets `courseName`; the save object of that course, or none when it has no file yet. A file
    // that cannot be read is an error, never an empty course: the child's results are still in it.
    Result<std::optional<SamplerSave>> LoadGame(const std::string& course);
    void DeleteSaveGame(const std::string& course);
    static std::filesystem::path SaveFilePath(const std::string& course);

    // Registers the template "GameManager": an object carrying the manager.
    static void RegisterTemplate(TemplateRegistry& templates);
    static constexpr const char* templateName = "GameManager";

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    UserData& Active() {
        ZIMBLY_ASSERT(activeUserData && "the manager has no player yet: add it to an object so Awake resets it");
        return *activeUserData;
    }
    const UserData& Active() const { return const_cast<GameManager*>(this)->Active(); }
};

}  // namespace zimbly
