#include "editor/ChangeVariable.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace zimbly {

void ChangeVariable::Show() {
    if (Text* display = gameObject().GetComponentInChildren<Text>(true)) {
        display->text = choiceList[static_cast<size_t>(currentChoice)];
    }
}

}  // namespace zimbly
