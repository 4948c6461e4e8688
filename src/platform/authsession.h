// authsession.h: the signed-in account's tokens, kept fresh; the token source of the functions.
//
// The session holds the account id, its ID token (with the time it expires, counted from when the
// token arrived, on a steady clock) and its refresh token. GetIdToken hands out the held ID token
// while it has more than kRefreshMarginMs to live (half its lifetime, for a token that lives less
// than twice that); nearer to its expiry, past it, or when forced
// (the server refused it), the session first exchanges the refresh token for a new one. Refreshes
// are shared: however many calls ask during one, one request is sent and every caller gets its
// answer. A refresh the service refuses for good (account deleted or disabled, refresh token
// revoked or expired) signs the session out; a refresh that fails for want of a network leaves the
// account in place and still hands out an ID token that has not yet expired.
// Signing out (or in again) while a refresh runs discards that refresh's answer; its callers get "".
// Thread rule: main thread only. Tokens are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/auth.h"
#include "platform/functions.h"

namespace Quillmoth {

class AuthSession : public IdTokenSource {
public:
    using Clock = std::function<int64_t()>;  // milliseconds on a steady clock
    using Done = std::function<void(const AuthError& error)>;

    static constexpr int64_t kRefreshMarginMs = 5 * 60 * 1000;

    // `client` must outlive the session. `nowMs`: the clock (default: std::chrono::steady_clock).
    explicit AuthSession(AuthClient& client, Clock nowMs = {});
    ~AuthSession() override;
    AuthSession(const AuthSession&) = delete;
    AuthSession& operator=(const AuthSession&) = delete;

    // Holds the tokens of a sign-up, sign-in or link answer.
    void SignIn(const AuthTokens& tokens);
    // Takes up a saved account by its refresh token: refreshes at once and reports the outcome. A
    // refresh naming another account than `localId` (when given) fails with BadAnswer.
    void Restore(const std::string& localId, const std::string& refreshToken, Done done);
    // Forgets the account (locally; the service keeps it).
    void SignOut();

    bool IsSignedIn() const;
    const std::string& LocalId() const;
    const std::string& IdToken() const;
    // The refresh token, for the owner to keep across runs (owner-only file, never logged).
    const std::string& RefreshToken() const;
    // When the held ID token expires on the session's clock; 0 when none is held.
    int64_t IdTokenExpiresAtMs() const;

    // Refreshes now (shared with a refresh already running) and reports the outcome.
    void RefreshNow(Done done);
    void GetIdToken(bool forceRefresh, TokenCallback done) override;

    // Runs after every change of the held account or its tokens (sign-in, a refresh that brought
    // tokens, sign-out), so that the owner can save the refresh token again.
    void SetChangedHandler(std::function<void()> handler);

private:
    struct State;
    std::shared_ptr<State> m_State;  // shared with the completions of refresh requests (weakly)
};

}  // namespace Quillmoth
