#pragma once

#include "engine/http/HttpForm.h"
#include "school_server/LoginThrottle.h"
#include "school_server/PasswordHasher.h"
#include "school_server/SchoolStore.h"
#include "school_server/ServerKeyFile.h"
#include "school_server/SessionManager.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace zimbly::school {

struct ServiceSettings {
    PasswordHasher::Cost passwordCost = PasswordHasher::Recommended();
    int concurrentHashes = PasswordHasher::DefaultConcurrency();
    std::size_t hashMemoryBytes = PasswordHasher::defaultMemoryBudgetBytes;
    SessionPolicy sessions;
    ThrottlePolicy throttle;
    std::string news = "Welcome to the school server.";
    std::function<Seconds()> now;
    // Called after a result is newly stored (not for a copy of a request), once the store has it:
    // the replays are told there is one to check.
    std::function<void()> resultStored;
};

// The school server's side of the game's protocol, without the HTTP around it: one form post
// in, one answer body out. It reads the request with the private key or the session's key set,
// checks the caller's role for the action, does it (every write committed before the answer)
// and frames the answer fields with the request's key set and token. A refusal is a plain body
// beginning "ERROR: ", which the game hands to its error callback as it is; one for a session
// that has ended contains "deconnected", which the game looks for. Safe to call from many
// threads at once.
//
// Actions: "News" and "Login" without a session; with one "GetData", "GetLevelData",
// "GetProgressData", "SendProgressData", "SendData", "RegisterStudent" (teachers and
// administrators, into classes of their own school) and "UpdateSolutionData",
// "UpdateCameraData" (administrators). The account package's other actions are refused.
class SchoolService {
public:
    // Longest texts accepted in the form, so that a request cannot make the server hold or
    // decrypt more than it needs; the HTTP layer limits the whole body
    // (SchoolHttpServer::maximumBodyBytes).
    static constexpr std::size_t maximumNameBytes = 64;         // Action, GameName, GameVersion
    static constexpr std::size_t maximumKeyFieldBytes = 4096;   // AESKeys, SID
    static constexpr std::size_t maximumTextBytes = 4096;       // one value: a program, a name
    static constexpr std::size_t maximumValues = 32;

    static constexpr std::string_view deconnected = "ERROR: You have been deconnected: please log in again.";
    static constexpr std::string_view wrongLogin = "ERROR: Wrong user name or password.";
    static constexpr std::string_view tooManyLogins =
        "ERROR: Too many failed logins with this user name: please wait a minute and try again.";
    static constexpr std::string_view loginWithSession =
        "ERROR: A login cannot be sent within a session: please log out first.";

    SchoolService(SchoolStore& store, ServerKey key, ServiceSettings settings);

    // The answer body to one request from `clientAddress` (the address failed logins are
    // counted against, with the user name).
    std::string Handle(const HttpForm& form, const std::string& clientAddress = "");

    // The account whose name and password the game's login sends (`clientHash`: the
    // PasswordHasher::ClientForm of the typed password), checked as "Login" checks them, with
    // the same slowing down per name and address; else the refusal ("ERROR: ...").
    Result<User> CheckLogin(const std::string& username, const std::string& clientHash, const std::string& address);

    SchoolStore& Store() { return store; }
    const ServiceSettings& Settings() const { return settings; }
    Seconds Now() const { return settings.now(); }

private:
    struct Caller;
    struct Outcome {
        std::vector<std::string> fields;
        std::string refusal;  // "ERROR: ..." when the action was refused
    };

    Outcome Act(const std::string& action, const std::vector<std::string>& values, Caller& caller);
    Outcome Login(const std::vector<std::string>& values, Caller& caller);
    Outcome GetData(const Caller& caller);
    Outcome GetLevelData(const std::vector<std::string>& values, const User& user);
    Outcome GetProgressData(const std::vector<std::string>& values, const User& user);
    Outcome SendProgressData(const std::vector<std::string>& values, const Caller& caller);
    Outcome SendData(const std::vector<std::string>& values, const User& user);
    Outcome UpdateSolutionData(const std::vector<std::string>& values, const User& user);
    Outcome UpdateCameraData(const std::vector<std::string>& values, const User& user);
    Outcome RegisterStudent(const std::vector<std::string>& values, const User& user);
    // The course a request names ("" for the caller's own), or the refusal.
    Result<Course> ChooseCourse(const std::string& named, const User& user);

    SchoolStore& store;
    ServerKey key;
    ServiceSettings settings;
    PasswordHasher hasher;
    SessionManager sessions;
    LoginThrottle throttle;
    std::atomic<Seconds> nextKeySetForget{0};
};

}  // namespace zimbly::school
