#include "platform/net/CurlHttp.h"

#include "engine/Application.h"
#include "engine/http/Http.h"
#include "engine/http/HttpExchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zimbly {

namespace {

constexpr std::string_view shutDownText = "the HTTP backend has shut down";
constexpr std::string_view wrongKeyText =
    "the server's certificate has another key than the one in the school server's key file, so it may "
    "not be the school's server";
// The certificate of a school's own server is known only through the fingerprint in its key file.
constexpr std::string_view noPinHint =
    "(a school server with its own certificate is trusted through the key file that "
    "'zimbly-school-server init' writes, which carries the certificate's fingerprint)";

// libcurl's global set-up, once per process. It is never undone: other libraries of the process
// may use libcurl too, and the process ends soon after the last backend anyway.
bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

}  // namespace

class CurlHttp::Worker {
public:
    explicit Worker(Options options) : options(options) {
        if (!GlobalInit()) {
            failure = "libcurl could not be initialised";
            return;
        }
        multi = curl_multi_init();
        if (!multi) {
            failure = "libcurl could not create a transfer set";
            return;
        }
        try {
            thread = std::thread([this] { Run(); });
        } catch (const std::system_error& error) {
            failure = std::string("no thread for HTTP: ") + error.what();
        }
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        if (multi) curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
        // The worker finished everything it held; what was queued after it stopped is failed here.
        for (auto& exchange : queued) exchange->Finish(HttpAnswer::Failed(std::string(shutDownText)));
        if (multi) curl_multi_cleanup(multi);
    }

    void Start(std::shared_ptr<HttpExchange> exchange) {
        if (!failure.empty()) {
            exchange->Finish(HttpAnswer::Failed(failure));
            return;
        }
        {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(exchange));
        }
        curl_multi_wakeup(multi);
    }

private:
    struct Transfer {
        std::shared_ptr<HttpExchange> exchange;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;
        std::size_t limit = 0;
        bool tooLong = false;
        std::array<char, CURL_ERROR_SIZE> errorText{};
    };

    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (transfer.body.size() + bytes > transfer.limit) {
            transfer.tooLong = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        transfer.body.append(data, bytes);
        return bytes;
    }

    void Run() {
        std::vector<std::unique_ptr<Transfer>> transfers;
        for (;;) {
            std::vector<std::shared_ptr<HttpExchange>> fresh;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                fresh.swap(queued);
                stop = stopping;
            }
            if (stop) {
                // Requeued so that the destructor fails them together with late arrivals.
                std::lock_guard lock(mutex);
                queued.insert(queued.end(), fresh.begin(), fresh.end());
                break;
            }
            for (auto& exchange : fresh) {
                if (auto transfer = Begin(std::move(exchange))) transfers.push_back(std::move(transfer));
            }

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(transfers.begin(), transfers.end(),
                                       [&](const auto& t) { return t->easy == message->easy_handle; });
                if (it == transfers.end()) continue;
                Complete(**it, message->data.result);
                End(**it);
                transfers.erase(it);
            }
            // A request the game dropped (its component was destroyed) is not carried on.
            std::erase_if(transfers, [this](const auto& transfer) {
                if (!transfer->exchange->IsAbandoned()) return false;
                End(*transfer);
                return true;
            });
            // Wakes up for socket activity, for Start and for the destructor, and every 100 ms to
            // notice abandoned requests and time-outs.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        for (auto& transfer : transfers) {
            transfer->exchange->Finish(HttpAnswer::Failed(std::string(shutDownText)));
            End(*transfer);
        }
    }

    std::unique_ptr<Transfer> Begin(std::shared_ptr<HttpExchange> exchange) {
        if (exchange->IsAbandoned()) return nullptr;
        auto transfer = std::make_unique<Transfer>();
        transfer->exchange = std::move(exchange);
        transfer->limit = options.maxAnswerBytes;
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            transfer->exchange->Finish(HttpAnswer::Failed("libcurl could not create a transfer"));
            return nullptr;
        }
        CURL* easy = transfer->easy;
        const std::string body = transfer->exchange->Form().Encode();
        static const std::string userAgent = "Zimbly/" + Application::Version();
        // Large posts would otherwise wait for a "100 Continue" that PHP servers do not all send.
        transfer->headers = curl_slist_append(nullptr, "Expect:");

        bool ok = curl_easy_setopt(easy, CURLOPT_URL, transfer->exchange->Url().c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count())) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count())) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::Receive) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText.data()) == CURLE_OK;
        if (!options.pinnedPublicKey.empty()) {
            // The key is the server's identity: its certificate may be its own, for any of the
            // school's names and addresses, and the key is checked whether or not these are.
            ok = ok && curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, options.pinnedPublicKey.c_str()) == CURLE_OK;
            ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L) == CURLE_OK;
            ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
        }
        ok = ok && curl_multi_add_handle(multi, easy) == CURLM_OK;
        if (!ok) {
            transfer->exchange->Finish(HttpAnswer::Failed("libcurl refused the request's settings"));
            curl_slist_free_all(transfer->headers);
            curl_easy_cleanup(easy);
            return nullptr;
        }
        return transfer;
    }

    void Complete(Transfer& transfer, CURLcode result) {
        if (transfer.tooLong) {
            transfer.exchange->Finish(HttpAnswer::Failed("the answer is longer than " +
                                                         std::to_string(transfer.limit) + " bytes"));
        } else if (result != CURLE_OK) {
            std::string detail = transfer.errorText[0] ? transfer.errorText.data() : curl_easy_strerror(result);
            if (result == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
                detail = std::string(wrongKeyText) + " (" + detail + ")";
            } else if (result == CURLE_PEER_FAILED_VERIFICATION && options.pinnedPublicKey.empty()) {
                detail += std::string(" ") + std::string(noPinHint);
            }
            transfer.exchange->Finish(HttpAnswer::Failed(detail));
        } else {
            long status = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
            transfer.exchange->Finish(HttpAnswer::FromResponse(static_cast<int>(status), std::move(transfer.body)));
        }
    }

    void End(Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
    }

    const Options options;
    std::string failure;  // set once in the constructor: why no request can be made
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex mutex;
    std::vector<std::shared_ptr<HttpExchange>> queued;  // guarded by mutex
    bool stopping = false;                               // guarded by mutex
};

CurlHttp::CurlHttp() : CurlHttp(Options{}) {}

CurlHttp::CurlHttp(Options options) : previousBackend(Http::Backend()), worker(std::make_unique<Worker>(options)) {
    Http::SetBackend(this);
}

CurlHttp::~CurlHttp() {
    if (Http::Backend() == this) Http::SetBackend(previousBackend);
    worker.reset();
}

void CurlHttp::Start(std::shared_ptr<HttpExchange> exchange) { worker->Start(std::move(exchange)); }

}  // namespace zimbly
