#pragma once

#include "engine/Component.h"

namespace zimbly {

// The button of the connection-error popup: closes the popup and sends the failed background
// login again, with the same stored credentials, through the loader on "LoadingText".
class RetryConnection : public Component {
public:
    void Retry();
};

}  // namespace zimbly
