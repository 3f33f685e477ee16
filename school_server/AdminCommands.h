#pragma once

#include "school_server/PasswordHasher.h"
#include "school_server/SchoolStore.h"

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace zimbly::school {

// Where a command reads and writes, and what it takes from the machine; the tests replace each.
struct AdminContext {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    std::function<Seconds()> now;
    PasswordHasher::Cost passwordCost = PasswordHasher::Recommended();
};

// The current time in seconds since 1970 (UTC).
Seconds SystemNow();

// Runs one `zimbly-school-server` command: args[0] is the command's name, the rest its
// arguments. Every command has --help. An error is one line on `err`
// ("zimbly-school-server add-class: no school 9") and a non-zero result: 2 for a command line
// that cannot be read, 1 for a command that could not be done.
int RunAdminCommand(std::span<const std::string> args, AdminContext& context);

}  // namespace zimbly::school
