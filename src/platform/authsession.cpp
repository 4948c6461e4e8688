/*
 * Holds one account's tokens and hands out its ID token, renewing it first when it is close to
 * expiry. The data sits in a shared State that refresh answers reach through a weak pointer, so an
 * answer may arrive after the session is gone. Requests made during a refresh join one waiter list
 * and share its answer. Signing in or out changes the generation, by which a late answer for the
 * earlier account is recognised and dropped. The client is kept as a plain pointer and must
 * outlive the session's use of it.
 */
#include "platform/authsession.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {

namespace {

// The steady clock does not jump when the system time is changed. Its values count from an
// arbitrary point, so expiry times mean something only against the same clock.
int64_t SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Refusals after which the refresh token can never work again.
bool IsFinalRefusal(const AuthError& error) {
    // Other failures, such as a lost connection or an unknown code, leave the account signed in so
    // that a later call can try again.
    if (error.kind != AuthErrorKind::Rejected) return false;
    const std::string& m = error.message;
    return m == "TOKEN_EXPIRED" || m == "USER_DISABLED" || m == "USER_NOT_FOUND" ||
           m == "INVALID_REFRESH_TOKEN" || m == "MISSING_REFRESH_TOKEN";
}

}  // namespace

// Both tokens empty means signed out. While refreshing is true, one request of the current
// generation is in flight and its waiters are in refreshWaiters.
struct AuthSession::State {
    AuthClient* client = nullptr;
    Clock nowMs;
    std::string localId;
    std::string idToken;
    std::string refreshToken;
    int64_t expiresAtMs = 0;
    int64_t refreshAtMs = 0;  // from here on the ID token is renewed before it is handed out
    uint64_t generation = 0;  // changes at every sign-in and sign-out
    bool refreshing = false;
    std::vector<Done> refreshWaiters;
    std::function<void()> changed;

    // A token living `seconds` from now is renewed kRefreshMarginMs before it expires (or halfway,
    // for a token that lives less than twice the margin).
    void SetLifetime(int64_t seconds) {
        const int64_t now = nowMs();
        const int64_t lifetime = seconds > 0 ? seconds * 1000 : 0;
        expiresAtMs = now + lifetime;
        // Supposing a margin of 300000 ms, a 3600 s token is renewed from 3300 s on, and a 400 s
        // token from 200 s on. A lifetime of 0 or less makes both times equal to now, so the token
        // counts as stale at once.
        refreshAtMs = expiresAtMs - std::min(kRefreshMarginMs, lifetime / 2);
    }

    void NotifyChanged() {
        if (changed) {
            auto handler = changed;  // the handler may replace itself
            handler();
        }
    }

    // Leaves refreshing and refreshWaiters alone: each caller must settle those itself, with its
    // own error for the waiters.
    void Clear() {
        localId.clear();
        idToken.clear();
        refreshToken.clear();
        expiresAtMs = 0;
        refreshAtMs = 0;
        ++generation;
    }

    // Ends the refresh in flight for everyone waiting on it.
    void FinishRefresh(const AuthError& error) {
        // The flag is cleared and the list emptied before a waiter runs. A waiter may ask for a
        // token again, and that request must start a new refresh and join a new list, not the one
        // being walked.
        refreshing = false;
        std::vector<Done> waiters;
        waiters.swap(refreshWaiters);
        for (auto& w : waiters) {
            if (w) w(error);
        }
    }

    // Does nothing while a refresh runs, so callers put their waiter on the list first and then
    // call this.
    static void StartRefresh(const std::shared_ptr<State>& self) {
        if (self->refreshing) return;
        self->refreshing = true;
        const uint64_t generation = self->generation;
        std::weak_ptr<State> weak = self;
        self->client->Refresh(self->refreshToken, [weak, generation](const AuthRefreshResult& result) {
            auto state = weak.lock();
            if (!state) return;
            // The stale answer must leave the refreshing flag as it is, since that may by now
            // belong to the new account's own refresh.
            if (state->generation != generation) return;  // signed out or in again meanwhile
            state->OnRefreshed(result);
        });
    }

    void OnRefreshed(const AuthRefreshResult& result) {
        if (!result.Ok()) {
            Log::Warning("Sign-in: refreshing the ID token failed: " + result.error.message);
            AuthError error = result.error;
            // On a final refusal the tokens are wiped before the waiters run, so they already find
            // the session signed out; the change handler comes last.
            if (IsFinalRefusal(error)) {
                Clear();
                FinishRefresh(error);
                NotifyChanged();
                return;
            }
            FinishRefresh(error);
            return;
        }
        // An empty localId accepts any account, which lets an account restored without an id learn
        // it from the answer.
        if (!localId.empty() && result.tokens.localId != localId) {
            Log::Warning("Sign-in: the token refresh answered for another account; answer ignored");
            AuthError error;
            error.kind = AuthErrorKind::BadAnswer;
            error.message = "the refresh answered for another account";
            FinishRefresh(error);
            return;
        }
        localId = result.tokens.localId;
        idToken = result.tokens.idToken;
        // An answer may come without a new refresh token; the present one then stays in use.
        if (!result.tokens.refreshToken.empty()) refreshToken = result.tokens.refreshToken;
        SetLifetime(result.tokens.expiresInSeconds);
        // The new tokens must be stored by now, because the waiter that GetIdToken adds reads the
        // ID token from the state.
        FinishRefresh(AuthError{});
        NotifyChanged();
    }
};

AuthSession::AuthSession(AuthClient& client, Clock nowMs) : m_State(std::make_shared<State>()) {
    m_State->client = &client;
    m_State->nowMs = nowMs ? std::move(nowMs) : Clock(SteadyNowMs);
}

AuthSession::~AuthSession() {
    // Refresh answers still coming find the state gone (they hold it weakly); waiters are dropped.
}

// Waiters of the earlier account are set aside, the new tokens stored, and only then are those
// waiters told they were cancelled, so a callback that looks at the session sees the new account.
// Clearing refreshing lets the new account start its own refresh while the old answer is still on
// its way.
void AuthSession::SignIn(const AuthTokens& tokens) {
    State& s = *m_State;
    std::vector<Done> stale;
    stale.swap(s.refreshWaiters);
    s.refreshing = false;
    s.Clear();
    s.localId = tokens.localId;
    s.idToken = tokens.idToken;
    s.refreshToken = tokens.refreshToken;
    // Without an ID token both times stay 0 from Clear.
    if (!tokens.idToken.empty()) s.SetLifetime(tokens.expiresInSeconds);
    AuthError cancelled{AuthErrorKind::Cancelled, "another account signed in", {}, 0, HttpError::None};
    for (auto& w : stale) {
        if (w) w(cancelled);
    }
    s.NotifyChanged();
}

// The account counts as signed in before the service has confirmed it: the change handler first
// runs with an empty ID token, then the refresh fetches one. An empty refresh token makes
// RefreshNow answer Cancelled.
void AuthSession::Restore(const std::string& localId, const std::string& refreshToken, Done done) {
    SignIn(AuthTokens{localId, {}, refreshToken, 0});
    RefreshNow(std::move(done));
}

void AuthSession::SignOut() {
    State& s = *m_State;
    std::vector<Done> stale;
    stale.swap(s.refreshWaiters);
    s.refreshing = false;
    s.Clear();
    AuthError cancelled{AuthErrorKind::Cancelled, "signed out", {}, 0, HttpError::None};
    for (auto& w : stale) {
        if (w) w(cancelled);
    }
    s.NotifyChanged();
}

// Either token is enough: a restored account has just the refresh token until its first answer.
bool AuthSession::IsSignedIn() const {
    return !m_State->refreshToken.empty() || !m_State->idToken.empty();
}

const std::string& AuthSession::LocalId() const {
    return m_State->localId;
}

const std::string& AuthSession::IdToken() const {
    return m_State->idToken;
}

const std::string& AuthSession::RefreshToken() const {
    return m_State->refreshToken;
}

int64_t AuthSession::IdTokenExpiresAtMs() const {
    return m_State->expiresAtMs;
}

void AuthSession::RefreshNow(Done done) {
    State& s = *m_State;
    if (s.refreshToken.empty()) {
        if (done)
            done(AuthError{AuthErrorKind::Cancelled, "no account is signed in", {}, 0, HttpError::None});
        return;
    }
    // An empty callback is queued too and skipped when the refresh ends.
    s.refreshWaiters.push_back(std::move(done));
    State::StartRefresh(m_State);
}

// The callback gets an empty string when no token can be given. It runs before this returns when
// the answer is already known, and otherwise when the refresh ends. A forced call skips the stored
// token but still shares a refresh that is already running.
void AuthSession::GetIdToken(bool forceRefresh, TokenCallback done) {
    State& s = *m_State;
    if (!IsSignedIn()) {
        if (done) done(std::string());
        return;
    }
    const int64_t now = s.nowMs();
    const bool fresh = !s.idToken.empty() && now < s.refreshAtMs;
    if (fresh && !forceRefresh) {
        if (done) done(s.idToken);
        return;
    }
    if (s.refreshToken.empty()) {
        // An ID token without a refresh token cannot be renewed: hand it out while it lasts.
        if (done) done(!forceRefresh && s.expiresAtMs > now ? s.idToken : std::string());
        return;
    }
    std::weak_ptr<State> weak = m_State;
    RefreshNow([weak, forceRefresh, done = std::move(done)](const AuthError& error) {
        if (!done) return;
        auto state = weak.lock();
        if (!state) return;
        if (error.Ok()) {
            done(state->idToken);
            return;
        }
        // Without a network an unexpired token still serves; a refused or forced one does not.
        const bool usable = !forceRefresh && error.kind == AuthErrorKind::Transport &&
                            !state->idToken.empty() && state->expiresAtMs > state->nowMs();
        // A waiter cancelled by a new sign-in gets an empty string, although the state already
        // holds the other account's token.
        done(usable ? state->idToken : std::string());
    });
}

// An empty handler turns notification off.
void AuthSession::SetChangedHandler(std::function<void()> handler) {
    m_State->changed = std::move(handler);
}

}  // namespace Quillmoth
