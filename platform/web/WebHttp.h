#pragma once

#include "engine/http/HttpBackend.h"

namespace zimbly {

// The web build's request layer for now: the Sampler edition sends no requests, and the school
// protocol's cryptography is not in this build, so every exchange ends at once with an error that
// says so instead of waiting for an answer that never comes. Installs itself while it lives.
class WebHttp : public HttpBackend {
public:
    static constexpr const char* kUnavailable = "school server requests are not available in this build";

    WebHttp();
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void Start(std::shared_ptr<HttpExchange> exchange) override;

private:
    HttpBackend* previousBackend = nullptr;
};

}  // namespace zimbly
