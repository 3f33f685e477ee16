#include "school_server/SchoolHttpServer.h"

#include "engine/Log.h"
#include "school_server/TeacherPages.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zimbly::school {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto writeTimeout = std::chrono::seconds(10);
constexpr std::size_t keepAliveRequests = 100;
// The request line and headers: the game's take a few hundred bytes.
constexpr std::size_t headerBytes = 16 * 1024;
// The most one request may make the server read, framing included: a chunked body's framing, or
// a refused body that cpp-httplib skips, can take no more than this before the connection ends.
constexpr std::size_t requestReadBytes = headerBytes + 2 * SchoolHttpServer::maximumBodyBytes;
constexpr std::size_t readChunk = 16 * 1024;
constexpr std::string_view answerType = "text/html; charset=UTF-8";

// One client's connection, handed between the watching thread and the request threads; only
// one of them holds it at a time.
struct Connection {
    int fd = -1;
    SSL* tls = nullptr;
    bool handshaken = false;
    bool tlsWantsWrite = false;  // TLS goes on once the socket is writable rather than readable
    std::string address;
    std::string buffer;     // read from the client, not yet taken by the parser
    std::size_t taken = 0;  // how much of `buffer` the parser has taken
    // Until when the request now arriving may take, or the idle wait for the next one lasts.
    Clock::time_point deadline;
    bool arriving = false;  // the current request has begun: `deadline` is its time limit
    bool peerClosed = false;
    bool mustClose = false;  // the rest of this request is unread, or the client misbehaved
    std::size_t served = 0;
    std::size_t readThisRequest = 0;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (tls) SSL_free(tls);
        if (fd >= 0) ::close(fd);
    }
    std::size_t Pending() const { return buffer.size() - taken; }
    std::string_view PendingText() const { return std::string_view(buffer).substr(taken); }
};

// The connection whose request this thread is answering, so that a handler can end it.
thread_local Connection* answering = nullptr;

enum class Got { Bytes, Wait, Closed };

// Reads what has arrived, without waiting, at most `room` bytes, onto the connection's buffer.
Got ReadArrived(Connection& c, std::size_t room) {
    char data[readChunk];
    const std::size_t want = std::min(room, sizeof data);
    if (want == 0) return Got::Wait;
    if (c.tls) {
        ERR_clear_error();
        const int n = SSL_read(c.tls, data, static_cast<int>(want));
        if (n > 0) {
            c.buffer.append(data, static_cast<std::size_t>(n));
            return Got::Bytes;
        }
        const int error = SSL_get_error(c.tls, n);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            c.tlsWantsWrite = error == SSL_ERROR_WANT_WRITE;
            return Got::Wait;
        }
        return Got::Closed;
    }
    const ssize_t n = ::recv(c.fd, data, want, 0);
    if (n > 0) {
        c.buffer.append(data, static_cast<std::size_t>(n));
        return Got::Bytes;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Got::Wait;
    return Got::Closed;
}

Got Handshake(Connection& c) {
    ERR_clear_error();
    const int done = SSL_do_handshake(c.tls);
    if (done == 1) {
        c.handshaken = true;
        return Got::Bytes;
    }
    const int error = SSL_get_error(c.tls, done);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        c.tlsWantsWrite = error == SSL_ERROR_WANT_WRITE;
        return Got::Wait;
    }
    return Got::Closed;
}

bool WaitFor(int fd, short events, Clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0) return true;  // an error or hang-up too: the read or write says which
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
           });
}

// Whether the parser can take the request that `pending` begins without waiting on the client:
// it is all here, or it is refused at once, or its end is only found while reading it (chunked).
bool ReadyToParse(std::string_view pending) {
    const std::size_t end = pending.find("\r\n\r\n");
    if (end == std::string_view::npos) return pending.size() >= headerBytes;
    std::optional<std::uint64_t> length;
    const std::string_view head = pending.substr(0, end + 2);
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();) {
        at += 2;
        const std::size_t next = head.find("\r\n", at);
        const std::string_view line = head.substr(at, next - at);
        at = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (SameName(name, "Transfer-Encoding") || SameName(name, "Expect")) return true;
        if (SameName(name, "Content-Length")) {
            std::uint64_t n = 0;
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (error != std::errc() || stop != value.data() + value.size() || (length && *length != n)) return true;
            length = n;
        }
    }
    if (!length || *length > SchoolHttpServer::maximumBodyBytes) return true;
    return pending.size() - (end + 4) >= *length;
}

// cpp-httplib's view of a connection while one request is answered: reads come from what was
// read ahead, then from the socket until the request's time limit; each write has its own.
class ConnectionStream final : public httplib::Stream {
public:
    explicit ConnectionStream(Connection& c) : c(c) {}

    bool is_readable() const override {
        return c.Pending() > 0 || (c.tls && SSL_pending(c.tls) > 0) || WaitFor(c.fd, POLLIN, c.deadline);
    }
    bool is_writable() const override { return WaitFor(c.fd, POLLOUT, Clock::now() + writeTimeout); }

    ssize_t read(char* ptr, size_t size) override {
        while (c.Pending() == 0) {
            c.buffer.clear();
            c.taken = 0;
            if (c.readThisRequest >= requestReadBytes) return Fail();
            const Got got = ReadArrived(c, requestReadBytes - c.readThisRequest);
            if (got == Got::Closed) {
                c.peerClosed = true;
                return Fail();
            }
            if (got == Got::Wait && !WaitFor(c.fd, c.tlsWantsWrite ? POLLOUT : POLLIN, c.deadline)) return Fail();
        }
        const std::size_t n = std::min(size, c.Pending());
        std::copy_n(c.buffer.data() + c.taken, n, ptr);
        c.taken += n;
        c.readThisRequest += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (size == 0) return 0;
        const auto until = Clock::now() + writeTimeout;
        for (;;) {
            short waitFor = POLLOUT;
            if (c.tls) {
                ERR_clear_error();
                const int n = SSL_write(c.tls, ptr, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
                if (n > 0) return n;
                const int error = SSL_get_error(c.tls, n);
                if (error == SSL_ERROR_WANT_READ) {
                    waitFor = POLLIN;
                } else if (error != SSL_ERROR_WANT_WRITE) {
                    return Fail();
                }
            } else {
                const ssize_t n = ::send(c.fd, ptr, size, MSG_NOSIGNAL);
                if (n >= 0) return n;
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Fail();
            }
            if (!WaitFor(c.fd, waitFor, until)) return Fail();
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Name(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Name(::getsockname, ip, port); }
    socket_t socket() const override { return c.fd; }

private:
    ssize_t Fail() {
        c.mustClose = true;
        return -1;
    }
    void Name(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear();
        port = 0;
        if (get(c.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

    Connection& c;
};

std::string PeerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

// As many connections as the process may open files, less a reserve for the database, the logs
// and the key file; past it a new connection is closed at once rather than failing elsewhere.
std::size_t MostConnections() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 100'000;
    return static_cast<std::size_t>(std::max<rlim_t>(16, limit.rlim_cur > 128 ? limit.rlim_cur - 128 : 16));
}

}  // namespace

// Every open connection: one thread watches those waiting on their client (epoll), reads what
// arrives and hands each complete request to the pool of request threads, which answer it and
// give the connection back to wait for its next request.
class SchoolHttpServer::Connections {
public:
    using Answer = std::function<bool(httplib::Stream&, bool last, bool& closed)>;

    Connections(const HttpSettings& settings, SSL_CTX* tls) : settings(settings), tls(tls) {}
    ~Connections() {
        Shutdown();
        if (epollFd >= 0) ::close(epollFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void SetAnswer(Answer a) { answer = std::move(a); }

    bool Start() {
        stopping = false;
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epollFd < 0 || wakeFd < 0) return false;
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.fd = wakeFd;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &wake);
        watcher = std::thread([this] { Watch(); });
        const int threads = std::clamp(settings.threads, 1, 256);
        for (int i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
        return true;
    }

    // A new connection from the accepting thread; it waits for its first request.
    void Adopt(int fd) {
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->address = PeerAddress(fd);
        {
            std::lock_guard lock(mutex);
            int& fromThere = perAddress[c->address];
            if (stopping || open >= mostConnections ||
                (settings.connectionsPerAddress > 0 && fromThere >= settings.connectionsPerAddress)) {
                if (fromThere == 0) perAddress.erase(c->address);
                return;  // closed on the way out
            }
            ++fromThere;
            ++open;
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        if (tls) {
            c->tls = SSL_new(tls);
            if (!c->tls || SSL_set_fd(c->tls, fd) != 1) return Drop(std::move(c));
            SSL_set_accept_state(c->tls);
        }
        c->arriving = true;
        c->deadline = Clock::now() + settings.requestTimeLimit;
        Park(std::move(c));
    }

    // Ends every connection: requests being answered are answered first.
    void Shutdown() {
        {
            std::lock_guard lock(mutex);
            if (stopping && !watcher.joinable() && workers.empty()) return;
            stopping = true;
        }
        if (wakeFd >= 0) {
            const std::uint64_t one = 1;
            (void)!::write(wakeFd, &one, sizeof one);
        }
        if (watcher.joinable()) watcher.join();
        ready.notify_all();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
        std::lock_guard lock(mutex);
        parked.clear();
        queue.clear();
        perAddress.clear();
        open = 0;
    }

private:
    enum class Next { Parse, Wait, Close };

    // Reads what has arrived: whether a request is ready for the parser.
    Next Advance(Connection& c) {
        if (c.tls && !c.handshaken) {
            const Got shaken = Handshake(c);
            if (shaken == Got::Closed) return Next::Close;
            if (shaken == Got::Wait) return Next::Wait;
        }
        for (;;) {
            if (c.Pending() >= requestReadBytes) return Next::Parse;
            const Got got = ReadArrived(c, requestReadBytes - c.Pending());
            if (got == Got::Closed) {
                // A client may send its request and close its side: it is still answered.
                c.peerClosed = true;
                return c.Pending() > 0 ? Next::Parse : Next::Close;
            }
            if (got == Got::Wait) break;
            if (!c.arriving) {
                c.arriving = true;
                c.deadline = Clock::now() + settings.requestTimeLimit;
            }
        }
        return ReadyToParse(c.PendingText()) ? Next::Parse : Next::Wait;
    }

    void Park(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex);
        if (stopping) return DropLocked(std::move(c));
        epoll_event wanted{};
        wanted.events = EPOLLONESHOT | (c->tls && c->tlsWantsWrite ? EPOLLOUT : EPOLLIN);
        wanted.data.fd = c->fd;
        const int fd = c->fd;
        if (::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &wanted) != 0 && ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &wanted) != 0) {
            return DropLocked(std::move(c));
        }
        parked[fd] = std::move(c);
    }

    void HandOver(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(c));
        }
        ready.notify_one();
    }

    void Drop(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex);
        DropLocked(std::move(c));
    }
    void DropLocked(std::unique_ptr<Connection> c) {
        if (!c) return;
        auto at = perAddress.find(c->address);
        if (at != perAddress.end() && --at->second <= 0) perAddress.erase(at);
        if (open > 0) --open;
    }

    void Watch() {
        epoll_event events[64];
        auto swept = Clock::now();
        while (!stopping) {
            const int n = ::epoll_wait(epollFd, events, 64, 50);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == wakeFd) continue;
                std::unique_ptr<Connection> c;
                {
                    std::lock_guard lock(mutex);
                    auto at = parked.find(fd);
                    if (at == parked.end()) continue;
                    c = std::move(at->second);
                    parked.erase(at);
                }
                switch (Advance(*c)) {
                    case Next::Parse: HandOver(std::move(c)); break;
                    case Next::Wait: Park(std::move(c)); break;
                    case Next::Close: Drop(std::move(c)); break;
                }
            }
            const auto now = Clock::now();
            if (now - swept < std::chrono::milliseconds(50)) continue;
            swept = now;
            // A client past its request's time limit, or idle past the wait, is cut off.
            std::vector<std::unique_ptr<Connection>> late;
            std::lock_guard lock(mutex);
            for (auto at = parked.begin(); at != parked.end();) {
                if (at->second->deadline <= now) {
                    late.push_back(std::move(at->second));
                    at = parked.erase(at);
                } else {
                    ++at;
                }
            }
            for (auto& c : late) DropLocked(std::move(c));
        }
    }

    void Work() {
        for (;;) {
            std::unique_ptr<Connection> c;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return stopping || !queue.empty(); });
                if (queue.empty()) return;
                c = std::move(queue.front());
                queue.pop_front();
            }
            const bool last = c->served + 1 >= keepAliveRequests || c->peerClosed || stopping;
            c->readThisRequest = 0;
            bool closed = false;
            ConnectionStream stream(*c);
            answering = c.get();
            const bool answered = answer(stream, last, closed);
            answering = nullptr;
            ++c->served;
            if (!answered || closed || last || c->mustClose) {
                Drop(std::move(c));
                continue;
            }
            c->arriving = false;
            c->deadline = Clock::now() + settings.keepAliveIdle;
            if (c->Pending() == 0) {
                c->buffer = std::string();  // an idle connection holds no request's memory
                c->taken = 0;
            }
            // The watcher is not woken by what TLS has decrypted already or by a request sent
            // behind the last one, so those are looked at here.
            if (c->tls) {
                while (SSL_pending(c->tls) > 0 && ReadArrived(*c, requestReadBytes - c->Pending()) == Got::Bytes) {
                }
            }
            if (c->Pending() > 0) {
                c->arriving = true;
                c->deadline = Clock::now() + settings.requestTimeLimit;
                if (ReadyToParse(c->PendingText())) {
                    HandOver(std::move(c));
                    continue;
                }
            }
            Park(std::move(c));
        }
    }

    const HttpSettings& settings;
    SSL_CTX* tls;
    Answer answer;
    const std::size_t mostConnections = MostConnections();

    int epollFd = -1;
    int wakeFd = -1;
    std::thread watcher;
    std::vector<std::thread> workers;

    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<bool> stopping{false};
    std::unordered_map<int, std::unique_ptr<Connection>> parked;  // by socket
    std::deque<std::unique_ptr<Connection>> queue;                 // complete requests, oldest first
    std::unordered_map<std::string, int> perAddress;
    std::size_t open = 0;
};

// cpp-httplib parses requests and writes answers; the connections are this server's own.
class SchoolHttpServer::Server final : public httplib::Server {
public:
    explicit Server(Connections& connections) : connections(connections) {}
    bool Answer(httplib::Stream& stream, bool last, bool& closed) {
        return process_request(stream, last, closed, [](httplib::Request&) {});
    }
    int ListeningSocket() const { return svr_sock_; }

private:
    // cpp-httplib's accepting thread hands each new connection here.
    bool process_and_close_socket(socket_t sock) override {
        connections.Adopt(sock);
        return true;
    }

    Connections& connections;
};

namespace {

// Takes in the accepted connections for cpp-httplib's accepting thread: no request thread is
// spent on a connection until it has a request, so the queue runs each job where it is given.
class AcceptQueue final : public httplib::TaskQueue {
public:
    explicit AcceptQueue(std::function<void()> onShutdown) : onShutdown(std::move(onShutdown)) {}
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override { onShutdown(); }

private:
    std::function<void()> onShutdown;
};

// A file of the web build. Sent through a provider of known length, so that the library neither
// compresses again what is compressed already nor holds a second copy; ranges (a video's seek)
// are answered from the same bytes.
void ServeWebFile(const WebSite& web, const httplib::Request& request, httplib::Response& response) {
    WebSite::Answer answer = web.Get(request.path, request.get_header_value("Accept-Encoding"));
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    if (!answer.location.empty()) response.set_header("Location", answer.location);
    std::shared_ptr<const std::string> body = std::move(answer.body);
    if (!body || body->empty()) return response.set_content("", answer.contentType);
    response.set_content_provider(body->size(), answer.contentType,
                                  [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      sink.write(body->data() + offset, length);
                                      return true;
                                  });
}

struct TlsContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// The listening socket may take over an address left in TIME_WAIT by a server that just stopped,
// but never shares a port with a server that is running: the library's default also sets
// SO_REUSEPORT, with which a second server on the same port would quietly take half of the
// requests. Servers behind a proxy each listen on a port of their own.
void ListeningSocketOptions(int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Whether binding `address`:`port` fails because something listens there already.
bool PortInUse(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found) != 0) return false;
    bool inUse = false;
    for (addrinfo* at = found; at && !inUse; at = at->ai_next) {
        const int probe = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (probe < 0) continue;
        ListeningSocketOptions(probe);
        inUse = ::bind(probe, at->ai_addr, at->ai_addrlen) != 0 && errno == EADDRINUSE;
        ::close(probe);
    }
    ::freeaddrinfo(found);
    return inUse;
}

}  // namespace

SchoolHttpServer::SchoolHttpServer(SchoolService& service, HttpSettings settings)
    : service(service), settings(std::move(settings)) {}

SchoolHttpServer::~SchoolHttpServer() {
    Stop();
    server.reset();
    connections.reset();
    if (tlsContext) SSL_CTX_free(tlsContext);
}

Result<int> SchoolHttpServer::Bind() {
    using R = Result<int>;
    if (settings.tlsCertificate || settings.tlsKey) {
        if (!settings.tlsCertificate || !settings.tlsKey) return R::Failure("HTTPS needs both --tls-cert and --tls-key");
        std::unique_ptr<SSL_CTX, TlsContextDeleter> context(SSL_CTX_new(TLS_server_method()));
        if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
            SSL_CTX_use_certificate_chain_file(context.get(), settings.tlsCertificate->c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context.get(), settings.tlsKey->c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(context.get()) != 1) {
            ERR_clear_error();
            return R::Failure("the certificate or key for HTTPS could not be read");
        }
        SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        tlsContext = context.release();
    }
    connections = std::make_unique<Connections>(settings, tlsContext);
    server = std::make_unique<Server>(*connections);
    connections->SetAnswer([this](httplib::Stream& stream, bool last, bool& closed) {
        return server->Answer(stream, last, closed);
    });
    server->new_task_queue = [this]() -> httplib::TaskQueue* {
        if (!connections->Start()) Log::Error("school server: cannot watch the connections");
        return new AcceptQueue([this] { connections->Shutdown(); });
    };
    // Refused at once when the length says so; a chunked body of any type is cut off at the
    // limit as it is read (below), and every request's reading is bounded by its connection.
    server->set_payload_max_length(maximumBodyBytes);
    server->set_keep_alive_max_count(keepAliveRequests);
    server->set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(settings.keepAliveIdle).count()));

    // A body left unread ends its connection, whatever the answer.
    auto refuse = [](httplib::Response& response, int status) {
        if (answering) answering->mustClose = true;
        response.status = status;
        response.set_header("Connection", "close");
    };
    // Before any body is read: one without a length would be read until the client closes, and
    // one for another path has nothing to answer it.
    server->set_pre_routing_handler([this, refuse](const httplib::Request& request, httplib::Response& response) {
        const bool chunked = request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
        const bool length = request.has_header("Content-Length");
        if (request.method == "POST" && !chunked && !length) {
            refuse(response, 411);
        } else if (request.path != settings.path && !TeacherPages::Handles(request.path) &&
                   (chunked || (length && request.get_header_value("Content-Length") != "0"))) {
            refuse(response, 404);
        } else {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Post(settings.path, [this, refuse](const httplib::Request& request, httplib::Response& response,
                                               const httplib::ContentReader& reader) {
        if (request.is_multipart_form_data()) return refuse(response, 415);
        std::string body;
        bool tooLong = false;
        const bool read = reader([&](const char* data, std::size_t length) {
            if (body.size() + length > maximumBodyBytes) {
                tooLong = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (!read) return refuse(response, tooLong || response.status == 413 ? 413 : 400);
        auto form = HttpForm::Decode(body);
        const std::string answer = form ? service.Handle(*form, request.remote_addr) : "ERROR: The request is not one of the game's.";
        response.set_content(answer, std::string(answerType));
    });
    teacherPages = std::make_unique<TeacherPages>(service, tlsContext != nullptr, settings.web != nullptr);
    teacherPages->Register(*server);
    // Every other GET goes to the web build: this route takes any path, so it stays the last one
    // registered (the library tries routes in the order they were added).
    if (settings.web) {
        server->Get(R"(/.*)", [web = settings.web](const httplib::Request& request, httplib::Response& response) {
            ServeWebFile(*web, request, response);
        });
    } else {
        server->Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("Zimbly school server\n", "text/plain; charset=UTF-8");
        });
    }
    server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (response.status >= 400) {
            Log::Warning("school server: HTTP " + std::to_string(response.status) + " for " + request.method + " " +
                         request.path.substr(0, 200));
        }
    });

    server->set_socket_options(ListeningSocketOptions);
    const int port = settings.port == 0 ? server->bind_to_any_port(settings.bind)
                                        : (server->bind_to_port(settings.bind, settings.port) ? settings.port : -1);
    if (port <= 0 && settings.port != 0 && PortInUse(settings.bind, settings.port)) {
        return R::Failure("port " + std::to_string(settings.port) +
                          " is already in use: another server listens on it (each server needs a port of its own)");
    }
    if (port <= 0) {
        return R::Failure("cannot listen on " + settings.bind + " port " + std::to_string(settings.port) +
                          " (in use, or not an address of this computer?)");
    }
    // cpp-httplib listens with a backlog of 5; listening again sets the real one.
    if (::listen(server->ListeningSocket(), listenBacklog) != 0) {
        return R::Failure("cannot listen on " + settings.bind + " port " + std::to_string(port));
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
