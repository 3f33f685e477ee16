#pragma once

#include "editor/ParameterChoice.h"
#include "engine/ObjectRef.h"

namespace zimbly {

class Image;

// The picture choice on the "Parameter" child of a condition or Collect Choice element: the
// current choice's picture (a sprite of `choiceList`) is shown on `iconToChange`, or on the
// object's own image when that is empty.
class ChangeChoice : public ParameterChoice {
public:
    ObjectRef<Image> iconToChange;

    ChangeChoice() { defaultChoice = 1; }

protected:
    void OnInitialised() override;
    void Show() override;

private:
    ObjectRef<Image> image;
};

}  // namespace zimbly
