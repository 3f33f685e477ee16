#include "menus/HomeStarsScript.h"

#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/FileChooser.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerSaveFile.h"
#include "menus/DisplayStarTotal.h"
#include "menus/LevelSelectMenu.h"
#include "menus/MenuButton.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"

#include <algorithm>
#include <system_error>

namespace zimbly {

namespace {

constexpr std::string_view saveExtension = ".save";

bool IsSaveFile(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error) && entry.path().extension() == saveExtension;
}

// The save files directly inside `folder` whose names begin with `prefix`, sorted by name.
std::vector<std::filesystem::path> SaveFilesIn(const std::filesystem::path& folder, std::string_view prefix) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsSaveFile(*it) && it->path().filename().string().starts_with(prefix)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// "A, B and C"; past a few titles the rest are counted, so the line fits the panel.
std::string Joined(const std::vector<std::string>& titles) {
    constexpr std::size_t named = 3;
    const std::size_t shown = titles.size() > named + 1 ? named : titles.size();
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string title = Tr(titles[i]);
        if (i == 0) {
            text = title;
        } else if (i + 1 == shown && shown == titles.size()) {
            text = Tr("{0} and {1}", {text, title});
        } else {
            text += ", " + title;
        }
    }
    if (shown < titles.size()) text = Tr("{0} and {1}", {text, Tr("{0} more", {std::to_string(titles.size() - shown)})});
    return text;
}

}  // namespace

std::filesystem::path HomeStarsScript::Folder() { return DataFolder::Path() / "home-stars"; }

void HomeStarsScript::Open() {
    if (GameObject* shown = panel.Get()) shown->SetActive(true);
    if (!sending) Say(Tr("Choose the save file from home."));
    Refresh();
}

void HomeStarsScript::Close() {
    if (sending) return;
    if (GameObject* shown = panel.Get()) shown->SetActive(false);
}

void HomeStarsScript::Refresh() {
    const std::filesystem::path folder = Folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) Log::Warning("The home stars folder " + folder.string() + " could not be made: " + error.message());
    // This computer's own Sampler saves first, then what was brought in.
    files = SaveFilesIn(DataFolder::Path(), "sampler-");
    for (auto& brought : SaveFilesIn(folder, "")) files.push_back(std::move(brought));
    const bool canChoose = FileChooser::Backend() != nullptr;
    if (Text* label = folderLabel.Get()) {
        if (canChoose && files.empty()) {
            // In the browser the folder is the page's own, which nobody can put a file in.
            label->text = Tr("Choose your save file from home (a .save file).");
        } else {
            label->text = files.empty() ? Tr("No save files yet. Put one in {0}", {folder.string()})
                                         : Tr("Save files here and in {0}", {folder.string()});
        }
    }
    for (std::size_t i = 0; i < fileButtons.size(); ++i) {
        MenuButton* button = fileButtons[i].Get();
        if (!button) continue;
        const bool shown = i < files.size();
        button->gameObject().SetActive(shown);
        if (!shown) continue;
        std::string name = files[i].filename().string();
        if (GameObject* caption = button->gameObject().Find("Text")) {
            if (Text* text = caption->GetComponent<Text>()) text->text = name.size() > 22 ? name.substr(0, 20) + "..." : name;
        }
        button->onClick = [self = ObjectRef<HomeStarsScript>(*this), path = files[i]] {
            if (HomeStarsScript* alive = self.Get()) alive->Bring(path);
        };
    }
    if (MenuButton* choose = chooseButton.Get()) {
        choose->gameObject().SetActive(canChoose);
        // Right under the files offered, where the next file's button would be.
        MenuButton* first = fileButtons.size() >= 2 ? fileButtons[0].Get() : nullptr;
        MenuButton* second = fileButtons.size() >= 2 ? fileButtons[1].Get() : nullptr;
        if (first && second) {
            const Vector3 top = first->gameObject().transform.LocalPosition();
            const Vector3 step = second->gameObject().transform.LocalPosition() - top;
            const auto shown = static_cast<float>(std::min(files.size(), fileButtons.size()));
            choose->gameObject().transform.SetLocalPosition(top + step * shown);
        }
    }
}

void HomeStarsScript::Bring(const std::filesystem::path& path) {
    if (sending) return;
    auto bytes = ReadFile(path, samplerSaveMaxBytes + 1);
    if (!bytes) {
        Log::Warning("Home stars: " + path.string() + " could not be read: " + bytes.error());
        Say(Tr("The file {0} could not be read, so nothing was sent.", {path.filename().string()}));
        return;
    }
    BringBytes(*bytes, path.filename().string());
}

void HomeStarsScript::BringBytes(std::string_view bytes, const std::string& name) {
    if (sending) return;
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || !manager->isLoggedIn) {
        Say(Tr("Please log in first."));
        return;
    }
    auto planned = HomeStars::Plan(bytes, manager->LevelProgressList(), Application::PlatformName(), Application::Version());
    if (!planned) {
        Log::Info("Home stars: " + name + " refused: " + planned.error());
        Say(Tr(planned.error()));
        return;
    }
    plan = std::move(*planned);
    next = 0;
    cameAcross.clear();
    failure.clear();
    if (plan.uploads.empty()) {
        if (!plan.alreadyAtSchool.empty()) {
            Say(Tr("Your school already has these stars: {0}.", {Joined(plan.alreadyAtSchool)}));
        } else if (plan.notInCourse > 0) {
            Say(Tr("The levels in this save file are not in your course, so nothing was sent."));
        } else {
            Say(Tr("There are no finished levels in this save file yet."));
        }
        return;
    }
    sending = true;
    Say(Tr("Bringing your stars..."));
    SendNext();
}

void HomeStarsScript::Choose() {
    FileChooserBackend* chooser = FileChooser::Backend();
    // Again while a picker is open: the platform opens a new one, whose answer replaces it.
    if (!chooser || sending) return;
    choosing = true;
    chooser->Choose(saveExtension, samplerSaveMaxBytes);
}

void HomeStarsScript::Update() {
    if (!choosing) return;
    FileChooserBackend* chooser = FileChooser::Backend();
    if (!chooser) {
        choosing = false;
        return;
    }
    auto chosen = chooser->TakeChosen();
    if (!chosen) return;
    choosing = false;
    if (!chosen->ok()) {
        Say(Tr(chosen->error()));
        return;
    }
    BringBytes((*chosen)->bytes, (*chosen)->name);
}

void HomeStarsScript::Say(const std::string& text) {
    if (Text* shown = message.Get()) shown->text = text;
}

void HomeStarsScript::SendNext() {
    if (next >= plan.uploads.size()) {
        Finish();
        return;
    }
    KeystileAsset::Keystile_Manager* manager = KeystileAsset::Keystile::Manager();
    if (!manager) {
        Failed(next, "no request component in this scene");
        return;
    }
    const std::size_t index = next;
    const auto& values = plan.uploads[index].values;
    KeystileAsset::Keystile_Manager::Values sent(values.begin(), values.end());
    ObjectRef<HomeStarsScript> self(*this);
    manager->ExecuteOnServer(
        "SendProgressData",
        [self, index](const std::vector<std::string>&) {
            if (HomeStarsScript* alive = self.Get()) alive->Sent(index);
        },
        [self, index](const std::string& reason) {
            if (HomeStarsScript* alive = self.Get()) alive->Failed(index, reason);
        },
        std::move(sent));
}

void HomeStarsScript::Sent(std::size_t index) {
    if (!sending || index != next) return;
    const HomeStars::Upload& upload = plan.uploads[index];
    LevelProgress& level = *upload.level;
    // As a finished level counts: the points follow the better score, the moves and program the
    // result that won it.
    if (GameManager* manager = GameManager::instance.Get(); manager && manager->activeUserData) {
        if (level.Score <= 0) manager->NumberOfLevelsPlayed() += 1;
        manager->Points() += upload.score - std::max(level.Score, 0);
    }
    level.Score = upload.score;
    level.MovesTaken = upload.moves;
    level.PlayerSolution = upload.solution;
    cameAcross.push_back(level.LevelTitle);
    ++next;
    SendNext();
}

void HomeStarsScript::Failed(std::size_t index, const std::string& reason) {
    if (!sending || index != next) return;
    Log::Warning("Home stars: level " + plan.uploads[index].values.front() + " was not sent: " + reason);
    failure = reason;
    Finish();
}

void HomeStarsScript::Finish() {
    sending = false;
    std::string text;
    if (!cameAcross.empty()) text = Tr("These levels came across: {0}.", {Joined(cameAcross)});
    if (!failure.empty()) {
        const std::size_t left = plan.uploads.size() - cameAcross.size();
        const std::string notTaken = left == 1 ? Tr("The school server did not take one level: please try again.")
                                               : Tr("The school server did not take {0} levels: please try again.",
                                                    {std::to_string(left)});
        text += (text.empty() ? "" : " ") + notTaken;
    }
    Say(text);
    if (!cameAcross.empty()) {
        if (LevelSelectMenu* shown = menu.Get()) shown->DisplayLevelSelectMenu();
        if (DisplayStarTotal* total = starTotal.Get()) total->ShowStarTotal();
    }
}

}  // namespace zimbly
