#include "menus/ClassListFiles.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "menus/MenuButton.h"
#include "menus/RegisterScript.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zimbly {

void ClassListFiles::Start() { Refresh(); }

void ClassListFiles::Refresh() {
    const std::filesystem::path folder = RegisterScript::ClassListFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) Log::Warning("The class list folder " + folder.string() + " could not be made: " + error.message());
    files.clear();
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if ((extension == ".csv" || extension == ".txt") && it->is_regular_file(error)) files.push_back(it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    if (Text* label = folderLabel.Get()) {
        label->text = files.empty() ? Tr("No class lists in {0} yet", {folder.string()}) : Tr("Class lists in {0}:", {folder.string()});
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        MenuButton* button = buttons[i].Get();
        if (!button) continue;
        const bool shown = i < files.size();
        button->gameObject().SetActive(shown);
        if (!shown) continue;
        std::string name = files[i];
        if (GameObject* caption = button->gameObject().Find("Text")) {
            if (Text* text = caption->GetComponent<Text>()) text->text = name.size() > 16 ? name.substr(0, 14) + "..." : name;
        }
        button->onClick = [ref = ObjectRef<RegisterScript>(target), name] {
            RegisterScript* script = ref.Get();
            if (!script) return;
            if (InputField* path = script->inputListPath.Get()) path->text = name;
            script->LoadListFile();
        };
    }
}

}  // namespace zimbly
