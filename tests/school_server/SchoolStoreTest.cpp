#include "school_server/SchoolStore.h"

#include "StorageBackends.h"

#include <algorithm>
#include <functional>
#include <set>

namespace zimbly::school {
namespace {

using testing::BackendTest;

constexpr Seconds t0 = 1'700'000'000;

std::string Record(int levelId, int courseId) {
    return std::to_string(levelId) + "|10|Sampler-Forward-Demo|Level 1|Tutorial|4|W||Topic|Program=W,1-Function=|1|" +
           std::to_string(courseId) + "|0|D1E7C1|D0D98A|527B51|0|1";
}

class SchoolStoreTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = std::make_unique<SchoolStore>(*db);
        ASSERT_TRUE(store->PutCourse({2, "Easy", {Record(131, 2), Record(132, 2)}}, false, t0).ok());
        school = *store->AddSchool("Hill Primary", t0);
        otherSchool = *store->AddSchool("Vale School", t0);
        classA = *store->AddClass(school, "Year 3", 2, t0);
        classB = *store->AddClass(school, "Year 4", std::nullopt, t0);
    }

    std::int64_t Pupil(const std::string& name, std::int64_t classId) {
        User u;
        u.username = name;
        u.role = Role::Student;
        u.email = name + "@example.org";
        u.forename = name;
        u.surname = "S";
        u.classId = classId;
        u.passwordHash = "$argon2id$stand-in";
        u.registered = t0;
        auto id = store->AddUser(u);
        EXPECT_TRUE(id.ok()) << id.error();
        return id ? *id : 0;
    }

    StoredResult Result(std::int64_t user, std::int64_t level, std::int64_t score, Seconds at) {
        return StoredResult{user, level, 2, "Program=W,1-Function=", 4, 1, 1, score, 12.5f, "Linux", "1.0", at};
    }

    std::unique_ptr<SchoolStore> store;
    std::int64_t school = 0, otherSchool = 0, classA = 0, classB = 0;
};

TEST_P(SchoolStoreTest, SchoolsAndClassesRefuseDuplicatesAndUnknownReferences) {
    EXPECT_FALSE(store->AddSchool("Hill Primary", t0).ok());
    auto duplicate = store->AddClass(school, "Year 3", std::nullopt, t0);
    ASSERT_FALSE(duplicate.ok());
    EXPECT_NE(duplicate.error().find("Year 3"), std::string::npos);
    EXPECT_TRUE(store->AddClass(otherSchool, "Year 3", std::nullopt, t0).ok());  // same name, other school
    EXPECT_EQ(store->AddClass(9999, "X", std::nullopt, t0).error(), "no school 9999");
    EXPECT_EQ(store->AddClass(school, "Y", 77, t0).error(), "no course 77");

    Pupil("ann", classA);
    auto classes = store->ListClasses(school);
    ASSERT_TRUE(classes.ok());
    ASSERT_EQ(classes->size(), 2u);
    EXPECT_EQ((*classes)[0].name, "Year 3");
    EXPECT_EQ((*classes)[0].pupils, 1);
    EXPECT_EQ((*classes)[0].courseId, 2);
    EXPECT_EQ((*classes)[0].schoolName, "Hill Primary");
    EXPECT_FALSE((*classes)[1].courseId.has_value());
    EXPECT_EQ(store->ListClasses()->size(), 3u);
}

TEST_P(SchoolStoreTest, UsersKeepEveryFieldAndTheirNamesAreUnique) {
    User teacher;
    teacher.username = "mrs.khan";
    teacher.role = Role::Teacher;
    teacher.email = "khan@example.org";
    teacher.forename = "Amira";
    teacher.surname = "Khan";
    teacher.schoolId = school;
    teacher.passwordHash = "$argon2id$x";
    teacher.registered = t0;
    teacher.minutesPlayed = 12.25;
    teacher.oneStarAllowance = 3;
    auto id = store->AddUser(teacher);
    ASSERT_TRUE(id.ok()) << id.error();
    auto found = store->FindUserByName("mrs.khan");
    ASSERT_TRUE(found.ok() && found->has_value());
    User& u = **found;
    EXPECT_EQ(u.id, *id);
    EXPECT_EQ(u.role, Role::Teacher);
    EXPECT_EQ(u.email, "khan@example.org");
    EXPECT_EQ(u.surname, "Khan");
    EXPECT_EQ(u.schoolId, school);
    EXPECT_FALSE(u.classId.has_value());
    EXPECT_DOUBLE_EQ(u.minutesPlayed, 12.25);
    EXPECT_EQ(u.oneStarAllowance, 3);
    EXPECT_FALSE(u.lastConnection.has_value());
    EXPECT_FALSE(u.lastLevel.has_value());

    EXPECT_EQ(store->AddUser(teacher).error(), "the user name mrs.khan is taken");
    EXPECT_FALSE(store->FindUserByName("nobody")->has_value());

    // A pupil takes the school of the class; a class of another school is refused.
    const std::int64_t ann = Pupil("ann", classA);
    EXPECT_EQ((*store->FindUser(ann))->schoolId, school);
    User stray = u;
    stray.username = "stray";
    stray.schoolId = otherSchool;
    stray.classId = classA;
    EXPECT_FALSE(store->AddUser(stray).ok());
}

TEST_P(SchoolStoreTest, LoginsAndPositionsAreStamped) {
    const std::int64_t ann = Pupil("ann", classA);
    auto first = store->RecordLogin(ann, t0 + 10);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->has_value());
    auto second = store->RecordLogin(ann, t0 + 20);
    EXPECT_EQ(**second, t0 + 10);
    EXPECT_EQ((*store->FindUser(ann))->lastConnection, t0 + 20);

    ASSERT_TRUE(store->SavePosition(ann, 136, t0 + 30).ok());
    ASSERT_TRUE(store->SavePosition(ann, 137, t0 + 40).ok());
    EXPECT_EQ((*store->FindUser(ann))->lastLevel, 137);
    EXPECT_FALSE(store->SavePosition(4242, 1, t0).ok());
    ASSERT_TRUE(store->AddMinutesPlayed(ann, 1.5).ok());
    EXPECT_DOUBLE_EQ((*store->FindUser(ann))->minutesPlayed, 1.5);
}

TEST_P(SchoolStoreTest, EveryResultIsKeptAndTheReportCountsTheBestOfEachLevel) {
    const std::int64_t ann = Pupil("ann", classA);
    const std::int64_t bob = Pupil("bob", classA);
    for (const StoredResult& r : {Result(ann, 131, 200, t0), Result(ann, 131, 300, t0 + 1), Result(ann, 131, 100, t0 + 2),
                                  Result(ann, 132, 100, t0 + 3)}) {
        ASSERT_TRUE(store->AddResult(r).ok());
    }
    StoredResult otherCourse = Result(ann, 251, 300, t0 + 4);
    otherCourse.courseId = 3;
    ASSERT_TRUE(store->AddResult(otherCourse).ok());

    auto all = store->ResultsOf(ann);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 5u);
    EXPECT_EQ((*all)[1].score, 300);
    EXPECT_EQ((*all)[1].uploaded, t0 + 1);
    EXPECT_EQ((*all)[1].solution, "Program=W,1-Function=");
    EXPECT_DOUBLE_EQ((*all)[1].timeTaken, 12.5);
    EXPECT_EQ(store->ResultsOf(ann, 2)->size(), 4u);
    EXPECT_TRUE(store->ResultsOf(bob)->empty());

    auto report = store->ClassProgress(classA);
    ASSERT_TRUE(report.ok()) << report.error();
    ASSERT_EQ(report->size(), 2u);
    const PupilProgress& a = (*report)[0].username == "ann" ? (*report)[0] : (*report)[1];
    EXPECT_EQ(a.levelsPlayed, 3);
    EXPECT_EQ(a.stars, 3 + 1 + 3);
    EXPECT_EQ(store->ClassProgress(9999).error(), "no class 9999");
}

// Of a pupil's attempts on a level the newest attemptsKept stay, and the best (highest score,
// among three stars the fewest moves, then the first received) wherever it lies. Checked after
// every upload across the limit, for bests among the newest, older than all of them, and moving.
TEST_P(SchoolStoreTest, AttemptsAreTrimmedToTheNewestAndTheBestAcrossTheLimit) {
    constexpr int kept = static_cast<int>(SchoolStore::attemptsKept);
    struct Attempt {
        std::int64_t score, moves;
    };
    struct Case {
        const char* name;
        std::function<Attempt(int)> attempt;  // the n-th upload, from 0
    };
    const std::vector<Case> cases = {
        {"best first, older than the newest", [](int n) { return n == 0 ? Attempt{300, 4} : Attempt{100, 9}; }},
        {"best among the newest", [=](int n) { return n == kept - 5 ? Attempt{300, 4} : Attempt{100, 9}; }},
        {"all equal: the first received", [](int) { return Attempt{200, 9}; }},
        {"three stars: fewer moves, then the first",
         [](int n) { return n == 0 ? Attempt{300, 6} : n == 2 || n == 3 ? Attempt{300, 5} : Attempt{300, 7}; }},
        {"the best moves later", [=](int n) { return Attempt{n == 1 ? 200 : n == kept + 1 ? 300 : 100, 9}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t pupil = Pupil(std::string("p") + std::to_string(&c - cases.data()), classA);
        // Another level of the same pupil, which the trim must leave alone.
        StoredResult elsewhere = Result(pupil, 132, 100, t0);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->AddResultOnce(elsewhere, c.name + std::to_string(i)).ok());
        struct Sent {
            std::int64_t id;
            Attempt attempt;
        };
        std::vector<Sent> sent;
        for (int n = 0; n < kept + 4; ++n) {
            StoredResult r = Result(pupil, 131, c.attempt(n).score, t0 + n);
            r.moves = c.attempt(n).moves;
            auto id = store->AddResultOnce(r, std::string(c.name) + "/" + std::to_string(n));
            ASSERT_TRUE(id.ok() && id->has_value()) << n;
            sent.push_back({**id, c.attempt(n)});

            std::set<std::int64_t> expected;
            for (std::size_t i = sent.size() > kept ? sent.size() - kept : 0; i < sent.size(); ++i) expected.insert(sent[i].id);
            const Sent* best = &sent.front();
            for (const Sent& s : sent) {
                const bool better = s.attempt.score > best->attempt.score ||
                                    (s.attempt.score == 300 && best->attempt.score == 300 && s.attempt.moves < best->attempt.moves);
                if (better) best = &s;
            }
            expected.insert(best->id);
            std::set<std::int64_t> stored;
            Status read = db->Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
                auto rows = sql.Query("SELECT id FROM results WHERE user_id = ? AND level_id = 131", {pupil});
                if (!rows) return Status::Failure(rows.error());
                for (const SqlRow& row : *rows) stored.insert(row.Int(0));
                return Success();
            });
            ASSERT_TRUE(read.ok()) << read.error();
            ASSERT_EQ(stored, expected) << "after upload " << n;
        }
        auto all = store->ResultsOf(pupil);
        ASSERT_TRUE(all.ok());
        EXPECT_EQ(std::count_if(all->begin(), all->end(), [](const StoredResult& r) { return r.levelId == 132; }), 3);
    }
}

TEST_P(SchoolStoreTest, DeletingAClassRemovesItsPupilsAndWhatTheyStoredOnly) {
    const std::int64_t ann = Pupil("ann", classA);
    const std::int64_t cat = Pupil("cat", classB);
    ASSERT_TRUE(store->AddResult(Result(ann, 131, 300, t0)).ok());
    ASSERT_TRUE(store->AddResult(Result(cat, 131, 300, t0)).ok());
    ASSERT_TRUE(store->SavePosition(ann, 131, t0).ok());
    ASSERT_TRUE(store->CreateSession({"h-ann", ann, "k", "iv", "tok", t0, t0}).ok());

    auto removed = store->DeleteClass(classA);
    ASSERT_TRUE(removed.ok()) << removed.error();
    EXPECT_EQ(removed->pupils, 1);
    EXPECT_EQ(removed->results, 1);
    EXPECT_FALSE(store->FindUser(ann)->has_value());
    EXPECT_TRUE(store->ResultsOf(ann)->empty());
    EXPECT_FALSE(store->FindSession("h-ann")->has_value());
    EXPECT_FALSE(store->FindClass(classA)->has_value());
    EXPECT_EQ(store->ResultsOf(cat)->size(), 1u);
    EXPECT_EQ(store->DeleteClass(classA).error(), "no class " + std::to_string(classA));
}

TEST_P(SchoolStoreTest, CoursesKeepTheirOrderAndAreReplacedOnlyWhenAsked) {
    auto course = store->GetCourse(2);
    ASSERT_TRUE(course.ok() && course->has_value());
    EXPECT_EQ((*course)->name, "Easy");
    EXPECT_EQ((*course)->records, (std::vector<std::string>{Record(131, 2), Record(132, 2)}));

    Status again = store->PutCourse({2, "Easy 2", {Record(140, 2)}}, false, t0);
    EXPECT_FALSE(again.ok());
    EXPECT_EQ((*store->GetCourse(2))->records.size(), 2u);
    ASSERT_TRUE(store->PutCourse({2, "Easy 2", {Record(140, 2), Record(139, 2), Record(138, 2)}}, true, t0).ok());
    auto replaced = *store->GetCourse(2);
    EXPECT_EQ(replaced->name, "Easy 2");
    EXPECT_EQ(replaced->records.front(), Record(140, 2));
    EXPECT_EQ(replaced->records.back(), Record(138, 2));
    EXPECT_FALSE(store->GetCourse(5)->has_value());
    auto list = store->ListCourses();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().levels, 3);

    // An administrator's correction rewrites one field of the record and nothing else.
    auto changed = store->UpdateLevelFields(139, {{9, "Program=W,1,W,1-Function="}});
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(*changed, 1);
    const std::string expected = Record(139, 2).replace(Record(139, 2).find("Program=W,1-Function="),
                                                        std::string("Program=W,1-Function=").size(),
                                                        "Program=W,1,W,1-Function=");
    EXPECT_EQ((*store->GetCourse(2))->records[1], expected);
    EXPECT_FALSE(store->UpdateLevelFields(139, {{9, "a|b"}}).ok());
    EXPECT_TRUE(*store->LevelExists(139));
    EXPECT_FALSE(*store->LevelExists(131));
}

TEST_P(SchoolStoreTest, SessionsAreFoundTouchedAndExpired) {
    const std::int64_t ann = Pupil("ann", classA);
    ASSERT_TRUE(store->CreateSession({"old", ann, "k1", "v1", "t1", t0, t0}).ok());
    ASSERT_TRUE(store->CreateSession({"new", ann, "k2", "v2", "t2", t0 + 100, t0 + 100}).ok());
    auto found = store->FindSession("new");
    ASSERT_TRUE(found.ok() && found->has_value());
    EXPECT_EQ((*found)->aesKey, "k2");
    EXPECT_EQ((*found)->token, "t2");
    EXPECT_EQ((*found)->userId, ann);
    ASSERT_TRUE(store->TouchSession("new", t0 + 500).ok());
    EXPECT_EQ((*store->FindSession("new"))->lastSeen, t0 + 500);

    auto expired = store->DeleteExpiredSessions(t0 + 50, t0 - 1);
    EXPECT_EQ(*expired, 1);
    EXPECT_FALSE(store->FindSession("old")->has_value());
    ASSERT_TRUE(store->DeleteSession("new").ok());
    EXPECT_FALSE(store->FindSession("new")->has_value());
}

ZIMBLY_ON_BOTH_BACKENDS(SchoolStoreTest);

}  // namespace
}  // namespace zimbly::school
