#pragma once

#include "engine/ui/PopupOpener.h"

namespace zimbly {

// On the loader of a two-player game's loading scene: opens the popup that asks the pupils to
// hand the device over; its confirmation goes on with ContinueToScene.
class WhoseTurnPopupOpener : public PopupOpener {};

}  // namespace zimbly
