#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"

namespace zimbly {

class MeshRenderer;
class RunProgram;

// On the robot: it lights up green while the pointer is over it, and a press on it does what a
// press on the run button does in the run's present state (run, pause or reset). The robot is
// under the pointer when the ray from the main camera through the pointer meets the cat as it is
// drawn (`pointerSize`, much larger than the small box the robot walks with) before any solid
// collider of the world, and no part of the interface lies over that point, so that a press on a
// button drawn over the robot is the button's alone. A finger on a touch screen counts as the
// pointer while it touches.
class RobotControls : public Component {
public:
    Color m_MouseOverColor{0, 1, 0, 1};
    Color m_OriginalColor = Color::White();
    ObjectRef<MeshRenderer> m_Renderer;
    ObjectRef<RunProgram> runProgram;
    // The drawn cat, standing on the robot's origin: width across (whichever way it faces), height
    // and length, in the robot's units.
    Vector3 pointerSize{0.7f, 0.85f, 0.7f};

    bool IsMouseOver() const { return isMouseOver; }

protected:
    void Start() override;
    void Update() override;

private:
    // Whether the robot is under the screen pixel.
    bool IsOverRobot(Vector2 pixel) const;
    void OnMouseOver(bool pressed);
    void OnMouseExit();

    bool isMouseOver = false;
};

}  // namespace zimbly
