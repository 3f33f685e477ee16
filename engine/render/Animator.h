#pragma once

#include "engine/Component.h"

#include <map>
#include <string>
#include <string_view>

namespace zimbly {

// An animation controller driven by named integer parameters: game code sets them and a shape's
// draw hook poses its model by them (engine/render/BuiltinMeshes.h).
class Animator : public Component {
public:
    void SetInteger(std::string_view name, int value);
    // 0 for a parameter never set.
    int GetInteger(std::string_view name) const;
    // Simulated seconds since any parameter last changed value, so a new pose starts from its
    // beginning.
    float StateTime() const;

private:
    std::map<std::string, int, std::less<>> integers;
    double changedAt = 0;
};

}  // namespace zimbly
