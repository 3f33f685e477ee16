#pragma once

#include "engine/http/HttpBackend.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace zimbly {

// The HTTP backend for a real network, on libcurl: one worker thread drives every transfer with the
// multi interface, so no request ever blocks a frame; Start only queues. Creating one installs
// it (Http's backend); destroying it puts the previous one back, stops the worker and fails the
// requests still in flight.
//
// Certificates are checked as libcurl does by default; only http:// and https:// are spoken and
// redirects are not followed.
class CurlHttp : public HttpBackend {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10'000};
        // The whole exchange, connecting included.
        std::chrono::milliseconds totalTimeout{30'000};
        // A longer answer is cut off and the request fails: no server answer is near this size.
        std::size_t maxAnswerBytes = 16u << 20;
    };

    CurlHttp();
    explicit CurlHttp(Options options);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void Start(std::shared_ptr<HttpExchange> exchange) override;

private:
    class Worker;
    HttpBackend* previousBackend = nullptr;
    std::unique_ptr<Worker> worker;
};

}  // namespace zimbly
