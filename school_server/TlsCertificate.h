#pragma once

#include "engine/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly::school {

// The school server's own TLS certificate, for a school without a certificate authority: `init`
// makes one for the computer's names and addresses, `serve` uses it, and the game trusts it
// through its fingerprint (PinOf) in the key file that `init` writes for the game, not through
// any authority. A certificate from an authority is given to `serve` instead and checked as usual.
struct TlsCertificate {
    // Long enough that no school has to renew it; the game checks the key, not the dates.
    static constexpr int validDays = 10 * 365;

    // This computer's host name and "localhost".
    static std::vector<std::string> MachineNames();
    // Every IPv4 and IPv6 address of this computer's interfaces that is not a loopback one, IPv4
    // first, then 127.0.0.1 and ::1.
    static std::vector<std::string> MachineAddresses();

    // A new EC P-256 private key, as PKCS#8 PEM.
    static Result<std::string> NewKey();
    // A self-signed certificate of `keyPem`'s key for `names` and `addresses` (its
    // subjectAltName), valid from an hour ago (a pupil's clock may be behind) for validDays.
    static Result<std::string> Make(std::string_view keyPem, const std::vector<std::string>& names,
                                    const std::vector<std::string>& addresses);
    // "sha256//" and the Base64 SHA-256 of the certificate's SubjectPublicKeyInfo: what the game
    // pins. Reads the first certificate of a PEM text (a chain starts with the server's own).
    static Result<std::string> PinOf(std::string_view certificatePem);
};

}  // namespace zimbly::school
