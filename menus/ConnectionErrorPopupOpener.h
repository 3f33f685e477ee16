#pragma once

#include "engine/ui/PopupOpener.h"

namespace zimbly {

// On the loader of a loading scene: opens the popup shown when a background login fails; its
// button tries the login again.
class ConnectionErrorPopupOpener : public PopupOpener {};

}  // namespace zimbly
