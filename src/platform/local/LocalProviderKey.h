// LocalProviderKey.h: the key the desktop sign-in stand-in signs its provider tokens with, and the
// tokens themselves.
//
// The key is an HS256 secret in a file (a setting; by default in the data folder): its raw bytes, at
// least 32 of them, readable by the owner only. LoadOrCreate makes a new file of 32 random bytes
// (mode 0600) when none exists, and refuses a file that group or others can read, or a secret that is
// too short. The backend's local provider mode reads the same file and checks the tokens: compact
// JWS, header {"alg": "HS256", "kid", "typ": "JWT"}, claims {"iss": "quillmoth-local-provider",
// "aud": <project id>, "provider_id", "sub": <the provider's account id>, "iat", "exp" (an hour
// later), and "email", "name" when known}. The key id is derived from the secret as the backend
// derives it, so both agree without sharing anything but the file.
// Nothing here logs the secret or a token.
// Thread rule: immutable after loading; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Quillmoth {

class LocalProviderKey {
public:
    static constexpr const char* kISSUER = "quillmoth-local-provider";
    static constexpr int64_t kLIFETIME_SECONDS = 3600;

    // Reads the key file, creating it first when it is missing; none with `error` when unusable.
    static std::shared_ptr<LocalProviderKey> LoadOrCreate(const std::string& path, std::string& error);

    const std::string& Kid() const { return m_Kid; }

    // A provider token for `federatedId` of `providerId`, issued at `nowSeconds` (epoch seconds).
    std::string MintToken(const std::string& projectId, const std::string& providerId,
                          const std::string& federatedId, const std::string& email, const std::string& name,
                          int64_t nowSeconds) const;

    // The key id of a secret ("hs-" and 16 hex digits of a SHA-256 of it).
    static std::string KidOf(const std::string& secret);
    // Base64url without padding.
    static std::string Base64Url(const std::string& bytes);

private:
    explicit LocalProviderKey(std::string secret);
    std::string m_Secret;
    std::string m_Kid;
};

}  // namespace Quillmoth
