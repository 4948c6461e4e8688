// IdTokenService.h: the ID tokens this server issues, and the check every request makes of them.
//
// An ID token is a JWS signed by the key ring's signing key with the claims of the public identity
// protocol: "iss" (the issuer setting), "aud" (the project id), "auth_time", "user_id", "sub" (the
// account id), "iat", "exp" (one hour), "firebase" {"identities", "sign_in_provider"}, and "op": true
// for operator accounts. Verify checks, in this order: the text decodes; the key is found by "kid"
// and the algorithm is the key's own; the signature; "exp" > now − skew and "iat" ≤ now + skew;
// "aud" and "iss"; "sub" non-empty, at most 128 characters and equal to "user_id". Whether the account
// still exists, is enabled and was not revoked after "iat" is the caller's check against the store
// (it needs the account row, which the request's transaction reads anyway).
// Thread rule: immutable after construction (the cache of verified tokens locks itself); any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "identity/TokenKeyRing.h"
#include "platform/record.h"

namespace Quillmoth {

enum class TokenFault {
    None,
    Missing,
    Malformed,
    UnknownKey,
    WrongAlgorithm,
    BadSignature,
    Expired,
    NotYetValid,
    WrongAudience,
    WrongIssuer,
    BadSubject
};

const char* TokenFaultName(TokenFault fault);

struct VerifiedToken {
    std::string uid;
    int64_t issuedAt = 0;  // "iat", seconds
    int64_t authTime = 0;  // "auth_time", seconds
    bool op = false;       // operator credential
    std::string provider;  // "firebase.sign_in_provider"
};

struct ProviderIdentity {
    std::string providerId;   // "google.com"
    std::string federatedId;  // the provider's user id
};

class IdTokenService {
public:
    static constexpr int64_t kLifetimeSeconds = 3600;
    static constexpr int64_t kSkewSeconds = 60;

    IdTokenService(TokenKeyRing ring, std::string projectId, std::string issuer);

    // A new ID token; `now` and `authTime` in seconds. Empty on a signing failure.
    std::string Issue(const std::string& uid, const std::string& signInProvider,
                      const std::vector<ProviderIdentity>& identities, bool op, int64_t authTime,
                      int64_t now) const;
    TokenFault Verify(std::string_view token, int64_t now, VerifiedToken& out) const;

    const TokenKeyRing& Ring() const { return m_Ring; }
    const std::string& ProjectId() const { return m_ProjectId; }
    const std::string& Issuer() const { return m_Issuer; }

private:
    // Tokens that passed every check, by their exact text: a repeated token (every request of a
    // session carries the same one) skips decoding and the signature; the times are checked again.
    struct CacheShard {
        std::mutex mutex;
        std::unordered_map<std::string, std::pair<VerifiedToken, int64_t>> entries;  // token → (claims, exp)
    };
    static constexpr size_t kCacheShards = 16;
    static constexpr size_t kCacheEntriesPerShard = 4096;

    TokenFault VerifyUncached(std::string_view token, int64_t now, VerifiedToken& out, int64_t& exp) const;

    mutable std::array<CacheShard, kCacheShards> m_Cache;
    TokenKeyRing m_Ring;
    std::string m_ProjectId;
    std::string m_Issuer;
};

}  // namespace Quillmoth
