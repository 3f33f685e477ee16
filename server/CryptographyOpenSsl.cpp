#include "server/Cryptography.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

namespace zimbly::KeystileAsset {

namespace {

// OpenSSL's own reason for the last failure; its texts name the fault, never the data.
std::string OpenSslReason() {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        std::array<char, 256> text{};
        ERR_error_string_n(code, text.data(), text.size());
        if (!reason.empty()) reason += "; ";
        reason += text.data();
    }
    return reason.empty() ? "no reason given" : reason;
}

struct FreeBignum {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
struct FreeParamBuilder {
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct FreeParams {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct FreeKeyContext {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct FreeKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Bignum = std::unique_ptr<BIGNUM, FreeBignum>;
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;

// The public key, checked for what makes a key unfit to carry the key set.
Result<Key> ImportPublicKey(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent,
                            int minimumModulusBits) {
    Bignum n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
    Bignum e(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
    if (!n || !e) return Result<Key>::Failure(OpenSslReason());
    const int bits = BN_num_bits(n.get());
    if (bits < minimumModulusBits || !BN_is_odd(n.get())) {
        return Result<Key>::Failure("the public modulus has " + std::to_string(bits) + " bits; an odd modulus of at least " +
                                    std::to_string(minimumModulusBits) + " bits is needed");
    }
    // An exponent of 1 (or an even one) would leave the key set readable in the cipher text.
    if (BN_num_bits(e.get()) < 2 || !BN_is_odd(e.get()) || BN_cmp(e.get(), n.get()) >= 0) {
        return Result<Key>::Failure("the public exponent is not an odd number from 3 up to the modulus");
    }

    std::unique_ptr<OSSL_PARAM_BLD, FreeParamBuilder> builder(OSSL_PARAM_BLD_new());
    if (!builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get())) {
        return Result<Key>::Failure(OpenSslReason());
    }
    std::unique_ptr<OSSL_PARAM, FreeParams> params(OSSL_PARAM_BLD_to_param(builder.get()));
    std::unique_ptr<EVP_PKEY_CTX, FreeKeyContext> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) {
        return Result<Key>::Failure(OpenSslReason());
    }
    return Key(key);
}

}  // namespace

void SecureWipe(void* data, std::size_t size) {
    if (size > 0) OPENSSL_cleanse(data, size);
}

bool SameBytesInConstantTime(const void* a, const void* b, std::size_t size) {
    return CRYPTO_memcmp(a, b, size) == 0;
}

Status FillRandom(std::span<std::uint8_t> out) {
    ERR_clear_error();
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) return Status::Failure(OpenSslReason());
    return Success();
}

Result<std::array<std::uint8_t, 32>> Sha256(std::span<const std::uint8_t> input) {
    using Digest = std::array<std::uint8_t, 32>;
    Digest digest{};
    unsigned int size = 0;
    ERR_clear_error();
    if (EVP_Digest(input.data(), input.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != digest.size()) {
        return Result<Digest>::Failure("SHA-256 failed: " + OpenSslReason());
    }
    return digest;
}

Result<std::vector<std::uint8_t>> RsaOaepEncrypt(std::span<const std::uint8_t> modulus,
                                                 std::span<const std::uint8_t> exponent,
                                                 std::span<const std::uint8_t> plain, int minimumModulusBits) {
    using Bytes = std::vector<std::uint8_t>;
    ERR_clear_error();
    auto key = ImportPublicKey(modulus, exponent, minimumModulusBits);
    if (!key) return Result<Bytes>::Failure(key.error());

    std::unique_ptr<EVP_PKEY_CTX, FreeKeyContext> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key->get(), nullptr));
    std::size_t size = 0;
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha1()) <= 0 ||
        EVP_PKEY_encrypt(context.get(), nullptr, &size, plain.data(), plain.size()) <= 0) {
        return Result<Bytes>::Failure(OpenSslReason());
    }
    Bytes encrypted(size);
    if (EVP_PKEY_encrypt(context.get(), encrypted.data(), &size, plain.data(), plain.size()) <= 0) {
        return Result<Bytes>::Failure(OpenSslReason());
    }
    encrypted.resize(size);
    return encrypted;
}

// OpenSSL answers at once.
Later<std::array<std::uint8_t, 32>> Sha256Later(std::span<const std::uint8_t> input) {
    return Later<std::array<std::uint8_t, 32>>::Now(Sha256(input));
}

Later<std::vector<std::uint8_t>> RsaOaepEncryptLater(std::span<const std::uint8_t> modulus,
                                                     std::span<const std::uint8_t> exponent,
                                                     std::span<const std::uint8_t> plain, int minimumModulusBits) {
    return Later<std::vector<std::uint8_t>>::Now(RsaOaepEncrypt(modulus, exponent, plain, minimumModulusBits));
}

}  // namespace zimbly::KeystileAsset
