#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <array>

namespace zimbly {

class Image;

// "Previous Rating" on the level screen: the stars already earned on this level, gold over faint
// shadows. Shown when the scene starts and again after each level reset.
class DisplayPreviousRating : public Component {
public:
    // Left, middle, right.
    std::array<ObjectRef<Image>, 3> stars;
    Color colour_no_star = Color::FromBytes(0, 0, 0, 70);
    Color colour_star = Color::FromBytes(254, 207, 88, 255);

    void ShowStars();
    // ShowStars, sent by run control after a level reset.
    bool OnMessage(std::string_view name) override;

protected:
    void Start() override;
};

}  // namespace zimbly
