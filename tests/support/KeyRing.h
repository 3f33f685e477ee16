#pragma once

// The keyboard as a child uses it on a headless game: a key tapped and the game run a moment
// after it, a key held with another, and the screen's focus ring (engine/ui/KeyboardFocus) driven
// to a button by Tab and the arrows, the way someone looking at the screen would move it.
//
//     testing::KeyRing keys{platform};
//     ASSERT_TRUE(keys.To("Play Button", visited));   keys.Press(Key::Return);

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/KeyboardFocus.h"
#include "platform/headless/HeadlessPlatform.h"

#include <string>
#include <vector>

namespace zimbly::testing {

class KeyRing {
public:
    explicit KeyRing(HeadlessPlatform& platform) : platform(platform) {}

    void Press(Key key) {
        platform.TapKey(key);
        platform.RunSeconds(0.2f);
    }
    void PressWith(Key held, Key key) {
        platform.PressKey(held);
        platform.Step();
        Press(key);
        platform.ReleaseKey(held);
        platform.Step();
    }

    KeyboardFocus& Ring() { return *platform.engine().FindObjectOfType<KeyboardFocus>(); }
    // The name of the button the ring is on.
    std::string On() {
        GameObject* item = Ring().FocusedItem();
        return item ? item->name : "(nothing)";
    }
    // Tab until the ring is on `name`, the arrows inside each area on the way; whether it got
    // there, and in `visited` where it went.
    bool To(const std::string& name, std::vector<std::string>& visited) {
        if (!Ring().IsShown()) Press(Key::Tab);
        for (int areas = 0; areas < 10 && On() != name; ++areas) {
            for (int i = 0; i < 12 && On() != name; ++i) {
                visited.push_back(On());
                Press(Key::RightArrow);
                if (visited.size() > 1 && On() == visited.front()) break;
            }
            if (On() != name) Press(Key::Tab);
        }
        return On() == name;
    }

private:
    HeadlessPlatform& platform;
};

}  // namespace zimbly::testing
