#include "editor/SetObjectScale.h"

#include "editor/EditorHelpers.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace zimbly {

void SetObjectScale::Start() {
    const float heightBefore = transform().Position().y;
    Helpers::EditorScaleAndPosition fit = Helpers::GetEditorScaleAndPosition(transform().Position());
    transform().SetLocalScale(fit.scale);
    transform().SetPosition(fit.position);
    const float raised = transform().Position().y - heightBefore;
    for (const char* name : {"LeftButton", "RightButton"}) {
        if (GameObject* button = engine().Find(name)) {
            button->transform.SetPosition(button->transform.Position() + Vector3{0, raised, 0});
        }
    }
}

}  // namespace zimbly
