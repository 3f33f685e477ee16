#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "tutorial/TutorialPlan.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class GameObject;

// Plays a level's tutorial in a loaded level scene: a pointer that a viewer sees (a picture on a
// canvas of its own, drawn over everything) enters the level's official program through the real
// editor, as a child would: it carries each block from the palette into its box or loop, drags
// wrong blocks of a start program out, taps loop counts to their values, taps the speed button
// when the run would be long, taps the run button and waits for the result popup, then holds the
// picture a moment. Each frame it pushes the pointer's position and button into the engine's
// input, so the editor sees nothing but a mouse.
//
// Put it on an object of its own in the level scene (it makes that object the pointer's canvas):
//
//     scene.CreateObject("Tutorial Director")->AddComponent<TutorialDirector>();
//
// It ends either finished or failed with a reason (a block it cannot find, a drop that did not
// land, a run that does not reach the finish); every wait it makes has a limit.
class TutorialDirector : public Component {
public:
    static constexpr std::string_view pointerPicture = "tutorial-pointer";
    // The pointer's picture, in interface units; the arrow's tip is the pointer's point.
    static constexpr float pointerSize = 64;

    // Pace, in seconds. A move takes longer the farther it goes, between the shortest and the
    // longest; a carry (a block held) goes more carefully than the empty hand going back for the
    // next one. A carry from the palette to a box is about the longest.
    float shortestMove = 0.3f;
    float longestMove = 0.55f;
    float longestCarry = 0.75f;
    float unitsPerSecond = 1100;
    // Still, before the first move, so the viewer takes in the level.
    float lookAtLevel = 0.8f;
    // Still, after the result popup has opened and shown its stars.
    float holdAtEnd = 1.5f;
    // A run longer than this at normal speed is watched at the fast speed.
    float longestNormalRun = 8;

    // The total the director may take, in game seconds, and in frames whatever the frame time.
    float maxSeconds = 120;
    int maxFrames = 120 * 240;

    bool Finished() const { return finished; }
    bool Failed() const { return !error.empty(); }
    // Why it failed; empty when it did not.
    const std::string& Error() const { return error; }
    // Where the pointer is, in interface units (the canvas space: origin at the centre, y up).
    Vector2 PointerPosition() const { return at; }
    bool PointerDown() const { return down; }
    // The program text the director enters: the level's official program.
    const std::string& Target() const { return target; }

    // An estimate of a program's run at normal speed: the commands it carries out (loops
    // repeated, function calls expanded) at a command's usual time.
    static float EstimatedRunSeconds(const std::vector<ProgramNode>& program, const std::vector<ProgramNode>& function);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine Direct();
    Routine EnterProgram();
    Routine DoStep(TutorialStep step);
    Routine Run();
    // Moves the pointer to `to` at the pace above, pushing every frame's position.
    Routine MoveTo(Vector2 to);
    Routine Press();
    Routine Release();
    Routine Tap(Vector2 where);
    Routine Carry(Vector2 from, Vector2 to);
    Routine Hold(float seconds);
    // Waits frame by frame until `done` is true; fails with `what` after `seconds` of game time
    // (or as many frames at 30 a second, whichever comes first).
    Routine WaitFor(std::function<bool()> done, float seconds, std::string what);

    void Fail(std::string why);
    void PushPointer();

    // The places the pointer goes to, found in the scene each time (the editor lays itself out
    // anew after every drop).
    GameObject* Box(const std::string& name) const;
    GameObject* Resolve(const std::string& box, const std::vector<int>& path) const;
    GameObject* PaletteElement(char letter) const;
    std::string BoxText(const std::string& box) const;
    std::string ProgramText() const;

    ObjectRef<GameObject> pointer;
    Vector2 at{420, 40};
    bool down = false;
    bool finished = false;
    std::string error;
    std::string target;
    double startedAt = 0;
    int frames = 0;
};

}  // namespace zimbly
