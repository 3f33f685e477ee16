// `zimbly-cli school --server HOST[/PREFIX] [--public-key FILE] [--json] login USER PASSWORD [ACTION...]`:
// logs in to a school server through the game's own request layer, as the login screen does, and
// runs the named actions in the same session. School staff use it to check that a pupil's login
// works; tests and benchmarks use it to drive a server.
#include "apps/zimbly-cli/CliCommand.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "game_state/Helpers.h"
#include "platform/net/CurlHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zimbly::cli {

namespace {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_LocalSettings;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_Security;
using KeystileAsset::Keystile_UserRole;

// Logs in to a school server and runs a list of actions in that session, printing one result for
// each exchange. RunSchool parses the whole command line first, then sets the address and key in
// Keystile_LocalSettings, and only then builds a SchoolSession, which hosts a Keystile_Manager in
// a headless engine. Each request writes its answer into an Outcome through a pair of callbacks,
// while Wait steps the engine until one of them has run. A successful login must pass through
// AcceptLogin before the actions, because the role they send comes from the shared Keystile
// session.
constexpr const char* usage =
    "school --server HOST[/PREFIX] [--public-key FILE] [--json] login USER PASSWORD [get-data] [get-levels [COURSE]]\n"
    "         [get-progress [COURSE]] [send-data LEVELID] [send-result LEVELID PROGRAM MOVES SCORE]   log in to a school\n"
    "         server and run actions (PASSWORD - reads it from standard input; send-result uploads a finished level as\n"
    "         the game does, SCORE 100, 200 or 300)";

// One parsed action. The numeric parts have already passed IsNumber, so the sending loop uses them
// without further checks.
struct Action {
    std::string name;      // as typed: "get-levels"
    std::string argument;  // COURSE or LEVELID, "" when none
    std::vector<std::string> more;  // send-result: PROGRAM, MOVES, SCORE
};

// The result of one exchange. Success is judged by whether `fields` holds a value, even an empty
// list; `answered` only says that a callback has run. After a time-out `answered` stays false,
// `fields` stays empty and `error` is filled in by Wait.
struct Outcome {
    bool answered = false;
    std::optional<std::vector<std::string>> fields;
    std::string error;
};

// Digits only, one to nine of them, so the value stays within 999999999 and fits a 32-bit int. ""
// and "-1" are refused, while "007" passes and is kept as typed, since the text itself is sent.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// As the login screen reads its fields: only ASCII letters, digits, "_" and ".", in lower case.
std::string AsTheLoginScreenReadsIt(const std::string& text) {
    std::string kept = Helpers::RemoveSpecialCharacters(text);
    // The explicit A to Z range keeps the result independent of the locale: "Anna.B" becomes
    // "anna.b".
    std::transform(kept.begin(), kept.end(), kept.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return kept;
}

// Finds the enumerator's name by its value. A value without a named member comes back as its
// number, so the caller still gets some text.
std::string RoleName(Keystile_UserRole role) {
    for (const auto& [name, member] : EnumMembersOf(role)) {
        if (member == role) return std::string(name);
    }
    return std::to_string(static_cast<int>(role));
}

void Print(bool json, const std::string& action, const Outcome& outcome, bool hideSessionId) {
    // A failed outcome has no fields and is treated as an empty list, so the JSON form carries a
    // "fields" array either way.
    std::vector<std::string> fields = outcome.fields.value_or(std::vector<std::string>{});
    // The session id lets anyone who reads it act as the pupil until the session ends.
    if (hideSessionId && fields.size() > 1) fields[1] = "(session id, not shown)";
    if (json) {
        JsonWriter writer;
        writer.BeginObject().Key("action").String(action).Key("ok").Bool(outcome.fields.has_value());
        writer.Key("fields").BeginArray();
        for (const std::string& field : fields) writer.String(field);
        writer.EndArray().Key("error");
        // "error" is null exactly when "ok" is true, so the object has the same keys on success
        // and on failure.
        if (outcome.fields) {
            writer.Null();
        } else {
            writer.String(outcome.error);
        }
        writer.EndObject();
        std::printf("%s\n", writer.Text().c_str());
    } else if (outcome.fields) {
        std::printf("%s: ok, %zu fields\n", action.c_str(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) std::printf("  %zu: %s\n", i, fields[i].c_str());
    } else {
        std::printf("%s: error: %s\n", action.c_str(), outcome.error.c_str());
    }
    // Flushed after each result so that a reader at the other end of a pipe sees it when the
    // action ends, not when the process does.
    std::fflush(stdout);
}

// Owns the HTTP backend and the engine for one run. Nothing moves on by itself: the engine
// advances only when Step is called, so every request made through Manager() has to be followed by
// Wait on its Outcome.
class SchoolSession {
public:
    // `pinnedPublicKey`: the key the server's certificate must have, "" to check it as usual.
    explicit SchoolSession(const std::string& pinnedPublicKey) : http(HttpOptions(pinnedPublicKey)) {
        // The scene consists of a single object that carries the manager component. It is loaded
        // and stepped once here because Manager() dereferences the global manager without a check
        // and so needs it to exist.
        platform.engine().Scenes().Register("School", [](Scene& scene) {
            scene.CreateObject("Keystile")->AddComponent<Keystile_Manager>();
        });
        platform.engine().LoadScene("School");
        platform.Step();
    }

    Keystile_Manager& Manager() { return *Keystile::Manager(); }

    Keystile_Manager::SuccessCallback OnSuccess(Outcome& outcome) {
        // The callback keeps a reference to the Outcome, not a copy, so the Outcome has to live
        // until the exchange has ended. The fields themselves are copied.
        return [&outcome](const std::vector<std::string>& fields) {
            outcome.fields = fields;
            outcome.answered = true;
        };
    }
    Keystile_Manager::ErrorCallback OnError(Outcome& outcome) {
        return [&outcome](const std::string& error) {
            outcome.error = error;
            outcome.answered = true;
        };
    }

    // Frames at about 500 a second until the answer is in; the HTTP backend's own time-out
    // (30 s) ends every exchange well before this limit.
    void Wait(Outcome& outcome) {
        // The steady clock is used so that a change of the system time can neither shorten nor
        // stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
        while (!outcome.answered && std::chrono::steady_clock::now() < deadline) {
            platform.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // `fields` is left empty here, so callers handle a time-out like any other error answer.
        if (!outcome.answered) outcome.error = "no answer within 45 seconds";
    }

private:
    static CurlHttp::Options HttpOptions(const std::string& pinnedPublicKey) {
        CurlHttp::Options options;
        options.pinnedPublicKey = pinnedPublicKey;
        return options;
    }
    // Declared first: it outlives the engine, whose teardown ends the requests.
    CurlHttp http;
    HeadlessPlatform platform;
};

// The session fields the login screen takes from a login answer.
void AcceptLogin(const std::vector<std::string>& fields) {
    auto& session = Keystile::Session();
    // Field 1 is the session id, field 2 the role and fields 3 to 5 the personal details. Every
    // index is checked against the size, because a server may answer with fewer fields.
    session.Session_id = fields.size() > 1 ? fields[1] : "";
    session.LoggedIn = true;
    auto role = Keystile_Security::ToEnum<Keystile_UserRole>(fields.size() > 2 ? fields[2] : "");
    // A missing or unrecognised role falls back to Student, not to a role named by the server but
    // unknown here.
    session.Role = role ? *role : Keystile_UserRole::Student;
    // These three keep their former values when the answer is too short to hold them.
    if (fields.size() > 3) session.Mail = fields[3];
    if (fields.size() > 4) session.RegistrationDate = fields[4];
    if (fields.size() > 5) session.PreviousConnectionDate = fields[5];
}

// Usage mistakes return through UsageError, while a failed preparation, login or action gives
// ExitFailed. The session is opened only after the arguments and the password have been accepted.
int RunSchool(const std::vector<std::string>& args) {
    std::optional<std::string> server, publicKey;
    bool json = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--server" || arg == "--public-key") {
            // The next word is taken as the value whatever it looks like, and the index moves past
            // it so that it is not read again as an argument.
            if (i + 1 >= args.size()) return UsageError("school: " + arg + " needs a value");
            (arg == "--server" ? server : publicKey) = args[++i];
        } else if (arg.rfind("--", 0) == 0) {
            // Only words that begin with two dashes count as options. A single "-" falls through
            // to the positional words, which is what lets it stand for the password.
            return UsageError("school: unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (!server) return UsageError("school: name the server with --server HOST[/PREFIX]");
    // The first three words are "login", USER and PASSWORD, so the actions start at index 3.
    if (positional.size() < 3 || positional[0] != "login") {
        return UsageError("school: give 'login USER PASSWORD' first; usage: " + std::string(usage));
    }
    // All actions are parsed before anything is sent. A typing mistake in the last one therefore
    // stops the command before the server has received the earlier ones.
    std::vector<Action> actions;
    for (std::size_t i = 3; i < positional.size(); ++i) {
        const std::string& name = positional[i];
        const bool next = i + 1 < positional.size();
        if (name == "get-data") {
            actions.push_back({name, "", {}});
        } else if (name == "get-levels" || name == "get-progress") {
            // The optional COURSE is consumed only if the next word is a number. "get-levels 12
            // get-data" gives argument "12" and then a second action; "get-levels get-data" gives
            // an empty argument and leaves get-data for the next turn.
            const bool course = next && IsNumber(positional[i + 1]);
            actions.push_back({name, course ? positional[++i] : "", {}});
        } else if (name == "send-data") {
            if (!next || !IsNumber(positional[i + 1])) return UsageError("school: send-data needs a LEVELID (a number)");
            actions.push_back({name, positional[++i], {}});
        } else if (name == "send-result") {
            // Four more words must follow: with the action at index 3 the list needs at least 8
            // words, since i + 4 is 7. PROGRAM at i + 2 is the one value not checked as a number.
            if (i + 4 >= positional.size() || !IsNumber(positional[i + 1]) || !IsNumber(positional[i + 3]) ||
                !IsNumber(positional[i + 4])) {
                return UsageError("school: send-result needs LEVELID PROGRAM MOVES SCORE");
            }
            // Kept in the order PROGRAM, MOVES, SCORE, which the upload relies on. "send-result 12
            // WWR 3 300" is later sent as 12, WWR, 3, 0, 0, 300, 0, "zimbly-cli", the version and
            // an empty string.
            actions.push_back({name, positional[i + 1], {positional[i + 2], positional[i + 3], positional[i + 4]}});
            i += 4;
        } else {
            return UsageError("school: unknown action '" + name + "'");
        }
    }

    // The address and the key file are set before PrepareSchoolEdition runs, and PinnedPublicKey
    // is read only after it has succeeded. Keep this order when adding settings.
    if (Status set = Keystile_LocalSettings::SetURLtoDomain(*server); !set) return UsageError("school: " + set.error());
    if (publicKey) Keystile_LocalSettings::PublicKeyFile = *publicKey;
    if (Status ready = Keystile_LocalSettings::PrepareSchoolEdition(); !ready) {
        std::fprintf(stderr, "zimbly-cli school: %s\n", ready.error().c_str());
        return ExitFailed;
    }

    std::string password = positional[2];
    // getline is reached only when "-" was typed. The line it reads replaces the dash and then
    // goes through the same filter as a password given as an argument.
    if (password == "-" && !std::getline(std::cin, password)) return UsageError("school: no password on standard input");
    const std::string username = AsTheLoginScreenReadsIt(positional[1]);
    password = AsTheLoginScreenReadsIt(password);

    SchoolSession school(Keystile_LocalSettings::PinnedPublicKey);
    Outcome login;
    school.Manager().Login(username, password, school.OnSuccess(login), school.OnError(login));
    school.Wait(login);
    // The login answer carries the session id in field 1, so this is the one call that asks Print
    // to hide it.
    Print(json, "login", login, true);
    if (!login.fields) return ExitFailed;
    AcceptLogin(*login.fields);

    // A failed action does not stop the ones after it. The flag remembers the failure for the exit
    // code.
    bool failed = false;
    const std::string version = Application::Version();
    // Read after AcceptLogin has stored it. GetLevelData sends it twice: as "1" or "0" for Trial,
    // and by name.
    const Keystile_UserRole role = Keystile::Session().Role;
    for (const Action& action : actions) {
        Outcome outcome;
        auto success = school.OnSuccess(outcome);
        auto error = school.OnError(outcome);
        if (action.name == "get-data") {
            school.Manager().ExecuteOnServer("GetData", success, error, {version});
        } else if (action.name == "get-levels") {
            school.Manager().ExecuteOnServer("GetLevelData", success, error,
                                             {role == Keystile_UserRole::Trial ? "1" : "0", version, RoleName(role),
                                              action.argument});
        } else if (action.name == "get-progress") {
            school.Manager().ExecuteOnServer("GetProgressData", success, error, {version, action.argument});
        } else if (action.name == "send-result") {
            // The ten values of the finish detector's upload; nothing collected, no time taken.
            school.Manager().ExecuteOnServer("SendProgressData", success, error,
                                             {action.argument, action.more[0], action.more[1], "0", "0", action.more[2], "0",
                                              "zimbly-cli", version, ""});
        } else {
            // Only send-data can arrive here, because the parser has refused every unknown name.
            school.Manager().ExecuteOnServer("SendData", success, error, {action.argument, "", ""});
        }
        school.Wait(outcome);
        Print(json, action.name, outcome, false);
        failed = failed || !outcome.fields;
    }
    // The session is global state, so it is cleared once the last action is done. The earlier
    // return after a failed login needs no clearing, as AcceptLogin has not run by then.
    Keystile::Session().ClearSession();
    return failed ? ExitFailed : ExitOk;
}

const CliCommand schoolCommand("school", usage, RunSchool);

}  // namespace

}  // namespace zimbly::cli
