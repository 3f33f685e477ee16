#include "platform/net/CurlHttp.h"

#include "engine/http/Http.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zimbly {
namespace {

using namespace std::chrono_literals;

// A server on loopback with a few behaviours, one per path.
class CurlHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Content-Type") + "|" + request.body, "text/plain");
        });
        server.Post("/fail", [](const httplib::Request&, httplib::Response& response) { response.status = 503; });
        server.Post("/slow", [this](const httplib::Request&, httplib::Response& response) {
            for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            response.set_content("slow", "text/plain");
        });
        server.Post("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(100'000, 'x'), "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listening = std::thread([this] { server.listen_after_bind(); });
    }
    void TearDown() override {
        stopping = true;
        server.stop();
        listening.join();
    }

    std::string Url(const char* path) const { return "http://localhost:" + std::to_string(port) + path; }

    // Steps frames (each a few milliseconds of real time) until the request is done.
    bool WaitDone(const HttpRequest& request, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
            platform.Step();
            std::this_thread::sleep_for(2ms);
        }
        return request.IsDone();
    }

    httplib::Server server;
    std::thread listening;
    std::atomic<bool> stopping{false};
    int port = 0;
    HeadlessPlatform platform;
};

TEST_F(CurlHttpTest, PostsTheFormAndReturnsTheBodyOrTheError) {
    CurlHttp curl;
    HttpForm form;
    form.AddField("Action", "GetData");
    form.AddField("EncryptedInfo", "a+b/c=");
    HttpRequest echo = Http::Post(Url("/echo"), form);
    HttpRequest fail = Http::Post(Url("/fail"), HttpForm());
    HttpRequest refused = Http::Post("http://localhost:1/none", HttpForm());
    ASSERT_TRUE(WaitDone(echo));
    EXPECT_EQ(echo.Answer().body, "application/x-www-form-urlencoded|Action=GetData&EncryptedInfo=a%2Bb%2Fc%3D");
    ASSERT_TRUE(WaitDone(fail));
    EXPECT_EQ(fail.Answer().error, "HTTP error 503");
    ASSERT_TRUE(WaitDone(refused));
    EXPECT_FALSE(refused.Answer().ok());
    EXPECT_EQ(refused.Answer().status, 0);
}

TEST_F(CurlHttpTest, FramesGoOnWhileARequestWaitsAndTheTimeOutEndsIt) {
    CurlHttp curl(CurlHttp::Options{1000ms, 300ms, 1u << 20, ""});
    HttpRequest slow = Http::Post(Url("/slow"), HttpForm());
    const auto start = std::chrono::steady_clock::now();
    platform.Step();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "posting and a frame never wait for the network";
    ASSERT_TRUE(WaitDone(slow));
    EXPECT_NE(slow.Answer().error.find("imed out"), std::string::npos) << slow.Answer().error;
}

TEST_F(CurlHttpTest, TooLongAnswersFailAndShutdownFailsWhatIsInFlight) {
    HttpRequest big, slow;
    {
        CurlHttp curl(CurlHttp::Options{1000ms, 10'000ms, 50'000, ""});
        big = Http::Post(Url("/big"), HttpForm());
        ASSERT_TRUE(WaitDone(big));
        slow = Http::Post(Url("/slow"), HttpForm());
        platform.StepFrames(3);
    }
    EXPECT_EQ(big.Answer().error, "the answer is longer than 50000 bytes");
    ASSERT_TRUE(WaitDone(slow, 1s));
    EXPECT_EQ(slow.Answer().error, "the HTTP backend has shut down");
}

TEST_F(CurlHttpTest, AbandonedRequestsAreDropped) {
    CurlHttp curl;
    { HttpRequest dropped = Http::Post(Url("/slow"), HttpForm()); }
    HttpRequest echo = Http::Post(Url("/echo"), HttpForm());
    ASSERT_TRUE(WaitDone(echo));
    EXPECT_TRUE(echo.Answer().ok());
    EXPECT_EQ(Http::InFlight(), 0);
}

}  // namespace
}  // namespace zimbly
