#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <string_view>

namespace zimbly {

class Image;
class Outline;

// On every command element: the run-time highlight of the command being run, which the
// interpreter switches (also through the messages "SwitchCommandHighlightOn" and
// "SwitchCommandHighlightOff"). A simple command's header turns white; a block becomes the tap
// target while it runs. Either way the element's Outline, when it has one, rings it brightly, so
// that the running command stands out from the tap target and from its neighbours.
class HighlightCommand : public Component {
public:
    // The element is a block (its name contains "Loop" or "If").
    bool isAContainer = false;
    // The header picture and its colour when the element was created.
    Color defaultColour = Color::White();
    ObjectRef<Image> buttonIcon;
    // The element's ring, shown while the highlight is on.
    ObjectRef<Outline> outline;

    void SwitchCommandHighlightOn();
    void SwitchCommandHighlightOff();

protected:
    void Awake() override;
    bool OnMessage(std::string_view name) override;
};

}  // namespace zimbly
