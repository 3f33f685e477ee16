#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "game_state/HomeStars.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class GameObject;
class LevelSelectMenu;
class MenuButton;
class DisplayStarTotal;
class Text;

// The school level select's "Home stars" panel, for pupils: the Sampler save files it can find
// (this computer's own Sampler saves, and any put in Folder(), as from a memory stick) as buttons,
// and where the platform can ask for a file (the browser's upload), a button for that. A tap
// reads the file with the game's strict save reader, sends each finished level the pupil's
// course also has, one after another, and says which levels came across. A file that cannot be
// read sends nothing.
class HomeStarsScript : public Component {
public:
    static std::filesystem::path Folder();

    ObjectRef<GameObject> panel;
    ObjectRef<Text> message;
    ObjectRef<Text> folderLabel;
    std::vector<ObjectRef<MenuButton>> fileButtons;
    // Shown where the platform can choose a file for the game.
    ObjectRef<MenuButton> chooseButton;
    // Redrawn after results came across, so the buttons show the new stars.
    ObjectRef<LevelSelectMenu> menu;
    ObjectRef<DisplayStarTotal> starTotal;

    // The files offered, by the order of their buttons.
    std::vector<std::filesystem::path> files;

    void Open();
    void Close();
    void Refresh();
    // Brings the stars of the save file at `path`, or of the bytes of a file named `name`.
    void Bring(const std::filesystem::path& path);
    void BringBytes(std::string_view bytes, const std::string& name);
    // Asks the platform for a file (the browser's file picker); the answer arrives later.
    void Choose();
    bool Sending() const { return sending; }

protected:
    void Update() override;

private:
    void Say(const std::string& text);
    void SendNext();
    void Sent(std::size_t index);
    void Failed(std::size_t index, const std::string& reason);
    void Finish();

    HomeStars plan;
    std::size_t next = 0;
    bool sending = false;
    bool choosing = false;
    std::vector<std::string> cameAcross;
    std::string failure;
};

}  // namespace zimbly
