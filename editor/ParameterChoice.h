#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerHandlers.h"

#include <string>
#include <vector>

namespace zimbly {

// A value editor on the "Parameter" child of a command element: one of `choiceList`, starting at
// `defaultChoice`, shown by the element's own display. A tap moves to the next choice and wraps
// to the first. ChangeChoice shows pictures, ChangeVariable counter names.
class ParameterChoice : public Component, public PointerClickHandler {
public:
    int defaultChoice = 0;
    std::vector<std::string> choiceList;

    int CurrentChoice() const { return initialised ? currentChoice : defaultChoice; }
    int NumberOfChoices() const { return initialised ? numberOfChoices : static_cast<int>(choiceList.size()); }
    // Sets and shows a choice that exists (0 to the number of choices - 1); others change nothing.
    void UpdateCurrentChoice(int newChoice);
    // A tap: the next choice (after the last, the first), shown; a run that has started goes back
    // to its reset state.
    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void Awake() override;
    // Creation's set-up, run by Awake or by the first operation that comes before it (a value
    // set while the element is still inactive is kept when it wakes).
    void Initialise();
    // What an editor does once its choices are known, before the first change.
    virtual void OnInitialised() {}
    // Shows the current choice; UpdateCurrentChoice calls it only for a choice that exists.
    virtual void Show() = 0;

    int currentChoice = 0;
    int numberOfChoices = 0;

private:
    bool initialised = false;
};

}  // namespace zimbly
