// TokenKey.h: one key that signs or verifies compact JWS tokens, with its algorithm pinned.
//
// A key is either an HMAC secret (HS256, at least 32 bytes) or an RSA key (RS256; a private key signs
// and verifies, a public key only verifies). The algorithm belongs to the key, never to the token: a
// token whose header names another algorithm is refused by Verify. The key id ("kid") is derived from
// the key material (a SHA-256 prefix of the secret's hash or of the public key), so two servers reading
// the same file agree on it and a rotated key gets a new id.
//
// Key files (named by settings, never kept in the repository):
//   * a PEM file holding a private key (PKCS#8 or the older RSA form) or a public key: RS256;
//   * any other file: the HS256 secret, its raw bytes (a trailing newline is kept as part of it).
// A key file readable by group or others is refused (it is a secret).
// Thread rule: immutable after loading; Sign and Verify may run on any thread at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoth {

enum class TokenAlgorithm { HS256, RS256 };

class TokenKey {
public:
    // An HS256 key from its secret; none when the secret is shorter than 32 bytes.
    static std::shared_ptr<TokenKey> FromSecret(std::string secret);
    // An RS256 key from PEM text (private or public); none when it does not parse as an RSA key.
    static std::shared_ptr<TokenKey> FromPem(std::string_view pem);
    // An RS256 verify-only key from the base64url modulus and exponent of a published JSON Web Key,
    // keeping the publisher's key id.
    static std::shared_ptr<TokenKey> FromRsaComponents(std::string_view modulus, std::string_view exponent,
                                                       std::string kid);
    // Reads a key file (format above). `error` says why when none is returned. `requirePrivate` refuses
    // a key that cannot sign. `checkMode` refuses files readable by group or others.
    static std::shared_ptr<TokenKey> FromFile(const std::string& path, bool requirePrivate, bool checkMode,
                                              std::string& error);
    // Creates a new HS256 secret file (32 random bytes, mode 0600) unless the file exists; then reads it.
    static std::shared_ptr<TokenKey> CreateOrLoad(const std::string& path, std::string& error);
    // A new RSA-2048 key in PKCS#8 PEM (for tests and for operators who want RS256).
    static std::string GenerateRsaPem();
    // The public half of an RS256 key in PEM (empty for HS256).
    std::string PublicPem() const;

    ~TokenKey();
    TokenKey(const TokenKey&) = delete;
    TokenKey& operator=(const TokenKey&) = delete;

    TokenAlgorithm Algorithm() const { return m_Algorithm; }
    std::string_view AlgorithmName() const {
        return m_Algorithm == TokenAlgorithm::HS256 ? "HS256" : "RS256";
    }
    const std::string& Kid() const { return m_Kid; }
    bool CanSign() const { return m_CanSign; }

    // The raw signature of `data`; empty on failure or for a verify-only key.
    std::string Sign(std::string_view data) const;
    bool Verify(std::string_view data, std::string_view signature) const;

private:
    TokenKey() = default;

    TokenAlgorithm m_Algorithm = TokenAlgorithm::HS256;
    std::string m_Kid;     // derived from the key material
    std::string m_Secret;  // HS256 secret
    struct Rsa;
    std::unique_ptr<Rsa> m_Rsa;  // RS256 key (OpenSSL EVP_PKEY)
    bool m_CanSign = false;
};

}  // namespace Quillmoth
