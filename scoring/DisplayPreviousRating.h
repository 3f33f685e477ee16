#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <array>
#include <span>

namespace zimbly {

class Image;

// The contrast of two colours as the eye weighs them (from 1, alike, to 21, black on white), each
// an opaque colour (alpha is ignored).
float ContrastRatio(Color a, Color b);
// `colour` laid over `background` by its alpha.
Color Over(Color colour, Color background);

// "Previous Rating" on the level screen: the stars already earned on this level, gold over faint
// shadows. Shown when the scene starts and again after each level reset.
// The row stands over the sky of the topic's colours and, once the camera comes close, over the
// ground: where a star would not stand out from any of them by 3:1, the row takes a dark plate
// (`plate`) and the stars not earned a light grey on it.
class DisplayPreviousRating : public Component {
public:
    // Left, middle, right.
    std::array<ObjectRef<Image>, 3> stars;
    Color colour_no_star = Color::FromBytes(0, 0, 0, 70);
    Color colour_star = Color::FromBytes(254, 207, 88, 255);
    // The backing behind the row, hidden where the stars read without it; none: never.
    ObjectRef<Image> plate;
    Color colour_plate = Color::FromBytes(58, 54, 78, 255);
    Color colour_no_star_on_plate = Color::FromBytes(160, 158, 180, 255);
    static constexpr float leastContrast = 3;

    // Whether both star colours stand out from every colour in `behind` by leastContrast.
    bool ReadableOn(std::span<const Color> behind) const;
    // Shows or hides the plate for the active level's topic colours (the plate when they are
    // unknown), then the stars.
    void ChooseBacking();
    bool PlateShown() const { return plateShown; }
    // The colour of a star not earned: on the plate, or the shadow.
    Color NoStarColour() const { return plateShown ? colour_no_star_on_plate : colour_no_star; }

    void ShowStars();
    // ShowStars, sent by run control after a level reset.
    bool OnMessage(std::string_view name) override;

protected:
    void Start() override;

private:
    bool plateShown = false;
};

}  // namespace zimbly
