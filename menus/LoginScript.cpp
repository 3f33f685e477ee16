#include "menus/LoginScript.h"

#include "engine/Application.h"
#include "engine/CharConv.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Popup.h"
#include "engine/ui/PopupOpener.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/Helpers.h"
#include "game_state/LevelRecords.h"
#include "game_state/ProgressRecords.h"
#include "menus/MenuButton.h"
#include "menus/NextScene.h"
#include "menus/SceneNames.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"
#include "sound/SoundPlayer.h"

#include <charconv>
#include <chrono>
#include <optional>

#ifndef ZIMBLY_TEST_LOGIN_USERNAME
#define ZIMBLY_TEST_LOGIN_USERNAME ""
#endif
#ifndef ZIMBLY_TEST_LOGIN_PASSWORD
#define ZIMBLY_TEST_LOGIN_PASSWORD ""
#endif

namespace zimbly {

using KeystileAsset::CallbackOn;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Security;
using KeystileAsset::Keystile_UserRole;

const std::string LoginScript::testUsername = ZIMBLY_TEST_LOGIN_USERNAME;
const std::string LoginScript::testPassword = ZIMBLY_TEST_LOGIN_PASSWORD;

namespace {

// A field of an answer; "" for one the answer does not have, so that a short answer from a
// server of another version reads as empty fields instead of reading past the list.
std::string Field(const std::vector<std::string>& datas, std::size_t index) {
    return index < datas.size() ? datas[index] : std::string();
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string RoleName(Keystile_UserRole role) {
    for (const auto& [name, member] : EnumMembersOf(role)) {
        if (member == role) return std::string(name);
    }
    return std::to_string(static_cast<int>(role));
}

std::string LowerFiltered(std::string_view typed) {
    std::string text = Helpers::RemoveSpecialCharacters(typed);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string CourseValue(int courseID) { return courseID == 0 ? std::string() : std::to_string(courseID); }

}  // namespace

void LoginScript::Start() {
    Log::Info("LoginScript.Start called!");
    isTryingToLogIn = false;
    if (!loginButton) {
        if (MenuButton* button = gameObject().GetComponent<MenuButton>()) loginButton = *button;
    }
    if (!loginButtonText) {
        if (Text* caption = gameObject().GetComponentInChildren<Text>(true)) loginButtonText = *caption;
    }
    ClearErrorMessage();
    if (auto* manager = Keystile::Manager()) {
        manager->News(CallbackOn(*this, &LoginScript::NewsSuccess), CallbackOn(*this, &LoginScript::NewsError));
    }
}

void LoginScript::SetButtonState(bool trying) {
    if (loginButton) {
        loginButton->interactable = !trying;
        // Faded while it waits, so that a child sees the press was taken and need not press again.
        if (Image* image = loginButton->GetComponent<Image>()) image->color.a = trying ? 0.55f : 1.0f;
    }
    if (loginButtonText) loginButtonText->text = Tr(trying ? tryingCaption : loginCaption);
}

void LoginScript::ClearErrorMessage() {
    if (textErrorMessage) {
        if (!textErrorMessage->text.empty() && showError) showError("");
        textErrorMessage->text.clear();
    }
    if (!isTryingToLogIn) SetButtonState(false);
}

void LoginScript::NewsSuccess(const std::vector<std::string>& datas) { Log::Info("News: " + Field(datas, 0)); }

void LoginScript::NewsError(const std::string& errorMessage) { Log::Warning(errorMessage); }

void LoginScript::Launch() {
    if (!inputUsername || !inputPassword) {
        Log::Error("Please specify all fields needed to the action Keystile_Login.");
        return;
    }
    // A second press while a login is on its way would send a second key set and spoil the first.
    if (isTryingToLogIn) return;
    ClearErrorMessage();
    SoundPlayer::PlayClickButton();
    Log::Info("Login... start");
    if (auto* manager = Keystile::Manager()) {
        Log::Info("Attempting to login...");
        isTryingToLogIn = true;
        SetButtonState(true);
        inputUsername->text = LowerFiltered(inputUsername->text);
        inputPassword->text = LowerFiltered(inputPassword->text);
        manager->Login(inputUsername->text, inputPassword->text, CallbackOn(*this, &LoginScript::LoginSuccess),
                       CallbackOn(*this, &LoginScript::LoginError));
    }
    Log::Info("Login... end");
}

void LoginScript::LoginTest() {
    if (testUsername.empty() || testPassword.empty()) {
        Log::Info("LoginTest: no test account in this build");
        return;
    }
    if (inputUsername) inputUsername->text = testUsername;
    if (inputPassword) inputPassword->text = testPassword;
    Launch();
}

void LoginScript::LoginSuccess(const std::vector<std::string>& datas) {
    auto& session = Keystile::Session();
    session.Session_id = Field(datas, 1);
    session.LoggedIn = true;

    GameManager* manager = GameManager::instance.Get();
    auto role = Keystile_Security::ToEnum<Keystile_UserRole>(Field(datas, 2));
    if (role) {
        session.Role = *role;
        if (manager) {
            manager->SetIsAdmin(session.Role == Keystile_UserRole::Admin);
            manager->SetIsTeacher(session.Role == Keystile_UserRole::Teacher || session.Role == Keystile_UserRole::Owner);
            manager->SetIsStudent(session.Role == Keystile_UserRole::Student || session.Role == Keystile_UserRole::Trial);
        }
    } else {
        Log::Warning("Error processing Keystile_UserRole: " + role.error());
        session.Role = Keystile_UserRole::Student;
    }

    session.Mail = Field(datas, 3);
    session.RegistrationDate = Field(datas, 4);
    session.CurrentConnectionDate = std::chrono::system_clock::now();
    session.PreviousConnectionDate = Field(datas, 5);
    const std::string minutes = Field(datas, 6);
    double minutesPlayed = 0;
    const auto parsed = FloatFromChars(minutes.data(), minutes.data() + minutes.size(), minutesPlayed);
    session.MinutesPlayed = (!minutes.empty() && parsed.ec == std::errc() && parsed.ptr == minutes.data() + minutes.size())
                                ? minutesPlayed
                                : 0;

    if (auto school = WholeNumber(Field(datas, 7))) {
        schoolID = *school;
    } else {
        Log::Warning("Login answer: the school id \"" + Field(datas, 7).substr(0, 40) +
                     "\" is not a whole number; keeping school " + std::to_string(schoolID));
    }

    if (manager) {
        manager->SetUsername(inputUsername ? inputUsername->text : std::string());
        manager->SetPassword(inputPassword ? inputPassword->text : std::string());
    }
    Log::Info("Role is: " + RoleName(session.Role));
    Log::Info("Email is: " + session.Mail);
    Log::Info("Login succeeded.");
    GetFromServer();
}

void LoginScript::LoginError(const std::string& errorMessage) {
    isTryingToLogIn = false;
    const std::string shown =
        errorMessage.find("ERROR") != std::string::npos ? Tr(wrongLoginMessage) : Tr(errorMessage);
    if (textErrorMessage) textErrorMessage->text = shown;
    std::string logged = errorMessage;
    if (auto at = logged.find("ERROR: "); at != std::string::npos) logged.replace(at, 7, "Login failed: ");
    Log::Warning(logged);
    SetButtonState(false);
    if (showError) showError(shown);
}

void LoginScript::GetFromServer() {
    if (!Keystile::Session().LoggedIn) return;
    if (auto* manager = Keystile::Manager()) {
        manager->ExecuteOnServer("GetData", CallbackOn(*this, &LoginScript::GetFromServer_Success),
                                 CallbackOn(*this, &LoginScript::GetFromServer_Error), {Application::Version()});
    }
}

void LoginScript::GetFromServer_Success(const std::vector<std::string>& datas) {
    const std::string level = Field(datas, 1);
    Log::Info("Success! The server answered : " + Field(datas, 0));
    Log::Info("Level ID = " + level);
    loadedLevelId = 1;
    GameManager* manager = GameManager::instance.Get();
    if (level.empty()) {
        Log::Info("Currently no save data");
    } else {
        if (auto id = WholeNumber(level)) {
            loadedLevelId = *id;
        } else {
            Log::Warning("GetData: the level id \"" + level.substr(0, 40) + "\" is not a whole number");
        }
        const std::string allowed = Field(datas, 2);
        int allowance = 1;
        if (!allowed.empty()) {
            if (auto number = WholeNumber(allowed)) {
                allowance = *number;
            } else {
                Log::Warning("Error retrieving the number of 1 stars allowed: \"" + allowed.substr(0, 40) +
                             "\" is not a whole number");
            }
        }
        if (manager) manager->SetNumberOfOneStarsAllowed(allowance);
        Log::Info("Number of 1 stars allowed = " + std::to_string(allowance));
    }

    if (Keystile::Session().Role == Keystile_UserRole::Student) {
        if (manager) manager->SetIsStudent(true);
        GetLevelData(0);
    } else {
        OpenCoursePopup();
    }
}

void LoginScript::GetFromServer_Error(const std::string& errorMessage) { Log::Error(errorMessage); }

void LoginScript::OpenCoursePopup() {
    PopupOpener* opener = gameObject().GetComponent<PopupOpener>();
    if (!opener) {
        Log::Error("LoginScript: no PopupOpener on \"" + gameObject().name + "\" for the course popup");
        return;
    }
    opener->OpenPopup();
}

void LoginScript::GetLevelData(int cid) {
    courseID = cid;
    Log::Info("Go to the select course page");
    auto* manager = Keystile::Manager();
    if (!manager) return;
    const Keystile_UserRole role = Keystile::Session().Role;
    manager->ExecuteOnServer("GetLevelData", CallbackOn(*this, &LoginScript::GetLevelDataSuccess),
                             CallbackOn(*this, &LoginScript::GetLevelDataError),
                             {role == Keystile_UserRole::Trial ? "1" : "0", Application::Version(), RoleName(role),
                              CourseValue(courseID)});
}

void LoginScript::GetLevelDataSuccess(const std::vector<std::string>& datas) {
    GameManager* manager = GameManager::instance.Get();
    if (!manager) return;
    auto index = zimbly::GetLevelDataSuccess(datas, loadedLevelId, manager->LevelProgressList(), manager->TopicData());
    if (!index) return;
    manager->SetLevelIndex(*index);
    if (auto* requests = Keystile::Manager()) {
        requests->ExecuteOnServer("GetProgressData", CallbackOn(*this, &LoginScript::GetProgressSuccess),
                                  CallbackOn(*this, &LoginScript::GetProgressError),
                                  {Application::Version(), CourseValue(courseID)});
    }
}

void LoginScript::GetLevelDataError(const std::string& errorMessage) { Log::Warning(errorMessage); }

void LoginScript::GetProgressSuccess(const std::vector<std::string>& datas) {
    GameManager* manager = GameManager::instance.Get();
    if (!manager) return;
    auto totals = zimbly::GetProgressSuccess(datas, manager->LevelProgressList());
    if (!totals) return;
    manager->SetPoints(totals->Points);
    manager->SetNumberOfLevelsPlayed(totals->NumberOfLevelsPlayed);
    EndLoginFlow();
}

void LoginScript::GetProgressError(const std::string& errorMessage) { Log::Warning(errorMessage); }

void LoginScript::EndLoginFlow() {
    GameManager& manager = *GameManager::instance;
    const bool trial = Keystile::Session().Role == Keystile_UserRole::Trial;
    std::string next = SceneNames::LoadingLevelSelect;
    const LevelList& levels = manager.LevelProgressList();
    const int index = manager.LevelIndex();
    std::shared_ptr<LevelProgress> level =
        index >= 0 && index < static_cast<int>(levels.size()) ? manager.GetLevelProgress(index) : nullptr;
    if (level) {
        Log::Info(std::to_string(level->LevelID) + " - " + level->LevelTitle + " - " + level->PlayerSolution + " - " +
                  std::to_string(level->MovesTaken));
        if (trial) {
            next = level->LevelFilename.find("Intro-") != std::string::npos ? std::string(SceneNames::IntroTemplate)
                                                                             : level->LevelFilename;
        }
    } else {
        Log::Info("COULDN'T FIND SAVED LEVEL");
        manager.SetLevelIndex(0);
        if (trial) next = SceneNames::IntroTemplate;
    }

    // A course may name a level this build lacks: the level select says so instead of a blank screen.
    if (next != SceneNames::LoadingLevelSelect && engine().Scenes().IndexOf(next) < 0) {
        Log::Warning("LoginScript: the build has no scene \"" + next + "\"; opening the level select");
        next = SceneNames::LoadingLevelSelect;
    }

    if (manager.ShouldLoginNextPlayer()) {
        Log::Info("Should login next player");
        if (Keystile::Session().LoggedIn) Keystile::Session().ClearSession();
        engine().LoadScene(SceneNames::Initialise);
        return;
    }
    engine().LoadScene(next);
    manager.hasProgressLoaded = true;
    manager.isLoggedIn = true;
}

void LoginScript::StartGame() {
    const int level = Settings::GetInt(NextScene::levelSettingsKey, 0);
    engine().LoadScene(level > 0 && level < engine().SceneCount() ? level : 1);
}

void CourseSelect::Start() {
    if (!loginScript) {
        if (GameObject* button = engine().Find(LoginScript::buttonPath)) {
            if (LoginScript* script = button->GetComponent<LoginScript>()) loginScript = *script;
        }
    }
    if (loginScript && loginScript->schoolID == restrictedSchool && (courseID == 1 || courseID >= 4)) {
        gameObject().SetActive(false);
    }
}

void CourseSelect::SelectCourse() {
    if (GameObject* popup = engine().Find(LoginScript::coursePopupName)) {
        if (Popup* window = popup->GetComponent<Popup>()) window->Close();
    }
    if (loginScript) loginScript->GetLevelData(courseID);
}

}  // namespace zimbly
