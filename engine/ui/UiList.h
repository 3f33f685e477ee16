#pragma once

#include "engine/Color.h"
#include "engine/Vector3.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace zimbly {

class Engine;
class GameObject;
class Image;
class InputField;
class RectTransform;
struct VideoPicture;

// How interface units meet pixels. A canvas is laid out for a screen of referenceWidth x
// referenceHeight units with its origin at the screen's centre; on any other screen it is scaled
// to fit, the same factor across and up, so nothing is cut off from 1024 x 600 to full HD. The
// pointer's ray cast into the interface must use the same mapping.
struct CanvasSpace {
    static constexpr float referenceWidth = 1280;
    static constexpr float referenceHeight = 720;

    float scale = 1;     // pixels per interface unit
    Vector2 centre;      // the canvas origin on the screen, in pixels from the bottom-left

    static CanvasSpace ForScreen(int width, int height);
    Vector2 ToScreen(Vector2 canvasPoint) const { return centre + canvasPoint * scale; }
    Vector2 ToCanvas(Vector2 screenPoint) const { return (screenPoint - centre) / scale; }
};

// One thing of the interface to draw, in screen pixels from the bottom-left.
struct UiItem {
    enum class Kind {
        Panel,    // a rounded rectangle of `color` (an Image without a sprite)
        Picture,  // the picture `name` over the rectangle, tinted by `color` (an Image with a sprite)
        Label,    // `text` centred in the rectangle, `fontPixels` high
        Video,    // `video`'s picture filling the rectangle, tinted by `color` (an Image with a playing VideoPlayer)
        Outline,  // a soft ring of `color` around the rectangle, `outlinePixels` wide (an Outline)
    };
    Kind kind = Kind::Panel;
    // Corners in order: bottom-left, bottom-right, top-right, top-left (a rotated or scaled
    // element keeps its shape).
    std::array<Vector2, 4> corners;
    // The picture's point at each corner, (0, 0) its top-left and (1, 1) its bottom-right: the
    // whole picture unless the image is filled or tiled.
    std::array<Vector2, 4> uvs{Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}, Vector2{0, 0}};
    Color color;
    std::string name;
    std::string text;
    float fontPixels = 0;
    float outlinePixels = 0;
    // A label on one line however long (a text field's text), not wrapped in its rectangle.
    bool singleLine = false;
    // Only the part of the item inside clipMin to clipMax (screen pixels) is drawn.
    bool clipped = false;
    Vector2 clipMin, clipMax;
    // A solid panel casts a soft shadow unless told not to (a caret).
    bool shadow = true;
    // Valid while the frame is drawn: the list is built and drawn within one Draw.
    const VideoPicture* video = nullptr;
};

// The interface of the frame, in drawing order: canvases in increasing sortingOrder (creation
// order among equals), each one's objects depth-first in sibling order, so later siblings and
// children are drawn over earlier ones. Objects need a RectTransform to be drawn; inactive ones
// and disabled components are left out; every CanvasGroup multiplies the alpha of everything
// below it, and a fully transparent item is skipped. An object's Outline is drawn after all of its
// siblings, so the ring lies over them. An InputField gives its text (or placeholder) as a
// single-line label cut to the field and, while it blinks on, its caret as a thin panel. A filled image gives the filled part only (nothing at
// fill amount 0); a tiled one gives one item per square copy.
class UiList {
public:
    void Build(Engine& engine, int width, int height);
    const std::vector<UiItem>& Items() const { return items; }
    const CanvasSpace& Space() const { return space; }

private:
    void Walk(const GameObject& object, const GameObject& canvas, float alpha);
    // The image's items: cut to its fill, or one per tile.
    void AddImage(UiItem item, const Image& image);
    void AddInputField(const GameObject& object, const RectTransform& rect, InputField& field, const GameObject& canvas,
                       float alpha, float heightScale);

    CanvasSpace space;
    std::vector<UiItem> items;
};

}  // namespace zimbly
