// What limits the school server: the commit of a result on SQLite with synchronous=FULL, a whole
// logged-in upload through the service (decrypt, session, commit, encrypt), and the two costs of
// a login, the RSA private-key operation and the Argon2id check.
#include "engine/Log.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/Database.h"
#include "school_server/PasswordHasher.h"
#include "school_server/Schema.h"
#include "school_server/SchoolService.h"
#include "school_server/SessionManager.h"
#include "server/Base64.h"
#include "server/Keystile.h"
#include "server/Keystile_Security.h"
#include "server/SchoolProtocol.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace zimbly;
using namespace zimbly::school;
namespace Protocol = KeystileAsset::SchoolProtocol;
using KeystileAsset::Keystile_Security;

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(3072).value();
    return key;
}

// A migrated SQLite school in a temporary folder, with one pupil.
struct BenchSchool {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zimbly_bench_school_" + std::to_string(::getpid()));
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::int64_t pupil = 0;

    BenchSchool() {
        Log::SetEcho(false);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        db = std::move(Database::Open((folder / "school.db").string()).value());
        (void)Migrate(*db);
        store = std::make_unique<SchoolStore>(*db);
        (void)InstallBuiltinCourses(*store, 0);
        const auto school = store->AddSchool("Bench", 0).value();
        const auto klass = store->AddClass(school, "Class", 2, 0).value();
        User u;
        u.username = "pupil";
        u.classId = klass;
        u.passwordHash = "$argon2id$unused";
        pupil = store->AddUser(u).value();
    }
    ~BenchSchool() {
        store.reset();
        db.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_SqliteResultCommit(benchmark::State& state) {
    BenchSchool school;
    for (auto _ : state) {
        auto id = school.store->AddResult({school.pupil, 132, 2, "Program=W,1-Function=", 4, 1, 1, 300, 3.5, "Linux", "1", 0});
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteResultCommit)->Unit(benchmark::kMicrosecond);

void BM_LoggedInUploadThroughTheService(benchmark::State& state) {
    BenchSchool school;
    ServiceSettings settings;
    settings.now = [] { return Seconds{1'700'000'000}; };
    SchoolService service(*school.store, Key(), settings);
    std::vector<std::uint8_t> bytes(32, 7);
    const std::string aesKey = KeystileAsset::Base64Encode(bytes);
    const std::string aesIv = aesKey;
    const std::string token = Keystile_Security::randomString(Keystile_Security::tokenSize).value();
    SessionManager sessions(*school.store);
    const std::string sid = sessions.Start(school.pupil, aesKey, aesIv, token, 1'700'000'000).value();
    auto keySet = Protocol::KeySet::FromBase64(aesKey, aesIv).value();
    // Each iteration is a new completion (its own time): a repeated request is stored once.
    long n = 0;
    auto next = [&] {
        std::string payload;
        const std::string time = std::to_string(++n) + ".5";
        for (std::string_view v : {"132", "Program=W,1,W,1-Function=", "4", "1", "1", "300", time.c_str(), "Linux", "1.0", "2"}) {
            payload += std::string(v) + std::string(Keystile_Security::separator);
        }
        HttpForm form;
        form.AddField("Action", "SendProgressData");
        form.AddField("GameName", "Zimbly");
        form.AddField("GameVersion", "1.0");
        form.AddField("SID", sid);
        form.AddField("EncryptedInfo", keySet.Encrypt(payload + token));
        return form;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const HttpForm form = next();
        state.ResumeTiming();
        std::string body = service.Handle(form);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoggedInUploadThroughTheService)->Unit(benchmark::kMicrosecond);

void BM_LoginKeySetDecryption(benchmark::State& state) {
    const std::string certificate = Key().PublicCertificate();
    const auto at = certificate.find(Keystile_Security::certificateSeparator);
    auto& session = KeystileAsset::Keystile::Session();
    session.PublicModulus = certificate.substr(0, at);
    session.PublicExponent = certificate.substr(at + Keystile_Security::certificateSeparator.size());
    const std::string sealed = Keystile_Security::RSA_encrypt("key<DATA_SEPARATOR>iv").value();
    for (auto _ : state) {
        auto opened = Key().Decrypt(sealed);
        benchmark::DoNotOptimize(opened);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginKeySetDecryption)->Unit(benchmark::kMicrosecond);

// One password check at the limits stored passwords get now, and at the ones they had before.
void BM_LoginPasswordCheck(benchmark::State& state, PasswordHasher::Cost cost) {
    PasswordHasher hasher(1, cost);
    const std::string sent = PasswordHasher::ClientForm("secret");
    const std::string stored = hasher.Hash(sent).value();
    for (auto _ : state) benchmark::DoNotOptimize(hasher.Verify(stored, sent));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_LoginPasswordCheck, Recommended, PasswordHasher::Recommended())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoginPasswordCheck, Interactive, PasswordHasher::Interactive())->Unit(benchmark::kMillisecond);

}  // namespace
