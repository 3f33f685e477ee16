#pragma once

#include "engine/http/HttpBackend.h"

#include <map>
#include <memory>

namespace zimbly {

// The request layer in the browser: every form post goes out through fetch(), as the page's own
// request (cookies and credentials stay out of it, redirects are not followed), and its answer is
// handed over in the frame after it arrived. A request that takes longer than kTimeLimitMs is
// cut off. The browser only lets the page speak to its own server unless another server allows
// it, so the school edition's requests go to the page's origin. Installs itself while it lives;
// what is still in flight when it goes ends with an error.
class WebHttp : public HttpBackend {
public:
    static constexpr int kTimeLimitMs = 30'000;

    WebHttp();
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void Start(std::shared_ptr<HttpExchange> exchange) override;

    // The page's answer to one request: called from the browser's event loop, on the game thread.
    void Answered(int ticket, int status, std::string body, std::string error);

private:
    HttpBackend* previousBackend = nullptr;
    std::map<int, std::shared_ptr<HttpExchange>> inFlight;
    int nextTicket = 0;
};

}  // namespace zimbly
