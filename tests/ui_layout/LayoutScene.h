#pragma once

// A headless engine with an empty scene, and placed elements to build trees of.

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "ui_layout/PlaceCanvas.h"
#include "ui_layout/PlaceUIElement.h"

namespace zimbly::testing {

class LayoutScene {
public:
    LayoutScene() {
        engine().LoadScene(engine().Scenes().Register("Layout", [](Scene&) {}));
        platform.Step();
    }
    Engine& engine() { return platform.engine(); }

    // A screen's canvas (as large as the screen), or a root of the given size.
    PlaceCanvas& AddCanvas(bool allowRotation = false) {
        // Set up while inactive, as a scene builder sets it up before the canvas wakes.
        GameObject* object = engine().ActiveScene().CreateObject("Canvas");
        object->SetActive(false);
        object->AddComponent<Canvas>();
        auto& canvas = object->AddComponent<PlaceCanvas>();
        canvas.AllowScreenRotation = allowRotation;
        object->SetActive(true);
        return canvas;
    }
    PlaceCanvas& AddRoot(Vector2 size) {
        GameObject* object = engine().ActiveScene().CreateObject("Root");
        object->AddComponent<RectTransform>().SetSizeDelta(size);
        return object->AddComponent<PlaceCanvas>();
    }
    PlaceUIElement& AddElement(Component& parent, const std::string& name, float x, float y, float width, float height) {
        GameObject* object = engine().ActiveScene().CreateObject(name, &parent.gameObject());
        object->AddComponent<RectTransform>();
        auto& element = object->AddComponent<PlaceUIElement>();
        element.horizontalPosition = x;
        element.verticalPosition = y;
        element.horizontalSize = width;
        element.verticalSize = height;
        return element;
    }
    static Vector3 At(const Component& c) { return c.transform().Position(); }
    static Vector2 Size(const Component& c) { return c.GetComponent<RectTransform>()->SizeDelta(); }

    HeadlessPlatform platform;
};

}  // namespace zimbly::testing
