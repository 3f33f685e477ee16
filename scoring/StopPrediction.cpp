#include "scoring/StopPrediction.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/effects/EffectPool.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/PointerRaycaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "execution/RobotControls.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "world/MoveRobotScript.h"
#include "world/RobotEffects.h"

#include <cmath>
#include <utility>

namespace zimbly {

namespace {

// Within this of a tile's centre, on x and z, the cat stands on that tile.
constexpr float kOnTile = 0.12f;
// Tops closer than this in height are the same tile (the cat's feet rest a hair above the top).
constexpr float kSameHeight = 0.3f;
// The ghost is the cat drawn pale and see-through.
constexpr Color kGhostColour{1, 1, 1, 0.7f};
// Footprints lie just above the tile's top, so the tile never hides them.
constexpr float kFootprintLift = 0.006f;

bool SameTile(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.z - b.z) < 0.5f && std::fabs(a.y - b.y) < kSameHeight;
}

// The ground the cat can stop on, by the tags and names the world builder gives its tiles (the
// finish's own ground is untagged: its trigger moves away when the level is complete).
bool IsGround(const GameObject& object) {
    for (std::string_view tag : {Tags::Ground, Tags::GroundTeleporter, Tags::TileWhite, Tags::TileBlue}) {
        if (object.CompareTag(tag)) return true;
    }
    return object.name == "Finish Ground";
}

}  // namespace

void StopPrediction::Start() {
    if (GameObject* player = engine().FindWithTag(Tags::Player)) {
        robot = player->GetComponent<MoveRobotScript>();
        robotControls = player->GetComponent<RobotControls>();
    }
    if (GameObject* button = engine().Find("Execute Button")) run = button->GetComponent<RunProgram>();
    if (!level && GameManager::instance) level = GameManager::instance->GetActiveLevelProgress();
    const bool asks = level && AsksToPredictStop(*level) && (schoolEdition || Preferences::Current().predictStop);
    if (!asks || !robot || !run) {
        Clear();
        return;
    }
    phase = Phase::Guessing;
    Say(askWords);
}

void StopPrediction::Say(std::string_view text) {
    if (GameObject* area = keys.Get()) area->SetActive(phase == Phase::Guessing);
    if (Text* label = words.Get()) label->text = text.empty() ? std::string() : Tr(text);
    if (GameObject* back = panel.Get()) back->SetActive(!text.empty());
    if (GameObject* star = stillStar.Get()) star->SetActive(false);
}

void StopPrediction::Clear() {
    phase = Phase::Off;
    Say({});
    if (ghost) Destroy(ghost.Get());
    ghost = nullptr;
    for (ObjectRef<GameObject>& print : footprints) {
        if (print) Destroy(print.Get());
    }
    footprints.clear();
    footprintTiles.clear();
    guessedThisRun = false;
}

bool StopPrediction::OnMessage(std::string_view name) {
    const std::pair<std::string_view, Vector2> arrows[] = {{Messages::MoveGhostUp, {0, 1}},
                                                           {Messages::MoveGhostDown, {0, -1}},
                                                           {Messages::MoveGhostRight, {1, 0}},
                                                           {Messages::MoveGhostLeft, {-1, 0}}};
    for (const auto& [message, onScreen] : arrows) {
        if (name != message) continue;
        if (const std::optional<Vector3> step = StepDrawnAlong(onScreen)) MoveGhost(*step);
        return true;
    }
    if (name != Messages::ResetPosition) return false;
    // A guess belongs to the first run only: the reset after it ends the whole thing.
    if (phase == Phase::Shown || phase == Phase::Watching) Clear();
    return true;
}

std::optional<Vector2> StopPrediction::PressedPixel() const {
    const InputState& input = engine().GetInput();
    if (input.TouchCount() > 0) {
        for (const Touch& touch : input.Touches()) {
            if (touch.phase == TouchPhase::Began) return touch.position;
        }
        return std::nullopt;
    }
    if (input.HasMouse() && input.GetMouseButtonDown(0)) return input.MousePosition();
    return std::nullopt;
}

std::optional<Vector3> StopPrediction::TileUnder(Vector2 pixel) const {
    Engine& game = engine();
    const Camera* camera = Camera::main();
    if (!camera || !camera->IsActiveAndEnabled()) return std::nullopt;
    const int width = game.ScreenWidth();
    const int height = game.ScreenHeight();
    // A press on a button or a box is the interface's, and one on the cat runs the program.
    if (!PointerRaycaster::RaycastAll(game, CanvasSpace::ForScreen(width, height).ToCanvas(pixel)).empty()) return std::nullopt;
    if (robotControls && robotControls->IsMouseOver()) return std::nullopt;
    const std::optional<RaycastHit> hit = game.Physics().Raycast(camera->ScreenPointToRay(pixel, width, height));
    if (!hit || !hit->collider) return std::nullopt;
    const GameObject& object = hit->collider->gameObject();
    if (!IsGround(object)) return std::nullopt;
    return object.transform.Position();
}

std::vector<Vector3> StopPrediction::GroundTops() const {
    std::vector<Vector3> tops;
    for (std::string_view tag : {Tags::Ground, Tags::GroundTeleporter, Tags::TileWhite, Tags::TileBlue}) {
        for (GameObject* tile : engine().FindGameObjectsWithTag(tag)) tops.push_back(tile->transform.Position());
    }
    if (GameObject* finish = engine().Find("Finish Ground")) tops.push_back(finish->transform.Position());
    return tops;
}

void StopPrediction::PlaceGhost(Vector3 tileTop) {
    if (phase != Phase::Guessing) return;
    guess = tileTop;
    if (!ghost) {
        GameObject* made = engine().ActiveScene().CreateObject("Prediction Ghost");
        auto& renderer = made->AddComponent<MeshRenderer>();
        renderer.meshName = "ghost cat";
        renderer.color = kGhostColour;
        renderer.transparent = true;
        ghost = made;
    }
    ghost->transform.SetPosition(tileTop);
    if (robot) ghost->transform.SetRotation(robot->transform().Rotation());
    Say(guessedWords);
}

std::optional<Vector3> StopPrediction::StepDrawnAlong(Vector2 onScreen) const {
    const Camera* camera = Camera::main();
    if (!camera || !robot) return std::nullopt;
    const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
    const Vector3 from = guess.value_or(robot->transform().Position());
    const Vector3 here = camera->WorldToScreenPoint(from, width, height);
    // The board may be seen from any side and at a slant: the way along the board whose picture
    // points most nearly where the arrow does.
    std::optional<Vector3> best;
    float bestAlong = 0;
    for (const Vector3 step : {Vector3{0, 0, 1}, Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{-1, 0, 0}}) {
        const Vector3 there = camera->WorldToScreenPoint(from + step, width, height);
        Vector2 drawn{there.x - here.x, there.y - here.y};
        const float length = std::sqrt(drawn.x * drawn.x + drawn.y * drawn.y);
        if (length <= 0) continue;
        const float along = (drawn.x * onScreen.x + drawn.y * onScreen.y) / length;
        if (along > bestAlong) {
            bestAlong = along;
            best = step;
        }
    }
    return best;
}

bool StopPrediction::MoveGhost(Vector3 step) {
    if (phase != Phase::Guessing || !robot) return false;
    const Vector3 along = std::fabs(step.x) >= std::fabs(step.z) ? Vector3{step.x < 0 ? -1.0f : 1.0f, 0, 0}
                                                                 : Vector3{0, 0, step.z < 0 ? -1.0f : 1.0f};
    const Vector3 from = guess.value_or(robot->transform().Position());
    const Vector3 to = from + along;
    // The nearest top in height on that square: boards have steps, never two tiles on one square.
    std::optional<Vector3> best;
    for (const Vector3& top : GroundTops()) {
        if (std::fabs(top.x - to.x) > 0.5f || std::fabs(top.z - to.z) > 0.5f) continue;
        if (!best || std::fabs(top.y - from.y) < std::fabs(best->y - from.y)) best = top;
    }
    if (!best) return false;
    PlaceGhost(*best);
    return true;
}

void StopPrediction::Update() {
    MoveRobotScript* cat = robot.Get();
    RunProgram* control = run.Get();
    if (!cat || !control) return;
    switch (phase) {
        case Phase::Off:
            return;
        case Phase::Guessing:
            // The first command of the run moves the cat or the state: from then on it is too late.
            if (control->HasProgramStarted() || control->CurrentState() != RunProgram::State::Run) {
                if (guess) {
                    BeginWatching();
                } else {
                    // Running without a guess is the way to skip it.
                    Clear();
                }
                return;
            }
            if (const std::optional<Vector2> pixel = PressedPixel()) {
                if (const std::optional<Vector3> tile = TileUnder(*pixel)) PlaceGhost(*tile);
            }
            return;
        case Phase::Watching:
            LeaveFootprint();
            if (control->CurrentState() == RunProgram::State::Reset) ShowEnd();
            return;
        case Phase::Shown:
            return;
    }
}

void StopPrediction::BeginWatching() {
    phase = Phase::Watching;
    guessedThisRun = true;
    Say({});
    LeaveFootprint();
}

void StopPrediction::LeaveFootprint() {
    const MoveRobotScript& cat = *robot;
    if (cat.isFalling) return;
    const Vector3 at = cat.transform().Position();
    const Vector3 centre{std::round(at.x), at.y, std::round(at.z)};
    if (std::fabs(at.x - centre.x) > kOnTile || std::fabs(at.z - centre.z) > kOnTile) return;
    if (!footprintTiles.empty() && SameTile(footprintTiles.back(), centre)) return;
    footprintTiles.push_back(centre);
    GameObject* print = engine().ActiveScene().CreateObject("Footprints");
    print->transform.SetPosition(centre + Vector3{0, kFootprintLift, 0});
    print->transform.SetRotation(cat.transform().Rotation());
    // Large enough to read as paws from the camera's usual height.
    print->transform.SetLocalScale({1.35f, 1, 1.35f});
    print->AddComponent<MeshRenderer>().meshName = "pawprints";
    footprints.emplace_back(print);
}

std::optional<bool> StopPrediction::GuessIsRight() const {
    if (!guessedThisRun || !guess || !robot) return std::nullopt;
    const MoveRobotScript& cat = *robot;
    if (cat.isFalling) return false;
    return SameTile(*guess, cat.transform().Position());
}

void StopPrediction::ShowEnd() {
    phase = Phase::Shown;
    const bool right = GuessIsRight().value_or(false);
    if (!right) {
        Say(wrongWords);
        return;
    }
    // The ghost steps into the cat: one cat, where both said.
    if (ghost) ghost->SetActive(false);
    Say(rightWords);
    if (Preferences::Current().calmMotion) {
        if (GameObject* star = stillStar.Get()) star->SetActive(true);
    } else {
        EffectPool::Instance().Spawn(RobotEffects::rightGuess, robot->transform().Position() + Vector3{0, 0.3f, 0});
    }
}

}  // namespace zimbly
