/*
 * Decides whether a sign-in credential proves the provider account it names, and fills a
 * ProviderAccount from its claims. Setup comes first: SetLocalKey or AddProviderKeys loads the key
 * rings, and Verify then only reads them. Verify picks a ring, has JwtCodec decode and check the
 * token, and then tests times, issuer, audience and subject. MintLocalToken builds tokens that
 * satisfy the local branch of those tests.
 */
#include "identity/ProviderVerifier.h"

#include <fstream>
#include <sstream>

#include "JsonLimits.h"
#include "identity/JwtCodec.h"

namespace Quillmoth {

namespace {

constexpr int64_t kSkewSeconds = 60;

// Google tokens may carry the issuer with or without the scheme, so both spellings pass. An
// unlisted provider matches no issuer.
bool IssuerOf(std::string_view providerId, std::string_view issuer) {
    if (providerId == "google.com")
        return issuer == "accounts.google.com" || issuer == "https://accounts.google.com";
    if (providerId == "apple.com") return issuer == "https://appleid.apple.com";
    return false;
}

// A missing claim and one of another type both read as empty. An "aud" sent as an array therefore
// fails against a production audience, which AddProviderKeys requires to be non-empty.
std::string StringClaim(const Json& claims, const char* name) {
    const auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void ProviderVerifier::SetLocalKey(std::shared_ptr<TokenKey> key) {
    // A null key changes nothing, so a failed key load does not switch the local mode on.
    if (!key) return;
    m_Local = TokenKeyRing();
    if (key->CanSign()) {
        m_Local.SetSigningKey(std::move(key));
    } else {
        m_Local.AddVerifyKey(std::move(key));
    }
    m_LocalMode = true;
}

bool ProviderVerifier::AddProviderKeys(const std::string& providerId, const std::string& jwksPath,
                                       const std::string& audience, std::string& error) {
    if (providerId != "google.com" && providerId != "apple.com") {
        error = "provider " + providerId +
                " has no offline token check; only google.com and apple.com take a key set";
        return false;
    }
    if (audience.empty()) {
        error = "provider " + providerId + " needs an audience (the client id its tokens are issued for)";
        return false;
    }
    std::ifstream in(jwksPath);
    std::ostringstream text;
    text << in.rdbuf();
    const Json jwks = JsonLimits::Parse(text.str());
    if (!in || !jwks.is_object() || !jwks.contains("keys") || !jwks["keys"].is_array()) {
        error = "key set " + jwksPath + " is not a JSON Web Key Set";
        return false;
    }
    Provider provider;
    provider.audience = audience;
    for (const Json& jwk : jwks["keys"]) {
        // Unsuitable entries are skipped, not treated as errors, so a set may mix key types. "alg"
        // may be absent, but if present it must be RS256.
        if (!jwk.is_object() || jwk.value("kty", "") != "RSA" ||
            (jwk.contains("alg") && jwk.value("alg", "") != "RS256")) {
            continue;
        }
        auto key = TokenKey::FromRsaComponents(jwk.value("n", ""), jwk.value("e", ""), jwk.value("kid", ""));
        if (key) provider.keys.AddVerifyKey(std::move(key));
    }
    // FromRsaComponents returns null for a missing kid or a short modulus, so a set full of
    // entries can still end up with no key.
    if (provider.keys.Empty()) {
        error = "key set " + jwksPath + " holds no usable RS256 key";
        return false;
    }
    // Stored only once everything has passed: a failed call leaves an earlier entry for this
    // provider as it was, and a successful one replaces it.
    m_Providers[providerId] = std::move(provider);
    return true;
}

ProviderCheck ProviderVerifier::Verify(const std::string& providerId, std::string_view credential,
                                       int64_t now, ProviderAccount& out) const {
    const TokenKeyRing* ring = nullptr;
    const Provider* provider = nullptr;
    // The local mode wins over production key sets; m_Providers is not consulted while it is on.
    if (m_LocalMode) {
        ring = &m_Local;
    } else if (const auto it = m_Providers.find(providerId); it != m_Providers.end()) {
        provider = &it->second;
        ring = &provider->keys;
    } else {
        return ProviderCheck::ProviderRefused;
    }
    const auto jwt = JwtCodec::Decode(credential);
    if (!jwt || JwtCodec::Check(*jwt, *ring) != JwtCheck::Ok) return ProviderCheck::BadCredential;
    const Json& c = jwt->claims;
    const auto exp = JsonLimits::Int64(c.value("exp", Json()));
    const auto iat = JsonLimits::Int64(c.value("iat", Json()));
    // "exp" is required, "iat" is optional, and both get the clock allowance. With now = 1000, an
    // exp of 941 passes and 940 is refused; an iat of 1060 passes and 1061 is refused.
    if (!exp || *exp <= now - kSkewSeconds || (iat && *iat > now + kSkewSeconds))
        return ProviderCheck::BadCredential;
    const std::string iss = StringClaim(c, "iss");
    const std::string aud = StringClaim(c, "aud");
    if (m_LocalMode) {
        // One local key signs for all providers, so "provider_id" is what stops a token minted for
        // google.com from being used for apple.com.
        if (iss != kLocalIssuer || aud != m_ProjectId || StringClaim(c, "provider_id") != providerId) {
            return ProviderCheck::BadCredential;
        }
    } else if (!IssuerOf(providerId, iss) || aud != provider->audience) {
        return ProviderCheck::BadCredential;
    }
    const std::string sub = StringClaim(c, "sub");
    if (sub.empty() || sub.size() > 255) return ProviderCheck::BadCredential;
    // The output is written only after the last check, so a refused credential leaves it
    // untouched. Overlong e-mail addresses and names are cut, whereas an overlong subject is
    // refused above, since cutting an id could make two accounts look alike.
    out.providerId = providerId;
    out.federatedId = sub;
    out.email = StringClaim(c, "email").substr(0, 320);
    out.displayName = StringClaim(c, "name").substr(0, 256);
    return ProviderCheck::Ok;
}

std::string ProviderVerifier::MintLocalToken(const TokenKey& key, const std::string& projectId,
                                             const std::string& providerId, const std::string& federatedId,
                                             int64_t now, const std::string& email) {
    // With now = 1000 the token expires at 4600, and Verify's allowance accepts it through 4659.
    Json claims = {{"iss", kLocalIssuer}, {"aud", projectId}, {"provider_id", providerId},
                   {"sub", federatedId},  {"iat", now},       {"exp", now + 3600}};
    if (!email.empty()) claims["email"] = email;
    return JwtCodec::Encode(claims, key);
}

}  // namespace Quillmoth
