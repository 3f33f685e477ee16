/*
 * Times the steps that can limit the server, one after another, with the school's own key,
 * password hash and database. The steps share the first pupil, and the last one needs the school's
 * server running, because `client` logs in as that pupil before its forms are built. A step that
 * fails ends the measurement with its message, so a returned SingleCosts has all its figures
 * filled in.
 */
#include "bench/school_server/load/SingleCosts.h"

#include "school_server/AdminCommands.h"
#include "server/Keystile_Security.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zimbly::school::load {

namespace {

using KeystileAsset::Keystile_Security;

// Runs `step` a few times untimed (the first commits also grow the new database's files), then
// until `count` runs or `budgetSeconds` have passed (at least once); milliseconds per run.
template <typename Step>
Result<double> TimePerRun(int count, double budgetSeconds, Step step, int warmUp = 0) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < warmUp; ++i) {
        if (Status ran = step(); !ran) return Result<double>::Failure(ran.error());
    }
    const auto start = Clock::now();
    int runs = 0;
    while (runs < count) {
        if (Status ran = step(); !ran) return Result<double>::Failure(ran.error());
        ++runs;
        // The budget is checked after a run, so a slow step may overrun it but `runs` is at least
        // 1 for the division; `count` must be 1 or more for the same reason. With a budget of 0.5
        // s and steps of 200 ms, three runs are made and 600 / 3 gives 200 ms.
        if (std::chrono::duration<double>(Clock::now() - start).count() > budgetSeconds) break;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

}  // namespace

Result<SingleCosts> MeasureSingleCosts(LoadSchool& school, LoadClient& client,
                                       const std::function<LoadClient::Values(long)>& upload) {
    using R = Result<SingleCosts>;
    SingleCosts costs;

    // A login's sealed key set, made as the clients make it.
    std::string aesKey, aesIv;
    if (!Keystile_Security::generateAESkeyAndIV(aesKey, aesIv)) return R::Failure("no key set could be made");
    auto sealed = Keystile_Security::RSA_encrypt(aesKey + std::string(Keystile_Security::separator) + aesIv);
    if (!sealed) return R::Failure("the key set could not be sealed: " + sealed.error());
    // The key set is sealed once, outside the timing, and each run opens the same text, so the
    // figure is the private-key side alone.
    auto rsa = TimePerRun(200, 0.3, [&]() -> Status {
        auto opened = school.Key().Decrypt(*sealed);
        return opened ? Success() : Status::Failure(opened.error());
    });
    if (!rsa) return R::Failure(rsa.error());
    costs.rsaDecryptMs = *rsa;

    const Pupil& pupil = school.Pupils().front();
    auto user = school.Store().FindUserByName(pupil.username);
    if (!user || !user->has_value()) return R::Failure("the first pupil is missing");
    PasswordHasher hasher(school.Settings().concurrentHashes, school.Settings().passwordCost);
    const std::string sent = PasswordHasher::ClientForm(pupil.password);
    auto check = TimePerRun(20, 0.5, [&]() -> Status {
        return hasher.Verify((*user)->passwordHash, sent) ? Success() : Status::Failure("the pupil's password does not verify");
    });
    if (!check) return R::Failure(check.error());
    costs.passwordCheckMs = *check;

    // Measures throughput instead of the time of one check: as many threads as the server allows
    // verify the same hash until a shared end time.
    const int atOnce = school.Settings().concurrentHashes;
    std::atomic<long> checks{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(800);
    std::vector<std::thread> threads;
    for (int t = 0; t < atOnce; ++t) {
        threads.emplace_back([&] {
            while (std::chrono::steady_clock::now() < until) {
                // A wrong answer only sets the flag, which is read after the join, so no thread
                // has to return an error.
                if (!hasher.Verify((*user)->passwordHash, sent)) failed = true;
                ++checks;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    if (failed) return R::Failure("the pupil's password does not verify");
    // A thread starts no check after 800 ms but finishes the one it is in, so the divisor is the
    // time after the joins and not 0.8 s. 40 checks in 0.9 s give about 44 per second.
    costs.passwordChecksPerSecondAtOnce =
        static_cast<double>(checks) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::int64_t level = std::stoll(school.LevelIds().front());
    // Goes straight to the store, past the service and its checks. The 50 at the end of the call
    // are untimed commits made first.
    auto commit = TimePerRun(300, 0.5, [&]() -> Status {
        auto stored = school.Store().AddResult({pupil.id, level, LoadSchool::courseId, "Program=W,1-Function=", 4, 1, 1, 300,
                                                3.5, "Linux", "load", SystemNow()});
        return stored ? Success() : Status::Failure(stored.error());
    }, 50);
    if (!commit) return R::Failure(commit.error());
    costs.resultCommitMs = *commit;

    // New completions handed to the service one after another, made beforehand so that only the
    // server's work is timed.
    if (auto login = client.Login(pupil.username, pupil.password); !login.ok()) return R::Failure(login.error);
    constexpr int uploads = 300, warmUps = 20;
    std::vector<HttpForm> forms;
    // 320 forms cover each call the timer can make: the warm-ups use 0 to 19 and the timed runs at
    // most 20 to 319, so forms[next++] stays in range.
    for (long n = 0; n < uploads + warmUps; ++n) {
        auto form = client.BuildForm("SendProgressData", upload(n));
        if (!form) return R::Failure(form.error());
        forms.push_back(std::move(*form));
    }
    std::size_t next = 0;
    auto handled = TimePerRun(uploads, 0.5, [&]() -> Status {
        const std::string body = school.Service().Handle(forms[next++]);
        // The service reports a refusal in the body and not through a Status. Without this test,
        // refused uploads would be timed as if they had been handled.
        return body.starts_with("ERROR") ? Status::Failure("the service refused the upload: " + body) : Success();
    }, warmUps);
    if (!handled) return R::Failure(handled.error());
    costs.uploadThroughServiceMs = *handled;
    return costs;
}

}  // namespace zimbly::school::load
