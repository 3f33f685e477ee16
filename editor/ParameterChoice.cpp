#include "editor/ParameterChoice.h"

#include "editor/EditorHelpers.h"

namespace zimbly {

void ParameterChoice::Awake() { Initialise(); }

void ParameterChoice::Initialise() {
    if (initialised) return;
    initialised = true;
    currentChoice = defaultChoice;
    numberOfChoices = static_cast<int>(choiceList.size());
    OnInitialised();
}

void ParameterChoice::OnPointerClick(PointerEventData&) {
    Initialise();
    UpdateCurrentChoice(currentChoice + 1 >= numberOfChoices ? 0 : currentChoice + 1);
    Helpers::ResetRunAfterEdit();
}

void ParameterChoice::UpdateCurrentChoice(int newChoice) {
    Initialise();
    // Negative choices are refused too: they would index before the list.
    if (newChoice < 0 || newChoice >= numberOfChoices) return;
    currentChoice = newChoice;
    Show();
}

}  // namespace zimbly
