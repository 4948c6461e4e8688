/*
 * Loads, creates and uses the keys that sign and verify tokens, either an HS256 shared secret or
 * an RS256 key pair held by OpenSSL. The From functions are factories that return null for
 * unusable input, so a caller that gets a key has one with its algorithm and kid set. FromFile
 * picks the factory by the file's content, and CreateOrLoad makes a secret file if none exists
 * before going through FromFile. Sign and Verify then branch on the algorithm fixed at creation.
 */
#include "identity/TokenKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "Crypto.h"

namespace Quillmoth {

// Owns the OpenSSL key and frees it once; EVP_PKEY_free accepts null, so an unfilled Rsa is fine
// too.
struct TokenKey::Rsa {
    EVP_PKEY* key = nullptr;
    ~Rsa() { EVP_PKEY_free(key); }
};

// Defined here because destroying m_Rsa needs the complete Rsa type above.
TokenKey::~TokenKey() = default;

std::shared_ptr<TokenKey> TokenKey::FromSecret(std::string secret) {
    if (secret.size() < 32) return nullptr;
    std::shared_ptr<TokenKey> key(new TokenKey());
    key->m_Algorithm = TokenAlgorithm::HS256;
    // The kid is sent in clear in each token header, so it is a prefix plus 16 hex digits of a
    // hash, never the secret itself. It must be computed before the secret is moved away on the
    // next line. The same secret gives the same kid after a restart.
    key->m_Kid = "hs-" + Crypto::Hex(Crypto::Sha256("quillmoth-kid:" + secret)).substr(0, 16);
    key->m_Secret = std::move(secret);
    key->m_CanSign = true;
    return key;
}

std::shared_ptr<TokenKey> TokenKey::FromPem(std::string_view pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* pkey = nullptr;
    bool isPrivate = false;
    // Matches both "BEGIN PRIVATE KEY" and "BEGIN RSA PRIVATE KEY"; anything else is read as a
    // public key.
    if (pem.find("PRIVATE KEY") != std::string_view::npos) {
        pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        isPrivate = true;
    } else {
        pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    }
    BIO_free(bio);
    if (!pkey) return nullptr;
    if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA || EVP_PKEY_get_bits(pkey) < 2048) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    std::shared_ptr<TokenKey> key(new TokenKey());
    key->m_Algorithm = TokenAlgorithm::RS256;
    key->m_Rsa = std::make_unique<Rsa>();
    // From here the Rsa object owns pkey, so the early return below must not free it again.
    key->m_Rsa->key = pkey;
    key->m_CanSign = isPrivate;
    unsigned char* der = nullptr;
    // Only the public half is encoded, so a private PEM and its public PEM get the same kid, and a
    // verifier holding just the public key finds it by the signer's kid. With der null, OpenSSL
    // allocates the buffer, which is released below.
    const int length = i2d_PUBKEY(pkey, &der);
    if (length <= 0) return nullptr;
    key->m_Kid =
        "rs-" +
        Crypto::Hex(Crypto::Sha256(std::string_view(reinterpret_cast<char*>(der), length))).substr(0, 16);
    OPENSSL_free(der);
    return key;
}

std::shared_ptr<TokenKey> TokenKey::FromRsaComponents(std::string_view modulus, std::string_view exponent,
                                                      std::string kid) {
    const auto n = Crypto::Base64UrlDecode(modulus);
    const auto e = Crypto::Base64UrlDecode(exponent);
    // 256 bytes is the length of a 2048-bit modulus. The common exponent "AQAB" decodes to the
    // three bytes 01 00 01, which is 65537. The kid comes from the key set and is not derived,
    // because tokens name the key by the provider's own id.
    if (!n || !e || n->size() < 256 || e->empty() || e->size() > 8 || kid.empty()) return nullptr;
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), int(n->size()), nullptr);
    BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), int(e->size()), nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    // The numbers must be pushed before the parameter array is built, and the array must exist
    // before the key is made from it. Any failure ends the chain with pkey still null.
    if (bn && be && build && ctx && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn) == 1 &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be) == 1 &&
        (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
        if (EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) != 1) pkey = nullptr;
    }
    // Success and failure share this cleanup, as these free functions accept null. The finished
    // key holds its own copy of the numbers.
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(bn);
    BN_free(be);
    if (!pkey) return nullptr;
    std::shared_ptr<TokenKey> key(new TokenKey());
    key->m_Algorithm = TokenAlgorithm::RS256;
    key->m_Rsa = std::make_unique<Rsa>();
    key->m_Rsa->key = pkey;
    key->m_Kid = std::move(kid);
    return key;
}

std::shared_ptr<TokenKey> TokenKey::FromFile(const std::string& path, bool requirePrivate, bool checkMode,
                                             std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read key file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Tests the group and other permission bits: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and
    // is refused. Callers can turn the test off with checkMode.
    if (checkMode && (info.st_mode & 077) != 0) {
        error = "key file " + path + " is readable by group or others (chmod 600 it)";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read key file " + path;
        return nullptr;
    }
    const std::string content = text.str();
    std::shared_ptr<TokenKey> key;
    if (content.find("-----BEGIN") != std::string::npos) {
        key = FromPem(content);
        if (!key) error = "key file " + path + " holds no RSA key of at least 2048 bits";
    } else {
        // Without a PEM marker the whole file is the secret, byte for byte. A trailing newline
        // counts, so adding or removing one changes the key and its kid.
        key = FromSecret(content);
        if (!key) error = "key file " + path + " holds a secret shorter than 32 bytes";
    }
    if (key && requirePrivate && !key->CanSign()) {
        error = "key file " + path + " holds a public key; signing needs the private key";
        return nullptr;
    }
    return key;
}

std::shared_ptr<TokenKey> TokenKey::CreateOrLoad(const std::string& path, std::string& error) {
    // O_EXCL makes the existence test and the creation one step, so an existing key is never
    // overwritten. Mode 0600 satisfies the permission test in FromFile.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        const std::string secret = Crypto::RandomBytes(32);
        const bool written = !secret.empty() &&
                             write(fd, secret.data(), secret.size()) == ssize_t(secret.size()) &&
                             fsync(fd) == 0;
        close(fd);
        if (!written) {
            // A partly written file must go, or the next start would find it and try to load it as
            // the key.
            unlink(path.c_str());
            error = "cannot write a new key file " + path;
            return nullptr;
        }
    } else if (errno != EEXIST) {
        error = "cannot create key file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // New and existing files take the same route, so a fresh key is the one actually read back
    // from disk.
    return FromFile(path, true, true, error);
}

std::string TokenKey::GenerateRsaPem() {
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    if (!pkey) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    std::string out;
    // The null cipher means the private key is written unencrypted. The result is empty on
    // failure.
    if (bio && PEM_write_bio_PrivateKey(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // The data pointer belongs to the BIO, so the text is copied out before BIO_free.
        out.assign(data, size_t(length));
    }
    BIO_free(bio);
    EVP_PKEY_free(pkey);
    return out;
}

std::string TokenKey::PublicPem() const {
    // A shared secret has no public half, so an HS256 key gives an empty string.
    if (!m_Rsa) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    std::string out;
    if (bio && PEM_write_bio_PUBKEY(bio, m_Rsa->key) == 1) {
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        out.assign(data, size_t(length));
    }
    BIO_free(bio);
    return out;
}

std::string TokenKey::Sign(std::string_view data) const {
    if (!m_CanSign) return {};
    if (m_Algorithm == TokenAlgorithm::HS256) return Crypto::HmacSha256(m_Secret, data);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::string signature;
    size_t length = 0;
    // No padding is set, which leaves OpenSSL's default for RSA, PKCS#1 v1.5, as RS256 requires.
    // The first EVP_DigestSign call has no buffer and only reports the maximum size; the second
    // signs and sets the real length.
    if (ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_Rsa->key) == 1 &&
        EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) == 1) {
        signature.resize(length);
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1) {
            signature.resize(length);
        } else {
            signature.clear();
        }
    }
    EVP_MD_CTX_free(ctx);
    return signature;
}

bool TokenKey::Verify(std::string_view data, std::string_view signature) const {
    if (m_Algorithm == TokenAlgorithm::HS256) {
        const std::string expected = Crypto::HmacSha256(m_Secret, data);
        // If the HMAC failed and came back empty, an empty signature would compare equal, hence
        // the test for empty first. The constant-time comparison does not reveal how many leading
        // bytes matched.
        return !expected.empty() && Crypto::ConstantTimeEqual(expected, signature);
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // OpenSSL can return 0 or a negative value on failure, so only exactly 1 counts as a match.
    bool ok =
        ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, m_Rsa->key) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

}  // namespace Quillmoth
