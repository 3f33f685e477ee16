#include "school_server/AdminCommands.h"

#include "engine/FileSystem.h"
#include "school_server/CourseFile.h"
#include "school_server/LoginThrottle.h"

#include "StorageBackends.h"

#include <regex>
#include <sstream>

namespace zimbly::school {
namespace {

using testing::BackendTest;

constexpr Seconds t0 = 1'700'000'000;

class AdminCommandsTest : public BackendTest {
protected:
    struct Outcome {
        int code;
        std::string out;
        std::string err;
    };

    // Runs one command against this test's database and data folder.
    Outcome Command(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--data", folder.Path().string(), "--database", scratch->Location()});
        std::ostringstream out, err;
        std::istringstream in(input);
        AdminContext context{out, err, in, [] { return t0; }, PasswordHasher::Minimal()};
        const int code = RunAdminCommand(args, context);
        return {code, out.str(), err.str()};
    }

    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Outcome init = Command({"init", "--key-bits", "2048"});
        ASSERT_EQ(init.code, 0) << init.err;
        store = std::make_unique<SchoolStore>(*db);
    }

    testing::TemporaryFolder folder;
    std::unique_ptr<SchoolStore> store;
};

TEST_P(AdminCommandsTest, InitMakesTheKeysAndCoursesAndKeepsTheKeyTheSecondTime) {
    const auto certificate = ReadFile(folder.Path() / "PublicCertificate.txt");
    ASSERT_TRUE(certificate.ok());
    EXPECT_NE(certificate->find("<CERTIFICATE_SEPARATOR>"), std::string::npos);
    EXPECT_EQ(store->ListCourses()->size(), 2u);

    Outcome again = Command({"init"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("kept from before"), std::string::npos);
    EXPECT_EQ(*ReadFile(folder.Path() / "PublicCertificate.txt"), *certificate);
    EXPECT_EQ(again.out.find("BEGIN"), std::string::npos);  // the private key is never printed
}

TEST_P(AdminCommandsTest, ASchoolDayOfSetUp) {
    ASSERT_EQ(Command({"add-school", "--name", "Hill Primary"}).out, "School 1: Hill Primary\n");
    ASSERT_EQ(Command({"add-class", "--school", "1", "--name", "Year 3", "--course", "2"}).code, 0);

    // A pupil's user name is made like the game's class registration makes it, and a
    // generated password is printed once; the store holds only its Argon2id hash.
    Outcome ann = Command({"add-pupil", "--class", "1", "--forename", "Abc", "--surname", "Xyz"});
    ASSERT_EQ(ann.code, 0) << ann.err;
    std::smatch match;
    const std::string annOut = ann.out;
    ASSERT_TRUE(std::regex_search(annOut, match, std::regex("user name (\\w+), password (\\w+)"))) << ann.out;
    EXPECT_EQ(match[1], "abcx");
    auto stored = store->FindUserByName("abcx");
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_EQ((*stored)->role, Role::Student);
    EXPECT_EQ((*stored)->schoolId, 1);
    PasswordHasher hasher(1, PasswordHasher::Minimal());
    EXPECT_TRUE(hasher.Verify((*stored)->passwordHash, PasswordHasher::ClientForm(match[2].str())));

    EXPECT_NE(Command({"add-pupil", "--class", "1", "--forename", "Abc", "--surname", "Xavier"}).out.find("abcx2"),
              std::string::npos);
    Outcome typed = Command({"add-teacher", "--school", "1", "--username", "Mrs.Khan", "--password-stdin", "--admin"},
                            "Staff-Room 7\n");
    ASSERT_EQ(typed.code, 0) << typed.err;
    EXPECT_EQ(typed.out.find("password"), std::string::npos);
    auto teacher = *store->FindUserByName("mrs.khan");
    EXPECT_EQ(teacher->role, Role::Admin);
    EXPECT_TRUE(hasher.Verify(teacher->passwordHash, PasswordHasher::ClientForm("staffroom7")));

    Outcome list = Command({"list-classes"});
    EXPECT_NE(list.out.find("Year 3"), std::string::npos);
    Outcome csv = Command({"progress", "--class", "1", "--csv"});
    ASSERT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.starts_with("username,forename,surname,levels_played,stars"));
    EXPECT_NE(csv.out.find("abcx,Abc,Xyz,0,0"), std::string::npos);
}

TEST_P(AdminCommandsTest, ErrorsAreOneLineWithACode) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string error;
    } cases[] = {
        {{"add-class", "--school", "9", "--name", "X"}, 1, "zimbly-school-server add-class: no school 9\n"},
        {{"add-class", "--schol", "1"}, 2, "unknown option --schol"},
        {{"add-class", "--name", "X"}, 2, "--school is missing"},
        {{"add-class", "--school", "one", "--name", "X"}, 2, "\"one\" is not a whole number"},
        {{"add-school", "--name", "A|B"}, 2, "cannot hold \"|\""},
        {{"add-pupil", "--class", "1"}, 2, "give --username, or --forename and --surname"},
        {{"add-pupil", "--class", "1", "--username", "ab"}, 2, "must have 3 to 64"},
        {{"delete-class", "--class", "5", "--yes"}, 1, "no class 5"},
        {{"frob"}, 2, "no command \"frob\""},
        {{"import-course"}, 2, "give one course file"},
        {{"clear-login-delay"}, 2, "--user is missing"},
    };
    for (const auto& c : cases) {
        Outcome o = Command(c.args);
        EXPECT_EQ(o.code, c.code) << c.args.front() << ": " << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST_P(AdminCommandsTest, EveryCommandHasHelp) {
    for (std::string name : {"init", "serve", "add-school", "add-class", "add-teacher", "add-pupil", "list-classes", "progress",
                             "import-course", "export-course", "list-courses", "delete-class", "clear-login-delay"}) {
        Outcome o = Command({name, "--help"});
        EXPECT_EQ(o.code, 0) << name;
        EXPECT_TRUE(o.out.starts_with("Usage: zimbly-school-server " + name)) << o.out;
    }
    Outcome overview = Command({"--help"});
    EXPECT_NE(overview.out.find("delete-class"), std::string::npos);
}

TEST_P(AdminCommandsTest, CoursesExportAndImportAndABadFileStoresNothing) {
    const auto file = folder.Path() / "easy.txt";
    ASSERT_EQ(Command({"export-course", "--course", "2", "--output", file.string()}).code, 0);
    std::string text = *ReadFile(file);
    // The same course under a new id, as a teacher would copy and edit it.
    for (std::size_t at = text.find("|2|0|"); at != std::string::npos; at = text.find("|2|0|", at + 1)) text[at + 1] = '7';
    for (std::size_t at = text.find("|2|2|"); at != std::string::npos; at = text.find("|2|2|", at + 1)) text[at + 1] = '7';
    for (std::size_t at = text.find("|2|3|"); at != std::string::npos; at = text.find("|2|3|", at + 1)) text[at + 1] = '7';
    ASSERT_TRUE(WriteFileAtomic(file, text).ok());
    Outcome imported = Command({"import-course", file.string(), "--name", "Copy"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, "Course 7: Copy, 25 levels\n");
    EXPECT_EQ((*store->GetCourse(7))->records.size(), 25u);
    EXPECT_EQ(Command({"import-course", file.string()}).code, 1);  // exists
    EXPECT_EQ(Command({"import-course", file.string(), "--replace"}).code, 0);

    ASSERT_TRUE(WriteFileAtomic(file, text + "999|1|broken\n").ok());
    Outcome bad = Command({"import-course", file.string(), "--replace"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("easy.txt:29:"), std::string::npos) << bad.err;
    EXPECT_EQ((*store->GetCourse(7))->records.size(), 25u);
}

TEST_P(AdminCommandsTest, DeletingAClassAsksForYes) {
    ASSERT_EQ(Command({"add-school", "--name", "Hill"}).code, 0);
    ASSERT_EQ(Command({"add-class", "--school", "1", "--name", "Year 6"}).code, 0);
    ASSERT_EQ(Command({"add-pupil", "--class", "1", "--username", "zed"}).code, 0);
    Outcome asked = Command({"delete-class", "--class", "1"});
    EXPECT_EQ(asked.code, 1);
    EXPECT_NE(asked.err.find("--yes"), std::string::npos);
    EXPECT_TRUE(store->FindUserByName("zed")->has_value());
    Outcome done = Command({"delete-class", "--class", "1", "--yes"});
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_FALSE(store->FindUserByName("zed")->has_value());
}

TEST_P(AdminCommandsTest, ATeacherClearsTheLoginDelaysOfAName) {
    LoginThrottle throttle(*store);
    for (const std::string address : {"10.0.0.5", "10.0.0.5", "10.0.0.5", "10.0.0.6"}) {
        ASSERT_TRUE(*throttle.Reserve("mrs.khan", address, t0));
    }
    ASSERT_FALSE(*throttle.Reserve("mrs.khan", "10.0.0.5", t0));
    ASSERT_TRUE(*throttle.Reserve("ann", "10.0.0.5", t0));

    Outcome cleared = Command({"clear-login-delay", "--user", "Mrs.Khan"});  // as typed: capitals count for nothing
    ASSERT_EQ(cleared.code, 0) << cleared.err;
    EXPECT_NE(cleared.out.find("mrs.khan from 2 addresses"), std::string::npos) << cleared.out;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(*throttle.Reserve("mrs.khan", "10.0.0.5", t0)) << i;
    EXPECT_EQ(*throttle.Clear("ann"), 1);  // other names keep theirs
    EXPECT_NE(Command({"clear-login-delay", "--user", "zed"}).out.find("no failed logins"), std::string::npos);
}

ZIMBLY_ON_BOTH_BACKENDS(AdminCommandsTest);

TEST(AdminCommandsWithoutDatabaseTest, CommandsOtherThanInitNeedOne) {
    testing::TemporaryFolder folder;
    std::ostringstream out, err;
    std::istringstream in;
    AdminContext context{out, err, in, [] { return t0; }, PasswordHasher::Minimal()};
    const std::vector<std::string> args = {"list-classes", "--data", folder.Path().string()};
    EXPECT_EQ(RunAdminCommand(args, context), 1);
    EXPECT_NE(err.str().find("run 'zimbly-school-server init' first"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "school.db"));
}

}  // namespace
}  // namespace zimbly::school
