#include "school_server/SchoolService.h"

#include "game_state/LevelRecords.h"
#include "game_state/ProgressRecords.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/TeacherStore.h"

#include "SchoolClient.h"
#include "StorageBackends.h"

namespace zimbly::school {
namespace {

using testing::BackendTest;
using testing::Fields;
using testing::Outcome;
using testing::SchoolClient;
using KeystileAsset::Keystile_Manager;

constexpr Seconds t0 = 1'700'000'000;

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

// A result record as the finish detector uploads it.
Keystile_Manager::Values Upload(std::string level, std::string moves, std::string score, std::string course = "2") {
    return {level, "Program=W,1,W,1-Function=", moves, "1", "1", score, "12.5", "Linux", "0.1.0", course};
}

class SchoolServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = std::make_unique<SchoolStore>(*db);
        ASSERT_TRUE(InstallBuiltinCourses(*store, t0).ok());
        hill = *store->AddSchool("Hill", t0);
        vale = *store->AddSchool("Vale", t0);
        classA = *store->AddClass(hill, "Year 3", 2, t0);
        classB = *store->AddClass(vale, "Year 5", 3, t0);
        Add("ann", Role::Student, classA, std::nullopt);
        Add("vic", Role::Student, classB, std::nullopt);
        Add("tess", Role::Teacher, std::nullopt, hill);
        Add("adam", Role::Admin, std::nullopt, hill);

        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [this] { return clock; };
        service = std::make_unique<SchoolService>(*store, Key(), settings);
        client = std::make_unique<SchoolClient>(Key().PublicCertificate());
        client->UseService(*service);
    }
    void TearDown() override {
        client.reset();
        service.reset();
        store.reset();
        BackendTest::TearDown();
    }

    void Add(const std::string& name, Role role, std::optional<std::int64_t> classId, std::optional<std::int64_t> school) {
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        User u;
        u.username = name;
        u.role = role;
        u.email = name + "@hill.example";
        u.forename = name;
        u.surname = "S";
        u.classId = classId;
        u.schoolId = school;
        u.passwordHash = *hasher.Hash(PasswordHasher::ClientForm(name + "-Pass"));
        u.registered = t0 - 86400;
        ASSERT_TRUE(store->AddUser(u).ok());
    }
    Outcome LogIn(const std::string& name) {
        Outcome login = client->Login(name, name + "-Pass");
        EXPECT_TRUE(login.fields) << name << " " << login.Text();
        return login;
    }

    Seconds clock = t0;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolClient> client;
    std::int64_t hill = 0, vale = 0, classA = 0, classB = 0;
};

TEST_P(SchoolServiceTest, APupilLogsInLoadsTheCourseAndKeepsEveryResult) {
    Outcome login = LogIn("Ann");  // typed with a capital, as a child may
    ASSERT_TRUE(login.fields);
    ASSERT_EQ(login.fields->size(), 8u);
    EXPECT_EQ(login.fields->at(1).size(), 64u);  // 256 random bits
    EXPECT_EQ(login.fields->at(2), "Student");
    EXPECT_EQ(login.fields->at(3), "ann@hill.example");
    EXPECT_EQ(login.fields->at(4), "2023-11-13 22:13:20");
    EXPECT_EQ(login.fields->at(5), "");  // no connection before
    EXPECT_EQ(login.fields->at(7), std::to_string(hill));

    Outcome data = client->Execute("GetData", {"0.1.0"});
    ASSERT_TRUE(data.fields) << data.Text();
    EXPECT_EQ(*data.fields, (Fields{"Position", "", ""}));

    // The class's course, read by the game's own parser.
    Outcome levels = client->Execute("GetLevelData", {"0", "0.1.0", "Student", ""});
    ASSERT_TRUE(levels.fields) << levels.Text();
    LevelList list;
    std::vector<TopicData> topics;
    ASSERT_TRUE(GetLevelDataSuccess(std::span<const std::string>(*levels.fields), 0, list, topics).ok());
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list[1]->LevelFilename, "Sampler-Forward-Demo");

    for (const auto& values : {Upload("132", "4", "200"), Upload("132", "4", "300"), Upload("136", "3", "100")}) {
        Outcome sent = client->Execute("SendProgressData", values);
        ASSERT_TRUE(sent.fields) << sent.Text();
    }
    Outcome progress = client->Execute("GetProgressData", {"0.1.0", ""});
    ASSERT_TRUE(progress.fields) << progress.Text();
    ASSERT_EQ(progress.fields->size(), 4u);
    EXPECT_EQ(progress.fields->at(1), std::to_string(classA) + "|132|Program=W,1,W,1-Function=|4|1|1|200|12.5");
    auto totals = GetProgressSuccess(std::span<const std::string>(*progress.fields), list);
    ASSERT_TRUE(totals.ok());
    EXPECT_EQ(totals->Points, 400);
    EXPECT_EQ(totals->NumberOfLevelsPlayed, 2);

    Outcome position = client->Execute("SendData", {"136", "", ""});
    ASSERT_TRUE(position.fields) << position.Text();
    EXPECT_EQ(client->Execute("GetData", {"0.1.0"}).fields->at(1), "136");

    // The next login brings a new session and names the one before.
    clock += 3600;
    Outcome again = LogIn("ann");
    EXPECT_NE(again.fields->at(1), login.fields->at(1));
    EXPECT_EQ(again.fields->at(5), "2023-11-14 22:13:20");
}

TEST_P(SchoolServiceTest, LoginFailuresLookAlikeAndAreSlowedDownForAMinuteAtMost) {
    Outcome wrong = client->Login("ann", "wrong");
    Outcome unknown = client->Login("nobody", "wrong");
    ASSERT_TRUE(wrong.error && unknown.error);
    EXPECT_EQ(*wrong.error, *unknown.error);
    EXPECT_EQ(*wrong.error, SchoolService::wrongLogin);

    client->Login("ann", "wrong");
    client->Login("ann", "wrong");  // three failures now
    Outcome tooSoon = client->Login("ann", "ann-Pass");
    ASSERT_TRUE(tooSoon.error);
    EXPECT_EQ(*tooSoon.error, SchoolService::tooManyLogins);
    clock += 1;
    EXPECT_TRUE(LogIn("ann").fields);  // a success clears the count

    // However many failures, the right password is taken a minute after the last one.
    for (int i = 0; i < 12; ++i) {
        clock += 120;
        client->Login("ann", "wrong");
    }
    clock += 59;
    EXPECT_EQ(client->Login("ann", "ann-Pass").error.value_or(""), SchoolService::tooManyLogins);
    clock += 1;
    EXPECT_TRUE(LogIn("ann").fields);
    // Unknown names are throttled like real ones.
    for (int i = 0; i < 3; ++i) client->Login("ghost", "xyz");
    EXPECT_EQ(client->Login("ghost", "xyz").error.value_or(""), SchoolService::tooManyLogins);
}

// Hashes stored with other limits, as every account made before the limits changed, verify
// with the limits they carry and are stored anew with the server's at the next login.
TEST_P(SchoolServiceTest, OlderHashesVerifyAndAreRehashedAtTheNextLogin) {
    PasswordHasher older(1, {2, 64 * 1024});
    auto ann = *store->FindUserByName("ann");
    const std::string oldHash = *older.Hash(PasswordHasher::ClientForm("ann-Pass"));
    ASSERT_TRUE(store->SetPasswordHash(ann->id, oldHash).ok());
    PasswordHasher current(1, PasswordHasher::Minimal());
    ASSERT_TRUE(current.NeedsRehash(oldHash));

    EXPECT_EQ(client->Login("ann", "wrong").error.value_or(""), SchoolService::wrongLogin);
    EXPECT_EQ((*store->FindUserByName("ann"))->passwordHash, oldHash);  // only a success rehashes
    LogIn("ann");
    const std::string newHash = (*store->FindUserByName("ann"))->passwordHash;
    EXPECT_NE(newHash, oldHash);
    EXPECT_FALSE(current.NeedsRehash(newHash));
    EXPECT_TRUE(current.Verify(newHash, PasswordHasher::ClientForm("ann-Pass")));
    LogIn("ann");
}

// A server at its default cost rehashes what the defaults of earlier versions stored:
// libsodium's interactive 64 MiB and the 19 MiB, 2 passes that followed it.
TEST_P(SchoolServiceTest, FormerDefaultHashesAreRehashedToTheDefaultCost) {
    ServiceSettings settings;
    settings.now = [this] { return clock; };
    SchoolService current(*store, Key(), settings);
    SchoolClient game(Key().PublicCertificate());
    game.UseService(current);
    const PasswordHasher::Cost cost = PasswordHasher::Recommended();
    const std::string form = "$argon2id$v=19$m=" + std::to_string(cost.memoryBytes >> 10) +
                             ",t=" + std::to_string(cost.operations) + ",p=1$";
    const std::int64_t ann = (*store->FindUserByName("ann"))->id;
    for (PasswordHasher::Cost former : {PasswordHasher::Interactive(), PasswordHasher::Cost{2, std::size_t{19} << 20}}) {
        const std::string oldHash = *PasswordHasher(1, former).Hash(PasswordHasher::ClientForm("ann-Pass"));
        ASSERT_TRUE(store->SetPasswordHash(ann, oldHash).ok());
        ASSERT_FALSE(oldHash.starts_with(form)) << oldHash;
        EXPECT_TRUE(game.Login("ann", "ann-Pass").fields) << oldHash;
        const std::string newHash = (*store->FindUserByName("ann"))->passwordHash;
        EXPECT_TRUE(newHash.starts_with(form)) << newHash;
        EXPECT_TRUE(PasswordHasher(1, cost).Verify(newHash, PasswordHasher::ClientForm("ann-Pass")));
        EXPECT_TRUE(game.Login("ann", "ann-Pass").fields);
        EXPECT_EQ((*store->FindUserByName("ann"))->passwordHash, newHash);  // rehashed once only
    }
}

TEST_P(SchoolServiceTest, SessionsEndWhenIdleAndAfterASchoolDay) {
    LogIn("ann");
    clock += 2 * 3600 - 1;
    EXPECT_TRUE(client->Execute("GetData", {"0.1.0"}).fields);
    clock += 2 * 3600 - 1;  // busy, but not idle for two hours
    EXPECT_TRUE(client->Execute("GetData", {"0.1.0"}).fields);
    clock += 2 * 3600;
    Outcome idle = client->Execute("SendData", {"136", "", ""});
    ASSERT_TRUE(idle.error);
    EXPECT_NE(idle.error->find("deconnected"), std::string::npos);

    LogIn("ann");
    for (int hour = 0; hour < 12; ++hour) {
        clock += 3600;
        Outcome kept = client->Execute("GetData", {"0.1.0"});
        if (hour < 11) {
            EXPECT_TRUE(kept.fields) << hour;
        } else {
            EXPECT_NE(kept.error.value_or("").find("deconnected"), std::string::npos);
        }
    }
}

TEST_P(SchoolServiceTest, EveryActionChecksTheCallersRole) {
    LogIn("ann");
    for (const auto& [action, values] : std::vector<std::pair<std::string, Keystile_Manager::Values>>{
             {"UpdateSolutionData", {"132", "Program=W,1-Function=", "1"}},
             {"UpdateCameraData", {"132", "2"}},
             {"RegisterStudent", {"", "newpupil", PasswordHasher::ClientForm("x1x"), "New", "Pupil", std::to_string(classA)}},
             {"CreateTables", {}},
             {"BanUser", {"vic"}}}) {
        Outcome refused = client->Execute(action, values);
        EXPECT_TRUE(refused.error && refused.error->starts_with("ERROR: ")) << action;
    }

    LogIn("adam");
    ASSERT_TRUE(client->Execute("UpdateSolutionData", {"132", "Program=W,1,W,1,W,1-Function=", "3"}).fields);
    ASSERT_TRUE(client->Execute("UpdateCameraData", {"132", "2"}).fields);
    auto course = *store->GetCourse(2);
    auto level = ParseLevelRecord(course->records[1], LevelRecordForm::Server);
    EXPECT_EQ(level->OfficialSolution, "Program=W,1,W,1,W,1-Function=");
    EXPECT_EQ(level->MovesTarget, 3);
    EXPECT_EQ(level->Camera, 2);
    EXPECT_TRUE(client->Execute("UpdateCameraData", {"99999", "2"}).error);

    // A teacher registers pupils into the classes of the teacher's own school only.
    LogIn("tess");
    const std::string sent = PasswordHasher::ClientForm("Start-123");
    Outcome registered = client->Execute("RegisterStudent", {"t+abcx@hill.example", "AbcX", sent, " Abc ", "Xyz", std::to_string(classA)});
    ASSERT_TRUE(registered.fields) << registered.Text();
    Outcome taken = client->Execute("RegisterStudent", {"", "abcx", sent, "Abc", "Xyz", std::to_string(classA)});
    ASSERT_TRUE(taken.error);
    EXPECT_NE(taken.error->find("ERROR"), std::string::npos);  // the game then tries abcx2
    EXPECT_TRUE(client->Execute("RegisterStudent", {"", "abcy", sent, "A", "Y", std::to_string(classB)}).error);
    auto pupil = *store->FindUserByName("abcx");
    ASSERT_TRUE(pupil.has_value());
    EXPECT_EQ(pupil->forename, "Abc");
    EXPECT_EQ(pupil->schoolId, hill);
    Outcome newLogin = client->Login("abcx", "start123");
    ASSERT_TRUE(newLogin.fields) << newLogin.Text();
    EXPECT_EQ(newLogin.fields->at(2), "Student");
}

TEST_P(SchoolServiceTest, PupilsAreRegisteredOnlyIntoAClassOfTheRegisteringStaffsOwnSchool) {
    Add("olga", Role::Owner, std::nullopt, hill);
    Add("tom", Role::Teacher, std::nullopt, std::nullopt);  // a teacher the technician gave no school
    Add("root", Role::Admin, std::nullopt, std::nullopt);   // the server's own administrator
    const std::string sent = PasswordHasher::ClientForm("Start-123");
    int n = 0;
    for (const auto& [who, classId, allowed] : std::vector<std::tuple<std::string, std::int64_t, bool>>{
             {"olga", classA, true}, {"olga", classB, false}, {"tom", classA, false},
             {"root", classA, true}, {"root", classB, true}, {"tess", 99999, false}}) {
        LogIn(who);
        const std::string name = "pupil" + std::to_string(++n);
        Outcome outcome = client->Execute("RegisterStudent", {"", name, sent, "P", "Q", std::to_string(classId)});
        EXPECT_EQ(outcome.fields.has_value(), allowed) << who << " " << classId << " " << outcome.Text();
        EXPECT_EQ(store->FindUserByName(name)->has_value(), allowed) << who;
        if (allowed) {
            EXPECT_TRUE(client->Login(name, "start-123").fields) << name;
        }
    }
}

TEST_P(SchoolServiceTest, APupilSeesOnlyOwnResults) {
    LogIn("vic");
    ASSERT_TRUE(client->Execute("SendProgressData", Upload("252", "4", "300", "3")).fields);
    LogIn("ann");
    ASSERT_TRUE(client->Execute("SendProgressData", Upload("132", "4", "300")).fields);
    for (const std::string course : {"", "2", "3"}) {
        Outcome progress = client->Execute("GetProgressData", {"0.1.0", course});
        ASSERT_TRUE(progress.fields) << progress.Text();
        for (std::size_t i = 1; i < progress.fields->size(); ++i) {
            EXPECT_EQ(progress.fields->at(i).find("|252|"), std::string::npos) << course;
        }
    }
    EXPECT_EQ(store->ResultsOf((*store->FindUserByName("vic"))->id)->size(), 1u);
}

TEST_P(SchoolServiceTest, BadRequestsAreRefusedWithoutHarm) {
    // A recorded login played again: the key set opened a session once already.
    LogIn("ann");
    const HttpForm recorded = client->Http().Requests().back().form;
    const std::string replayed = service->Handle(recorded);
    EXPECT_TRUE(replayed.starts_with("ERROR: ")) << replayed;

    const HttpForm good = client->Http().Requests().back().form;
    auto without = [&](std::string_view dropped, std::optional<std::string> replacement = std::nullopt) {
        HttpForm form;
        for (const auto& [name, value] : good.Fields()) {
            if (name != dropped) {
                form.AddField(name, value);
            } else if (replacement) {
                form.AddField(name, *replacement);
            }
        }
        return form;
    };
    for (const HttpForm& form : {without("Action"), without("EncryptedInfo"), without("AESKeys"),
                                 without("AESKeys", "bm90IGEga2V5"), without("EncryptedInfo", "AAAA"),
                                 without("Action", std::string(1000, 'A')), HttpForm{}}) {
        const std::string body = service->Handle(form);
        EXPECT_TRUE(body.starts_with("ERROR: ")) << body;
    }
    HttpForm unknownSession;
    unknownSession.AddField("Action", "GetData");
    unknownSession.AddField("SID", std::string(64, 'a'));
    unknownSession.AddField("EncryptedInfo", "AAAA");
    EXPECT_NE(service->Handle(unknownSession).find("deconnected"), std::string::npos);

    // A result that would break the progress records, or is not a result at all.
    LogIn("ann");
    for (const auto& values : {Keystile_Manager::Values{"132", "Program=W|1", "4", "1", "1", "300"},
                               Keystile_Manager::Values{"132", "P", "four", "1", "1", "300"},
                               Keystile_Manager::Values{"132", "P", "4", "1", "1", "301"},
                               Keystile_Manager::Values{"4242", "P", "4", "1", "1", "300"}}) {
        EXPECT_TRUE(client->Execute("SendProgressData", values).error);
    }
    // The game's test upload: six values.
    EXPECT_TRUE(client->Execute("SendProgressData", {"132", "F,L,F,F,L,L,P", "4", "0", "1", "0"}).fields);
}

// Several server processes behind one address: a login made on one is known to the other.
TEST_P(SchoolServiceTest, ServersOnOneDatabaseShareTheSessions) {
    auto otherDb = scratch->Open();
    ASSERT_TRUE(otherDb);
    SchoolStore otherStore(*otherDb);
    ServiceSettings settings;
    settings.passwordCost = PasswordHasher::Minimal();
    settings.now = [this] { return clock; };
    SchoolService other(otherStore, Key(), settings);

    LogIn("ann");
    client->UseService(other);
    Outcome saved = client->Execute("SendData", {"137", "", ""});
    ASSERT_TRUE(saved.fields) << saved.Text();
    client->UseService(*service);
    EXPECT_EQ(client->Execute("GetData", {"0.1.0"}).fields->at(1), "137");
}

// What a teacher sets for a class reaches its pupils and no one else: the allowance as field 2 of
// GetData, a locked topic as its first record not enabled, an opened one enabled.
TEST_P(SchoolServiceTest, AClassesAllowanceAndTopicsReachItsPupils) {
    TeacherStore teacher(*store);
    ASSERT_TRUE(teacher.SetOneStarAllowance(classA, 2).ok());
    // Topics 10 and 20 of the easy course, which the built-in course opens whole.
    ASSERT_TRUE(teacher.SetClassTopics(classA, 2, {{10, false}, {20, true}}).ok());
    EXPECT_FALSE(teacher.SetOneStarAllowance(classA, -1).ok());

    auto levelsOf = [&](const std::string& name) {
        LogIn(name);
        Outcome data = client->Execute("GetData", {"0.1.0"});
        Outcome levels = client->Execute("GetLevelData", {"0", "0.1.0", "Student", ""});
        EXPECT_TRUE(data.fields && levels.fields) << data.Text() << levels.Text();
        LevelList list;
        std::vector<TopicData> topics;
        EXPECT_TRUE(GetLevelDataSuccess(std::span<const std::string>(*levels.fields), 0, list, topics).ok());
        return std::pair{data.fields->at(2), std::move(list)};
    };
    auto [allowance, list] = levelsOf("ann");
    EXPECT_EQ(allowance, "2");
    ASSERT_EQ(list.size(), 25u);
    EXPECT_FALSE(list[0]->Enabled);  // topic 10 locked
    EXPECT_TRUE(list[1]->Enabled);   // the course's own flag on a later record of the topic stays
    EXPECT_TRUE(list[5]->Enabled);   // topic 20 opened
    EXPECT_TRUE(list[10]->Enabled);  // topic 30 as the course has it

    // Another class, of the same course, keeps the course's flags and the game's allowance.
    const std::int64_t classC = *store->AddClass(hill, "Year 4", 2, t0);
    ASSERT_TRUE(teacher.SetClassTopics(classC, 3, {{10, false}}).ok());  // of another course: no effect
    Add("cal", Role::Student, classC, std::nullopt);
    auto [otherAllowance, other] = levelsOf("cal");
    EXPECT_EQ(otherAllowance, "");
    EXPECT_TRUE(other[0]->Enabled);
    EXPECT_TRUE(other[5]->Enabled);
}

// Every attempt is kept up to the newest few per pupil and level, and the best among those
// trimmed away is kept too, so that the game's merge still finds it.
TEST_P(SchoolServiceTest, AttemptsAreKeptUpToALimitWithTheBestAlwaysKept) {
    LogIn("ann");
    ASSERT_TRUE(client->Execute("SendProgressData", Upload("132", "4", "300")).fields);
    for (int i = 0; i < SchoolStore::attemptsKept + 5; ++i) {
        ASSERT_TRUE(client->Execute("SendProgressData", Upload("132", std::to_string(5 + i), "100")).fields);
    }
    ASSERT_TRUE(client->Execute("SendProgressData", Upload("136", "3", "200")).fields);
    const std::int64_t ann = (*store->FindUserByName("ann"))->id;
    auto attempts = TeacherStore(*store).Attempts(ann, 132);
    ASSERT_TRUE(attempts.ok());
    ASSERT_EQ(attempts->size(), static_cast<std::size_t>(SchoolStore::attemptsKept + 1));
    EXPECT_EQ(attempts->front().score, 100);  // newest first
    EXPECT_EQ(attempts->back().score, 300);   // the best, oldest of all, kept
    EXPECT_EQ(TeacherStore(*store).Attempts(ann)->size(), static_cast<std::size_t>(SchoolStore::attemptsKept + 2));
}

// The guess of where the cat stops: sent as an eleventh text after the ten every server reads,
// stored with the attempt, and absent (an older game, or no guess) stored as no guess.
TEST_P(SchoolServiceTest, AnAttemptKeepsWhetherThePupilsGuessWasRight) {
    LogIn("ann");
    for (const char* guess : {"1", "0", "maybe"}) {
        Keystile_Manager::Values values = Upload("132", "4", "300");
        values.push_back(guess);
        ASSERT_TRUE(client->Execute("SendProgressData", values).fields) << guess;
    }
    ASSERT_TRUE(client->Execute("SendProgressData", Upload("132", "4", "300")).fields);
    const std::int64_t ann = (*store->FindUserByName("ann"))->id;
    auto attempts = TeacherStore(*store).Attempts(ann, 132);
    ASSERT_TRUE(attempts.ok());
    ASSERT_EQ(attempts->size(), 4u);
    // Newest first: no eleventh text, an unreadable one, wrong, right.
    EXPECT_EQ((*attempts)[0].predictionRight, std::nullopt);
    EXPECT_EQ((*attempts)[1].predictionRight, std::nullopt);
    EXPECT_EQ((*attempts)[2].predictionRight, false);
    EXPECT_EQ((*attempts)[3].predictionRight, true);
}

// A teacher's choice of the topics whose levels ask for a guess reaches the class's pupils as
// the records' field 18; topics without a choice keep the game's own.
TEST_P(SchoolServiceTest, AClassesGuessingTopicsReachItsPupils) {
    TeacherStore teacher(*store);
    ASSERT_TRUE(teacher.SetClassPredictions(classA, 2, {{10, false}, {30, true}}).ok());
    LogIn("ann");
    Outcome levels = client->Execute("GetLevelData", {"0", "0.1.0", "Student", ""});
    ASSERT_TRUE(levels.fields) << levels.Text();
    LevelList list;
    std::vector<TopicData> topics;
    ASSERT_TRUE(GetLevelDataSuccess(std::span<const std::string>(*levels.fields), 0, list, topics).ok());
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list[1]->PredictStop, false);  // topic 10, every record of it
    EXPECT_FALSE(AsksToPredictStop(*list[4]));
    EXPECT_EQ(list[5]->PredictStop, std::nullopt);  // topic 20: the game's own (it asks)
    EXPECT_TRUE(AsksToPredictStop(*list[6]));
    EXPECT_TRUE(AsksToPredictStop(*list[12]));  // topic 30, which would not ask by itself
    EXPECT_FALSE(AsksToPredictStop(*list[16]));  // topic 40 as the game has it
    EXPECT_TRUE(list[1]->Enabled) << "the other fields as they were";
}

ZIMBLY_ON_BOTH_BACKENDS(SchoolServiceTest);

}  // namespace
}  // namespace zimbly::school
