#include "menus/GoToURL.h"

#include "engine/Application.h"

namespace zimbly {

void GoToURL::OpenURL() { Application::OpenURL(url); }

}  // namespace zimbly
