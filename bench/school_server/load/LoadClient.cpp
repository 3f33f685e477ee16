#include "bench/school_server/load/LoadClient.h"

#include "engine/TextUtilities.h"
#include "game_state/Helpers.h"
#include "server/Keystile.h"
#include "server/Keystile_Security.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <mutex>

namespace zimbly::school::load {

namespace {

using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_Security;
using KeystileAsset::SchoolProtocol::KeySet;

// Keystile_Security::RSA_encrypt reads the server's public key from the process's one session,
// which belongs to the main thread; the clients take turns with it. Sealing a key set with the
// public key takes well under a millisecond, so the turns cost the load nothing that matters.
std::mutex& SessionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string TypedText(const std::string& typed) {
    std::string text = Helpers::RemoveSpecialCharacters(typed);
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

bool ContainsErrorWord(std::string_view body) {
    for (std::string_view word : {"ERROR", "Error", "error"}) {
        if (body.find(word) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

Status LoadClient::UseCertificate(const std::string& certificate) {
    std::lock_guard lock(SessionMutex());
    Keystile_Security::SetTextResourceReader([certificate](std::string_view name) -> Result<std::string> {
        if (name == "PublicCertificate") return certificate;
        return Result<std::string>::Failure("no resource " + std::string(name));
    });
    auto& session = Keystile::Session();
    return Keystile_Security::readPublicCertificate(session.PublicModulus, session.PublicExponent);
}

LoadClient::LoadClient(LoadTarget target)
    : target(std::move(target)), http(std::make_unique<httplib::Client>("127.0.0.1", this->target.port)) {
    // The headless backend's time-outs: a stalled server shows as failed requests, never as a hang.
    http->set_connection_timeout(10, 0);
    http->set_read_timeout(30, 0);
    http->set_write_timeout(30, 0);
    const bool kept = this->target.connection == LoadTarget::Connection::Kept;
    http->set_keep_alive(kept);
    http->set_tcp_nodelay(kept);
}

LoadClient::~LoadClient() = default;

Result<LoadClient::Prepared> LoadClient::Prepare(const std::string& action, const Values& values) {
    using R = Result<Prepared>;
    using S = Keystile_Security;
    for (const auto& value : values) {
        if (value && (value->find(S::separator) != std::string::npos || value->find(S::endMarker) != std::string::npos)) {
            return R::Failure(std::string(Keystile_Manager::reservedText));
        }
    }
    Prepared prepared;
    HttpForm& form = prepared.form;
    form.AddField("Action", action);
    form.AddField("GameName", target.gameName);
    form.AddField("GameVersion", target.gameVersion);
    if (session) {
        form.AddField("SID", sessionId);
        prepared.keys = session;
    } else {
        // Every logged-out request carries a new key set, sealed with the server's public key.
        std::string aesKey, aesIv, token;
        if (!S::generateAESkeyAndIV(aesKey, aesIv) || !S::generateToken(token)) {
            return R::Failure(std::string(Keystile_Manager::noSecureConnection));
        }
        auto keySet = KeySet::FromBase64(aesKey, aesIv);
        Result<std::string> sealed = Result<std::string>::Failure("no key set");
        if (keySet) {
            std::lock_guard lock(SessionMutex());
            sealed = S::RSA_encrypt(aesKey + std::string(S::separator) + aesIv);
        }
        OPENSSL_cleanse(aesKey.data(), aesKey.size());
        OPENSSL_cleanse(aesIv.data(), aesIv.size());
        if (!sealed) return R::Failure(std::string(Keystile_Manager::noServerKey));
        form.AddField("AESKeys", std::move(*sealed));
        form.AddField("NotConnectedYet", "true");
        prepared.keys = std::make_shared<KeyMaterial>(KeyMaterial{std::move(*keySet), std::move(token)});
    }
    std::string payload = Keystile_Manager::PayloadText(values) + prepared.keys->token;
    form.AddField("EncryptedInfo", prepared.keys->keySet.Encrypt(payload));
    OPENSSL_cleanse(payload.data(), payload.size());
    return prepared;
}

LoadClient::Answer LoadClient::Send(const Prepared& request) {
    Answer answer;
    const std::string body = request.form.Encode();
    const auto start = std::chrono::steady_clock::now();
    const httplib::Result result = http->Post(target.path, body, "application/x-www-form-urlencoded");
    answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
        answer.error = std::string(Keystile_Manager::serverCantBeReached) + httplib::to_string(result.error());
        return answer;
    }
    if (result->status < 200 || result->status >= 300) {
        answer.error = std::string(Keystile_Manager::serverCantBeReached) + "HTTP error " + std::to_string(result->status);
        return answer;
    }
    const std::string& text = result->body;
    if (ContainsErrorWord(text)) {
        answer.error = text;
        return answer;
    }
    // As readServerDatas reads it: the part after the delimiter, decrypted, the token last.
    using S = Keystile_Security;
    const std::size_t first = text.find(S::delimitor);
    if (first != std::string::npos) {
        std::string_view encrypted = std::string_view(text).substr(first + S::delimitor.size());
        encrypted = encrypted.substr(0, encrypted.find(S::delimitor));
        if (auto decrypted = request.keys->keySet.Decrypt(encrypted)) {
            std::vector<std::string> pieces = Split(*decrypted, S::separator);
            if (pieces.back() == request.keys->token) {
                pieces.pop_back();
                answer.fields = std::move(pieces);
                return answer;
            }
        }
    }
    answer.error = std::string(Keystile_Manager::tokensDontMatch);
    return answer;
}

Result<HttpForm> LoadClient::BuildForm(const std::string& action, const Values& values) {
    auto prepared = Prepare(action, values);
    if (!prepared) return Result<HttpForm>::Failure(prepared.error());
    return std::move(prepared->form);
}

LoadClient::Answer LoadClient::Login(const std::string& username, const std::string& password) {
    sessionId.clear();
    session.reset();
    auto prepared = Prepare("Login", {TypedText(username), Keystile_Security::hash(TypedText(password))});
    if (!prepared) return Answer{{}, prepared.error(), 0};
    Answer answer = Send(*prepared);
    // The login screen keeps the answer's session id; the login's key set protects what follows.
    if (answer.ok() && answer.fields.size() > 2) {
        sessionId = answer.fields[1];
        session = prepared->keys;
    } else if (answer.ok()) {
        answer.error = "the login answer has " + std::to_string(answer.fields.size()) + " fields";
    }
    return answer;
}

LoadClient::Answer LoadClient::Execute(const std::string& action, const Values& values) {
    auto prepared = Prepare(action, values);
    if (!prepared) return Answer{{}, prepared.error(), 0};
    return Send(*prepared);
}

}  // namespace zimbly::school::load
