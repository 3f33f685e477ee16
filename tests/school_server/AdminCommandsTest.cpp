/*
 * Runs the school server's admin commands in-process and checks their exit codes, printed text and
 * lasting effects. The fixture gives each test a data folder and a scratch database, and runs init
 * first, since the tests build on the keys and courses it makes. Commands reach the database by
 * its location, while the tests look at the results through a SchoolStore on the fixture's own
 * handle, so what they see has really been stored. The last test does without the fixture, to see
 * a command refuse a folder where init has not run.
 */
#include "school_server/AdminCommands.h"

#include "engine/FileSystem.h"
#include "school_server/CourseFile.h"
#include "school_server/LoginThrottle.h"
#include "school_server/TlsCertificate.h"
#include "server/Keystile_LocalSettings.h"

#include "StorageBackends.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <ctime>
#include <regex>
#include <sstream>

namespace zimbly::school {
namespace {

using testing::BackendTest;

// The commands' clock stands still at this second. The login delay test hands the same value to
// LoginThrottle, so no delay can run out between a try and the command that clears it.
constexpr Seconds t0 = 1'700'000'000;

class AdminCommandsTest : public BackendTest {
protected:
    // What a command leaves for its caller. The tests expect code 0 for success, 1 for a
    // well-formed command that could not be carried out and 2 for a command line that is wrong in
    // itself.
    struct Outcome {
        int code;
        std::string out;
        std::string err;
    };

    // Runs one command against this test's database and data folder.
    Outcome Command(std::vector<std::string> args, const std::string& input = "") {
        // The shared options go to the end because the command's name has to stay first. They are
        // there for --help and for wrong command lines too.
        args.insert(args.end(), {"--data", folder.Path().string(), "--database", scratch->Location()});
        std::ostringstream out, err;
        // Stands in for standard input, which --password-stdin reads.
        std::istringstream in(input);
        AdminContext context{out, err, in, [] { return t0; }, PasswordHasher::Minimal()};
        const int code = RunAdminCommand(args, context);
        return {code, out.str(), err.str()};
    }

    void SetUp() override {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before db and scratch are used.
        if (IsSkipped() || HasFatalFailure()) return;
        Outcome init = Command({"init", "--key-bits", "2048"});
        ASSERT_EQ(init.code, 0) << init.err;
        // Made after init has succeeded, on the fixture's handle and not on the one a command
        // opens for itself.
        store = std::make_unique<SchoolStore>(*db);
    }

    testing::TemporaryFolder folder;
    std::unique_ptr<SchoolStore> store;
};

TEST_P(AdminCommandsTest, InitMakesTheKeysAndCoursesAndKeepsTheKeyTheSecondTime) {
    const auto certificate = ReadFile(folder.Path() / "PublicCertificate.txt");
    ASSERT_TRUE(certificate.ok());
    EXPECT_NE(certificate->find("<CERTIFICATE_SEPARATOR>"), std::string::npos);
    EXPECT_EQ(store->ListCourses()->size(), 3u);  // easy, hard and the year course

    // No --key-bits this time: the key that is already there counts, so the file for the game must
    // come out byte for byte the same.
    Outcome again = Command({"init"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("kept from before"), std::string::npos);
    EXPECT_EQ(*ReadFile(folder.Path() / "PublicCertificate.txt"), *certificate);
    EXPECT_EQ(again.out.find("BEGIN"), std::string::npos);  // the private key is never printed
}

// The server's own TLS certificate: made once for this computer's names and addresses, its key
// readable by its owner only, and its fingerprint in the file for the game, where an older game
// reads nothing (it takes the first two pieces only).
TEST_P(AdminCommandsTest, InitMakesATlsCertificateWhoseFingerprintTheGamesFileCarries) {
    const std::filesystem::path certificateFile = folder.Path() / "tls-certificate.pem";
    auto pem = ReadFile(certificateFile);
    ASSERT_TRUE(pem.ok()) << pem.error();
    // The word struct is needed because stat is also the name of the function called below.
    struct stat key {};
    ASSERT_EQ(::stat((folder.Path() / "tls-key.pem").c_str(), &key), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    auto pin = TlsCertificate::PinOf(*pem);
    ASSERT_TRUE(pin.ok()) << pin.error();
    const std::string forTheGame = *ReadFile(folder.Path() / "PublicCertificate.txt");
    // The pin must be the last piece, straight after the separator that ends the key. The next
    // check reads it back with the game's own parser, so writer and reader cannot drift apart.
    EXPECT_TRUE(forTheGame.ends_with("AQAB<CERTIFICATE_SEPARATOR>" + *pin)) << forTheGame;
    EXPECT_EQ(*KeystileAsset::Keystile_LocalSettings::PinnedPublicKeyOf(forTheGame), *pin);

    // The BIO reads straight from pem's memory without a copy, so pem has to outlive it. The
    // certificate read from it is an object of its own, which stays valid after BIO_free and is
    // released by X509_free below.
    BIO* in = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
    X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    ASSERT_NE(certificate, nullptr);
    for (const std::string& address : TlsCertificate::MachineAddresses()) {
        // OpenSSL answers 1 for a match, 0 for none and a negative number for an error, so the
        // result is compared with 1 and not taken as a truth value.
        EXPECT_EQ(X509_check_ip_asc(certificate, address.c_str(), 0), 1) << address;
    }
    for (const char* address : {"127.0.0.1", "::1"}) EXPECT_EQ(X509_check_ip_asc(certificate, address, 0), 1) << address;
    for (const std::string& name : TlsCertificate::MachineNames()) {
        EXPECT_EQ(X509_check_host(certificate, name.c_str(), name.size(), 0, nullptr), 1) << name;
    }
    EXPECT_EQ(X509_check_host(certificate, "localhost", 9, 0, nullptr), 1);
    // With a null time OpenSSL compares with the computer's present time, not with t0. The answer
    // 1 means that the end date lies later, -1 that it does not, and 0 is an error.
    EXPECT_EQ(X509_cmp_time(X509_get0_notAfter(certificate), nullptr), 1);
    // 5 * 365 * 24 * 3600 is 157,680,000 seconds, which still fits an int. The certificate must
    // outlast that too.
    const std::time_t inFiveYears = std::time(nullptr) + 5 * 365 * 24 * 3600;
    // The cast is there because X509_cmp_time takes a pointer to a time_t that is not const.
    EXPECT_EQ(X509_cmp_time(X509_get0_notAfter(certificate), const_cast<std::time_t*>(&inFiveYears)), 1);
    X509_free(certificate);

    // Kept by a second init: every game that pins it must go on reaching the server.
    ASSERT_EQ(Command({"init"}).code, 0);
    EXPECT_EQ(*ReadFile(certificateFile), *pem);
    EXPECT_EQ(*ReadFile(folder.Path() / "PublicCertificate.txt"), forTheGame);

    // A key left without its certificate (an interrupted init) gets one; the opposite is refused.
    std::filesystem::remove(certificateFile);
    ASSERT_EQ(Command({"init"}).code, 0);
    // The new certificate may differ from the first, but it is made for the key that was kept, so
    // the pin is unchanged and games that hold it still match.
    EXPECT_EQ(*TlsCertificate::PinOf(*ReadFile(certificateFile)), *pin);
    std::filesystem::remove(folder.Path() / "tls-key.pem");
    Outcome orphan = Command({"init"});
    EXPECT_EQ(orphan.code, 1);
    EXPECT_NE(orphan.err.find("has no key beside it"), std::string::npos) << orphan.err;
}

TEST_P(AdminCommandsTest, ACertificateFromAnAuthorityIsNeitherMadeNorPinned) {
    const std::filesystem::path other = folder.Path() / "other";
    std::filesystem::create_directories(other);
    auto key = TlsCertificate::NewKey();
    ASSERT_TRUE(key.ok());
    // Made with the server's own code, yet it can play the authority's part: init is given it by
    // --tls-cert, as a certificate from elsewhere.
    auto authority = TlsCertificate::Make(*key, {"school.example"}, {});
    ASSERT_TRUE(authority.ok()) << authority.error();
    ASSERT_TRUE(WriteFileAtomic(other / "school.example.pem", *authority).ok());

    // SetUp's init has already pinned the server's own certificate in the file for the game. This
    // run has to write that file again without the pin.
    Outcome given = Command({"init", "--tls-cert", (other / "school.example.pem").string()});
    ASSERT_EQ(given.code, 0) << given.err;
    const std::string forTheGame = *ReadFile(folder.Path() / "PublicCertificate.txt");
    EXPECT_EQ(*KeystileAsset::Keystile_LocalSettings::PinnedPublicKeyOf(forTheGame), "");
    EXPECT_NE(given.out.find("checks it against its authorities"), std::string::npos) << given.out;

    ASSERT_TRUE(WriteFileAtomic(other / "junk.pem", "not a certificate").ok());
    Outcome junk = Command({"init", "--tls-cert", (other / "junk.pem").string()});
    EXPECT_EQ(junk.code, 1);
    EXPECT_NE(junk.err.find("no PEM certificate could be read"), std::string::npos) << junk.err;
    // Code 2 and not 1: the options contradict each other, whatever the two files hold. The test
    // makes neither of them.
    Outcome both = Command({"serve", "--no-tls", "--tls-cert", "a", "--tls-key", "b"});
    EXPECT_EQ(both.code, 2);
}

TEST_P(AdminCommandsTest, ASchoolDayOfSetUp) {
    // The first school and the first class of a fresh database both get id 1, which the commands
    // below rely on.
    ASSERT_EQ(Command({"add-school", "--name", "Hill Primary"}).out, "School 1: Hill Primary\n");
    ASSERT_EQ(Command({"add-class", "--school", "1", "--name", "Year 3", "--course", "2"}).code, 0);

    // A pupil's user name is made like the game's class registration makes it, and a
    // generated password is printed once; the store holds only its Argon2id hash.
    Outcome ann = Command({"add-pupil", "--class", "1", "--forename", "Abc", "--surname", "Xyz"});
    ASSERT_EQ(ann.code, 0) << ann.err;
    std::smatch match;
    // The match keeps iterators into this string, so it must stay alive and unchanged until
    // match[2] has been read.
    const std::string annOut = ann.out;
    ASSERT_TRUE(std::regex_search(annOut, match, std::regex("user name (\\w+), password (\\w+)"))) << ann.out;
    // The forename and the first letter of the surname, in lower case: "Abc" and "Xyz" give "abc"
    // + "x".
    EXPECT_EQ(match[1], "abcx");
    auto stored = store->FindUserByName("abcx");
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_EQ((*stored)->role, Role::Student);
    EXPECT_EQ((*stored)->schoolId, 1);
    PasswordHasher hasher(1, PasswordHasher::Minimal());
    // The printed password takes the way a typed one takes in the game: ClientForm first, then the
    // check against the stored hash.
    EXPECT_TRUE(hasher.Verify((*stored)->passwordHash, PasswordHasher::ClientForm(match[2].str())));

    // "Abc Xavier" leads to "abcx" as well, which is taken by now, so a number is added.
    EXPECT_NE(Command({"add-pupil", "--class", "1", "--forename", "Abc", "--surname", "Xavier"}).out.find("abcx2"),
              std::string::npos);
    Outcome typed = Command({"add-teacher", "--school", "1", "--username", "Mrs.Khan", "--password-stdin", "--admin"},
                            "Staff-Room 7\n");
    ASSERT_EQ(typed.code, 0) << typed.err;
    // A password that was typed in is not repeated in the output, unlike a generated one, which
    // nobody would know otherwise.
    EXPECT_EQ(typed.out.find("password"), std::string::npos);
    auto teacher = *store->FindUserByName("mrs.khan");
    EXPECT_EQ(teacher->role, Role::Admin);
    // ClientForm drops the hyphen and the space and lower-cases the rest, so "Staff-Room 7" and
    // "staffroom7" are the same password. The line end read from the input must not count either.
    EXPECT_TRUE(hasher.Verify(teacher->passwordHash, PasswordHasher::ClientForm("staffroom7")));

    Outcome list = Command({"list-classes"});
    EXPECT_NE(list.out.find("Year 3"), std::string::npos);
    Outcome csv = Command({"progress", "--class", "1", "--csv"});
    ASSERT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.starts_with("username,forename,surname,levels_played,stars"));
    // A pupil who has not played yet still gets a row, with 0 levels and 0 stars.
    EXPECT_NE(csv.out.find("abcx,Abc,Xyz,0,0"), std::string::npos);
}

TEST_P(AdminCommandsTest, ErrorsAreOneLineWithACode) {
    // Each error is looked for as a part of the message. The first case spells out the whole line,
    // with the program and command in front and the line end behind.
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
        // Exactly one line end: an error must not be followed by the usage text or a second
        // message.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST_P(AdminCommandsTest, EveryCommandHasHelp) {
    for (std::string name : {"init", "serve", "add-school", "add-class", "add-teacher", "add-pupil", "list-classes", "progress",
                             "import-course", "export-course", "list-courses", "delete-class", "clear-login-delay"}) {
        // Required options are left out on purpose: --help has to be answered before they are
        // missed.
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
    // The name given here wins over the one that the export wrote into the file.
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
    // Even with --replace the stored course stays until the whole file has been read without an
    // error.
    EXPECT_EQ((*store->GetCourse(7))->records.size(), 25u);
}

TEST_P(AdminCommandsTest, DeletingAClassAsksForYes) {
    ASSERT_EQ(Command({"add-school", "--name", "Hill"}).code, 0);
    ASSERT_EQ(Command({"add-class", "--school", "1", "--name", "Year 6"}).code, 0);
    ASSERT_EQ(Command({"add-pupil", "--class", "1", "--username", "zed"}).code, 0);
    Outcome asked = Command({"delete-class", "--class", "1"});
    // Without --yes the command explains itself and stops, and the pupil must still be there. With
    // it, the pupils' accounts go together with the class.
    EXPECT_EQ(asked.code, 1);
    EXPECT_NE(asked.err.find("--yes"), std::string::npos);
    EXPECT_TRUE(store->FindUserByName("zed")->has_value());
    Outcome done = Command({"delete-class", "--class", "1", "--yes"});
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_FALSE(store->FindUserByName("zed")->has_value());
}

TEST_P(AdminCommandsTest, SetClassChangesTheCourseAllowanceAndTopics) {
    ASSERT_EQ(Command({"add-school", "--name", "Hill"}).code, 0);
    ASSERT_EQ(Command({"add-class", "--school", "1", "--name", "Year 3"}).code, 0);
    Outcome set = Command({"set-class", "--class", "1", "--course", "3", "--one-star-allowance", "2", "--enable-topics",
                           "40,56", "--lock-topics", "35"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "Class 1: Year 3, course 3, one-star allowance 2, topics enabled 40,56, topics locked 35\n");
    EXPECT_EQ((*store->FindClass(1))->oneStarAllowance, 2);
    // The word "default" takes the class's own number away again, so the game's allowance of 1
    // applies.
    Outcome back = Command({"set-class", "--class", "1", "--one-star-allowance", "default"});
    EXPECT_NE(back.out.find("one-star allowance the game's (1)"), std::string::npos) << back.out;
    // A negative allowance, a topic that is no number, and a topic both enabled and locked. The
    // first entry names its type so that the bare braces after it can be read as the same type.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"set-class", "--class", "1", "--one-star-allowance", "-1"},
          {"set-class", "--class", "1", "--enable-topics", "10,x"},
          {"set-class", "--class", "1", "--enable-topics", "10", "--lock-topics", "10"}}) {
        EXPECT_EQ(Command(wrong).code, 2) << wrong.back();
    }
    EXPECT_EQ(Command({"set-class", "--class", "9", "--course", "2"}).code, 1);
}

TEST_P(AdminCommandsTest, ATeacherClearsTheLoginDelaysOfAName) {
    // The counts live in the database and not in this object, which is why a command with its own
    // connection can clear them.
    LoginThrottle throttle(*store);
    for (const std::string address : {"10.0.0.5", "10.0.0.5", "10.0.0.5", "10.0.0.6"}) {
        ASSERT_TRUE(*throttle.Reserve("mrs.khan", address, t0));
    }
    ASSERT_FALSE(*throttle.Reserve("mrs.khan", "10.0.0.5", t0));
    ASSERT_TRUE(*throttle.Reserve("ann", "10.0.0.5", t0));

    Outcome cleared = Command({"clear-login-delay", "--user", "Mrs.Khan"});  // as typed: capitals count for nothing
    ASSERT_EQ(cleared.code, 0) << cleared.err;
    EXPECT_NE(cleared.out.find("mrs.khan from 2 addresses"), std::string::npos) << cleared.out;
    // The time is still t0, so it is the clearing that gives the free tries back and not a delay
    // that has passed.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(*throttle.Reserve("mrs.khan", "10.0.0.5", t0)) << i;
    EXPECT_EQ(*throttle.Clear("ann"), 1);  // other names keep theirs
    EXPECT_NE(Command({"clear-login-delay", "--user", "zed"}).out.find("no failed logins"), std::string::npos);
}

// TEST_P only describes the tests: they need an instantiation with parameters to run.
ZIMBLY_ON_BOTH_BACKENDS(AdminCommandsTest);

// A plain TEST, because the fixture's SetUp would run init and so make the very database that has
// to be absent here.
TEST(AdminCommandsWithoutDatabaseTest, CommandsOtherThanInitNeedOne) {
    testing::TemporaryFolder folder;
    std::ostringstream out, err;
    std::istringstream in;
    AdminContext context{out, err, in, [] { return t0; }, PasswordHasher::Minimal()};
    const std::vector<std::string> args = {"list-classes", "--data", folder.Path().string()};
    EXPECT_EQ(RunAdminCommand(args, context), 1);
    EXPECT_NE(err.str().find("run 'zimbly-school-server init' first"), std::string::npos);
    // Opening a missing SQLite file can create an empty one, which would look like a database on
    // the next run. The command has to notice before that.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "school.db"));
}

}  // namespace
}  // namespace zimbly::school
