#include "platform/web/WebHttp.h"

#include "engine/Log.h"
#include "engine/http/Http.h"
#include "engine/http/HttpExchange.h"

namespace zimbly {

WebHttp::WebHttp() : previousBackend(Http::Backend()) { Http::SetBackend(this); }

WebHttp::~WebHttp() {
    if (Http::Backend() == this) Http::SetBackend(previousBackend);
}

void WebHttp::Start(std::shared_ptr<HttpExchange> exchange) {
    Log::Warning(std::string("HTTP: ") + kUnavailable);
    HttpAnswer answer;
    answer.error = kUnavailable;
    exchange->Finish(std::move(answer));
}

}  // namespace zimbly
