#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/ui/PointerHandlers.h"
#include "execution/ProgramHint.h"
#include "game_state/LevelProgress.h"

#include <memory>
#include <string>
#include <string_view>

namespace zimbly {

class GameObject;
class Outline;
class Text;

// The hint button ("Hint Button"), which shows itself once FailedRuns has counted hintAfter
// failed runs on the level, and only on a level with an official program. A press lights the
// block that ProgramHint finds: the child's block to change, or the palette's block that is
// missing, with a short word beside it. The light goes when the program changes or a run starts.
class HintButton : public Component, public PointerClickHandler {
public:
    static constexpr std::string_view changeText = Translatable("Change this block!");
    static constexpr std::string_view addText = Translatable("Add this block!");
    static constexpr std::string_view rightText = Translatable("Your blocks look right!");

    // The level's record; none: the game state's active level.
    std::shared_ptr<LevelProgress> level;
    // "Hint Mark": a ring (Outline) laid over the lit block, with the word ("Hint Mark/Text").
    ObjectRef<GameObject> mark;

    void ButtonClick();
    void OnPointerClick(PointerEventData&) override { ButtonClick(); }

    bool IsShown() const;
    // The block lit now, or nullptr.
    const GameObject* LitBlock() const { return lit.Get(); }
    const ProgramHint& LastHint() const { return hint; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    std::string OfficialProgram() const;
    std::string ChildProgramText() const;
    void HideMark();
    void PlaceMark();

    ProgramHint hint;
    ObjectRef<GameObject> lit;
    bool showingMark = false;
    // The program as it was when the hint was given: an edit makes the hint stale.
    std::string hintedProgram;
};

}  // namespace zimbly
