#pragma once

#include "engine/Result.h"
#include "school_server/SchoolService.h"
#include "school_server/WebSite.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct ssl_ctx_st;

namespace zimbly::school {

class TeacherPages;

struct HttpSettings {
    std::string bind = "127.0.0.1";  // loopback unless the technician opens it to the network
    int port = 8080;                 // 0: any free port (tests)
    std::string path = "/Keystile_Server/Game/Server.php";
    int threads = 8;
    // The longest a client may take to send one whole request, request line, headers and body,
    // counted from its first byte (from connecting, for a connection's first request). A game
    // sends one in milliseconds; a client that drips it slower is cut off.
    std::chrono::milliseconds requestTimeLimit{10'000};
    // How long a kept connection may wait for its next request. Waiting holds no request thread.
    std::chrono::milliseconds keepAliveIdle{5'000};
    // Connections one client address may hold at once; 0: any number. A class behind one school
    // router shares an address, and behind a proxy every connection comes from the proxy's.
    int connectionsPerAddress = 64;
    std::optional<std::filesystem::path> tlsCertificate;
    std::optional<std::filesystem::path> tlsKey;
    // The web build's pages and files (WebSite.h), answered to every GET; none: "/" says only
    // which server this is.
    std::shared_ptr<const WebSite> web;
};

// The HTTP face of the school service: form posts to the game's request path, over HTTPS when
// given a certificate. A connection holds a request thread only while a whole request is being
// answered: one thread watches every connection, reads requests ahead as they arrive and hands
// each complete one to the pool, so clients that are slow, idle or kept alive cannot take the
// threads from the others. Each request has a time limit and a body limit, each client address
// a number of connections, and the access log holds the method, path and status only.
class SchoolHttpServer {
public:
    // The largest request the game sends is a result upload: ten values, the program text up to
    // SchoolService::maximumTextBytes (4 KiB) of them, encrypted, in Base64 and URL-encoded, beside
    // the session id: under 8 KiB. 64 KiB leaves room for every field at its limit and for
    // longer programs to come, yet a class of uploads in flight holds a few MiB at most.
    static constexpr std::size_t maximumBodyBytes = 64 * 1024;
    // New connections that may wait to be taken in: a class logging in at once must not wait
    // for its clients to resend a dropped connection request, a second or more each.
    static constexpr int listenBacklog = 1024;

    SchoolHttpServer(SchoolService& service, HttpSettings settings);
    ~SchoolHttpServer();
    SchoolHttpServer(const SchoolHttpServer&) = delete;
    SchoolHttpServer& operator=(const SchoolHttpServer&) = delete;

    // Binds the address; the port it listens on (the chosen one when the settings say 0).
    Result<int> Bind();
    // Serves until Stop; call after Bind.
    void Serve();
    // Safe from any thread, also from a signal-watching one.
    void Stop();

private:
    class Connections;
    class Server;

    SchoolService& service;
    HttpSettings settings;
    ssl_ctx_st* tlsContext = nullptr;
    std::unique_ptr<Connections> connections;
    std::unique_ptr<Server> server;
    std::unique_ptr<TeacherPages> teacherPages;
};

}  // namespace zimbly::school
