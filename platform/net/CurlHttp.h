#pragma once

#include "engine/http/HttpBackend.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zimbly {

// The HTTP backend for a real network, on libcurl: one worker thread drives every transfer with the
// multi interface, so no request ever blocks a frame; Start only queues. Creating one installs
// it (Http's backend); destroying it puts the previous one back, stops the worker and fails the
// requests still in flight.
//
// Certificates are checked as libcurl does by default, against the system's authorities, unless a
// public key is pinned: then an https server must show exactly that key, and who signed its
// certificate (a school's own server signs its own) and which names it lists do not count, so a
// key that an authority vouches for is refused too. Only http:// and https:// are spoken and
// redirects are not followed.
class CurlHttp : public HttpBackend {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10'000};
        // The whole exchange, connecting included.
        std::chrono::milliseconds totalTimeout{30'000};
        // A longer answer is cut off and the request fails: no server answer is near this size.
        std::size_t maxAnswerBytes = 16u << 20;
        // "sha256//" and the Base64 SHA-256 of the server's SubjectPublicKeyInfo (";" between
        // several), as the school server's key file carries it; "" checks certificates as usual.
        std::string pinnedPublicKey;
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
