#pragma once

#include "engine/ui/PointerEventData.h"

#include <vector>

namespace zimbly {

class Engine;
class RectTransform;

// The ray cast into the interface: which pictures and texts lie under a point.
//
// Points are in interface units: the canvas space of the renderer (engine/ui/UiList.h), whose
// origin is the screen's centre and whose units are scaled to fit the screen; a point means the
// same place in every canvas's own space (its transform factored out). A rectangle stands where
// its object's transform puts it (position, scale and rotation about z, through its parents).
// Canvases are drawn in increasing sortingOrder (creation order among equals), and inside one a
// parent before its children and earlier siblings before later ones; a canvas nested inside
// another is drawn as part of it. Hits come in the reverse order, as the renderer draws.
//
// A hit is an active object below a canvas with an enabled Image or Text whose raycastTarget is
// set and whose rectangle holds the point (edges included); a transparent picture still catches
// the pointer. Everything under a CanvasGroup that does not block raycasts lets the pointer
// through, and so do objects scaled to nothing.
namespace PointerRaycaster {

// Every hit at `point` (interface units) in the engine's scenes, topmost first.
std::vector<RaycastResult> RaycastAll(Engine& engine, Vector2 point);

// Whether the world point lies in the rectangle, edges included (z is not looked at).
bool RectangleContainsPoint(const RectTransform& rect, Vector3 worldPoint);

}  // namespace PointerRaycaster

}  // namespace zimbly
