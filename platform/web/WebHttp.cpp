/*
 * Sends each form post through the browser's fetch and brings its answer back to the waiting
 * exchange. Start files the exchange under a new ticket and calls ZimblyWebFetch; when the browser
 * is done, finish stores the bytes on the page and calls ZimblyWebHttpAnswered, which sizes two
 * strings, pulls the bytes over and passes them to Answered. Status 0 stands for no usable
 * response from the server.
 */
#include "platform/web/WebHttp.h"

#include "engine/Log.h"
#include "engine/http/Http.h"
#include "engine/http/HttpExchange.h"

#include <emscripten.h>

#include <string>

// The answer waits on the page under its ticket until the game takes its bytes, so nothing of the
// game's memory is written from outside a call of the game's.
EM_JS(void, ZimblyWebFetch, (int ticket, const char* url, const char* body, int timeLimitMs), {
    var answers = Module.zimblyHttpAnswers || (Module.zimblyHttpAnswers = {});
    var address = UTF8ToString(url);
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = setTimeout(function() { if (controller) controller.abort(); }, timeLimitMs);
    var finish = function(status, text, error) {
        // The timer runs until here, so the time limit covers reading the body as well as waiting
        // for the headers.
        clearTimeout(timer);
        var bytes = new TextEncoder().encode(text);
        var reason = new TextEncoder().encode(error);
        answers[ticket] = {body: bytes, error: reason};
        // The page tells the player when the server is out of reach, and when it is back.
        if (Module.zimblyEvent) Module.zimblyEvent(status === 0 ? "server-unreachable" : "server-reachable", address);
        _ZimblyWebHttpAnswered(ticket, status, bytes.length, reason.length);
    };
    fetch(address, {
        method: 'POST',
        headers: {'Content-Type': 'application/x-www-form-urlencoded'},
        body: UTF8ToString(body),
        credentials: 'omit',
        cache: 'no-store',
        redirect: 'manual',
        signal: controller ? controller.signal : undefined
    }).then(function(response) {
        // With manual redirects the browser hides the real status and reports 0, which would look
        // like an unreachable server; 302 is given in its place.
        if (response.type === 'opaqueredirect') {
            finish(302, "", 'HTTP error 302 (the server redirects; redirects are not followed)');
            return;
        }
        return response.text().then(function(text) {
            finish(response.status, text, response.ok ? "" : 'HTTP error ' + response.status);
        });
    }).catch(function(error) {
        var why = error && error.name === 'AbortError' ? 'no answer within ' + (timeLimitMs / 1000) + ' seconds'
                : 'the browser could not reach ' + address + (navigator.onLine === false ? ' (this device is offline)' : "");
        finish(0, "", why);
    });
});

EM_JS(void, ZimblyWebFetchTake, (int ticket, char* body, char* error), {
    var answer = Module.zimblyHttpAnswers[ticket];
    HEAPU8.set(answer.body, body);
    HEAPU8.set(answer.error, error);
    delete Module.zimblyHttpAnswers[ticket];
});

namespace zimbly {

namespace {
// The exported callback gets only a ticket, so it finds the backend through this pointer.
WebHttp* installed = nullptr;
}

WebHttp::WebHttp() : previousBackend(Http::Backend()) {
    Http::SetBackend(this);
    installed = this;
}

WebHttp::~WebHttp() {
    // Answers that arrive after this are still taken off the page, but find no exchange to finish.
    for (auto& [ticket, exchange] : inFlight) exchange->Finish(HttpAnswer::Failed("the game closed its connections"));
    if (installed == this) installed = nullptr;
    // Restores the previous backend only if no other one has been set in the meantime.
    if (Http::Backend() == this) Http::SetBackend(previousBackend);
}

void WebHttp::Start(std::shared_ptr<HttpExchange> exchange) {
    const int ticket = ++nextTicket;
    // The form and URL are read before the exchange is moved into the map. Both strings need to
    // last only for the call, since the script copies them before it returns.
    const std::string body = exchange->Form().Encode();
    const std::string url = exchange->Url();
    inFlight.emplace(ticket, std::move(exchange));
    ZimblyWebFetch(ticket, url.c_str(), body.c_str(), kTimeLimitMs);
}

void WebHttp::Answered(int ticket, int status, std::string body, std::string error) {
    auto found = inFlight.find(ticket);
    if (found == inFlight.end()) return;
    std::shared_ptr<HttpExchange> exchange = std::move(found->second);
    // Removed before Finish runs, so anything that Finish sets off already sees this request as
    // gone.
    inFlight.erase(found);
    if (exchange->IsAbandoned()) return;
    // Only a missing response counts as failed here. A 404 also comes with an error text, but goes
    // on to FromResponse with its status and body.
    if (!error.empty() && status == 0) {
        Log::Warning("HTTP: " + error);
        exchange->Finish(HttpAnswer::Failed(std::move(error)));
        return;
    }
    exchange->Finish(HttpAnswer::FromResponse(status, std::move(body)));
}

}  // namespace zimbly

extern "C" EMSCRIPTEN_KEEPALIVE void ZimblyWebHttpAnswered(int ticket, int status, int bodySize, int errorSize) {
    std::string body(static_cast<std::size_t>(bodySize), '\0');
    std::string error(static_cast<std::size_t>(errorSize), '\0');
    // Taken even when no backend is installed, because this is also what deletes the answer from
    // the page.
    ZimblyWebFetchTake(ticket, body.data(), error.data());
    if (zimbly::installed) zimbly::installed->Answered(ticket, status, std::move(body), std::move(error));
}
