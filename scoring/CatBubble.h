#pragma once

#include "engine/Component.h"
#include "engine/ObjectByName.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"

#include <array>
#include <string>
#include <string_view>

namespace zimbly {

class GameObject;
struct CanvasRect;

// The cat's speech bubble ("Cat Bubble", on the level canvas): a few short words beside the cat
// when a run goes wrong, and a ring ("Bubble Mark") round the block where it happened. It stands
// above the point it speaks about (where the cat is, or where it fell), pointing down at it with
// its tail; it stays on the screen and never lies over the run controls ("Execute Button",
// "Step Button", "Reset Button", "Speed Button", "Hint Button"): it moves under the point, or to
// the left of them.
class CatBubble : public Component {
public:
    static constexpr int fontSize = 30;
    static constexpr float height = 64;
    // How far above the point the bubble's centre stands: clear of the cat's head.
    static constexpr float above = 110;

    // "Bubble Mark": a ring (Outline) laid over the block; "Cat Bubble/Text" and "Cat Bubble/Tail".
    ObjectRef<GameObject> mark;

    // Shows `words` above the world point `at`, and rings `block` when there is one.
    void Show(std::string_view words, Vector3 at, const GameObject* block);
    void Hide();
    bool IsShown() const { return shown; }
    const std::string& Words() const { return words; }
    const GameObject* MarkedBlock() const { return block.Get(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Place();
    void PlaceMark();
    CanvasRect ControlsBounds();

    bool shown = false;
    std::string words;
    Vector3 point;
    ObjectRef<GameObject> block;
    // Asked every frame while the bubble shows; the controls may come, go (the hint button) or move.
    std::array<ObjectByName, 5> controls{ObjectByName("Execute Button"), ObjectByName("Step Button"),
                                         ObjectByName("Reset Button"), ObjectByName("Speed Button"),
                                         ObjectByName("Hint Button")};
    ObjectByName hintMark{"Hint Mark"};
};

}  // namespace zimbly
