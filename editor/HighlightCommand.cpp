/*
 * Marks a command element as running and unmarks it, either by direct call or through OnMessage.
 * Awake decides once whether the element is a block and keeps its outline and header picture, and
 * both switches rely on that, so a later change of name has no effect.
 */
#include "editor/HighlightCommand.h"

#include "editor/ClickCommandBox.h"
#include "editor/EditorHelpers.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "game_state/GameTags.h"

namespace zimbly {

void HighlightCommand::Awake() {
    isAContainer = Helpers::IsABlockStatement(gameObject());
    outline = GetComponent<Outline>();
    if (GameObject* button = gameObject().Find("Button")) {
        if (Image* icon = button->GetComponent<Image>()) {
            buttonIcon = icon;
            // Taken before this component turns the picture white, because switching off restores
            // exactly this colour. An element without a "Button" picture keeps buttonIcon empty.
            defaultColour = icon->color;
        }
    }
}

void HighlightCommand::SwitchCommandHighlightOn() {
    if (outline) outline->SetEnabled(true);
    if (isAContainer) {
        if (ClickCommandBox* box = GetComponent<ClickCommandBox>()) box->SwitchOnHighlight();
    } else if (buttonIcon) {
        buttonIcon->color = Color::White();
    }
}

void HighlightCommand::SwitchCommandHighlightOff() {
    if (outline) outline->SetEnabled(false);
    if (isAContainer) {
        if (ClickCommandBox* box = GetComponent<ClickCommandBox>()) box->SwitchOffHighlight();
    } else if (buttonIcon) {
        buttonIcon->color = defaultColour;
    }
}

bool HighlightCommand::OnMessage(std::string_view name) {
    if (name == Messages::SwitchCommandHighlightOn) {
        SwitchCommandHighlightOn();
        return true;
    }
    if (name == Messages::SwitchCommandHighlightOff) {
        SwitchCommandHighlightOff();
        return true;
    }
    return false;
}

}  // namespace zimbly
