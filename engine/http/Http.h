#pragma once

#include "engine/http/HttpAnswer.h"
#include "engine/http/HttpForm.h"

#include <memory>
#include <string>

namespace zimbly {

class HttpBackend;
class HttpExchange;

// The game's handle on one POST. It never blocks: poll IsDone() once per frame (a routine does
// `co_await WaitUntil([&request] { return request.IsDone(); })`) and read Answer() once it is
// done. Dropping the handle abandons the exchange: nothing of its answer is ever seen.
class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&& other) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    // True once the answer has been handed over to the game thread. It changes only at a frame
    // boundary: every request looked at in one frame sees the same set of finished exchanges.
    bool IsDone() const;
    // The answer; only once IsDone().
    const HttpAnswer& Answer() const;
    bool Valid() const { return static_cast<bool>(exchange); }

private:
    friend class Http;
    explicit HttpRequest(std::shared_ptr<HttpExchange> exchange) : exchange(std::move(exchange)) {}
    void Abandon();

    std::shared_ptr<HttpExchange> exchange;
};

// HTTP for the game: POST of a URL-encoded form, the answer handed back on the game thread.
// All of it is for the game thread only; backends do their own threading behind HttpBackend.
//
// Answers are handed over once per frame, the first time any request is looked at in that frame
// (and whenever HandOverFinished is called): exchanges finished before then are done for the
// whole frame, exchanges finishing later wait for the next one. Between frames a look belongs to
// the frame just run; without any engine, every look hands over.
class Http {
public:
    // The platform's backend; nullptr removes it. The caller keeps it alive while installed.
    // The backend serves the process; the exchanges in flight belong to the current engine
    // (EngineServices), so a new engine starts with none. Installing a backend starts the
    // hand-over afresh.
    static void SetBackend(HttpBackend* backend);
    static HttpBackend* Backend();

    // Starts a POST of `form` to `url` and returns at once. An address that is not http:// or
    // https:// with a host, or a missing backend, gives a request that fails with the reason.
    static HttpRequest Post(std::string url, HttpForm form);

    // Hands over every exchange that has finished (after the backend's Poll).
    static void HandOverFinished();
    // Exchanges started and neither handed over nor abandoned.
    static int InFlight();

private:
    friend class HttpRequest;
    static void HandOverOncePerFrame();
};

}  // namespace zimbly
