#include "engine/ui/InputField.h"

#include "engine/Engine.h"
#include "engine/FontMetrics.h"
#include "engine/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character at or before `at`.
std::size_t CharacterStart(std::string_view s, std::size_t at) {
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && IsContinuation(s[at])) --at;
    return at;
}

std::size_t PreviousCharacter(std::string_view s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && IsContinuation(s[at])) --at;
    return at;
}

std::size_t NextCharacter(std::string_view s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && IsContinuation(s[at])) ++at;
    return at;
}

std::size_t CountCharacters(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

void InputField::Awake() { engine().RegisterKeyboardTarget(*this); }

void InputField::OnDestroy() { engine().UnregisterKeyboardTarget(*this); }

bool InputField::CanTakeKeyboard() const {
    return interactable && IsActiveAndEnabled() && GetComponent<RectTransform>() != nullptr;
}

bool InputField::isFocused() const { return engine().KeyboardFocus() == this; }

void InputField::ActivateInputField() {
    engine().SetKeyboardFocus(this);
}

void InputField::DeactivateInputField() {
    if (isFocused()) engine().SetKeyboardFocus(nullptr);
}

std::size_t InputField::CaretPosition() const { return CharacterStart(text, caret); }

void InputField::SetCaretPosition(std::size_t bytes) {
    caret = CharacterStart(text, bytes);
    RestartBlink();
}

void InputField::RestartBlink() { blinkFrom = engine().TimeSinceStart(); }

void InputField::OnFocusChanged(bool focused) {
    // Tab or a call brings the caret to the end; a tap puts it where it landed afterwards.
    if (focused) caret = text.size();
    RestartBlink();
}

float InputField::InnerWidth() const {
    const RectTransform* rect = GetComponent<RectTransform>();
    return rect ? std::max(rect->Width() - 2 * padding, 0.0f) : 0.0f;
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    if (!CanTakeKeyboard()) return;
    pressedFrame = engine().FrameCount();
    engine().SetKeyboardFocus(this);
    // The caret goes to the character boundary nearest to where the pointer came down.
    const RectTransform* rect = GetComponent<RectTransform>();
    const float x = eventData.position.x - rect->CanvasBounds().left - padding + scroll;
    FontMetrics& metrics = engine().GetFontMetrics();
    const std::string shown = Shown();
    const auto size = static_cast<float>(fontSize);
    std::size_t best = 0, shownAt = 0, characters = 0, bestCharacters = 0;
    float bestDistance = std::fabs(x);
    while (shownAt < shown.size()) {
        shownAt = NextCharacter(shown, shownAt);
        ++characters;
        const float distance = std::fabs(metrics.Width(std::string_view(shown).substr(0, shownAt), size) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = shownAt;
            bestCharacters = characters;
        }
    }
    if (contentType == ContentType::Password) {
        // The dots stand for the characters one for one.
        std::size_t at = 0;
        for (std::size_t i = 0; i < bestCharacters; ++i) at = NextCharacter(text, at);
        best = at;
    }
    SetCaretPosition(best);
}

void InputField::KeyboardFrame() {
    // A press anywhere else lets the keyboard go (a press on another field has taken it already).
    bool pressed = engine().GetInput().GetMouseButtonDown(0);
    for (const Touch& touch : engine().GetInput().Touches()) pressed = pressed || touch.phase == TouchPhase::Began;
    if (pressed && pressedFrame != engine().FrameCount()) DeactivateInputField();
}

void InputField::Insert(std::string_view typed) {
    std::string accepted;
    std::size_t count = CountCharacters(text);
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t next = NextCharacter(typed, i);
        const auto first = static_cast<unsigned char>(typed[i]);
        // Control characters (a tab, a line break) have no place in a one-line field.
        const bool control = first < 0x20 || first == 0x7F;
        if (!control && !IsContinuation(typed[i])) {
            if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
            accepted.append(typed.substr(i, next - i));
            ++count;
        }
        i = next;
    }
    const std::size_t at = CaretPosition();
    text.insert(at, accepted);
    caret = at + accepted.size();
}

void InputField::OnKeyboardEvent(const TextEvent& event) {
    caret = CaretPosition();
    if (event.kind == TextEvent::Kind::Characters) {
        Insert(event.characters);
        RestartBlink();
        return;
    }
    switch (event.key) {
        case Key::Backspace:
            if (caret > 0) {
                const std::size_t from = PreviousCharacter(text, caret);
                text.erase(from, caret - from);
                caret = from;
            }
            break;
        case Key::Delete:
            if (caret < text.size()) text.erase(caret, NextCharacter(text, caret) - caret);
            break;
        case Key::LeftArrow: caret = PreviousCharacter(text, caret); break;
        case Key::RightArrow: caret = NextCharacter(text, caret); break;
        case Key::Home: caret = 0; break;
        case Key::End: caret = text.size(); break;
        case Key::Return:
            if (!event.repeat && onSubmit) onSubmit();
            return;
        case Key::Escape:
            if (!event.repeat) DeactivateInputField();
            return;
        default: return;
    }
    RestartBlink();
}

std::string InputField::Shown() const {
    if (contentType != ContentType::Password) return text;
    std::string dots;
    for (std::size_t i = CountCharacters(text); i > 0; --i) dots += kMaskCharacter;
    return dots;
}

std::size_t InputField::ShownCaret() const {
    const std::size_t at = CaretPosition();
    if (contentType != ContentType::Password) return at;
    return CountCharacters(std::string_view(text).substr(0, at)) * std::string_view(kMaskCharacter).size();
}

InputField::Look InputField::Appearance() {
    Look look;
    FontMetrics& metrics = engine().GetFontMetrics();
    const auto size = static_cast<float>(fontSize);
    const float inner = InnerWidth();
    look.clipLeft = padding;
    look.clipRight = padding + inner;
    const bool focused = isFocused();
    if (text.empty()) {
        look.shown = placeholder;
        look.isPlaceholder = true;
        scroll = 0;
        look.textLeft = padding;
        look.textWidth = metrics.Width(look.shown, size);
        look.caretX = padding;
    } else {
        look.shown = Shown();
        look.textWidth = metrics.Width(look.shown, size);
        const float caretAt = metrics.Width(std::string_view(look.shown).substr(0, ShownCaret()), size);
        // Scroll just enough to keep the caret inside, and no further than the text's end needs.
        if (caretAt - scroll > inner) scroll = caretAt - inner;
        if (caretAt - scroll < 0) scroll = caretAt;
        scroll = std::clamp(scroll, 0.0f, std::max(look.textWidth - inner, 0.0f));
        scroll = std::min(scroll, caretAt);
        look.textLeft = padding - scroll;
        look.caretX = padding + caretAt - scroll;
    }
    const double sinceEdit = engine().TimeSinceStart() - blinkFrom;
    look.caretVisible = focused && static_cast<long long>(std::floor(sinceEdit / kBlinkSeconds)) % 2 == 0;
    return look;
}

}  // namespace zimbly
