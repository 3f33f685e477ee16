#pragma once

#include "engine/Component.h"

namespace zimbly {

// The stars earned in the whole course against the stars it offers, "24/60": three for every
// level except the introduction page that opens each topic. Logged in only.
class DisplayStarTotal : public Component {
public:
    // Writes the total as it stands; the scene calls it again when a result arrives.
    void ShowStarTotal();

protected:
    void Start() override;
};

}  // namespace zimbly
