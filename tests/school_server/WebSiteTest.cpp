#include "school_server/WebSite.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zimbly::school {
namespace {

// A small site of the shape make web writes, beside a secret file outside it.
class WebSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        char name[] = "/tmp/zimbly-web-site-XXXXXX";
        root = mkdtemp(name);
        site = root / "site";
        std::filesystem::create_directories(site / "sampler");
        Write(site / "index.html", "<p>school</p><!--ZIMBLY_SCHOOL_SETTINGS--><script>go()</script>");
        Write(site / "sampler" / "index.html", "<p>sampler</p>");
        Write(site / "sampler" / "zimbly.0123456789abcdef.wasm", "plain");
        Write(site / "sampler" / "zimbly.0123456789abcdef.wasm.gz", "packed");
        Write(root / "secret.txt", "secret");
    }
    void TearDown() override {
        std::filesystem::remove_all(root);
        Log::SetEcho(true);
    }
    static void Write(const std::filesystem::path& path, const std::string& text) {
        ASSERT_TRUE(WriteFileAtomic(path, text).ok());
    }
    WebSite Site() const { return WebSite({site, "/Keystile_Server/Game/Server.php", "AB</script>CD<CERTIFICATE_SEPARATOR>AQAB"}); }
    std::filesystem::path root, site;
};

TEST_F(WebSiteTest, TheSchoolPageCarriesTheServersSettingsWhereNoTextCanEndItsScript) {
    const WebSite::Answer page = Site().Get("/", "gzip");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=UTF-8");
    EXPECT_EQ(page.headers.at("Cache-Control"), "no-cache");
    EXPECT_EQ(*page.body,
              "<p>school</p><script>window.zimblySchool = {path: \"/Keystile_Server/Game/Server.php\", publicKey: "
              "\"AB\\u003c/script\\u003eCD\\u003cCERTIFICATE_SEPARATOR\\u003eAQAB\"};</script><script>go()</script>");
    EXPECT_EQ(*Site().Get("/sampler/", "").body, "<p>sampler</p>") << "the Sampler's page is served as it is";
}

TEST_F(WebSiteTest, CompressedCopiesGoOnlyToBrowsersThatTakeGzip) {
    struct Case {
        const char* acceptEncoding;
        const char* body;
    };
    for (const Case c : {Case{"gzip, deflate, br", "packed"}, Case{"br;q=1.0, gzip;q=0.5", "packed"},
                         Case{"", "plain"}, Case{"br", "plain"}, Case{"gzip;q=0", "plain"}, Case{"*", "packed"}}) {
        const WebSite::Answer answer = Site().Get("/sampler/zimbly.0123456789abcdef.wasm", c.acceptEncoding);
        ASSERT_EQ(answer.status, 200) << c.acceptEncoding;
        EXPECT_EQ(*answer.body, c.body) << c.acceptEncoding;
        EXPECT_EQ(answer.headers.contains("Content-Encoding"), std::string(c.body) == "packed") << c.acceptEncoding;
        EXPECT_EQ(answer.contentType, "application/wasm");
        EXPECT_EQ(answer.headers.at("Cache-Control"), WebSite::kLongCache);
        EXPECT_EQ(answer.headers.at("Vary"), "Accept-Encoding");
    }
}

TEST_F(WebSiteTest, NothingOutsideTheFolderIsServedNotEvenThroughALink) {
    std::filesystem::create_symlink(root / "secret.txt", site / "sampler" / "linked.txt");
    std::filesystem::create_symlink(root, site / "up");
    for (const char* path : {"/../secret.txt", "/sampler/../../secret.txt", "/sampler/linked.txt", "/up/secret.txt",
                             "/sampler\\..\\..\\secret.txt", "/.hidden", "relative", "", "/sampler/zimbly.wasm"}) {
        EXPECT_EQ(Site().Get(path, "").status, 404) << path;
    }
    const WebSite::Answer moved = Site().Get("/sampler", "");
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(moved.location, "/sampler/");
}

TEST_F(WebSiteTest, OnlyNamesThatCarryAHashAreKept) {
    EXPECT_TRUE(WebSite::NameCarriesHash("zimbly.0123456789abcdef.js"));
    EXPECT_FALSE(WebSite::NameCarriesHash("zimbly.js"));
    EXPECT_FALSE(WebSite::NameCarriesHash("zimbly.0123456789ABCDEF.js"));
    EXPECT_FALSE(WebSite::NameCarriesHash("zimbly0123456789abcdef.js"));
    EXPECT_FALSE(WebSite::NameCarriesHash("sw.js"));
}

}  // namespace
}  // namespace zimbly::school
