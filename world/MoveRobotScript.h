#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Quaternion.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"
#include "world/LevelWorld.h"

#include <array>
#include <string>
#include <string_view>

namespace zimbly {

class Animator;
class BoxCollider;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

// The robot (a cat in the level texts) that a program drives, on the object tagged "Player". It
// walks one tile at a time, turns by quarter and half turns, picks up coins ("Star") and diamonds,
// rides paired teleporters, stops in front of walls, pushes crates and falls through holes. The
// interpreter issues one command at a time and waits for IsStationary; it ends the run when
// HasFallenTooFar.
//
// Walking sets the position every frame; the physics layer supplies gravity, the ground, the
// pushing of crates and the trigger contacts with pickups. Pauses and teleports are routines of
// this component, which ResetPosition ends.
//
// Phases (IsStationary is true only in Standing):
//   Standing -> Walking (isMoving) -> Pausing (isWaiting) -> Ready (isReadyToMoveAgain) -> next
//   repetition or Standing; Turning (isRotating) -> Pausing; a pickup -> Pausing; arrival on a
//   paired teleporter -> Teleporting (three phases of 2 x delayTime) -> Ready; sinking below the
//   resting height during a walk -> Falling, which only ResetPosition ends.
class MoveRobotScript : public Component {
public:
    // The kind of the command being carried out.
    enum class Command { Forward = 0, LeftTurn = 1, RightTurn = 2, Collect = 3, CollectDiamond = 4, Function = 5, Turn180 = 6 };

    // Settings of the level scene.
    float speed = 3;  // normal walking speed, units per second
    // Effect templates shown through the effect pool; empty: the effect is skipped.
    std::string teleportAnim;
    std::string levelCompleteAnim;
    std::string collectAnim;
    std::string diamondAnim;
    ObjectRef<GameObject> levelCompleteObj;

    bool isMoving = false;
    bool isRotating = false;
    bool isWaiting = false;
    bool isWaitingForExternalItemToStopMoving = false;
    bool isReadyToMoveAgain = false;
    bool isOnATeleporter = false;
    bool isTeleporting = false;
    bool isFalling = false;
    // North, East, South, West: indexed by currentDir and by StartingDirection.
    std::array<Vector3, 4> dirList{Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{-1, 0, 0}};
    int currentDir = 0;
    // Collider box sizes in the robot's own units (teleporterSize scales the teleport effect).
    Vector3 turnSize{0.1f, 0.2f, 0.1f};
    Vector3 defaultSize{0.2f, 0.2f, 0.2f};
    Vector3 fallSize{0.2f, 0.2f, 0.15f};
    Vector3 teleporterSize{0.8f, 0.8f, 0.8f};
    Vector3 standSize{0.1f, 0.2f, 0.1f};
    int numberOfMoves = 0;
    float groundPosY = 0;
    static constexpr float groundPosOffset = 0.02f;
    float rotationAmount = 90;
    float totalTime = 0.5f;
    float currentRotationTime = 0;
    float currentRotation = 0;
    Quaternion rotationTarget;
    bool canControlCatWithKeys = false;
    float moveSpeed = 3;
    float turnSpeed = 0.5f;
    float delayTime = 0.5f;
    // "The Next Target": an empty object marking the centre of the tile ahead.
    ObjectRef<GameObject> targetPlaceholder;
    Vector3 startPos;
    Quaternion startRot;
    ObjectRef<Animator> anim;
    ObjectRef<BoxCollider> boxColider;
    ObjectRef<Collider> objectCollidedWith;
    ObjectRef<GameObject> otherTeleporter;
    Vector3 destinationPos;
    Quaternion destinationRot;
    ObjectRef<Rigidbody> rigidBody;
    Command commandType = Command::Forward;
    StartingDirection startingDir = StartingDirection::North;
    // Counted for the cat's reactions, never reset: steps that a wall stopped, and pickups that
    // found nothing of their kind. Whoever watches compares them with what it saw before.
    int wallBumps = 0;
    int emptyPickups = 0;

    // Commands (the count is the command's parameter).
    void moveForward(int val);
    void turnLeft(int val);
    void turnRight(int val);
    // One half turn whatever the count.
    void turn180(int val);
    // True when the robot touched a coin (an object tagged "Star"); false picks up nothing.
    bool collectCoin(int val);
    bool collectDiamond(int val);
    void ToggleCurrentSpeed();
    void SetCurrentSpeed();
    // Back on the start tile, facing the start direction, all motion and routines ended.
    void ResetPosition();
    void PlayLevelCompleteAnimation();

    // Queries.
    bool IsMoving() const { return isMoving; }
    bool IsRotating() const { return isRotating; }
    bool IsWaiting() const { return isWaiting || isWaitingForExternalItemToStopMoving; }
    bool IsWaitingForExternalItemToStopMoving() const { return isWaitingForExternalItemToStopMoving; }
    void SetIsWaitingForExternalItemToStopMoving(bool value) { isWaitingForExternalItemToStopMoving = value; }
    bool IsStationary() const;
    // Below -1.0 and not teleporting; or fallen and come to rest on something lower.
    bool HasFallenTooFar() const;

    // The centre of the tile ahead.
    Vector3 NextTargetPosition();

    // The start direction a tilted start-marker model shows by its orientation.
    static StartingDirection GetStartingDirectionFromArrow(const GameObject& marker);
    // The first object with the tag (in the scene's listing order) within 0.2 of `obj` on each
    // axis, or nullptr.
    static GameObject* GetObjectCollidingWith(const GameObject& obj, std::string_view tagName);
    // The partner of a teleporter pad named base + "_1" or "_2", or nullptr.
    static GameObject* GetDestinationTeleporter(const GameObject& teleporter);
    // A teleporter's height as the robot lands on it: cut to one decimal, towards zero.
    static float CutToOneDecimal(float height);

    // The value of the animation parameter that the renderer poses the robot by.
    static constexpr std::string_view statusParameter = "Status";
    enum Status { Standing = 0, Turning = 1, Walking = 2 };

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    bool OnMessage(std::string_view name) override;

private:
    void turnLeft(int val, float rotSpeed);
    void turnRight(int val, float rotSpeed);
    void startRotation(float degrees, float time);
    void updateRotation();
    void SetStartingDirection(float degreesToRotate, int dir);
    void updateTargetPosition();
    void updateTargetPosition(Vector3 offset);
    void StopMoving(Vector3 pos, Quaternion rot);
    void moveMe();
    void CheckIfAtDestination();
    bool collect(int val, bool shouldCollect);
    void removeAndRecordObject();
    void ResetTeleporter();
    void SetStatus(int status);
    void SetColliderSize(Vector3 size);
    Transform& NextTarget();

    Routine Wait(float seconds);
    Routine Teleport(float seconds);
};

}  // namespace zimbly
