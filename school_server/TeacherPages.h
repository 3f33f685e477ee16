#pragma once

#include "school_server/SchoolService.h"
#include "school_server/SessionManager.h"

#include <memory>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace zimbly::school {

// The teachers' and administrators' pages under /teacher/, served beside the game's requests:
// login with the account they have, a class at a glance, who needs help, each pupil's attempts,
// the class's course, certificates and the end of the year. Rendered here as plain HTML forms
// that need no script. A login lasts as long as a game's session; its cookie is HttpOnly and
// SameSite=Strict (and Secure over HTTPS), and every form carries the session's token and must
// come from this server's own origin. A class or pupil outside the teacher's school is "not
// found", exactly as one that does not exist.
class TeacherPages {
public:
    static constexpr std::string_view prefix = "/teacher";
    static constexpr std::string_view sessionCookie = "zimbly_teacher";
    static constexpr std::string_view loginCookie = "zimbly_login";

    // `tls`: the server speaks HTTPS itself (a proxy in front says so with X-Forwarded-Proto).
    // `game`: the same server serves the web build, whose replay of an attempt the pupil's page
    // links to ("/?replay=N", which reads /teacher/replay/N).
    TeacherPages(SchoolService& service, bool tls, bool game = false);
    ~TeacherPages();

    // Adds the pages' routes.
    void Register(httplib::Server& server);
    // Whether a request for `path` is one of these pages (which take form posts).
    static bool Handles(std::string_view path);

    // What the roster's forms share between requests: the password hasher and the imports
    // already made, so that a form sent twice (a reload) does not make the pupils twice.
    class Shared;

private:
    SchoolService& service;
    bool tls;
    bool game;
    SessionManager sessions;
    std::unique_ptr<Shared> shared;
};

}  // namespace zimbly::school
