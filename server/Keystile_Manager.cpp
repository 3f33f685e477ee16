#include "server/Keystile_Manager.h"

#include "engine/CharConv.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextUtilities.h"
#include "engine/http/Http.h"
#include "server/Cryptography.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Security.h"

#include <charconv>

namespace zimbly::KeystileAsset {

namespace {

using S = Keystile_Security;

void Wipe(std::string& secret) {
    SecureWipe(secret.data(), secret.size());
    secret.clear();
}

// Lengths count characters, not bytes: every byte that does not continue a UTF-8 sequence.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

bool ValidMail(std::string_view mail) { return CharacterCount(mail) >= 3 && mail.find('@') != std::string_view::npos; }

std::string DecimalText(double value) {
    char text[32];
    const auto [end, error] = FloatToChars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

bool ContainsErrorWord(std::string_view body) {
    for (std::string_view word : {"ERROR", "Error", "error"}) {
        if (body.find(word) != std::string_view::npos) return true;
    }
    return false;
}

// A server text quoted in the log: a huge body must not flood it.
std::string Quoted(std::string_view text) {
    constexpr std::size_t limit = 1000;
    if (text.size() <= limit) return std::string(text);
    return std::string(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " characters)";
}

bool SameSecret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytesInConstantTime(a.data(), b.data(), a.size());
}

void CallError(const Keystile_Manager::ErrorCallback& methodForError, std::string_view message) {
    if (methodForError) methodForError(std::string(message));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life.

void Keystile_Manager::Awake() { Keystile::SetManager(this); }

void Keystile_Manager::OnDestroy() {
    if (Keystile::Manager() == this) Keystile::SetManager(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The operations. Each check is the first that fails, in the order the package lists them.

void Keystile_Manager::CreateTables(SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    Send("CreateTables", std::move(methodForSuccess), std::move(methodForError), {});
}

void Keystile_Manager::News(SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    Send("News", std::move(methodForSuccess), std::move(methodForError), {});
}

void Keystile_Manager::Login(std::string_view username, std::string_view password, SuccessCallback methodForSuccess,
                             ErrorCallback methodForError) {
    if (username.empty() || password.empty()) return CallError(methodForError, "Please fill all the fields to log in.");
    if (CharacterCount(username) < 3) return CallError(methodForError, "Username must be at least 3 characters long.");
    if (CharacterCount(password) < 3) return CallError(methodForError, "Password must be at least 3 characters long.");
    Send("Login", std::move(methodForSuccess), std::move(methodForError),
         {std::string(username), std::string(password)}, 1);
}

void Keystile_Manager::Register(std::string_view username, std::string_view mail, std::string_view password,
                                SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (username.empty() || mail.empty() || password.empty()) {
        return CallError(methodForError, "Please fill all the fields to register.");
    }
    if (CharacterCount(username) < 3) return CallError(methodForError, "Your username must be at least 3 characters long.");
    if (!ValidMail(mail)) return CallError(methodForError, "Your email address is not valid.");
    if (CharacterCount(password) < 3) return CallError(methodForError, "Your password must be at least 3 characters long.");
    Send("Register", std::move(methodForSuccess), std::move(methodForError),
         {std::string(mail), std::string(username), std::string(password)}, 2);
}

void Keystile_Manager::Modify(std::string_view username, std::string_view mail, std::string_view password,
                              SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (!Keystile::Session().LoggedIn) return CallError(methodForError, notLoggedIn);
    if (username.empty() || mail.empty() || password.empty()) {
        return CallError(methodForError, "Please fill all the fields to modify your account.");
    }
    if (CharacterCount(username) < 3) return CallError(methodForError, "Username must be at least 3 characters long.");
    if (!ValidMail(mail)) return CallError(methodForError, "Email address is not valid.");
    if (CharacterCount(password) < 3) return CallError(methodForError, "Password must be at least 3 characters long.");
    Send("Modify", std::move(methodForSuccess), std::move(methodForError),
         {std::string(mail), std::string(username), std::string(password)}, 2);
}

void Keystile_Manager::Notice(SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (!Keystile::Session().LoggedIn) return CallError(methodForError, notLoggedIn);
    Send("Notice", std::move(methodForSuccess), std::move(methodForError), {});
}

void Keystile_Manager::Forgot(std::string_view mail, SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (mail.empty()) return CallError(methodForError, "Please fill all the fields to generate a new password.");
    if (!ValidMail(mail)) return CallError(methodForError, "Email address is not valid.");
    Send("Forgot", std::move(methodForSuccess), std::move(methodForError), {std::string(mail)});
}

void Keystile_Manager::GetAchievements(SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (!Keystile::Session().LoggedIn) return CallError(methodForError, notLoggedIn);
    Send("Achievements", std::move(methodForSuccess), std::move(methodForError), {});
}

void Keystile_Manager::UpdateAchievement(std::string_view achievementName, double percent,
                                         SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (!Keystile::Session().LoggedIn) return CallError(methodForError, notLoggedIn);
    if (achievementName.empty()) {
        return CallError(methodForError, "Please set the name of the achievement you want to unlock.");
    }
    Send("UnlockAchievement", std::move(methodForSuccess), std::move(methodForError),
         {std::string(achievementName), DecimalText(percent)});
}

void Keystile_Manager::Report(std::string_view message, std::string_view screenshot, SuccessCallback methodForSuccess,
                              ErrorCallback methodForError) {
    if (!Keystile::Session().LoggedIn) return CallError(methodForError, notLoggedIn);
    if (CharacterCount(message) < 3) return CallError(methodForError, "Please explain the situation to report an abuse.");
    if (screenshot.empty()) return CallError(methodForError, "No screenshot taken.");
    Send("Report", std::move(methodForSuccess), std::move(methodForError),
         {std::string(message), std::string(screenshot)});
}

namespace {
// The two checks of every administrators' action; the error text of the first that fails, or "".
std::string_view AdministratorRefusal() {
    const Keystile_Session& session = Keystile::Session();
    if (!session.LoggedIn) return Keystile_Manager::notLoggedIn;
    if (session.Role != Keystile_UserRole::Admin) return Keystile_Manager::notAdmin;
    return "";
}
}  // namespace

void Keystile_Manager::ReportsList(SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("Administration", std::move(methodForSuccess), std::move(methodForError), {});
}

void Keystile_Manager::GetScreenshot(std::string_view reportId, SuccessCallback methodForSuccess,
                                     ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("GetScreenshot", std::move(methodForSuccess), std::move(methodForError), {std::string(reportId)});
}

void Keystile_Manager::SaveReportsList(Values datas, SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("SaveAdministration", std::move(methodForSuccess), std::move(methodForError), std::move(datas));
}

void Keystile_Manager::AddNew(std::string_view newTitle, std::string_view newText, SuccessCallback methodForSuccess,
                              ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("AddNew", std::move(methodForSuccess), std::move(methodForError),
         {std::string(newTitle), std::string(newText)});
}

void Keystile_Manager::BanUser(std::string_view usernameToBan, SuccessCallback methodForSuccess,
                               ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("BanUser", std::move(methodForSuccess), std::move(methodForError), {std::string(usernameToBan)});
}

void Keystile_Manager::UnBanUser(std::string_view usernameToUnBan, SuccessCallback methodForSuccess,
                                 ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    Send("UnBanUser", std::move(methodForSuccess), std::move(methodForError), {std::string(usernameToUnBan)});
}

void Keystile_Manager::ChangeUserRole(std::string_view username, Keystile_UserRole role,
                                      SuccessCallback methodForSuccess, ErrorCallback methodForError) {
    if (auto refusal = AdministratorRefusal(); !refusal.empty()) return CallError(methodForError, refusal);
    std::string roleName = std::to_string(static_cast<std::int32_t>(role));
    for (const auto& [name, member] : EnumMembersOf(role)) {
        if (member == role) roleName = name;
    }
    Send("ChangeUserRole", std::move(methodForSuccess), std::move(methodForError),
         {std::string(username), std::move(roleName)});
}

void Keystile_Manager::ExecuteOnServer(std::string action, SuccessCallback methodForSuccess,
                                       ErrorCallback methodForError, Values datas,
                                       std::optional<std::size_t> passwordAt) {
    Send(std::move(action), std::move(methodForSuccess), std::move(methodForError), std::move(datas), passwordAt);
}

void Keystile_Manager::Send(std::string action, SuccessCallback methodForResult, ErrorCallback methodForError,
                            Values infoToEncrypt, std::optional<std::size_t> passwordAt) {
    // A routine cannot run on an inactive or destroyed object; the caller must still hear of it.
    if (IsDestroyed() || !gameObject().ActiveInHierarchy()) {
        Log::Error("Keystile_Manager: the action \"" + action + "\" was not sent: the request component is not active");
        return CallError(methodForError, notActive);
    }
    StartRoutine(createForm(std::move(action), std::move(methodForResult), std::move(methodForError),
                            std::move(infoToEncrypt), passwordAt));
}

// ---------------------------------------------------------------------------------------------
// The request.

std::string Keystile_Manager::PayloadText(const Values& values) {
    std::string payload;
    for (const auto& value : values) {
        if (value) payload += *value;
        payload += S::separator;
    }
    return payload;
}

namespace {

// "EncryptedInfo": the payload text and the token, Rijndael-encrypted; the values are wiped.
Result<std::string> EncryptedInfo(Keystile_Manager::Values& values, const std::string& token) {
    std::string payload = Keystile_Manager::PayloadText(values);
    for (auto& value : values) {
        if (value) Wipe(*value);
    }
    payload += token;
    Result<std::string> encrypted = S::AES_encrypt(payload);
    Wipe(payload);
    return encrypted;
}

}  // namespace

Routine Keystile_Manager::createForm(std::string action, SuccessCallback methodForResult, ErrorCallback methodForError,
                                     Values infoToEncrypt, std::optional<std::size_t> passwordAt) {
    // Building and sending: runs at once, inside the operation that started the request, where
    // the platform's cryptography answers at once (OpenSSL); the browser's answers in a later
    // frame, and the routine waits for it without holding the frame.
    if (action.empty()) {
        Log::Error("createForm: No action has been set.");
        co_return;
    }
    if (passwordAt && *passwordAt < infoToEncrypt.size() && infoToEncrypt[*passwordAt]) {
        std::string& password = *infoToEncrypt[*passwordAt];
        Later<std::string> hashed = S::hashLater(password);
        Wipe(password);
        if (!hashed.Ready()) co_await WaitUntil([&hashed] { return hashed.Ready(); });
        password = std::move(*hashed.Get());
    }
    // A value holding a marker would pose as several values (or, once the server removes every
    // "<ENC_END>", join into a separator), so the server would read fields the caller never gave.
    for (const auto& value : infoToEncrypt) {
        if (value && (value->find(S::separator) != std::string::npos || value->find(S::endMarker) != std::string::npos)) {
            Log::Error("createForm: a value of the action \"" + action + "\" holds \"" + std::string(S::separator) +
                       "\" or \"" + std::string(S::endMarker) + "\"; the request was not sent");
            CallError(methodForError, reservedText);
            co_return;
        }
    }

    Keystile_Session& session = Keystile::Session();
    HttpForm form;
    std::optional<Result<std::string>> encrypted;
    form.AddField("Action", action);
    form.AddField("GameName", Keystile_LocalSettings::GameName);
    form.AddField("GameVersion", Keystile_LocalSettings::GameVersion);
    if (session.LoggedIn) {
        if (session.Session_id.empty()) Log::Error("ERROR, createForm: Keystile_Session.session_id is empty.");
        form.AddField("SID", session.Session_id);
    } else {
        // Every logged-out request carries a new key set, sealed with the server's public key.
        const Status prepared = S::PrepareSecurityInformation();
        const bool keySetMade = !session.AES_Key.empty() && !session.AES_IV.empty() && !session.Session_token.empty();
        Later<std::string> sealed = Later<std::string>::Now(Result<std::string>::Failure("no key set"));
        if (prepared) {
            std::string keySet = session.AES_Key + std::string(S::separator) + session.AES_IV;
            sealed = S::RSA_encryptLater(keySet);
            Wipe(keySet);
        }
        // The values are sealed under this request's key set before any wait: another request
        // made meanwhile replaces the session's.
        encrypted = EncryptedInfo(infoToEncrypt, session.Session_token);
        if (!sealed.Ready()) co_await WaitUntil([&sealed] { return sealed.Ready(); });
        Result<std::string>& aesKeys = sealed.Get();
        if (!aesKeys) {
            Log::Error("createForm: the action \"" + action + "\" was not sent: " +
                       (keySetMade ? "the school server's public key is missing or unusable"
                                   : "no key set could be made"));
            CallError(methodForError, keySetMade ? noServerKey : noSecureConnection);
            co_return;
        }
        form.AddField("AESKeys", std::move(*aesKeys));
        form.AddField("NotConnectedYet", "true");
    }

    if (!encrypted) encrypted = EncryptedInfo(infoToEncrypt, session.Session_token);
    if (!*encrypted) {
        Log::Error("createForm: the action \"" + action + "\" was not sent: its values could not be encrypted");
        CallError(methodForError, noSecureConnection);
        co_return;
    }
    form.AddField("EncryptedInfo", std::move(**encrypted));

    HttpRequest request = Http::Post(Keystile_LocalSettings::RequestURL(), std::move(form));
    co_await WaitUntil([&request] { return request.IsDone(); });

    // Reading the answer: a later frame, once the exchange has been handed over.
    const HttpAnswer& answer = request.Answer();
    if (!answer.ok()) {
        std::string reason = answer.error;
        // A key file with a fingerprint belongs to a server that speaks https, and localhost is
        // spoken to in plain http: what comes back from that pairing says nothing of the cause.
        if (!Keystile_LocalSettings::PinnedPublicKey.empty() && Helpers::GetHttpType() == "http://") {
            reason += " (the game speaks plain http to localhost, but the key file is that of a server with a "
                      "certificate: give its address, such as 127.0.0.1, in place of localhost)";
        }
        request = HttpRequest();
        Log::Error(reason);
        Log::Error("Check the school server's address: URLtoDomain and URLtoServer of Keystile_LocalSettings in "
                   "the game, and the address the server is set up for. " + reason);
        CallError(methodForError, std::string(serverCantBeReached) + reason);
        co_return;
    }
    const std::string body = answer.body;
    request = HttpRequest();
    if (ContainsErrorWord(body)) {
        CallError(methodForError, body);
        co_return;
    }
    std::optional<std::vector<std::string>> pieces = readServerDatas(body);
    if (!pieces) {
        CallError(methodForError, tokensDontMatch);
        co_return;
    }
    pieces->pop_back();  // the token
    if (methodForResult) methodForResult(*pieces);
}

std::optional<std::vector<std::string>> Keystile_Manager::readServerDatas(std::string_view encryptedData) {
    const Keystile_Session& session = Keystile::Session();
    if (encryptedData.empty()) {
        Log::Error("readServerDatas: the server's answer is empty");
        return std::nullopt;
    }
    // A session without a key set (logged out since the request left) cannot check any answer.
    if (session.AES_Key.empty() || session.AES_IV.empty() || session.Session_token.empty()) {
        Log::Error("Disconnected.");
        return std::nullopt;
    }
    const std::size_t first = encryptedData.find(S::delimitor);
    if (first == std::string_view::npos) {
        Log::Error("The server's answer does not contains any encryption delimitor, the server's answer is [" +
                   Quoted(encryptedData) + "]");
        return std::nullopt;
    }
    std::string_view encrypted = encryptedData.substr(first + S::delimitor.size());
    encrypted = encrypted.substr(0, encrypted.find(S::delimitor));

    // AES_decrypt logs why a part does not decrypt (not Base64, wrong key, bad padding).
    Result<std::string> decrypted = S::AES_decrypt(encrypted);
    if (!decrypted) return std::nullopt;
    std::vector<std::string> pieces = Split(*decrypted, S::separator);
    Wipe(*decrypted);
    if (pieces.empty() || !SameSecret(pieces.back(), session.Session_token)) {
        Log::Error(std::string(tokensDontMatch));
        for (std::string& piece : pieces) Wipe(piece);
        return std::nullopt;
    }
    return pieces;
}

}  // namespace zimbly::KeystileAsset
