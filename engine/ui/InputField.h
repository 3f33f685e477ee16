#pragma once

#include "engine/Color.h"
#include "engine/InterfaceStages.h"
#include "engine/ui/PointerHandlers.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zimbly {

// A one-line text field: a tap on it (or Tab, Shift+Tab back) gives it the keyboard; typed text
// comes from the platform's text events and goes in at the caret; Backspace and Delete remove a
// whole character (a UTF-8 code point), held down too; Left, Right, Home and End move the caret;
// Enter calls onSubmit; Escape or a tap elsewhere lets the keyboard go. The object's Image is the
// field's background; UiList draws the text (dots in a password field, the placeholder while
// empty) from the rectangle's left side, scrolled so that the caret stays in view and cut to the
// field, and a blinking caret while it has the keyboard.
class InputField : public KeyboardTarget, public PointerDownHandler {
public:
    enum class ContentType { Standard, Password };
    // What a password field draws for each character of its text.
    static constexpr const char* kMaskCharacter = "\u2022";
    // The caret shows for this long after every edit or move, then hides and shows by turns.
    static constexpr double kBlinkSeconds = 0.5;

    // The text as typed; the scene may read and replace it at any time.
    std::string text;
    // Drawn, in placeholderColor, while the text is empty.
    std::string placeholder;
    ContentType contentType = ContentType::Standard;
    // The most characters (code points) typing can make; 0 for no limit. A text the scene sets is
    // kept as it is.
    int characterLimit = 0;
    // In interface units (the height of a line).
    int fontSize = 32;
    // Between the rectangle's left and right sides and the text.
    float padding = 16;
    Color textColor = Color::Black();
    Color placeholderColor{0.55f, 0.55f, 0.6f, 1};
    Color caretColor{0.15f, 0.2f, 0.45f, 1};
    bool interactable = true;
    // Enter while the field has the keyboard (the screen wires it to its button).
    std::function<void()> onSubmit;

    bool isFocused() const;
    // Takes the keyboard, the caret at the end of the text.
    void ActivateInputField();
    void DeactivateInputField();
    // The caret as a byte offset into `text`, at a character boundary.
    std::size_t CaretPosition() const;
    void SetCaretPosition(std::size_t bytes);

    // What UiList draws, in interface units from the rectangle's left side.
    struct Look {
        std::string shown;  // the text, masked, or the placeholder
        bool isPlaceholder = false;
        float textLeft = 0;     // where the shown text starts (left of clipLeft when scrolled)
        float textWidth = 0;
        float caretX = 0;
        bool caretVisible = false;
        float clipLeft = 0, clipRight = 0;  // the part of the field text may show in
    };
    // Scrolls the text first, if the caret would leave the field.
    Look Appearance();

    bool CanTakeKeyboard() const override;
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void KeyboardFrame() override;
    void OnKeyboardEvent(const TextEvent& event) override;
    void OnFocusChanged(bool focused) override;

private:
    void Insert(std::string_view typed);
    void RestartBlink();
    // The text as drawn (masked in a password field) and the caret's offset into it.
    std::string Shown() const;
    std::size_t ShownCaret() const;
    float InnerWidth() const;

    std::size_t caret = 0;
    // How far the text is scrolled to the left, in interface units.
    float scroll = 0;
    double blinkFrom = 0;
    int pressedFrame = -1;
};

}  // namespace zimbly
