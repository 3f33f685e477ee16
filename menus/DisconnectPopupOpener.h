#pragma once

#include "engine/ui/PopupOpener.h"

namespace zimbly {

// On the loader of a loading scene: opens the popup shown when saving the position finds the
// session ended by the server.
class DisconnectPopupOpener : public PopupOpener {};

}  // namespace zimbly
