#pragma once

#include "engine/Color.h"
#include "engine/Vector3.h"

#include <string>
#include <string_view>

namespace zimbly {

class GameObject;
class MenuButton;
class Scene;
class Text;

// The pieces the screens are built from, in the game's look: soft colours, rounded panels, big
// buttons a small finger can hit (at least 66 units), a rounded font at a size a young reader
// can read. Interface positions are in units of a 1280 x 720 screen with its origin at the
// centre, measured from the parent's pivot.
namespace ScreenWidgets {

// The colours the screens share.
inline constexpr Color ink = Color::FromBytes(70, 70, 80);
inline constexpr Color paper = Color::FromBytes(255, 253, 246);
inline constexpr Color easyGreen = Color::FromBytes(98, 196, 120);
inline constexpr Color hardOrange = Color::FromBytes(246, 146, 70);
inline constexpr Color skyBlue = Color::FromBytes(0x7F, 0xDB, 0xFF);
inline constexpr Color buttonBlue = Color::FromBytes(84, 160, 230);

// A colour's darker shade, under white words and symbols in high contrast.
Color DarkerForContrast(Color colour);

// The object that turns the mouse and fingers into taps on the screen's buttons, and the keys
// into presses of them (its KeyboardFocus, where the screen may list its areas).
GameObject* AddEventSystem(Scene& scene);
// The interface root of a screen, drawn over its 3D view in increasing sortingOrder.
GameObject* AddCanvas(Scene& scene, std::string_view name, int sortingOrder = 0);
// An empty rectangle that groups others.
GameObject* AddRect(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size);
// A rounded panel of one colour, or a picture when `sprite` is given.
GameObject* AddPanel(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
                     Color colour, std::string_view sprite = "");
// A centred line of text.
Text& AddText(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
              std::string_view text, int fontSize, Color colour = ink);
// A button: a panel with a label, and the MenuButton that a tap reaches. The
// label is the child named "Text".
GameObject* AddButton(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
                      Color colour, std::string_view label, int fontSize = 40, Color labelColour = Color::White());
// A 3D shape of the renderer's built-in set.
GameObject* AddShape(Scene& scene, GameObject* parent, std::string_view name, std::string_view mesh, Vector3 position,
                     Color colour = Color::White(), float yawDegrees = 0);

}  // namespace ScreenWidgets
}  // namespace zimbly
