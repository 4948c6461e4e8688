// ProviderVerifier.h: checks the credential a client got from a sign-in provider before the server
// signs that provider account in or links it.
//
// Without this check anyone who claims a provider's user id takes over the account linked to it. Each
// provider is checked against a key set named by the settings:
//   * a production provider ("google.com", "apple.com"): its published JSON Web Key Set, saved to a file
//     by the operator, and the audience the provider issues tokens for (the app's client id); the token
//     is an RS256 ID token, "iss" the provider's, "aud" the audience, "exp" in the future, and "sub" is
//     the federated id. A provider whose credential is not a token the server can check offline
//     ("facebook.com" access tokens) is refused unless the local mode is on.
//   * the local provider mode: every provider's credential is a token signed by the desktop provider
//     stand-in's key (a key file, the same formats as the token keys), with "iss"
//     "quillmoth-local-provider", "aud" the project id, "provider_id" the provider asked for, "sub" the
//     federated id, and optional "email" and "name".
// With no key set for a provider (and the local mode off), that provider is refused.
// Thread rule: configured before the server starts, then read-only; any thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "identity/TokenKeyRing.h"

namespace Quillmoth {

struct ProviderAccount {
    std::string providerId;
    std::string federatedId;
    std::string email;
    std::string displayName;
};

enum class ProviderCheck { Ok, ProviderRefused, BadCredential };

class ProviderVerifier {
public:
    static constexpr const char* kLocalIssuer = "quillmoth-local-provider";

    explicit ProviderVerifier(std::string projectId) : m_ProjectId(std::move(projectId)) {}

    // The local mode: trusts tokens signed by `key` for every provider.
    void SetLocalKey(std::shared_ptr<TokenKey> key);
    // A production provider's key set from a JSON Web Key Set file; false with `error` when unusable.
    bool AddProviderKeys(const std::string& providerId, const std::string& jwksPath,
                         const std::string& audience, std::string& error);

    // Checks `credential` (an ID or access token) for `providerId` at `now` (seconds).
    ProviderCheck Verify(const std::string& providerId, std::string_view credential, int64_t now,
                         ProviderAccount& out) const;

    // A token as the desktop stand-in signs it (tests and the stand-in use this).
    static std::string MintLocalToken(const TokenKey& key, const std::string& projectId,
                                      const std::string& providerId, const std::string& federatedId,
                                      int64_t now, const std::string& email = {});

private:
    struct Provider {
        TokenKeyRing keys;
        std::string audience;
    };

    std::string m_ProjectId;
    TokenKeyRing m_Local;
    bool m_LocalMode = false;
    std::map<std::string, Provider, std::less<>> m_Providers;
};

}  // namespace Quillmoth
