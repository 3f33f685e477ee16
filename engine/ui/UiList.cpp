#include "engine/ui/UiList.h"

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

CanvasSpace CanvasSpace::ForScreen(int width, int height) {
    CanvasSpace space;
    float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    space.scale = std::min(w / referenceWidth, h / referenceHeight);
    space.centre = {w / 2, h / 2};
    return space;
}

void UiList::Build(Engine& engine, int width, int height) {
    items.clear();
    space = CanvasSpace::ForScreen(width, height);
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : engine.FindObjectsOfType<Canvas>()) {
        // A canvas inside another canvas is drawn as part of the outer one.
        const GameObject* parent = canvas->gameObject().Parent();
        if (canvas->IsActiveAndEnabled() && !(parent && parent->GetComponentInParent<Canvas>())) canvases.push_back(canvas);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Canvas* canvas : canvases) Walk(canvas->gameObject(), canvas->gameObject(), 1);
}

namespace {

// The rectangle's corners through the object's transform (scale, rotation, parents), then back
// into the canvas's own space and onto the screen.
std::array<Vector2, 4> ScreenCorners(const GameObject& object, float left, float bottom, float width, float height,
                                     const GameObject& canvas, const CanvasSpace& space) {
    const Vector2 local[4] = {{left, bottom}, {left + width, bottom}, {left + width, bottom + height}, {left, bottom + height}};
    std::array<Vector2, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) {
        Vector3 world = object.transform.TransformPoint({local[i].x, local[i].y, 0});
        Vector3 inCanvas = canvas.transform.InverseTransformPoint(world);
        corners[i] = space.ToScreen({inCanvas.x, inCanvas.y});
    }
    return corners;
}

std::array<Vector2, 4> ScreenCorners(const GameObject& object, const RectTransform& rect, const GameObject& canvas,
                                     const CanvasSpace& space) {
    return ScreenCorners(object, rect.LocalLeft(), rect.LocalBottom(), rect.Width(), rect.Height(), canvas, space);
}

Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

// Moves the corners `moved` (with their picture points) towards the opposite corners `kept`, so
// that `amount` of the rectangle is left between them.
void CutTowards(UiItem& item, std::array<std::size_t, 2> moved, std::array<std::size_t, 2> kept, float amount) {
    for (std::size_t k = 0; k < 2; ++k) {
        item.corners[moved[k]] = Lerp(item.corners[kept[k]], item.corners[moved[k]], amount);
        item.uvs[moved[k]] = Lerp(item.uvs[kept[k]], item.uvs[moved[k]], amount);
    }
}

// A tiled picture is never cut into more copies than this (a sliver of a rectangle stretched
// across the screen).
constexpr int kMostTiles = 256;

}  // namespace

void UiList::AddImage(UiItem item, const Image& image) {
    if (image.type == Image::Type::Filled) {
        const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        // Corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
        const bool fromStart = image.fillOrigin == Image::FillOrigin::LeftOrBottom;
        if (image.fillMethod == Image::FillMethod::Horizontal) {
            if (fromStart) CutTowards(item, {1, 2}, {0, 3}, amount);
            else CutTowards(item, {0, 3}, {1, 2}, amount);
        } else {
            if (fromStart) CutTowards(item, {3, 2}, {0, 1}, amount);
            else CutTowards(item, {0, 1}, {3, 2}, amount);
        }
        items.push_back(item);
        return;
    }
    const float across = Vector2::Distance(item.corners[0], item.corners[1]);
    const float up = Vector2::Distance(item.corners[0], item.corners[3]);
    if (image.type != Image::Type::Tiled || item.kind != UiItem::Kind::Picture || across < 0.5f || up < 0.5f) {
        items.push_back(item);
        return;
    }
    // Square copies along the longer side; the last one shows the part of the picture that fits.
    const bool wide = across >= up;
    const float share = wide ? up / across : across / up;
    const UiItem whole = item;
    for (int i = 0; i < kMostTiles && static_cast<float>(i) * share < 1 - 1e-4f; ++i) {
        const float from = static_cast<float>(i) * share, to = std::min(from + share, 1.0f);
        const float shown = (to - from) / share;
        const auto& c = whole.corners;
        if (wide) {
            item.corners = {Lerp(c[0], c[1], from), Lerp(c[0], c[1], to), Lerp(c[3], c[2], to), Lerp(c[3], c[2], from)};
            item.uvs = {Vector2{0, 1}, Vector2{shown, 1}, Vector2{shown, 0}, Vector2{0, 0}};
        } else {
            item.corners = {Lerp(c[0], c[3], from), Lerp(c[1], c[2], from), Lerp(c[1], c[2], to), Lerp(c[0], c[3], to)};
            item.uvs = {Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 1 - shown}, Vector2{0, 1 - shown}};
        }
        items.push_back(item);
    }
}

void UiList::AddInputField(const GameObject& object, const RectTransform& rect, InputField& field,
                           const GameObject& canvas, float alpha, float heightScale) {
    const InputField::Look look = field.Appearance();
    const float left = rect.LocalLeft(), bottom = rect.LocalBottom();
    // The field's inside, in screen pixels (an upright field: a turned one is cut to its bounds).
    const auto inside = ScreenCorners(object, left + look.clipLeft, bottom, look.clipRight - look.clipLeft, rect.Height(), canvas, space);
    Vector2 clipMin = inside[0], clipMax = inside[0];
    for (const Vector2& corner : inside) {
        clipMin = {std::min(clipMin.x, corner.x), std::min(clipMin.y, corner.y)};
        clipMax = {std::max(clipMax.x, corner.x), std::max(clipMax.y, corner.y)};
    }
    if (!look.shown.empty()) {
        UiItem label;
        label.kind = UiItem::Kind::Label;
        // The label's rectangle is the text's own width, so the centred text starts at textLeft.
        label.corners = ScreenCorners(object, left + look.textLeft, bottom, look.textWidth, rect.Height(), canvas, space);
        label.text = look.shown;
        label.color = look.isPlaceholder ? field.placeholderColor : field.textColor;
        label.color.a *= alpha;
        label.fontPixels = static_cast<float>(std::max(field.fontSize, 1)) * space.scale * heightScale;
        label.singleLine = true;
        label.clipped = true;
        label.clipMin = clipMin;
        label.clipMax = clipMax;
        if (label.color.a > 0) items.push_back(std::move(label));
    }
    if (look.caretVisible) {
        // At least two pixels wide, so that a small screen still shows it.
        const float kCaretWidth = std::max(3.0f, 2 / std::max(space.scale, 1e-3f));
        const float caretHeight = std::min(static_cast<float>(field.fontSize) * 1.15f, rect.Height());
        UiItem caret;
        caret.kind = UiItem::Kind::Panel;
        caret.corners = ScreenCorners(object, left + look.caretX - kCaretWidth / 2, bottom + (rect.Height() - caretHeight) / 2,
                                      kCaretWidth, caretHeight, canvas, space);
        caret.color = field.caretColor;
        caret.color.a *= alpha;
        caret.shadow = false;
        if (caret.color.a > 0) items.push_back(std::move(caret));
    }
}

void UiList::Walk(const GameObject& object, const GameObject& canvas, float alpha) {
    if (!object.ActiveSelf()) return;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>()) alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;

    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect && &object != &canvas) {
        UiItem item;
        item.corners = ScreenCorners(object, *rect, canvas, space);
        float heightScale = std::fabs(object.transform.LossyScale().y / std::max(std::fabs(canvas.transform.LossyScale().y), 1e-6f));

        const Image* image = object.GetComponent<Image>();
        if (image && image->Enabled()) {
            UiItem picture = item;
            picture.kind = image->sprite.empty() ? UiItem::Kind::Panel : UiItem::Kind::Picture;
            picture.name = image->sprite;
            picture.color = image->color;
            picture.color.a *= alpha;
            // A video surface shows the decoded frame instead of its own picture once there is one.
            if (const VideoPlayer* player = object.GetComponent<VideoPlayer>(); player && player->Enabled()) {
                if ((picture.video = player->Picture())) picture.kind = UiItem::Kind::Video;
            }
            if (picture.color.a > 0) AddImage(std::move(picture), *image);
        }
        const Text* text = object.GetComponent<Text>();
        if (text && text->Enabled() && !text->text.empty()) {
            UiItem label = item;
            label.kind = UiItem::Kind::Label;
            label.text = text->text;
            label.color = text->color;
            label.color.a *= alpha;
            label.fontPixels = static_cast<float>(std::max(text->fontSize, 1)) * space.scale * heightScale;
            if (label.color.a > 0) items.push_back(std::move(label));
        }
        if (InputField* field = object.GetComponent<InputField>(); field && field->Enabled()) {
            AddInputField(object, *rect, *field, canvas, alpha, heightScale);
        }
    }
    for (const GameObject* child : object.Children()) Walk(*child, canvas, alpha);

    // The children's rings go over all of the children, so a neighbour drawn later hides none.
    for (const GameObject* child : object.Children()) {
        const Outline* outline = child->GetComponent<Outline>();
        const RectTransform* childRect = child->GetComponent<RectTransform>();
        if (!child->ActiveSelf() || !outline || !outline->Enabled() || !childRect) continue;
        float childAlpha = alpha;
        if (const CanvasGroup* group = child->GetComponent<CanvasGroup>()) childAlpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        UiItem ring;
        ring.kind = UiItem::Kind::Outline;
        ring.corners = ScreenCorners(*child, *childRect, canvas, space);
        ring.color = outline->color;
        ring.color.a *= childAlpha;
        ring.outlinePixels = std::max(outline->width, 0.0f) * space.scale;
        if (ring.color.a > 0 && ring.outlinePixels > 0) items.push_back(std::move(ring));
    }
}

}  // namespace zimbly
