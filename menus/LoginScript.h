#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

class InputField;
class MenuButton;
class Text;

// The login screen's button: sends "News" when the screen opens, checks and sends the typed
// credentials, fills the login session and the game state's role flags from the answer, then
// loads the course step by step: "GetData" (the position reached and the one-star allowance), the
// course popup for everyone but a pupil, "GetLevelData", "GetProgressData", and the first scene
// of the game. Each step goes on from the previous one's answer; a failed step only logs, and the
// button stays in its "Logging in..." state, so nothing half-loaded is ever played.
//
// The button has two states: idle (usable, "Login") and trying (unusable, "Logging in...").
// It is the object "Button" under "LoginButton"; other components find it at buttonPath, the
// path from the screen's root.
class LoginScript : public Component {
public:
    static constexpr const char* buttonPath = "Canvas/Login Panel/LoginButton/Button";
    // The course popup: the template the PopupOpener on this object opens, and its instance.
    static constexpr const char* coursePopupTemplate = "PopupSelectCourse";
    static constexpr const char* coursePopupName = "PopupSelectCourse(Clone)";
    static constexpr std::string_view loginCaption = Translatable("Login");
    static constexpr std::string_view tryingCaption = Translatable("Logging in...");
    static constexpr std::string_view wrongLoginMessage =
        Translatable("Unable to login! Please check your username and password and try again.");
    // The account LoginTest types: the build settings ZIMBLY_TEST_LOGIN_USERNAME and
    // ZIMBLY_TEST_LOGIN_PASSWORD, empty by default (then the test login does nothing).
    static const std::string testUsername;
    static const std::string testPassword;

    ObjectRef<InputField> inputUsername;
    ObjectRef<InputField> inputPassword;
    ObjectRef<Text> textErrorMessage;
    // Unset: the first text among the button's children.
    ObjectRef<Text> loginButtonText;
    int schoolID = 0;
    ObjectRef<MenuButton> loginButton;
    bool isTryingToLogIn = false;
    int loadedLevelId = 1;
    int courseID = 0;
    // The screen's alert: called with each login failure after it is shown in textErrorMessage,
    // and with "" when a shown failure is cleared.
    std::function<void(const std::string& message)> showError;

    void Launch();
    void LoginTest();
    void ClearErrorMessage();
    void StartGame();
    void GetLevelData(int cid);

    void NewsSuccess(const std::vector<std::string>& datas);
    void NewsError(const std::string& errorMessage);
    void LoginSuccess(const std::vector<std::string>& datas);
    void LoginError(const std::string& errorMessage);
    void GetFromServer();
    void GetFromServer_Success(const std::vector<std::string>& datas);
    void GetFromServer_Error(const std::string& errorMessage);
    void GetLevelDataSuccess(const std::vector<std::string>& datas);
    void GetLevelDataError(const std::string& errorMessage);
    void GetProgressSuccess(const std::vector<std::string>& datas);
    void GetProgressError(const std::string& errorMessage);

protected:
    void Start() override;

private:
    void SetButtonState(bool trying);
    void OpenCoursePopup();
    // Where the flow goes once the results are merged.
    void EndLoginFlow();
};

// One button of the course popup: chooses its course for the level list. At school 68 only
// courses 2 and 3 are offered; the others hide themselves.
class CourseSelect : public Component {
public:
    static constexpr int restrictedSchool = 68;

    int courseID = 1;
    ObjectRef<LoginScript> loginScript;

    void SelectCourse();

protected:
    void Start() override;
};

}  // namespace zimbly
