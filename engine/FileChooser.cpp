/*
 * Asks the current engine for its chooser on each call, caching nothing.
 */
#include "engine/FileChooser.h"

#include "engine/Engine.h"

namespace zimbly {

// Also null while no engine exists.
FileChooserBackend* FileChooser::Backend() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->GetFileChooserBackend() : nullptr;
}

}  // namespace zimbly
