#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Routine.h"
#include "server/Keystile_UserRole.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly::KeystileAsset {

// The one way to talk to the school server. A caller names an action, gives its values and two
// callbacks; the manager packs the values into one encrypted form field, posts the form to
// Keystile_LocalSettings::RequestURL(), waits for the answer without blocking the frame, checks
// and decrypts it and calls back on the game thread, in a later frame:
//   success: the answer's fields, index 0 first, without the session token;
//   error:   one text: a refused check (called at once, before the operation returns, and
//            nothing is sent), "Server can't be reached: " + the transport's reason, a body
//            holding "ERROR", "Error" or "error" as it is, or "Session tokens don't match!".
// Each request is a routine of this component: when the component goes (scene change), its
// unfinished requests end without calling either callback.
//
// THE FORM, fields in this order: "Action", "GameName", "GameVersion", then "SID" when the
// session is logged in, else "AESKeys" (the RSA encryption of a new key set) and "NotConnectedYet"
// = "true"; then "EncryptedInfo": each value followed by "<DATA_SEPARATOR>", then the session
// token, Rijndael-encrypted (see Keystile_Security). THE ANSWER: any text, "<ENCRYPTED_DATA_DELIMITOR>",
// the encrypted fields each followed by "<DATA_SEPARATOR>", then the token.
class Keystile_Manager : public Component {
public:
    using SuccessCallback = std::function<void(const std::vector<std::string>& datas)>;
    using ErrorCallback = std::function<void(const std::string& errorMessage)>;
    // The values of a request; a missing value (std::nullopt) is sent as an empty piece.
    using Values = std::vector<std::optional<std::string>>;

    static constexpr std::string_view notLoggedIn = "You must login before calling this action.";
    static constexpr std::string_view notAdmin = "Only administrators get execute this action.";
    static constexpr std::string_view tokensDontMatch = "Session tokens don't match!";
    static constexpr std::string_view serverCantBeReached = "Server can't be reached: ";
    // When the school server's public key is missing or unusable nothing can be sent safely.
    static constexpr std::string_view noServerKey =
        "The game has no usable key for the school server (PublicCertificate), so nothing was sent. "
        "Please ask your school's administrator to install the key that the school server made.";
    static constexpr std::string_view noSecureConnection =
        "The game could not prepare a secure connection to the school server, so nothing was sent.";
    static constexpr std::string_view reservedText =
        "A value of this request holds a text that the school protocol reserves, so nothing was sent.";
    static constexpr std::string_view notActive = "The request component is not active, so nothing was sent.";

    // The operations of the accounts package; each checks its preconditions in order (the
    // first failure calls methodForError at once with its text) and then starts one request.
    void CreateTables(SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void News(SuccessCallback methodForSuccess, ErrorCallback methodForError);
    // Sends the user name and the SHA-256 of the password (Keystile_Security::hash).
    void Login(std::string_view username, std::string_view password, SuccessCallback methodForSuccess,
               ErrorCallback methodForError);
    void Register(std::string_view username, std::string_view mail, std::string_view password,
                  SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void Modify(std::string_view username, std::string_view mail, std::string_view password,
                SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void Notice(SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void Forgot(std::string_view mail, SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void GetAchievements(SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void UpdateAchievement(std::string_view achievementName, double percent, SuccessCallback methodForSuccess,
                           ErrorCallback methodForError);
    void Report(std::string_view message, std::string_view screenshot, SuccessCallback methodForSuccess,
                ErrorCallback methodForError);
    // Administrators only, like the five after it.
    void ReportsList(SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void GetScreenshot(std::string_view reportId, SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void SaveReportsList(Values datas, SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void AddNew(std::string_view newTitle, std::string_view newText, SuccessCallback methodForSuccess,
                ErrorCallback methodForError);
    void BanUser(std::string_view usernameToBan, SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void UnBanUser(std::string_view usernameToUnBan, SuccessCallback methodForSuccess, ErrorCallback methodForError);
    void ChangeUserRole(std::string_view username, Keystile_UserRole role, SuccessCallback methodForSuccess,
                        ErrorCallback methodForError);

    // What the game's callers use: any action with its values as given, no checks. The value at
    // `passwordAt`, when given, is a password: it goes as its hash (Keystile_Security::hash),
    // made where the platform makes it, later in the browser. Callers that send a password give
    // it so rather than hashing it themselves, which the browser cannot do at once.
    void ExecuteOnServer(std::string action, SuccessCallback methodForSuccess, ErrorCallback methodForError,
                         Values datas, std::optional<std::size_t> passwordAt = std::nullopt);

    // An answer body as the list of its pieces, the session token last; nothing when the body is
    // empty, the session has no key set ("Disconnected."), the delimiter is missing, the encrypted
    // part does not decrypt, or the token does not match. Each reason is logged (never the
    // decrypted text); callers report all of them as "Session tokens don't match!".
    static std::optional<std::vector<std::string>> readServerDatas(std::string_view encryptedData);

    // The payload text of a request: every value followed by "<DATA_SEPARATOR>".
    static std::string PayloadText(const Values& values);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Checks that this component can run a request, then starts createForm.
    // The value at passwordAt is a password: it travels as its hash (Keystile_Security::hash).
    void Send(std::string action, SuccessCallback methodForResult, ErrorCallback methodForError, Values infoToEncrypt,
              std::optional<std::size_t> passwordAt = std::nullopt);
    // The request: build and post the form, then (in a later frame) read the answer.
    Routine createForm(std::string action, SuccessCallback methodForResult, ErrorCallback methodForError,
                       Values infoToEncrypt, std::optional<std::size_t> passwordAt);
};

// A callback that calls `method` of `target` while the target lives and does nothing once it is
// gone, for handlers on components that may go before their answer arrives:
//     manager->ExecuteOnServer("GetData", CallbackOn(*this, &LoginScript::GetFromServer_Success), ...);
template <typename T, typename... Args>
std::function<void(Args...)> CallbackOn(T& target, void (T::*method)(Args...)) {
    return [handle = ObjectRef<T>(target), method](Args... args) {
        if (T* alive = handle.Get()) (alive->*method)(std::forward<Args>(args)...);
    };
}

}  // namespace zimbly::KeystileAsset
