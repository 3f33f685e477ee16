#include "engine/ui/Popup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace zimbly {
namespace {

// Overshoots a little and settles: the popup bounces into place.
float EaseOutBack(float t) {
    t = Mathf::Clamp01(t);
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

// Frame times summed in single precision fall a little short of the exact time: an event due at
// 0.85 s must not slip to the frame after the one at 0.85 s.
constexpr float kTimeTolerance = 1e-4f;

}  // namespace

namespace {

// Every popup from its Awake to its OnDestroy, in creation order.
struct AwakePopups {
    std::vector<ObjectRef<Popup>> popups;
};

}  // namespace

std::vector<Popup*> Popup::ActiveIn(Engine& engine) {
    std::vector<Popup*> active;
    if (AwakePopups* awake = engine.Services().Find<AwakePopups>()) {
        for (const ObjectRef<Popup>& ref : awake->popups) {
            Popup* popup = ref.Get();
            if (popup && popup->gameObject().ActiveInHierarchy()) active.push_back(popup);
        }
    }
    return active;
}

void Popup::Awake() {
    // A popup wakes when its object is first active, which need not be the order they were made in.
    std::vector<ObjectRef<Popup>>& popups = engine().Services().Get<AwakePopups>().popups;
    auto later = std::upper_bound(popups.begin(), popups.end(), Id(),
                                  [](std::uint64_t id, const ObjectRef<Popup>& p) { return p.Get() && id < p->Id(); });
    if (std::find(popups.begin(), popups.end(), this) == popups.end()) popups.insert(later, ObjectRef<Popup>(this));
    fullScale = transform().LocalScale();
    // A template made at scale zero would never be seen.
    if (fullScale == Vector3::zero()) fullScale = Vector3::one();
}

void Popup::Open() {
    if (opened) return;
    if (!gameObject().ActiveInHierarchy()) {
        Log::Error("Popup \"" + gameObject().name + "\": cannot open while the object is inactive");
        return;
    }
    opened = true;
    CreateBackdrop();
    transform().SetLocalScale(Vector3::zero());
    animation = StartRoutine(OpeningAnimation());
}

void Popup::Close() {
    if (!opened || closing) return;
    closing = true;
    StopRoutine(animation);
    if (!gameObject().ActiveInHierarchy()) {
        RemoveNow();
        return;
    }
    animation = StartRoutine(ClosingAnimation());
}

float Popup::OpeningLength() const {
    float length = openDuration;
    for (const AnimationEvent& event : OpeningEvents()) length = std::max(length, event.time);
    return length;
}

void Popup::PoseOpening(float elapsed) {
    float t = openDuration > 0 ? elapsed / openDuration : 1;
    transform().SetLocalScale(fullScale * EaseOutBack(t));
    SetBackdropAlpha(t);
}

Routine Popup::OpeningAnimation() {
    std::vector<AnimationEvent> events = OpeningEvents();
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    const float length = OpeningLength();
    std::size_t next = 0;
    float elapsed = 0;
    // With calmer motion the popup stands at its full size from the first frame; its events keep
    // their times, so the sounds that go with them still come one after another.
    const bool calm = Preferences::Current().calmMotion;
    for (;;) {
        PoseOpening(calm ? std::max(length, openDuration) : elapsed);
        // A message may close the popup; the routine then ends at its next suspension.
        while (next < events.size() && events[next].time <= elapsed + kTimeTolerance) {
            gameObject().SendMessage(events[next++].message);
        }
        if (elapsed + kTimeTolerance >= length) break;
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    PoseOpening(std::max(length, openDuration));
    finishedOpening = true;
}

Routine Popup::ClosingAnimation() {
    const Vector3 from = transform().LocalScale();
    if (Preferences::Current().calmMotion) {
        RemoveNow();
        co_return;
    }
    for (float elapsed = 0; elapsed < closeDuration; elapsed += Time::deltaTime()) {
        float t = elapsed / closeDuration;
        transform().SetLocalScale(from * (1 - t));
        SetBackdropAlpha(1 - t);
        co_await NextFrame();
    }
    RemoveNow();
}

void Popup::CreateBackdrop() {
    GameObject* parent = gameObject().Parent();
    GameObject* created = gameObject().GetScene().CreateObject(gameObject().name + " Backdrop", parent);
    created->AddComponent<RectTransform>().SetSizeDelta(backdropSize);
    Color dim = backdropColor;
    // High contrast: what lies behind fades further, so the popup stands out from it.
    if (Preferences::Current().highContrast) dim.a = std::max(dim.a, 0.85f);
    created->AddComponent<Image>().color = dim;
    // It takes every pointer event meant for what lies behind the popup.
    CanvasGroup& group = created->AddComponent<CanvasGroup>();
    group.blocksRaycasts = true;
    group.alpha = 0;
    // Directly behind the popup, over everything else of its parent.
    created->SetSiblingIndex(gameObject().SiblingIndex());
    backdrop = created;
    backdropGroup = &group;
}

void Popup::SetBackdropAlpha(float fraction) {
    if (backdropGroup) backdropGroup->alpha = Mathf::Clamp01(fraction);
}

void Popup::RemoveNow() {
    if (backdrop) Destroy(backdrop.Get());
    Destroy(&gameObject());
}

void Popup::OnDestroy() {
    if (AwakePopups* awake = engine().Services().Find<AwakePopups>()) {
        std::erase_if(awake->popups, [this](const ObjectRef<Popup>& p) { return !p || p.Get() == this; });
    }
    // A popup destroyed by anyone (a scene change, its parent going) takes its backdrop along.
    if (backdrop && !backdrop->IsDestroyed()) Destroy(backdrop.Get());
}

}  // namespace zimbly
