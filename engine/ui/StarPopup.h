#pragma once

#include "engine/Color.h"
#include "engine/ObjectRef.h"
#include "engine/ui/Popup.h"

#include <array>
#include <string>

namespace zimbly {

class Image;

// A popup that rates something with three stars. SetAchievedStars colours the first stars with
// the enabled colour and the rest with the disabled one. Its opening animation brings the stars
// into view one after another, left to right, once the window has opened; as each star comes
// into view it sends the matching message of `starShownMessages` to the popup's object (an empty
// name sends nothing), so that the game can sound each star as it appears.
class StarPopup : public Popup {
public:
    ObjectRef<Image> leftStarImage;
    ObjectRef<Image> middleStarImage;
    ObjectRef<Image> rightStarImage;
    Color enabledColor{1, 0.81f, 0.35f, 1};
    Color disabledColor{0, 0, 0, 0.27f};
    // The pictures of a star won and not won: they differ in shape too, for eyes that tell the
    // colours apart badly. Empty keeps the image's own picture.
    std::string enabledSprite;
    std::string disabledSprite;
    // After the window has opened: the first star's entrance, the gap to the next, and how long
    // a star takes to grow to full size.
    float starDelay = 0.15f;
    float starInterval = 0.35f;
    float starGrowDuration = 0.25f;
    std::array<std::string, 3> starShownMessages;

    // Colours (and pictures) the first `achieved` star images (clamped to 0..3) enabled, the others
    // disabled.
    void SetAchievedStars(int achieved);
    // When star `index` (0 left, 1 middle, 2 right) starts to come into view, in seconds after
    // Open().
    float StarShownTime(int index) const { return openDuration + starDelay + starInterval * index; }

protected:
    float OpeningLength() const override;
    std::vector<AnimationEvent> OpeningEvents() const override;
    void PoseOpening(float elapsed) override;
    void Awake() override;

private:
    std::array<Image*, 3> Stars() const;
    std::array<Vector3, 3> starScales{Vector3::one(), Vector3::one(), Vector3::one()};
};

}  // namespace zimbly
