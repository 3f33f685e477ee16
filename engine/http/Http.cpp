#include "engine/http/Http.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/EngineServices.h"
#include "engine/http/HttpBackend.h"
#include "engine/http/HttpExchange.h"

#include <algorithm>
#include <vector>

namespace zimbly {

namespace {

// The platform's backend serves the whole process: the platform installs it, whether or not an
// engine exists yet.
HttpBackend*& InstalledBackend() {
    static HttpBackend* backend = nullptr;
    return backend;
}

// The exchanges of one engine's run (EngineServices), so that a new engine never hands over, or
// counts, a request of the one before.
struct HttpState {
    // Exchanges not yet handed over, in start order. The game side owns them through its
    // requests; an expired entry is a request that was dropped.
    std::vector<std::weak_ptr<HttpExchange>> waiting;
    // The frame of the last hand-over, so that it happens once per frame.
    int handOverFrame = -1;
};

HttpState& State() { return EngineServices::Current().Get<HttpState>(); }

// "scheme://host..." with a host of at least one character, for the two schemes the game uses.
bool IsHttpAddress(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.substr(0, scheme.size()) == scheme) {
            const std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.front() != ':' && rest.front() != '?';
        }
    }
    return false;
}

}  // namespace

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        Abandon();
        exchange = std::move(other.exchange);
    }
    return *this;
}

HttpRequest::~HttpRequest() { Abandon(); }

void HttpRequest::Abandon() {
    if (!exchange) return;
    exchange->abandoned.store(true, std::memory_order_release);
    exchange.reset();
}

bool HttpRequest::IsDone() const {
    if (!exchange) return true;
    if (!exchange->delivered) Http::HandOverOncePerFrame();
    return exchange->delivered;
}

const HttpAnswer& HttpRequest::Answer() const {
    ZIMBLY_ASSERT(exchange && exchange->delivered && "read an HTTP answer only once IsDone() is true");
    return exchange->answer;
}

void Http::SetBackend(HttpBackend* backend) {
    InstalledBackend() = backend;
    // A new backend starts afresh: what it has finished is handed over at the next look.
    State().handOverFrame = -1;
}

HttpBackend* Http::Backend() { return InstalledBackend(); }

HttpRequest Http::Post(std::string url, HttpForm form) {
    HttpState& state = State();
    auto exchange = std::make_shared<HttpExchange>(std::move(url), std::move(form));
    state.waiting.push_back(exchange);
    if (!IsHttpAddress(exchange->Url())) {
        exchange->Finish(HttpAnswer::Failed("\"" + exchange->Url() + "\" is not an http:// or https:// address with a host"));
    } else if (!Backend()) {
        exchange->Finish(HttpAnswer::Failed("this platform has no HTTP backend"));
    } else {
        Backend()->Start(exchange);
    }
    return HttpRequest(std::move(exchange));
}

void Http::HandOverFinished() {
    HttpState& state = State();
    if (Backend()) Backend()->Poll();
    std::erase_if(state.waiting, [](const std::weak_ptr<HttpExchange>& entry) {
        const std::shared_ptr<HttpExchange> exchange = entry.lock();
        if (!exchange) return true;
        if (!exchange->IsFinished()) return false;
        exchange->delivered = true;
        return true;
    });
}

void Http::HandOverOncePerFrame() {
    const Engine* engine = Engine::CurrentOrNull();
    if (engine) {
        HttpState& state = State();
        const int frame = engine->FrameCount();
        if (frame == state.handOverFrame) return;
        state.handOverFrame = frame;
    }
    HandOverFinished();
}

int Http::InFlight() {
    HttpState& state = State();
    return static_cast<int>(std::count_if(state.waiting.begin(), state.waiting.end(), [](const auto& entry) {
        const auto exchange = entry.lock();
        return exchange && !exchange->IsAbandoned();
    }));
}

}  // namespace zimbly
