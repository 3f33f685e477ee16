#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "game_state/LevelProgress.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class Collider;
class CommandBox;
class SendDataPanel;

// What the two finish detectors share: the detector on the finish tile ("Tile_Finish") notices
// when the finished program has brought the robot onto it, rates the run, updates the level's
// record and the player's points, has the result stored, and opens the level-complete popup.
// `SamplerLevelCompleteDetector` stores into the save file, `LevelCompleteDetector` uploads to
// the school; each says what "logged in" means and how it stores.
//
// A run: Playing (isComplete false) -> Complete (the finish tile moved out of the level) ->
// Storing -> Shown (the popup opens 3 s later) -> Playing again on a level reset (the message
// "ResetPosition"). The detector also keeps the level timer, TimeTaken of the game state.
class FinishDetector : public Component {
public:
    static constexpr float popupDelay = 2;
    static constexpr float popupOpenerDelay = 1;
    // The target the popup names when nobody is logged in.
    static constexpr int movesTargetWhenNotLoggedIn = 10;

    ObjectRef<CommandBox> programCommandController;
    // None when the level has no Function box.
    ObjectRef<CommandBox> functionCommandController;
    ObjectRef<SendDataPanel> sendDataPanel;
    bool isComplete = false;
    bool isShowingLevelCompletePanel = false;
    std::shared_ptr<LevelProgress> result;
    // 100, 200 or 300.
    int score = 0;
    int movesTaken = 0;
    bool shouldResetTimer = false;
    // The result record: ten texts (see CreateProgressData), and an eleventh, "1" or "0", when the
    // child guessed where the cat would stop on this run; empty when there is none.
    std::vector<std::string> data;
    // A one-line summary of the record for the log.
    std::string emailData;
    // Called once a completion has put its score into the level's record and the player's
    // points, so that the screen around (the stars, the total, the way on) shows it at once.
    std::function<void()> onResultStored;

    // 300 with every coin and diamond in at most the target's moves, 200 with every one in more,
    // 100 otherwise.
    int GetCalculatedScore(bool hasOptimalMoves) const;
    // Rates the run and builds the result record from the boxes, the game state and the active
    // level's record; the record then holds the program as the player's latest.
    virtual void CreateProgressData();
    // Stores the result and shows the popup (each variant its own way).
    virtual void SendProgressData() = 0;
    // The result into the record and the player's points: a first result adds its score and a
    // level played, a better one the difference. Returns the improvement (0 when there is none).
    int UpdateScore();
    // Waits 3 s, then opens the level-complete popup for `rating` and `improvedDelta` points.
    Routine DisplayThePanel(int rating, int improvedDelta);
    // The level reset: back to Playing.
    virtual void ResetPosition();
    // The status panel "Send Data Panel": `t` 0 keeps it shown, any other value shows it for 1 s.
    void ShowSendDataPanel(std::string_view message, float t);
    // improvedDelta = UpdateScore(); the popup is started with the score.
    void ShowLevelCompletePanel();

    // The result record's texts: the level timer in the general format with at most 7
    // significant digits.
    static std::string TimeText(float seconds);

protected:
    // Whose login counts: the school session's or the Sampler edition's flag.
    virtual bool IsLoggedIn() const = 0;
    // The record's score before this completion, for UpdateScore.
    virtual int ScoreBeforeCompletion() const = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    bool OnMessage(std::string_view name) override;

private:
    void CheckCompletion(Collider& other);
    void LevelComplete(GameObject& robot);
};

}  // namespace zimbly
