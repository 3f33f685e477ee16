/*
 * Keeps two list columns in step with a scroller by turning its position into a vertical
 * percentage. Refresh, which does nothing until Start has run, sizes the scroller and records
 * where it and the left column begin. ApplyScroll measures the movement from those positions,
 * writes the result to both columns and asks PlaceCanvas to place the tree again.
 */
#include "ui_layout/AchievementsListScroller.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui_layout/PlaceCanvas.h"
#include "ui_layout/PlaceUIElement.h"

#include <cmath>

namespace zimbly {

namespace {

float RoundedToHundredths(float value) { return std::nearbyint(value * 100) / 100; }

}  // namespace

void AchievementsListScroller::Start() {
    if (!Scroller || !ListLeft || !ListRight || !ListLeftLayoutGroup) {
        Log::Error("Please specify all fields of AchievementsListScroller.");
    }
    if (ListLeft) ListLeftRectTransform = ListLeft->GetComponent<RectTransform>();
    Frame = GetComponent<UIElement>();
    FrameRect = GetComponent<RectTransform>();
    initiated = true;
    Refresh();
}

void AchievementsListScroller::Refresh() {
    if (!initiated || !Scroller || !ListLeft || !ListLeftLayoutGroup || !ListLeftRectTransform || !FrameRect) return;
    const GameObject& list = ListLeft->gameObject();
    const int rows = list.ChildCount();
    // The first row's height stands for all rows: three rows of 100 with a spacing of 10 give 320.
    scrollHeight = rows == 0 ? 0
                             : ListLeftLayoutGroup->spacing * static_cast<float>(rows - 1) +
                                   VerticalLayoutGroup::PreferredHeight(*list.Child(0)) * static_cast<float>(rows);
    if (FrameRect->Height() > scrollHeight) return;
    Scroller->SetHeight(scrollHeight);
    const Vector3 left = ListLeftRectTransform->transform().Position();
    Scroller->transform().SetPosition({left.x + Scroller->Width() / 2, left.y - scrollHeight / 2, left.z});
    initialScrollerPosition = Scroller->transform().Position().y;
    initialVerticalPosition = left.y;
    ApplyScroll();
}

void AchievementsListScroller::ApplyScroll() {
    if (!Scroller || !ListLeft || !ListRight || !FrameRect) return;
    // The list moves as far as the scroller has moved since Refresh. The distance below the frame
    // then becomes a percentage of the screen height: a frame at 500, a wanted position of 400 and
    // a height of 1000 give 10.
    const float wanted = initialVerticalPosition - (initialScrollerPosition - Scroller->transform().Position().y);
    const float percentage = (FrameRect->transform().Position().y - wanted) * 100 / PlaceCanvas::Statics().ScreenHeight;
    ListLeft->verticalPosition = percentage;
    ListRight->verticalPosition = percentage;
    PlaceCanvas::ForceRefresh();
}

void AchievementsListScroller::LateUpdate() {
    if (!ScrollBar) return;
    if (RoundedToHundredths(ScrollBar->value) != RoundedToHundredths(oldScrollBarValue)) {
        ApplyScroll();
        // The old value changes only when a scroll is applied, so slow movements add up until they
        // show in the hundredths.
        oldScrollBarValue = ScrollBar->value;
    }
}

}  // namespace zimbly
