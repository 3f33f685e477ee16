#include "execution/HintButton.h"

#include "editor/DetermineActiveCommands.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiList.h"
#include "execution/CommandBox.h"
#include "execution/FailedRuns.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "sound/SoundPlayer.h"

#include <algorithm>

namespace zimbly {

namespace {

// The ring reaches a little beyond the block, the word stands this far from its edge.
constexpr float kRingMargin = 6;
constexpr float kWordGap = 26;
// The word's label fits its text: the rounded font's average letter, and room at both ends.
constexpr float kWordLetterWidth = 0.56f;
constexpr float kWordPadding = 32;

CommandBox* BoxNamed(Engine& engine, std::string_view name) {
    GameObject* object = engine.Find(name);
    return object ? object->GetComponent<CommandBox>() : nullptr;
}

// The palette's shown element of a command letter.
GameObject* PaletteElement(Engine& engine, char letter) {
    GameObject* palette = engine.Find("Commands");
    if (!palette) return nullptr;
    for (GameObject* child : palette->Children()) {
        if (!child->ActiveInHierarchy()) continue;
        const std::string shown = DetermineActiveCommands::PaletteLetter(child->name);
        if (shown.size() == 1 && shown[0] == letter) return child;
    }
    return nullptr;
}

}  // namespace

void HintButton::Start() {
    if (!mark) mark = engine().Find("Hint Mark");
    HideMark();
}

std::string HintButton::OfficialProgram() const {
    std::shared_ptr<LevelProgress> record = level;
    if (!record && GameManager::instance) record = GameManager::instance->GetActiveLevelProgress();
    return record ? record->OfficialSolution : std::string();
}

std::string HintButton::ChildProgramText() const {
    Engine& game = engine();
    const CommandBox* program = BoxNamed(game, "Program");
    const CommandBox* function = BoxNamed(game, "Function");
    return (program ? program->GetCommandString() : "") + "-" + (function ? function->GetCommandString() : "");
}

bool HintButton::IsShown() const {
    const Image* image = GetComponent<Image>();
    return image && image->Enabled();
}

void HintButton::ButtonClick() {
    if (!IsShown()) return;
    SoundPlayer::PlayClickButton();
    Engine& game = engine();
    const CommandBox* program = BoxNamed(game, "Program");
    if (!program) return;
    hint = FindProgramHint(ReadHintProgram(*program, BoxNamed(game, "Function")), ReadHintProgram(OfficialProgram()));
    switch (hint.kind) {
        case ProgramHint::Kind::Wrong: lit = const_cast<GameObject*>(hint.element); break;
        case ProgramHint::Kind::Missing: lit = PaletteElement(game, hint.missingLetter); break;
        case ProgramHint::Kind::None: lit = const_cast<GameObject*>(&program->gameObject()); break;
    }
    hintedProgram = ChildProgramText();
    showingMark = lit.Get() != nullptr;
    if (GameObject* object = mark.Get()) {
        if (GameObject* word = object->Find("Text")) {
            if (Text* text = word->GetComponent<Text>()) {
                text->text = Tr(hint.kind == ProgramHint::Kind::Wrong     ? changeText
                                : hint.kind == ProgramHint::Kind::Missing ? addText
                                                                          : rightText);
            }
        }
    }
    if (showingMark) {
        PlaceMark();
    } else {
        HideMark();
    }
}

void HintButton::LateUpdate() {
    const bool earned = FailedRuns::Current().Of(engine().ActiveSceneName()) >= FailedRuns::hintAfter &&
                        !OfficialProgram().empty();
    if (Image* image = GetComponent<Image>()) image->SetEnabled(earned);
    if (!showingMark) return;
    const RunProgram* run = nullptr;
    if (GameObject* button = engine().Find("Execute Button")) run = button->GetComponent<RunProgram>();
    const bool running = run && run->CurrentState() == RunProgram::State::Pause;
    if (!earned || running || !lit || lit->IsDestroyed() || ChildProgramText() != hintedProgram) {
        HideMark();
        return;
    }
    PlaceMark();
}

void HintButton::HideMark() {
    showingMark = false;
    lit = nullptr;
    GameObject* object = mark.Get();
    if (!object) return;
    if (Outline* ring = object->GetComponent<Outline>()) ring->SetEnabled(false);
    if (GameObject* word = object->Find("Text")) {
        if (Text* text = word->GetComponent<Text>()) text->SetEnabled(false);
        if (Image* label = word->GetComponent<Image>()) label->SetEnabled(false);
    }
}

void HintButton::PlaceMark() {
    GameObject* object = mark.Get();
    GameObject* target = lit.Get();
    if (!object || !target) return;
    const RectTransform* targetRect = target->GetComponent<RectTransform>();
    RectTransform* ringRect = object->GetComponent<RectTransform>();
    if (!targetRect || !ringRect) return;
    // The mark lies on the canvas, whose origin is the canvas space's: bounds are its places.
    const CanvasRect bounds = targetRect->CanvasBounds();
    ringRect->SetSizeDelta({bounds.Width() + 2 * kRingMargin, bounds.Height() + 2 * kRingMargin});
    ringRect->SetAnchoredPosition(bounds.Centre());
    if (Outline* ring = object->GetComponent<Outline>()) ring->SetEnabled(hint.kind != ProgramHint::Kind::None);
    if (GameObject* word = object->Find("Text")) {
        if (Text* text = word->GetComponent<Text>()) text->SetEnabled(true);
        if (Image* label = word->GetComponent<Image>()) label->SetEnabled(true);
        if (auto* wordRect = word->GetComponent<RectTransform>()) {
            // Below a block in the upper half of the screen (the palette), above one in the lower
            // half (the boxes), so that the word stays off the block; and on the screen.
            const Text* text = word->GetComponent<Text>();
            const float width = static_cast<float>(text ? text->text.size() : 0) * kWordLetterWidth *
                                    static_cast<float>(text ? text->fontSize : 0) + kWordPadding;
            wordRect->SetSizeDelta({width, wordRect->Height()});
            const CanvasSpace space = CanvasSpace::ForScreen(engine().ScreenWidth(), engine().ScreenHeight());
            const float left = space.ToCanvas({0, 0}).x + kRingMargin + width / 2;
            const float right = space.ToCanvas({static_cast<float>(engine().ScreenWidth()), 0}).x - kRingMargin - width / 2;
            const float x = std::clamp(bounds.Centre().x, left, std::max(left, right));
            const float away = bounds.Height() / 2 + kRingMargin + kWordGap;
            wordRect->SetAnchoredPosition({x - bounds.Centre().x, bounds.Centre().y > 0 ? -away : away});
        }
    }
}

}  // namespace zimbly
