#include "editor/ChangeChoice.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace zimbly {

void ChangeChoice::OnInitialised() {
    image = iconToChange ? iconToChange.Get() : GetComponent<Image>();
    if (numberOfChoices > 0) Show();
}

void ChangeChoice::Show() {
    if (!image || currentChoice < 0 || currentChoice >= numberOfChoices) return;
    image->sprite = choiceList[static_cast<size_t>(currentChoice)];
}

}  // namespace zimbly
