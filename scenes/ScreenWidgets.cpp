#include "scenes/ScreenWidgets.h"

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menus/MenuButton.h"

namespace zimbly::ScreenWidgets {

GameObject* AddEventSystem(Scene& scene) {
    GameObject* events = scene.CreateObject("EventSystem");
    events->AddComponent<PointerInputModule>();
    // Every button of the screen by keys too; a screen that wants areas lists them on it.
    events->AddComponent<KeyboardFocus>();
    return events;
}

Color DarkerForContrast(Color colour) {
    constexpr float shade = 0.62f;
    return {colour.r * shade, colour.g * shade, colour.b * shade, colour.a};
}

GameObject* AddCanvas(Scene& scene, std::string_view name, int sortingOrder) {
    GameObject* canvas = scene.CreateObject(name);
    canvas->AddComponent<Canvas>().sortingOrder = sortingOrder;
    canvas->AddComponent<RectTransform>().SetSizeDelta({1280, 720});
    return canvas;
}

GameObject* AddRect(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size) {
    GameObject* object = scene.CreateObject(name, parent);
    auto& rect = object->AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

GameObject* AddPanel(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
                     Color colour, std::string_view sprite) {
    GameObject* object = AddRect(scene, parent, name, position, size);
    auto& image = object->AddComponent<Image>();
    image.color = colour;
    // High contrast: a see-through panel behind words becomes solid.
    if (Preferences::Current().highContrast && sprite.empty() && colour.a >= 0.5f) image.color.a = 1;
    image.sprite = sprite;
    return object;
}

Text& AddText(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
              std::string_view text, int fontSize, Color colour) {
    GameObject* object = AddRect(scene, parent, name, position, size);
    auto& label = object->AddComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    // High contrast: the soft grey ink of the screens' words is black.
    label.color = Preferences::Current().highContrast && colour == ink ? Color::Black() : colour;
    return label;
}

GameObject* AddButton(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
                      Color colour, std::string_view label, int fontSize, Color labelColour) {
    // High contrast: a button under white words is a darker shade of its colour, so the words read
    // at least about 4.5 to 1 on it.
    if (Preferences::Current().highContrast && labelColour == Color::White()) colour = DarkerForContrast(colour);
    GameObject* button = AddPanel(scene, parent, name, position, size, colour);
    button->AddComponent<MenuButton>();
    if (!label.empty()) AddText(scene, button, "Text", {0, 0}, size, label, fontSize, labelColour);
    return button;
}

GameObject* AddShape(Scene& scene, GameObject* parent, std::string_view name, std::string_view mesh, Vector3 position,
                     Color colour, float yawDegrees) {
    GameObject* object = scene.CreateObject(name, parent);
    object->transform.SetLocalPosition(position);
    object->transform.SetLocalEulerAngles({0, yawDegrees, 0});
    auto& renderer = object->AddComponent<MeshRenderer>();
    renderer.meshName = mesh;
    renderer.color = colour;
    return object;
}

}  // namespace zimbly::ScreenWidgets
