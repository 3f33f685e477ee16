#pragma once

#include "engine/Vector3.h"

#include <string_view>
#include <vector>

namespace zimbly {

class GameObject;
class Scene;
class SettingsPopup;
class Text;

// The controls that let every child use a screen: the speaker button that reads texts aloud and
// the gear button that opens the settings popup. Positions as in ScreenWidgets.
namespace AccessWidgets {

inline constexpr float speakerSize = 66;

// A speaker button that reads `texts` aloud when tapped, and when it appears if the player
// chose so (sound/ReadAloud.h). Hidden on a machine without a voice. Returns the button.
GameObject* AddSpeakerButton(Scene& scene, GameObject* parent, std::string_view name, Vector2 position,
                             const std::vector<Text*>& texts, float size = speakerSize);
// The gear button that opens the settings popup over `canvas`.
GameObject* AddSettingsButton(Scene& scene, GameObject* canvas, Vector2 position);
// The settings popup, opened over `canvas`.
SettingsPopup& OpenSettings(Scene& scene, GameObject* canvas);

}  // namespace AccessWidgets
}  // namespace zimbly
