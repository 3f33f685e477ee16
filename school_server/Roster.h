#pragma once

#include "game_state/ClassList.h"
#include "school_server/SchoolStore.h"

#include <string>
#include <vector>

namespace zimbly::school {

// A pupil as a class list or the add form gives them, with the user name the game's class
// administration would give (forename and the surname's initial, filtered, lower case, 2, 3...
// appended while the name is taken by any account or by a pupil earlier in the same list).
struct RosterPupil {
    std::string forename;
    std::string surname;
    int line = 0;
    std::string username;
};

struct RosterSkip {
    std::string forename;
    std::string surname;
    int line = 0;
    std::string reason;
};

struct RosterPlan {
    std::vector<RosterPupil> pupils;
    std::vector<RosterSkip> skipped;
};

// One account made: its user and the password for its card (kept nowhere else).
struct NewAccount {
    User user;
    std::string password;
};

// The class roster's changes, each one transaction, over either backend.
class Roster {
public:
    // More than a school's year group, so that an import stays a few seconds of hashing.
    static constexpr std::size_t maximumPupils = 200;

    explicit Roster(SchoolStore& store) : db(store.Db()) {}

    // Why a pupil of these names cannot be made ("no surname", ...), or "" when one can.
    static std::string Unusable(const std::string& forename, const std::string& surname);

    // What an import would make of `pupils` against the accounts there are now.
    Result<RosterPlan> Preview(const std::vector<ClassList::Pupil>& pupils);

    // Makes one pupil account per entry of `pupils` in the class, all or none, each with the
    // password at the same position (`hashes`: their stored forms). The user names are
    // derived again here, against the accounts there are when it runs; a pupil's e-mail
    // address sub-addresses `teacherEmail` as the game's does. Fails without making any when a
    // pupil is unusable.
    Result<std::vector<User>> Create(std::int64_t classId, const std::vector<ClassList::Pupil>& pupils,
                                     const std::vector<std::string>& hashes, const std::string& teacherEmail, Seconds now);

    // A pupil's new stored password; every session of the pupil ends with the old one.
    Status ResetPassword(std::int64_t userId, const std::string& passwordHash);

    // Moves a pupil into another class of the same school; the pupil's course is the new class's.
    Status Move(std::int64_t userId, std::int64_t classId);

private:
    Database& db;
};

}  // namespace zimbly::school
