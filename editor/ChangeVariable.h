#pragma once

#include "editor/ParameterChoice.h"

namespace zimbly {

// The choice among counter names ("c", "d") on the "Parameter" child of a For Loop Var element.
// Its display is the first text at or below the object; the template shows the default name, so
// creation leaves the display as it is.
class ChangeVariable : public ParameterChoice {
protected:
    void Show() override;
};

}  // namespace zimbly
