#pragma once

#include "bench/school_server/load/LoadClient.h"
#include "bench/school_server/load/LoadSchool.h"
#include "engine/Result.h"

#include <functional>

namespace zimbly::school::load {

// The cost of each step that may limit a phase, measured one at a time on this machine with
// the school's own key, password cost and database, so that a phase's rate can be set beside
// what each step alone would allow.
struct SingleCosts {
    double rsaDecryptMs = 0;    // the server's private-key operation on a login's "AESKeys"
    double passwordCheckMs = 0; // one Argon2id verification of a pupil's stored hash
    // Checks per second with as many running at once as the server allows (--max-hashes): each
    // takes its memory limit anew, so they share the memory bus and the page tables.
    double passwordChecksPerSecondAtOnce = 0;
    double resultCommitMs = 0;  // one result stored and committed (SchoolStore::AddResult)
    // One logged-in "SendProgressData" handled by SchoolService without HTTP: decryption, the
    // session, the checks, the commit and the encrypted answer.
    double uploadThroughServiceMs = 0;
};

// Takes about two seconds with the interactive password cost. Adds results for the first pupil,
// and logs `client` in as that pupil; `upload(n)` is the values of the n-th upload, each a new
// completion (the server stores a repeated request once).
Result<SingleCosts> MeasureSingleCosts(LoadSchool& school, LoadClient& client,
                                       const std::function<LoadClient::Values(long)>& upload);

}  // namespace zimbly::school::load
