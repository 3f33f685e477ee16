#include "server/Keystile_Session.h"

#include "server/Cryptography.h"

#include <utility>

namespace zimbly::KeystileAsset {

namespace {

// Overwrites the characters in place, so that a released buffer holds no secret.
void Wipe(std::string& secret) {
    SecureWipe(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

void Keystile_Session::ClearSession() {
    for (std::string* secret : {&Password, &Session_token, &AES_Key, &AES_IV}) {
        Wipe(*secret);
    }
    Keystile_Session fresh;
    fresh.serverJoinedId = std::move(serverJoinedId);
    fresh.iAmServerHost = iAmServerHost;
    *this = std::move(fresh);
}

}  // namespace zimbly::KeystileAsset
