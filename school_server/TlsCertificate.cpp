/*
 * Makes a TLS private key and a self-signed certificate for it with OpenSSL, and computes the pin
 * by which a client can recognise that key. The steps hand each other PEM text: the key from
 * NewKey goes into Make with a list of names and addresses, such as the ones read from this
 * machine, and the certificate that comes out goes into PinOf. They share no state except
 * OpenSSL's error queue, which Fail empties when a step goes wrong and turns into the text of a
 * failed Result.
 */
#include "school_server/TlsCertificate.h"

#include "server/Base64.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace zimbly::school {

namespace {

// A deleter that carries its free function as a template argument, so the owning pointers below
// need no stored function pointer. The call operator is a template so that one definition fits
// each OpenSSL type.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using Bio = std::unique_ptr<BIO, Freer<BIO_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Names = std::unique_ptr<GENERAL_NAMES, Freer<GENERAL_NAMES_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;

template <typename T>
Result<T> Fail(std::string_view what) {
    // ERR_get_error takes the oldest entry of the queue, which is nearest to the root cause. The
    // rest are dropped so that they can't be reported as the reason of a later, unrelated failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::string text = "the TLS certificate: " + std::string(what);
    if (code != 0) {
        std::array<char, 256> reason{};
        ERR_error_string_n(code, reason.data(), reason.size());
        text += " (" + std::string(reason.data()) + ")";
    }
    return Result<T>::Failure(text);
}

// The BIO reads straight from the caller's bytes without copying them, so `text` has to outlive
// it. The length is capped at INT_MAX because OpenSSL takes an int, and a negative one would mean
// "measure up to the terminating zero", which a string_view need not have.
Bio MemoryOf(std::string_view text) {
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX))));
}

std::string TextOf(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied into a string before
    // the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// Builds one extension from OpenSSL's configuration syntax ("critical," in front marks it
// critical) and appends it, as position -1 means the end. X509_add_ext stores a copy, so the local
// one is still freed here.
bool AddExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value) {
    Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// The names and addresses as a subjectAltName; a name that is no DNS name is left out rather
// than written into the certificate as something else.
bool AddAlternativeNames(X509* certificate, const std::vector<std::string>& names,
                         const std::vector<std::string>& addresses) {
    Names all(GENERAL_NAMES_new());
    if (!all) return false;
    auto dnsName = [](std::string_view name) {
        // 253 characters is the longest a DNS name can be in text form. A host name such as
        // "lab_pc" is skipped because of its underscore, and so is a name with a "*".
        return !name.empty() && name.size() <= 253 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        });
    };
    for (const std::string& name : names) {
        if (!dnsName(name)) continue;
        GENERAL_NAME* entry = GENERAL_NAME_new();
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        if (!entry || !text || ASN1_STRING_set(text, name.data(), static_cast<int>(name.size())) != 1) {
            // Nothing owns these two yet, so they are freed by hand; both functions accept null,
            // whichever allocation failed.
            GENERAL_NAME_free(entry);
            ASN1_IA5STRING_free(text);
            return false;
        }
        // The set0 call hands `text` over to `entry`, and the push hands `entry` over to the list.
        // From here on freeing `all` frees them too, so neither may be freed separately.
        GENERAL_NAME_set0_value(entry, GEN_DNS, text);
        sk_GENERAL_NAME_push(all.get(), entry);
    }
    for (const std::string& address : addresses) {
        // Gives 4 bytes for an IPv4 address and 16 for an IPv6 one, the binary form the extension
        // needs. Text that is neither gives null and is skipped, with its error cleared so that a
        // later Fail doesn't report it.
        ASN1_OCTET_STRING* bytes = a2i_IPADDRESS(address.c_str());
        if (!bytes) {
            ERR_clear_error();
            continue;
        }
        GENERAL_NAME* entry = GENERAL_NAME_new();
        if (!entry) {
            ASN1_OCTET_STRING_free(bytes);
            return false;
        }
        GENERAL_NAME_set0_value(entry, GEN_IPADD, bytes);
        sk_GENERAL_NAME_push(all.get(), entry);
    }
    return X509_add1_ext_i2d(certificate, NID_subject_alt_name, all.get(), 0, X509V3_ADD_REPLACE) == 1;
}

}  // namespace

std::vector<std::string> TlsCertificate::MachineNames() {
    std::vector<std::string> names;
    std::array<char, 256> host{};
    // One byte less than the array is offered, so the last one stays zero and the name is
    // terminated even if it was cut. The host name goes first because Make uses the first name as
    // the common name.
    if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0') names.emplace_back(host.data());
    if (std::find(names.begin(), names.end(), "localhost") == names.end()) names.emplace_back("localhost");
    return names;
}

std::vector<std::string> TlsCertificate::MachineAddresses() {
    std::vector<std::string> v4, v6;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
            // An interface may be listed without an address. Loopback ones are skipped here
            // because their two usual addresses are added at the end, even when getifaddrs fails.
            if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
            std::array<char, INET6_ADDRSTRLEN> text{};
            if (i->ifa_addr->sa_family == AF_INET) {
                const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
                if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size())) v4.emplace_back(text.data());
            } else if (i->ifa_addr->sa_family == AF_INET6) {
                const auto* address = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
                if (::inet_ntop(AF_INET6, &address->sin6_addr, text.data(), text.size())) v6.emplace_back(text.data());
            }
        }
        ::freeifaddrs(interfaces);
    }
    std::vector<std::string> all;
    for (const auto* list : {&v4, &v6}) {
        for (const std::string& address : *list) {
            if (std::find(all.begin(), all.end(), address) == all.end()) all.push_back(address);
        }
    }
    all.emplace_back("127.0.0.1");
    all.emplace_back("::1");
    return all;
}

Result<std::string> TlsCertificate::NewKey() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) return Fail<std::string>("no EC P-256 key could be made");
    Bio out(BIO_new(BIO_s_mem()));
    // No cipher is given, so the PEM is not encrypted and Make can read it back without a
    // passphrase.
    if (!out || PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return Fail<std::string>("the key could not be written");
    }
    return TextOf(out.get());
}

Result<std::string> TlsCertificate::Make(std::string_view keyPem, const std::vector<std::string>& names,
                                         const std::vector<std::string>& addresses) {
    Bio in = MemoryOf(keyPem);
    Key key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) return Fail<std::string>("its private key could not be read");
    Certificate certificate(X509_new());
    if (!certificate) return Fail<std::string>("no certificate could be made");
    X509* x = certificate.get();

    // A random serial number: a browser refuses two certificates of one issuer with the same one.
    std::unique_ptr<BIGNUM, Freer<BN_free>> serial(BN_new());
    // At most 127 random bits keep the serial positive and within 16 bytes, under the 20 that
    // X.509 allows. From here each step runs only if `ok` still holds, so the first failure skips
    // the rest and its error is the one reported.
    bool ok = serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x)) != nullptr;
    ok = ok && X509_set_version(x, X509_VERSION_3) == 1;
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(x), -60 * 60) != nullptr;
    // Counted from now, not from notBefore: with validDays at 3650 the whole span is 3650 days and
    // one hour.
    ok = ok && X509_time_adj_ex(X509_getm_notAfter(x), validDays, 0, nullptr) != nullptr;
    ok = ok && X509_set_pubkey(x, key.get()) == 1;
    const std::string commonName = names.empty() ? std::string("Zimbly school server") : names.front();
    X509_NAME* subject = X509_get_subject_name(x);
    ok = ok && X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>("Zimbly school server"), -1, -1, 0) == 1;
    // X.509 limits a common name to 64 characters, so a longer name is cut to its first 64 bytes.
    // The full name still goes into the subjectAltName if it passes the DNS check there.
    ok = ok && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(commonName.c_str()),
                                          static_cast<int>(std::min<std::size_t>(commonName.size(), 64)), -1, 0) == 1;
    // The issuer is a copy of the subject, so this has to follow the last subject entry; the two
    // must be equal in a self-signed certificate.
    ok = ok && X509_set_issuer_name(x, subject) == 1;
    if (!ok) return Fail<std::string>("its fields could not be set");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject of the context. The "hash" key identifier below
    // is computed from the subject's public key, so X509_set_pubkey must have run before.
    X509V3_set_ctx(&context, x, x, nullptr, nullptr, 0);
    ok = AddExtension(x, context, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(x, context, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         AddExtension(x, context, NID_ext_key_usage, "serverAuth") &&
         AddExtension(x, context, NID_subject_key_identifier, "hash") && AddAlternativeNames(x, names, addresses);
    if (!ok) return Fail<std::string>("its extensions could not be set");
    // The signature covers all fields and extensions, so nothing in the certificate may change
    // after this.
    if (X509_sign(x, key.get(), EVP_sha256()) <= 0) return Fail<std::string>("it could not be signed");

    Bio out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509(out.get(), x) != 1) return Fail<std::string>("it could not be written");
    return TextOf(out.get());
}

Result<std::string> TlsCertificate::PinOf(std::string_view certificatePem) {
    Bio in = MemoryOf(certificatePem);
    Certificate certificate(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) return Fail<std::string>("no PEM certificate could be read");
    unsigned char* der = nullptr;
    // With a null `der`, OpenSSL allocates the buffer itself, hence the OPENSSL_free below. Only
    // the public key structure is hashed, so a new certificate made from the same key keeps the
    // same pin.
    const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &der);
    if (size <= 0) return Fail<std::string>("its public key could not be read");
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
    SHA256(der, static_cast<std::size_t>(size), digest.data());
    OPENSSL_free(der);
    return "sha256//" + KeystileAsset::Base64Encode(digest);
}

}  // namespace zimbly::school
