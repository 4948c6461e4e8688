// auth.h: the identity-service seam: accounts, provider sign-in, linking and tokens.
//
// The operations of the public identity REST protocol against configurable base addresses:
// anonymous sign-up, sign-in with a provider credential, linking a provider credential to the
// signed-in account, account lookup, ID-token refresh (the secure-token endpoint) and account
// deletion. Each answer reaches its completion on the frame loop, exactly once, a frame or more
// after the call (see platform/http.h); destroying the client drops the completions of requests in
// flight. The client keeps no account: AuthSession
// (platform/authsession.h) holds the signed-in account's tokens and keeps the ID token fresh.
// Tokens are secrets: nothing here writes one to the log.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace Quillmoth {

// Where the identity service is. The API key names the project to the service (a setting of the
// deployment, never built in); the project id, when set, must match the one the token endpoint names.
struct IdentitySettings {
    std::string identityBaseUrl;  // "<base>/v1/accounts:<operation>?key=<api key>"
    std::string tokenBaseUrl;     // "<base>/v1/token?key=<api key>"
    std::string apiKey;
    std::string projectId;
    int64_t timeoutMs = 30000;  // per request

    // The identity service of one backend program that serves everything on one address.
    static IdentitySettings ForServer(std::string serverUrl, std::string apiKey, std::string projectId) {
        while (!serverUrl.empty() && serverUrl.back() == '/')
            serverUrl.pop_back();
        return {serverUrl + "/identitytoolkit", serverUrl + "/securetoken", std::move(apiKey),
                std::move(projectId), 30000};
    }
};

enum class AuthErrorKind {
    None = 0,
    Transport,  // no answer (server down, time-out, broken connection, TLS)
    Rejected,   // the service answered with an error (see AuthError::message)
    BadAnswer,  // an answer that is not the protocol's (not JSON, fields missing)
    Cancelled,  // the session that asked was signed out before the answer
};

struct AuthError {
    AuthErrorKind kind = AuthErrorKind::None;
    // Rejected: the service's error code ("INVALID_ID_TOKEN", "FEDERATED_USER_ID_ALREADY_LINKED");
    // otherwise a short explanation.
    std::string message;
    std::string detail;  // what followed the code after " : ", if anything
    int httpStatus = 0;
    HttpError transport = HttpError::None;

    bool Ok() const { return kind == AuthErrorKind::None; }
};

// The tokens of a signed-in account.
struct AuthTokens {
    std::string localId;       // the account id
    std::string idToken;       // the bearer token of every call
    std::string refreshToken;  // long-lived; exchanged for new ID tokens
    int64_t expiresInSeconds = 0;
};

// A provider's proof of a sign-in: an ID token (Google, Apple) or an access token (Facebook).
struct ProviderCredential {
    std::string providerId;  // "google.com", "facebook.com", "apple.com"
    std::string idToken;
    std::string accessToken;

    static ProviderCredential Google(std::string idToken) { return {"google.com", std::move(idToken), {}}; }
    static ProviderCredential Facebook(std::string accessToken) {
        return {"facebook.com", {}, std::move(accessToken)};
    }
    static ProviderCredential Apple(std::string idToken) { return {"apple.com", std::move(idToken), {}}; }
};

struct AuthSignInResult {
    AuthError error;
    AuthTokens tokens;
    std::string providerId;  // sign-in with a credential: the provider, and its account id
    std::string federatedId;
    std::string email;
    std::string displayName;
    bool isNewUser = false;

    bool Ok() const { return error.Ok(); }
};

struct AuthProviderInfo {
    std::string providerId;
    std::string federatedId;
    std::string rawId;
    std::string email;
    std::string displayName;
};

struct AuthAccountInfo {
    std::string localId;
    std::string email;
    std::string displayName;
    bool emailVerified = false;
    bool disabled = false;
    std::vector<AuthProviderInfo> providers;  // in the service's order; empty for a guest
    int64_t createdAtMs = 0;
    int64_t lastLoginAtMs = 0;
};

struct AuthLookupResult {
    AuthError error;
    AuthAccountInfo account;

    bool Ok() const { return error.Ok(); }
};

struct AuthRefreshResult {
    AuthError error;
    AuthTokens tokens;  // localId from "user_id"; the refresh token may be a new one
    std::string projectId;

    bool Ok() const { return error.Ok(); }
};

struct AuthResult {
    AuthError error;
    bool Ok() const { return error.Ok(); }
};

class AuthClient {
public:
    using SignInCompletion = std::function<void(const AuthSignInResult&)>;
    using LookupCompletion = std::function<void(const AuthLookupResult&)>;
    using RefreshCompletion = std::function<void(const AuthRefreshResult&)>;
    using Completion = std::function<void(const AuthResult&)>;

    virtual ~AuthClient() = default;

    // A new anonymous (guest) account.
    virtual void SignUpAnonymous(SignInCompletion done) = 0;
    // Signs in with a provider's credential (a new account when the provider account is new).
    virtual void SignInWithCredential(const ProviderCredential& credential, SignInCompletion done) = 0;
    // Adds the provider to the account of `idToken`; the account keeps its id. A provider account
    // that already belongs to another account is Rejected with "FEDERATED_USER_ID_ALREADY_LINKED".
    virtual void LinkWithCredential(const std::string& idToken, const ProviderCredential& credential,
                                    SignInCompletion done) = 0;
    virtual void Lookup(const std::string& idToken, LookupCompletion done) = 0;
    virtual void Refresh(const std::string& refreshToken, RefreshCompletion done) = 0;
    virtual void DeleteAccount(const std::string& idToken, Completion done) = 0;
};

}  // namespace Quillmoth
