/*
 * Runs the shape and picture registrations behind one shared once-flag, so simultaneous callers
 * wait until both finish.
 */
#include "presentation/GamePresentation.h"

#include "presentation/GamePictures.h"
#include "presentation/GameShapes.h"

#include <mutex>

namespace zimbly {

void RegisterGamePresentation() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterGameShapes();
        RegisterGamePictures();
    });
}

}  // namespace zimbly
