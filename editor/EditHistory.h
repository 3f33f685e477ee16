#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "engine/ui/PointerHandlers.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zimbly {

class Engine;
class GameObject;
class Image;
class Scene;

// Undo and redo of the child's edits in a level scene (on "Edit History"). After every change of
// the program (a drop, a tap that adds or removes, a value changed, the reload to the start
// program, the teacher's solution) it keeps the program text the boxes held before; undo and redo
// rebuild the boxes from a kept text through the palette's reader, as the level's set-up does, so
// a block comes back with its whole body and its values.
//
// Changes are looked for at the end of every frame, except while a placed command is on its way
// across the screen: it is in no box then, and a move must count as one edit, not as a removal
// and an addition. Nothing is undone while the program runs. Ctrl+Z undoes, Ctrl+Y and
// Ctrl+Shift+Z redo.
//
// The history belongs to the level: it lives in the engine's services, is kept through the reload
// of the same level (so that the reload itself can be undone) and starts empty on any other scene.
class EditHistory : public Component {
public:
    // At least this many edits can be taken back; older ones are forgotten.
    static constexpr std::size_t maxEdits = 100;

    ObjectRef<Image> undoButton;
    ObjectRef<Image> redoButton;

    bool CanUndo() const;
    bool CanRedo() const;
    // Back to the program before the last edit, or forward again; an error cue when there is
    // nothing to go to or the program is running.
    void Undo();
    void Redo();
    // The edits that undo can take back, oldest first.
    const std::deque<std::string>& UndoTexts() const;

    // The whole program text of the boxes now: "Program=...-Function=...".
    std::string ProgramTextNow() const;

    // Called just before the level scene reloads itself: the next scene of the same name takes
    // this history over.
    static void KeepThroughReload(Engine& engine);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool IsRunning() const;
    void TakeChange();
    void Restore(const std::string& text);
    void ShowButtons();
};

// An undo or redo button (the picture it is drawn with is the image on its object).
class EditHistoryButton : public Component, public PointerClickHandler {
public:
    enum class Action { Undo, Redo };
    Action action = Action::Undo;
    ObjectRef<EditHistory> history;

    void OnPointerClick(PointerEventData& eventData) override;
};

namespace EditHistoryLayout {
// Right of the Program box's title (which widens to 222 units on a level without a Function
// box), in the row of the box titles.
inline constexpr Vector2 buttonSize{60, 52};
inline constexpr float undoX = -630 + 222 + 12 + buttonSize.x / 2;
inline constexpr float redoX = undoX + buttonSize.x + 10;
// The right edge of the two buttons, where the row's next item may start.
inline constexpr float rowEnd = redoX + buttonSize.x / 2;
}  // namespace EditHistoryLayout

// The history and its two buttons under `canvas`, their centres at height `y`.
EditHistory& BuildEditHistory(Scene& scene, GameObject* canvas, float y);

}  // namespace zimbly
