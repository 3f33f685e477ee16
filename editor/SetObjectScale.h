#pragma once

#include "engine/Component.h"

namespace zimbly {

// On the program editor: fits it to wide screens when the scene starts (the editor's own scale
// rule, Helpers::GetEditorScaleAndPosition) and raises the objects named "LeftButton" and
// "RightButton" by as much as the editor moved up.
class SetObjectScale : public Component {
protected:
    void Start() override;
};

}  // namespace zimbly
