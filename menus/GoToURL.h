#pragma once

#include "engine/Component.h"

#include <string>

namespace zimbly {

// A link to a web page: opens `url` in the platform's browser. Only http and https addresses are
// opened (Application::OpenURL refuses and logs anything else).
class GoToURL : public Component {
public:
    std::string url;

    void OpenURL();
};

}  // namespace zimbly
