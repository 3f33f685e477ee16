#include "school_server/SchoolHttpServer.h"

#include "engine/Log.h"

#include <httplib.h>

#include <algorithm>

namespace zimbly::school {

namespace {

constexpr time_t readTimeoutSeconds = 10;
constexpr time_t writeTimeoutSeconds = 10;
constexpr std::string_view answerType = "text/html; charset=UTF-8";

}  // namespace

SchoolHttpServer::SchoolHttpServer(SchoolService& service, HttpSettings settings)
    : service(service), settings(std::move(settings)) {}

SchoolHttpServer::~SchoolHttpServer() { Stop(); }

Result<int> SchoolHttpServer::Bind() {
    using R = Result<int>;
    if (settings.tlsCertificate || settings.tlsKey) {
        if (!settings.tlsCertificate || !settings.tlsKey) return R::Failure("HTTPS needs both --tls-cert and --tls-key");
        auto tls = std::make_unique<httplib::SSLServer>(settings.tlsCertificate->c_str(), settings.tlsKey->c_str());
        if (!tls->is_valid()) return R::Failure("the certificate or key for HTTPS could not be read");
        server = std::move(tls);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    const int threads = std::clamp(settings.threads, 1, 256);
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server->set_payload_max_length(SchoolService::maximumBodyBytes);
    server->set_read_timeout(readTimeoutSeconds, 0);
    server->set_write_timeout(writeTimeoutSeconds, 0);
    server->set_keep_alive_max_count(100);
    // Answers go out at once rather than waiting on the client's delayed acknowledgement (about
    // 40 ms each), and an idle kept connection gives its thread back after a second: a class of
    // games must not wait behind each other past the game's 4 s saving time-out.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_timeout(1);

    server->Post(settings.path, [this](const httplib::Request& request, httplib::Response& response) {
        auto form = HttpForm::Decode(request.body);
        const std::string body =
            form ? service.Handle(*form, request.remote_addr) : "ERROR: The request is not one of the game's.";
        response.set_content(body, std::string(answerType));
    });
    server->Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Zimbly school server\n", "text/plain; charset=UTF-8");
    });
    server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (response.status >= 400) {
            Log::Warning("school server: HTTP " + std::to_string(response.status) + " for " + request.method + " " +
                         request.path.substr(0, 200));
        }
    });

    const int port = settings.port == 0 ? server->bind_to_any_port(settings.bind)
                                        : (server->bind_to_port(settings.bind, settings.port) ? settings.port : -1);
    if (port <= 0) {
        return R::Failure("cannot listen on " + settings.bind + " port " + std::to_string(settings.port) +
                          " (in use, or not an address of this computer?)");
    }
    return port;
}

void SchoolHttpServer::Serve() {
    if (server) server->listen_after_bind();
}

void SchoolHttpServer::Stop() {
    if (server) server->stop();
}

}  // namespace zimbly::school
