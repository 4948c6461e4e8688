#include "identity/IdTokenService.h"

#include "JsonLimits.h"
#include "identity/JwtCodec.h"

namespace Quillmoth {

const char* TokenFaultName(TokenFault fault) {
    switch (fault) {
        case TokenFault::None:
            return "none";
        case TokenFault::Missing:
            return "missing";
        case TokenFault::Malformed:
            return "malformed";
        case TokenFault::UnknownKey:
            return "unknown key id";
        case TokenFault::WrongAlgorithm:
            return "algorithm not the key's";
        case TokenFault::BadSignature:
            return "bad signature";
        case TokenFault::Expired:
            return "expired";
        case TokenFault::NotYetValid:
            return "issued in the future";
        case TokenFault::WrongAudience:
            return "wrong audience";
        case TokenFault::WrongIssuer:
            return "wrong issuer";
        case TokenFault::BadSubject:
            return "bad subject";
    }
    return "unknown";
}

IdTokenService::IdTokenService(TokenKeyRing ring, std::string projectId, std::string issuer)
    : m_Ring(std::move(ring)), m_ProjectId(std::move(projectId)), m_Issuer(std::move(issuer)) {}

std::string IdTokenService::Issue(const std::string& uid, const std::string& signInProvider,
                                  const std::vector<ProviderIdentity>& identities, bool op, int64_t authTime,
                                  int64_t now) const {
    const TokenKey* key = m_Ring.SigningKey();
    if (!key) return {};
    Json ids = Json::object();
    for (const auto& identity : identities)
        ids[identity.providerId].push_back(identity.federatedId);
    Json claims = {{"iss", m_Issuer},
                   {"aud", m_ProjectId},
                   {"auth_time", authTime},
                   {"user_id", uid},
                   {"sub", uid},
                   {"iat", now},
                   {"exp", now + kLifetimeSeconds},
                   {"firebase", {{"identities", ids}, {"sign_in_provider", signInProvider}}}};
    if (op) claims["op"] = true;
    return JwtCodec::Encode(claims, *key);
}

TokenFault IdTokenService::Verify(std::string_view token, int64_t now, VerifiedToken& out) const {
    if (token.empty()) return TokenFault::Missing;
    CacheShard& shard = m_Cache[std::hash<std::string_view>()(token) % kCacheShards];
    {
        std::lock_guard lock(shard.mutex);
        const auto it = shard.entries.find(std::string(token));
        if (it != shard.entries.end()) {
            if (it->second.second <= now - kSkewSeconds) return TokenFault::Expired;
            if (it->second.first.issuedAt > now + kSkewSeconds) return TokenFault::NotYetValid;
            out = it->second.first;
            return TokenFault::None;
        }
    }
    int64_t exp = 0;
    const TokenFault fault = VerifyUncached(token, now, out, exp);
    if (fault == TokenFault::None) {
        std::lock_guard lock(shard.mutex);
        if (shard.entries.size() >= kCacheEntriesPerShard) shard.entries.clear();
        shard.entries.emplace(std::string(token), std::make_pair(out, exp));
    }
    return fault;
}

TokenFault IdTokenService::VerifyUncached(std::string_view token, int64_t now, VerifiedToken& out,
                                          int64_t& expOut) const {
    const auto jwt = JwtCodec::Decode(token);
    if (!jwt) return TokenFault::Malformed;
    switch (JwtCodec::Check(*jwt, m_Ring)) {
        case JwtCheck::Ok:
            break;
        case JwtCheck::Malformed:
            return TokenFault::Malformed;
        case JwtCheck::UnknownKey:
            return TokenFault::UnknownKey;
        case JwtCheck::WrongAlgorithm:
            return TokenFault::WrongAlgorithm;
        case JwtCheck::BadSignature:
            return TokenFault::BadSignature;
    }
    const Json& c = jwt->claims;
    const auto claim = [&](const char* name) -> const Json& {
        static const Json kNull;
        const auto it = c.find(name);
        return it == c.end() ? kNull : *it;
    };
    const auto exp = JsonLimits::Int64(claim("exp"));
    const auto iat = JsonLimits::Int64(claim("iat"));
    if (!exp || !iat) return TokenFault::Malformed;
    if (*exp <= now - kSkewSeconds) return TokenFault::Expired;
    if (*iat > now + kSkewSeconds) return TokenFault::NotYetValid;
    if (!claim("aud").is_string() || claim("aud").get_ref<const std::string&>() != m_ProjectId) {
        return TokenFault::WrongAudience;
    }
    if (!claim("iss").is_string() || claim("iss").get_ref<const std::string&>() != m_Issuer) {
        return TokenFault::WrongIssuer;
    }
    const Json& sub = claim("sub");
    if (!sub.is_string() || sub.get_ref<const std::string&>().empty() ||
        sub.get_ref<const std::string&>().size() > 128 || claim("user_id") != sub) {
        return TokenFault::BadSubject;
    }
    expOut = *exp;
    out.uid = sub.get<std::string>();
    out.issuedAt = *iat;
    out.authTime = JsonLimits::Int64(claim("auth_time")).value_or(*iat);
    out.op = claim("op") == true;
    const Json& firebase = claim("firebase");
    if (firebase.is_object()) {
        const auto provider = firebase.find("sign_in_provider");
        if (provider != firebase.end() && provider->is_string()) out.provider = provider->get<std::string>();
    }
    return TokenFault::None;
}

}  // namespace Quillmoth
