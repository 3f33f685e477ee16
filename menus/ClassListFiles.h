#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <string>
#include <vector>

namespace zimbly {

class InputField;
class MenuButton;
class RegisterScript;
class Text;

// The class list files (.csv and .txt) in RegisterScript::ClassListFolder(), as buttons: a tap
// puts the file's name in the path field and opens it. The engine has no file dialog, so this
// and the path field are how a teacher picks a file. The folder is made when the screen opens,
// so that the teacher can find it.
class ClassListFiles : public Component {
public:
    ObjectRef<RegisterScript> target;
    ObjectRef<Text> folderLabel;
    std::vector<ObjectRef<MenuButton>> buttons;
    // The files found, sorted by name; the first buttons.size() of them are offered.
    std::vector<std::string> files;

    void Refresh();

protected:
    void Start() override;
};

}  // namespace zimbly
