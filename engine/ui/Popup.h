#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"

#include <string>
#include <vector>

namespace zimbly {

class CanvasGroup;
class GameObject;

// A window that opens over the interface. Open() puts a dimmed backdrop behind it, which covers
// the canvas and takes the pointer, and plays the opening animation: the popup grows from nothing
// to its full size while the backdrop fades in. Close() plays it backwards and then removes the
// popup and its backdrop: a popup closes itself, and whoever opened it keeps nothing.
//
// The opening animation has events, as an animator's clip has: each names a message that is sent
// to the popup's own object once the animation has run for the event's time, so that a game popup
// derived from this one (or a component beside it) can react at a chosen moment.
class Popup : public Component {
public:
    struct AnimationEvent {
        float time = 0;
        std::string message;
    };

    // A translucent black dims what lies behind.
    Color backdropColor{0, 0, 0, 0.6f};
    // Large enough to cover the screen at any aspect ratio the canvas is fitted to.
    Vector2 backdropSize{3840, 2160};
    float openDuration = 0.35f;
    float closeDuration = 0.2f;
    std::vector<AnimationEvent> openingEvents;

    // Shows the backdrop and starts the opening animation. A second call while open does nothing.
    void Open();
    // Shrinks the popup away and removes it with its backdrop at the end of the animation.
    void Close();
    bool IsOpen() const { return opened && !closing; }
    // True once the opening animation has run to its end (every event sent).
    bool HasFinishedOpening() const { return finishedOpening; }
    GameObject* Backdrop() const { return backdrop.Get(); }
    // The popups on active objects, in creation order: what FindObjectsOfType<Popup>() finds,
    // without searching every component (asked every frame, whether a popup has the keys).
    static std::vector<Popup*> ActiveIn(Engine& engine);

protected:
    // The whole of the opening animation: when it ends and what it sends.
    virtual float OpeningLength() const;
    virtual std::vector<AnimationEvent> OpeningEvents() const { return openingEvents; }
    // Poses the popup `elapsed` seconds into the opening animation. Derived popups extend it.
    virtual void PoseOpening(float elapsed);

    // Takes the size the popup was built at as the size it opens to.
    void Awake() override;
    void OnDestroy() override;

private:
    Routine OpeningAnimation();
    Routine ClosingAnimation();
    void CreateBackdrop();
    void SetBackdropAlpha(float fraction);
    void RemoveNow();

    ObjectRef<GameObject> backdrop;
    ObjectRef<CanvasGroup> backdropGroup;
    RoutineHandle animation;
    Vector3 fullScale = Vector3::one();
    bool opened = false;
    bool closing = false;
    bool finishedOpening = false;
};

}  // namespace zimbly
