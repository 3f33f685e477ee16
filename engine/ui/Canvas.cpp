#include "engine/ui/Canvas.h"

#include "engine/Engine.h"

namespace zimbly {

void Canvas::Awake() { engine().RegisterCanvas(*this); }

void Canvas::OnDestroy() { engine().UnregisterCanvas(*this); }

}  // namespace zimbly
