// IdentityClient: the identity REST client of platform/auth.h over an HttpClient.
//
// accounts:signUp, accounts:signInWithIdp (sign-in, and linking with the account's ID token),
// accounts:lookup and accounts:delete at "<identity base>/v1/accounts:<op>?key=<api key>" with JSON
// bodies; the ID-token refresh at "<token base>/v1/token?key=<api key>" with a form body and a
// snake_case answer. Error answers ({"error": {"code", "message"}}) become Rejected with the
// service's code. Completions run inside the HttpClient's Pump. Tokens are never logged.
// Thread rule: main thread only. The HttpClient must outlive the client.
#pragma once

#include <memory>
#include <string>

#include "platform/auth.h"
#include "platform/http.h"

namespace Quillmoth {

class IdentityClient : public AuthClient {
public:
    IdentityClient(HttpClient& http, IdentitySettings settings);
    ~IdentityClient() override;
    IdentityClient(const IdentityClient&) = delete;
    IdentityClient& operator=(const IdentityClient&) = delete;

    void SignUpAnonymous(SignInCompletion done) override;
    void SignInWithCredential(const ProviderCredential& credential, SignInCompletion done) override;
    void LinkWithCredential(const std::string& idToken, const ProviderCredential& credential,
                            SignInCompletion done) override;
    void Lookup(const std::string& idToken, LookupCompletion done) override;
    void Refresh(const std::string& refreshToken, RefreshCompletion done) override;
    void DeleteAccount(const std::string& idToken, Completion done) override;

    // The exact requests (for tests and tools).
    static std::string SignUpBody();
    static std::string SignInWithIdpBody(const ProviderCredential& credential,
                                         const std::string& linkIdToken);
    static std::string IdTokenBody(const std::string& idToken);  // lookup and delete
    static std::string RefreshBody(const std::string& refreshToken);
    static std::string PostBody(const ProviderCredential& credential);

    // Answer readers (for tests).
    static AuthSignInResult ReadSignIn(const HttpResponse& response);
    static AuthLookupResult ReadLookup(const HttpResponse& response);
    static AuthRefreshResult ReadRefresh(const HttpResponse& response, const std::string& expectedProjectId);
    static AuthError ReadError(const HttpResponse& response);

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace Quillmoth
