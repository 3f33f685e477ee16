#include "world/MoveRobotScript.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/effects/EffectPool.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/TextMesh.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Helpers.h"
#include "sound/SoundPlayer.h"

#include <charconv>
#include <cmath>

namespace zimbly {

namespace {

Quaternion Yaw(float degrees) { return Quaternion::Euler(0, degrees, 0); }

// The whole number a stack's text shows; a text that is no number counts as an empty stack.
int ShownCount(const TextMesh& text, const GameObject& stack) {
    int count = 0;
    const std::string& shown = text.text;
    auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), count);
    if (error != std::errc() || end != shown.data() + shown.size()) {
        Log::Warning("Coin stack \"" + stack.name + "\" shows \"" + shown + "\", which is no whole number; it counts as its last coin");
        return 0;
    }
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up, reset and speed.

void MoveRobotScript::Start() {
    targetPlaceholder = gameObject().GetScene().CreateObject("The Next Target");
    anim = gameObject().GetComponentInChildren<Animator>();
    boxColider = GetComponent<BoxCollider>();
    rigidBody = GetComponent<Rigidbody>();
    objectCollidedWith = nullptr;
    startPos = transform().Position();
    // The rest orientation looks North: reset turns from it by the start direction.
    startRot = transform().Rotation();
    canControlCatWithKeys = GameManager::instance && !GameManager::instance->IsStudent();
    SetCurrentSpeed();
    ResetPosition();
}

void MoveRobotScript::SetCurrentSpeed() {
    bool normal = !GameManager::instance || GameManager::instance->ShouldMoveAtNormalSpeed();
    if (normal) {
        moveSpeed = speed;
        turnSpeed = 0.5f;
    } else {
        moveSpeed = 6;
        turnSpeed = 0.25f;
    }
    delayTime = 0.5f;
}

void MoveRobotScript::ToggleCurrentSpeed() {
    if (GameManager::instance) {
        GameManager::instance->SetShouldMoveAtNormalSpeed(!GameManager::instance->ShouldMoveAtNormalSpeed());
    }
    SetCurrentSpeed();
}

void MoveRobotScript::ResetPosition() {
    if (GameObject* marker = engine().FindWithTag(Tags::StartPosition)) {
        startPos = marker->transform.Position();
        startingDir = GetStartingDirectionFromArrow(*marker);
    }
    SetColliderSize(defaultSize);
    StopMoving(startPos, startRot);
    isFalling = false;
    isMoving = false;
    isRotating = false;
    isWaiting = false;
    currentDir = 0;
    isWaitingForExternalItemToStopMoving = false;
    // Pauses and teleports in progress end here; none of their remaining steps run.
    StopAllRoutines();
    updateTargetPosition();
    currentRotation = 0;
    numberOfMoves = 0;
    isReadyToMoveAgain = false;
    groundPosY = transform().Position().y - groundPosOffset;
    switch (startingDir) {
        case StartingDirection::West: SetStartingDirection(-90, 3); break;
        case StartingDirection::South: SetStartingDirection(180, 2); break;
        case StartingDirection::East: SetStartingDirection(90, 1); break;
        case StartingDirection::North: break;
    }
    if (GameObject* effect = levelCompleteObj.Get()) {
        for (ParticleSystem* system : effect->GetComponentsInChildren<ParticleSystem>(true)) system->Stop(false);
    }
    otherTeleporter = nullptr;
    isOnATeleporter = false;
    isTeleporting = false;
}

void MoveRobotScript::SetStartingDirection(float degreesToRotate, int dir) {
    currentRotation += degreesToRotate;
    transform().SetRotation(Yaw(currentRotation));
    currentDir = dir;
    updateTargetPosition();
}

StartingDirection MoveRobotScript::GetStartingDirectionFromArrow(const GameObject& marker) {
    Quaternion q = marker.transform.Rotation();
    using Helpers::IsApproximatelyEqual;
    if (IsApproximatelyEqual(q.x, -0.5f) && IsApproximatelyEqual(q.y, 0.5f) && IsApproximatelyEqual(q.z, 0.5f)) {
        return StartingDirection::North;
    }
    if (IsApproximatelyEqual(q.x, 0) && IsApproximatelyEqual(q.y, 0.7f) && IsApproximatelyEqual(q.z, 0.7f)) {
        return StartingDirection::East;
    }
    if (IsApproximatelyEqual(q.x, 0.5f) && IsApproximatelyEqual(q.y, 0.5f) && IsApproximatelyEqual(q.z, 0.5f)) {
        return StartingDirection::South;
    }
    if (IsApproximatelyEqual(q.x, -0.7f) && q.y == 0 && q.z == 0) return StartingDirection::West;
    return StartingDirection::North;
}

// ---------------------------------------------------------------------------------------------
// Queries.

bool MoveRobotScript::IsStationary() const {
    return !isFalling && !isMoving && !isRotating && !isWaiting && !isWaitingForExternalItemToStopMoving &&
           !isReadyToMoveAgain && !isTeleporting;
}

bool MoveRobotScript::HasFallenTooFar() const {
    if (isTeleporting) return false;
    if (transform().Position().y < -1.0f) return true;
    // A robot that fell onto a lower tile lies there, falling for good (only a reset clears it):
    // the run is over as surely as after a fall off the world, and must not wait for ever.
    const Rigidbody* body = rigidBody.Get();
    return isFalling && body && body->IsGrounded();
}

// ---------------------------------------------------------------------------------------------
// The per-frame step.

void MoveRobotScript::Update() {
    // 1. A pause has ended: the next repetition of the command, or the end of it.
    if (isReadyToMoveAgain) {
        numberOfMoves -= 1;
        if (numberOfMoves <= 0) {
            isReadyToMoveAgain = false;
        } else {
            switch (commandType) {
                case Command::Forward: moveForward(numberOfMoves); break;
                case Command::LeftTurn: turnLeft(numberOfMoves, turnSpeed); break;
                case Command::RightTurn: turnRight(numberOfMoves, turnSpeed); break;
                // A pickup is never repeated.
                default: isReadyToMoveAgain = false; break;
            }
        }
    }
    // 2. A turn in progress takes the whole frame.
    if (isRotating) {
        updateRotation();
        return;
    }
    // 3. Arrow keys for users who are not pupils; a key acts when it is released. They are not
    // held back by a pause in progress.
    if (canControlCatWithKeys) {
        if (!isMoving) {
            if (Input::GetKeyUp(Key::LeftArrow)) {
                turnLeft(1, turnSpeed);
            } else if (Input::GetKeyUp(Key::RightArrow)) {
                turnRight(1, turnSpeed);
            } else if (Input::GetKeyUp(Key::DownArrow)) {
                turn180(1);
            }
        }
        if (Input::GetKeyUp(Key::UpArrow)) {
            if (!isMoving) moveForward(1);
            return;
        }
    }
    // 4. Walking; sinking below the resting height on the way means falling.
    if (isMoving) {
        moveMe();
        if (transform().Position().y < groundPosY) {
            isMoving = false;
            isFalling = true;
            SetColliderSize(fallSize);
        } else {
            isFalling = false;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Walking.

void MoveRobotScript::moveForward(int val) {
    commandType = Command::Forward;
    numberOfMoves = val;
    Vector3 target = NextTargetPosition();
    for (GameObject* wall : engine().FindGameObjectsWithTag(Tags::Wall)) {
        Vector3 w = wall->transform.Position();
        if (std::fabs(w.x - target.x) < 0.2f && std::fabs(w.z - target.z) < 0.2f) {
            // A wall on the tile ahead: no step, just the pause.
            ++wallBumps;
            isMoving = false;
            isReadyToMoveAgain = false;
            StartRoutine(Wait(delayTime));
            return;
        }
    }
    if (numberOfMoves >= 1) {
        isReadyToMoveAgain = false;
        isMoving = true;
        SetStatus(Walking);
        SetColliderSize(defaultSize);
        moveMe();
    } else {
        isMoving = false;
        isReadyToMoveAgain = false;
        StartRoutine(Wait(delayTime));
    }
}

void MoveRobotScript::moveMe() {
    Vector3 next = Vector3::MoveTowards(transform().Position(), NextTargetPosition(), moveSpeed * Time::deltaTime());
    transform().SetPosition(next);
    CheckIfAtDestination();
}

void MoveRobotScript::CheckIfAtDestination() {
    Vector3 position = transform().Position();
    Vector3 target = NextTargetPosition();
    if (std::fabs(position.x - target.x) >= 0.01f || std::fabs(position.z - target.z) >= 0.01f) return;
    isMoving = false;
    StopMoving(target, transform().Rotation());

    if (GameObject* teleporter = GetObjectCollidingWith(gameObject(), Tags::Teleporter)) {
        isOnATeleporter = true;
        otherTeleporter = GetDestinationTeleporter(*teleporter);
    }
    if (isOnATeleporter && otherTeleporter) {
        if (!teleportAnim.empty()) {
            if (GameObject* effect = EffectPool::Instance().Spawn(teleportAnim, transform().Position())) {
                effect->transform.SetLocalScale(teleporterSize);
                // The cue goes with the departure effect only.
                SoundPlayer::PlayTeleporter();
            }
        }
        Vector3 partner = otherTeleporter->transform.Position();
        destinationPos = {partner.x, CutToOneDecimal(partner.y), partner.z};
        destinationRot = transform().Rotation();
        StartRoutine(Teleport(2 * delayTime));
    } else {
        updateTargetPosition();
        StartRoutine(Wait(delayTime));
    }
    groundPosY = transform().Position().y - groundPosOffset;
}

void MoveRobotScript::StopMoving(Vector3 pos, Quaternion rot) {
    transform().SetPosition(pos);
    transform().SetRotation(rot);
    if (Rigidbody* body = rigidBody.Get()) {
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
    }
    SetStatus(Standing);
}

void MoveRobotScript::updateTargetPosition() { updateTargetPosition(dirList[static_cast<std::size_t>(currentDir)]); }

void MoveRobotScript::updateTargetPosition(Vector3 offset) {
    // The target keeps the robot's height at this moment.
    NextTarget().SetPosition(transform().Position() + offset);
}

Vector3 MoveRobotScript::NextTargetPosition() { return NextTarget().Position(); }

Transform& MoveRobotScript::NextTarget() {
    if (!targetPlaceholder || targetPlaceholder->IsDestroyed()) {
        // Made in Start; made again should something have removed it.
        targetPlaceholder = gameObject().GetScene().CreateObject("The Next Target");
        targetPlaceholder->transform.SetPosition(transform().Position() + dirList[static_cast<std::size_t>(currentDir)]);
    }
    return targetPlaceholder->transform;
}

// ---------------------------------------------------------------------------------------------
// Teleporters.

GameObject* MoveRobotScript::GetObjectCollidingWith(const GameObject& obj, std::string_view tagName) {
    Vector3 p = obj.transform.Position();
    for (GameObject* candidate : obj.GetEngine().FindGameObjectsWithTag(tagName)) {
        Vector3 c = candidate->transform.Position();
        if (std::fabs(c.x - p.x) < 0.2f && std::fabs(c.y - p.y) < 0.2f && std::fabs(c.z - p.z) < 0.2f) return candidate;
    }
    return nullptr;
}

GameObject* MoveRobotScript::GetDestinationTeleporter(const GameObject& teleporter) {
    const std::string& name = teleporter.name;
    std::size_t split = name.find('_');
    std::string base = name.substr(0, split);
    std::string second;
    if (split != std::string::npos) {
        std::size_t end = name.find('_', split + 1);
        second = name.substr(split + 1, end == std::string::npos ? std::string::npos : end - split - 1);
    }
    std::string partner = base + (second == "1" ? "_2" : "_1");
    return teleporter.GetEngine().Find(partner);
}

float MoveRobotScript::CutToOneDecimal(float height) {
    // Towards zero, as reading back the first characters of the height's decimal text does; the
    // small allowance keeps a height such as 0.7 (0.69999999 in binary) at 0.7.
    double tenths = std::trunc(std::fabs(static_cast<double>(height)) * 10 + 1e-4);
    return static_cast<float>(std::copysign(tenths / 10, static_cast<double>(height)));
}

Routine MoveRobotScript::Teleport(float seconds) {
    isTeleporting = true;
    co_await WaitSeconds(seconds);

    // Out of view while the effect plays at the far end.
    transform().SetPosition(transform().Position() + Vector3{50, 0, 0});
    if (!teleportAnim.empty()) {
        if (GameObject* effect = EffectPool::Instance().Spawn(teleportAnim, destinationPos)) {
            effect->transform.SetLocalScale(teleporterSize);
        }
    }
    co_await WaitSeconds(seconds);

    StopMoving(destinationPos, destinationRot);
    updateTargetPosition();
    groundPosY = transform().Position().y - groundPosOffset;
    co_await WaitSeconds(seconds);

    isTeleporting = false;
    ResetTeleporter();
    isReadyToMoveAgain = true;
}

void MoveRobotScript::ResetTeleporter() {
    otherTeleporter = nullptr;
    isOnATeleporter = false;
}

Routine MoveRobotScript::Wait(float seconds) {
    isWaiting = true;
    SetColliderSize(standSize);
    co_await WaitSeconds(seconds);
    isReadyToMoveAgain = true;
    isWaiting = false;
}

// ---------------------------------------------------------------------------------------------
// Turning.

void MoveRobotScript::turnLeft(int val) { turnLeft(val, turnSpeed); }

void MoveRobotScript::turnRight(int val) { turnRight(val, turnSpeed); }

void MoveRobotScript::turnLeft(int val, float rotSpeed) {
    SetColliderSize(turnSize);
    commandType = Command::LeftTurn;
    numberOfMoves = val;
    startRotation(-90, rotSpeed);
    int previous = currentDir;
    currentDir = currentDir - 1 < 0 ? 3 : currentDir - 1;
    if (currentDir != previous) updateTargetPosition();
}

void MoveRobotScript::turnRight(int val, float rotSpeed) {
    SetColliderSize(turnSize);
    commandType = Command::RightTurn;
    numberOfMoves = val;
    startRotation(90, rotSpeed);
    int previous = currentDir;
    currentDir = currentDir + 1 > 3 ? 0 : currentDir + 1;
    if (currentDir != previous) updateTargetPosition();
}

void MoveRobotScript::turn180(int) {
    SetColliderSize(turnSize);
    startRotation(180, 2 * turnSpeed);
    // The count and command kind stay: the last command's count is used up, so this is never repeated.
    for (int quarter = 0; quarter < 2; ++quarter) {
        currentDir = currentDir + 1 > 3 ? 0 : currentDir + 1;
        updateTargetPosition();
    }
}

void MoveRobotScript::startRotation(float degrees, float time) {
    SetStatus(Turning);
    rotationAmount = degrees;
    totalTime = time;
    currentRotationTime = 0;
    isRotating = true;
    isReadyToMoveAgain = false;
    rotationTarget = Yaw(currentRotation + degrees);
}

void MoveRobotScript::updateRotation() {
    float fraction = totalTime > 0 ? currentRotationTime / totalTime : 1;
    transform().SetRotation(Yaw(currentRotation + rotationAmount * fraction));
    currentRotationTime = std::clamp(currentRotationTime + Time::deltaTime(), 0.0f, totalTime);
    if (currentRotationTime == totalTime) {
        currentRotation += rotationAmount;
        transform().SetRotation(rotationTarget);
        isRotating = false;
        SetColliderSize(defaultSize);
        StopMoving(transform().Position(), transform().Rotation());
        StartRoutine(Wait(delayTime));
    }
}

// ---------------------------------------------------------------------------------------------
// Pickups.

void MoveRobotScript::OnTriggerEnter(Collider& other) {
    const GameObject& object = other.gameObject();
    if (object.CompareTag(Tags::Star) || object.CompareTag(Tags::Diamond)) objectCollidedWith = &other;
}

void MoveRobotScript::OnTriggerExit(Collider& other) {
    const GameObject& object = other.gameObject();
    if ((object.CompareTag(Tags::Star) || object.CompareTag(Tags::Diamond)) && objectCollidedWith == &other) {
        objectCollidedWith = nullptr;
    }
}

bool MoveRobotScript::collectCoin(int val) {
    commandType = Command::Collect;
    bool shouldCollect = objectCollidedWith && objectCollidedWith->gameObject().CompareTag(Tags::Star);
    collect(val, shouldCollect);
    return shouldCollect;
}

bool MoveRobotScript::collectDiamond(int val) {
    commandType = Command::CollectDiamond;
    bool shouldCollect = objectCollidedWith && objectCollidedWith->gameObject().CompareTag(Tags::Diamond);
    collect(val, shouldCollect);
    return shouldCollect;
}

bool MoveRobotScript::collect(int val, bool shouldCollect) {
    numberOfMoves = val;
    if (objectCollidedWith && shouldCollect) {
        bool diamond = commandType == Command::CollectDiamond;
        if (diamond) {
            SoundPlayer::PlayCollectDiamond();
        } else {
            SoundPlayer::PlayCollectCoin();
        }
        GameObject& pickup = objectCollidedWith->gameObject();
        GameObject* stack = pickup.Parent();
        if (stack && stack->name.find("Pickup_") != std::string::npos) {
            // A stack: the count shown on its second child goes down by one; the last coin goes.
            GameObject* label = stack->Child(1);
            TextMesh* text = label ? label->GetComponent<TextMesh>() : nullptr;
            if (!text) {
                Log::Warning("Coin stack \"" + stack->name + "\" has no count text as its second child; its coin is taken whole");
                removeAndRecordObject();
            } else {
                int count = ShownCount(*text, *stack) - 1;
                text->text = count <= 0 ? "0" : std::to_string(count);
                if (count <= 0) removeAndRecordObject();
            }
        } else {
            removeAndRecordObject();
        }
        const std::string& effect = diamond ? diamondAnim : collectAnim;
        if (!effect.empty()) EffectPool::Instance().Spawn(effect, transform().Position());
    }
    if (!shouldCollect) ++emptyPickups;
    isMoving = false;
    StartRoutine(Wait(delayTime));
    return shouldCollect;
}

void MoveRobotScript::removeAndRecordObject() {
    if (Collider* pickup = objectCollidedWith.Get()) {
        // Out of the level; a level reset brings it back.
        pickup->gameObject().transform.SetPosition({-1000, 0, 0});
    }
    objectCollidedWith = nullptr;
    if (!GameManager::instance) return;
    if (commandType == Command::CollectDiamond) {
        GameManager::instance->CollectDiamond();
    } else {
        GameManager::instance->CollectStar();
    }
}

// ---------------------------------------------------------------------------------------------
// Finish, messages and small helpers.

void MoveRobotScript::PlayLevelCompleteAnimation() {
    if (!levelCompleteAnim.empty()) {
        levelCompleteObj = EffectPool::Instance().Spawn(levelCompleteAnim, transform().Position());
    }
    SoundPlayer::PlayLevelComplete();
}

bool MoveRobotScript::OnMessage(std::string_view name) {
    if (name == Messages::ResetPosition) {
        ResetPosition();
        return true;
    }
    if (name == Messages::PlayLevelCompleteAnimation) {
        PlayLevelCompleteAnimation();
        return true;
    }
    return false;
}

void MoveRobotScript::SetStatus(int status) {
    if (Animator* animator = anim.Get()) animator->SetInteger(statusParameter, status);
}

void MoveRobotScript::SetColliderSize(Vector3 size) {
    if (BoxCollider* box = boxColider.Get()) box->size = size;
}

}  // namespace zimbly
