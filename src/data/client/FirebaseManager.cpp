/*
 * Signs the player in, brings back a saved account, links further providers, and passes push
 * topics and analytics on to their services. The guest, Google, Facebook and Apple sign-ins first
 * try to reuse an account and run their provider step only if that fails; a successful step puts
 * its tokens into the shared session, whose change handler writes or removes the saved account.
 * Linking skips the reuse and needs a session that is already signed in. Completions hold a
 * reference to the manager and check it before touching its state, because the transports can
 * answer after it is gone.
 */
#include "data/client/FirebaseManager.h"

#include <charconv>
#include <cmath>

#include "data/client/CloudConnection.h"
#include "data/client/SavedAccount.h"
#include "platform/Seam.h"
#include "platform/authsession.h"
#include "platform/log.h"
#include "platform/messaging.h"
#include "platform/record.h"

namespace Quillmoth {

// Static, so listeners belong to the class and not to one instance, until DisposeObject clears
// them. True marks the start of a provider, guest or link request, false its end.
ClassEvent<bool> FirebaseManager::OnConnect;

namespace {

// Looked up at each use and not cached, so a connection installed later is picked up. The helpers
// below turn a missing connection into a null pointer or an empty path, which their callers have
// to handle.
CloudConnection* Cloud() {
    return Seam<CloudConnection>::Get();
}

AuthClient* Auth() {
    CloudConnection* c = Cloud();
    return c ? c->Auth() : nullptr;
}

AuthSession* Session() {
    CloudConnection* c = Cloud();
    return c ? c->Session() : nullptr;
}

std::string AccountFile() {
    CloudConnection* c = Cloud();
    return c ? c->AccountFile() : std::string();
}

ProviderSignIn* Providers() {
    return Seam<ProviderSignIn>::Get();
}

struct FirebaseSetting {
    std::string WEB_CLIENT_ID;
    QM_RECORD(FirebaseSetting, WEB_CLIENT_ID)
};

// No engine or no such resource gives an empty id without a warning. Text that does not parse is
// logged and also gives an empty id, since the record is then never filled.
std::string WebClientIdFromResources() {
    Engine* engine = Engine::Current();
    if (!engine) return {};
    auto text = engine->GetResources().LoadText("Settings/FirebaseSetting");
    if (!text) return {};
    FirebaseSetting s;
    RecordIssues issues;
    const Json j = ParseJson(*text);
    if (j.is_discarded() || !ReadRecord(s, j, issues))
        Log::Warning("Settings/FirebaseSetting is not a JSON object");
    LogRecordIssues("Settings/FirebaseSetting", "FirebaseSetting", issues);
    return s.WEB_CLIENT_ID;
}

}  // namespace

// ---- readiness -------------------------------------------------------------------------------

void FirebaseManager::CheckAndFixDependenciesAsync(std::function<void(bool)> callback) {
    // A check that has already succeeded answers inside the call. Otherwise the answer comes from
    // the next Update, and a further call before then replaces the stored callback, so only the
    // latest one is told.
    if (m_InitState == kINIT_STATE::Complete) {
        if (callback) callback(true);
        return;
    }
    m_ActionOfInitFirebase = std::move(callback);
    // The check: the connection to the backend is installed (whether the backend answers is the
    // sign-in's concern, as on a phone without a network).
    if (Cloud()) {
        // The state Ing already lets GetAuthInstance hand out the session, so the handler that
        // saves the account is put in place first.
        WatchSession();
        m_InitState = kINIT_STATE::Ing;
    } else {
        m_CheckFailed = true;
    }
    m_CheckPending = true;
}

void FirebaseManager::Update() {
    if (!m_CheckPending) return;
    m_CheckPending = false;
    // The callback is moved out and the flags and state are settled before it runs, so it can
    // start another check without having its new callback wiped. A failed check does not move the
    // state to Complete, so it can be tried again.
    auto callback = std::move(m_ActionOfInitFirebase);
    m_ActionOfInitFirebase = nullptr;
    if (m_CheckFailed) {
        m_CheckFailed = false;
        if (callback) callback(false);
        return;
    }
    if (m_InitState == kINIT_STATE::Ing) {
        m_InitState = kINIT_STATE::Complete;
        if (callback) callback(true);
    }
}

void FirebaseManager::Initialization() {
    // An id that is already set wins; the resource is read only while the id is empty.
    if (m_WebClientId.empty()) m_WebClientId = WebClientIdFromResources();
    m_GoogleConfiguration = GoogleSignInConfig{m_WebClientId, true, true, false};
    m_Initialized = true;
}

// The session's changes save the account: a sign-in, a refresh that brought a new refresh token,
// and a sign-out (or a refusal for good) that removes it.
void FirebaseManager::WatchSession() {
    AuthSession* session = Session();
    // Repeated calls for the same session do nothing, so it can be called freely. It has to come
    // before a Restore, SignIn or SignOut on the session, or the handler is not there to see that
    // change.
    if (!session || session == m_WatchedSession) return;
    m_WatchedSession = session;
    // The handler holds the session and a copy of the path but not the manager. The path is
    // therefore the one in force when the handler was installed.
    session->SetChangedHandler([session, path = AccountFile()] {
        if (path.empty()) return;
        // A session that is signed in but lacks a refresh token or an account id matches neither
        // branch: the file is neither overwritten with half an account nor removed.
        if (session->IsSignedIn() && !session->RefreshToken().empty() && !session->LocalId().empty()) {
            SavedAccount::Save(path, {session->LocalId(), session->RefreshToken()});
        } else if (!session->IsSignedIn()) {
            SavedAccount::Remove(path);
        }
    });
}

// ---- the saved account -----------------------------------------------------------------------

void FirebaseManager::ReloadUser(std::function<void(bool)> callback) {
    // Answers true only when the refresh succeeded and the lookup then confirmed the account. A
    // session that is signed in is refreshed as it stands; otherwise the saved account is
    // restored. A missing transport, no saved account, or a failure in either step answers false.
    AuthSession* session = Session();
    if (!session || !Auth()) {
        if (callback) callback(false);
        return;
    }
    WatchSession();
    Ref<FirebaseManager> self(this);
    auto afterRefresh = [self, callback](const AuthError& error) {
        FirebaseManager* me = self.Get();
        if (!me) return;
        if (!error.Ok()) {
            if (callback) callback(false);
            return;
        }
        me->LookupProviders([self, callback](bool ok) {
            if (self.Get() && callback) callback(ok);
        });
    };
    if (session->IsSignedIn()) {
        session->RefreshNow(std::move(afterRefresh));
        return;
    }
    const auto saved = SavedAccount::Load(AccountFile());
    if (!saved) {
        if (callback) callback(false);
        return;
    }
    session->Restore(saved->localId, saved->refreshToken, std::move(afterRefresh));
}

// Looks the signed-in account up: it exists, is enabled, and these are its providers.
void FirebaseManager::LookupProviders(std::function<void(bool)> done) {
    AuthSession* session = Session();
    AuthClient* auth = Auth();
    if (!session || !auth || session->IdToken().empty()) {
        if (done) done(false);
        return;
    }
    Ref<FirebaseManager> self(this);
    // Copied before the request, because the session may hold another account by the time the
    // answer comes. The answer is compared with the account that was asked about.
    const std::string localId = session->LocalId();
    auth->Lookup(session->IdToken(), [self, done, localId](const AuthLookupResult& result) {
        FirebaseManager* me = self.Get();
        if (!me) return;
        const bool ok = result.Ok() && result.account.localId == localId && !result.account.disabled;
        if (ok) {
            // The list is replaced only after a good answer; a failed lookup leaves the earlier
            // entries, which AfterSignIn relies on.
            me->m_ProviderIds.clear();
            for (const auto& p : result.account.providers)
                me->m_ProviderIds.push_back(p.providerId);
        } else {
            Log::Warning("Sign-in: the account lookup failed: " + result.error.message);
        }
        if (done) done(ok);
    });
}

// ---- sign-in -----------------------------------------------------------------------------------

void FirebaseManager::SignInWith(AuthDone callback, std::function<void(AuthDone)> provider) {
    Ref<FirebaseManager> self(this);
    // A reused account reports Success without asking the provider, whichever sign-in was chosen.
    // To change to another account, SignOut has to come first, since it clears both the session
    // and the saved file.
    ReloadUser([self, callback, provider = std::move(provider)](bool reused) {
        if (!self.Get()) return;
        if (reused) {
            if (callback) callback(kAUTH_STATE::Success);
            return;
        }
        provider(callback);
    });
}

void FirebaseManager::SignInGuest(std::function<void(kAUTH_STATE)> callback) {
    Ref<FirebaseManager> self(this);
    SignInWith(std::move(callback), [self](AuthDone done) {
        AuthClient* auth = Auth();
        if (!auth) {
            if (done) done(kAUTH_STATE::Failure);
            return;
        }
        OnConnect.Raise(true);
        auth->SignUpAnonymous([self, done](const AuthSignInResult& result) {
            // Lowered before the manager is checked, so the true raised above gets its false even
            // when the manager is gone.
            OnConnect.Raise(false);
            FirebaseManager* me = self.Get();
            if (!me) return;
            if (!result.Ok()) Log::Warning("Sign-in: the guest sign-up failed: " + result.error.message);
            me->AfterSignIn(result, [done](bool ok) {
                if (done) done(ok ? kAUTH_STATE::Success : kAUTH_STATE::Failure);
            });
        });
    });
}

void FirebaseManager::SignInWithGoogle(std::function<void(kAUTH_STATE)> callback) {
    Ref<FirebaseManager> self(this);
    SignInWith(std::move(callback), [self](AuthDone done) {
        ProviderSignIn* providers = Providers();
        if (!providers) {
            if (done) done(kAUTH_STATE::Failure);
            return;
        }
        OnConnect.Raise(true);
        // Google takes two steps, game services and then the credential, and OnConnect stays
        // raised across both. Each early exit lowers it; the last step leaves that to
        // SignInWithCredential. A refusal by game services is reported as Cancel, a missing
        // credential as Failure.
        providers->AuthenticateGameServices([self, done](bool ok) {
            FirebaseManager* me = self.Get();
            if (!me) {
                OnConnect.Raise(false);
                return;
            }
            if (!ok) {
                OnConnect.Raise(false);
                if (done) done(kAUTH_STATE::Cancel);
                return;
            }
            me->RequestGoogleCredential([self, done](bool got, const ProviderCredential& credential) {
                FirebaseManager* m = self.Get();
                if (!m || !got) {
                    OnConnect.Raise(false);
                    if (m && done) done(kAUTH_STATE::Failure);
                    return;
                }
                m->SignInWithCredential(credential, done);
            });
        });
    });
}

void FirebaseManager::SignInWithFacebook(std::function<void(kAUTH_STATE)> callback) {
    SignInWithToken(std::move(callback), &ProviderSignIn::LoginFacebook, &ProviderCredential::Facebook);
}

void FirebaseManager::SignInWithApple(std::function<void(kAUTH_STATE)> callback) {
    SignInWithToken(std::move(callback), &ProviderSignIn::SignInApple, &ProviderCredential::Apple);
}

// Facebook and Apple differ only in the two arguments: step is the ProviderSignIn method that
// fetches a token, and credential turns that token into a credential. An empty token is reported
// as Cancel.
void FirebaseManager::SignInWithToken(AuthDone callback, TokenStep step,
                                      ProviderCredential (*credential)(std::string token)) {
    Ref<FirebaseManager> self(this);
    SignInWith(std::move(callback), [self, step, credential](AuthDone done) {
        ProviderSignIn* providers = Providers();
        if (!providers) {
            if (done) done(kAUTH_STATE::Failure);
            return;
        }
        OnConnect.Raise(true);
        (providers->*step)([self, done, credential](const std::string& token) {
            FirebaseManager* me = self.Get();
            if (!me || token.empty()) {
                OnConnect.Raise(false);
                if (me && done) done(kAUTH_STATE::Cancel);
                return;
            }
            me->SignInWithCredential(credential(token), done);
        });
    });
}

void FirebaseManager::SignInWithGameCenter(std::function<void(kAUTH_STATE)> /*callback*/) {
    Log::Warning("Sign-in: this build offers no Game Center sign-in");
}

// The provider step's end: OnConnect(true) was raised by the caller; this raises OnConnect(false).
void FirebaseManager::SignInWithCredential(const ProviderCredential& credential, AuthDone callback) {
    AuthClient* auth = Auth();
    if (!auth) {
        OnConnect.Raise(false);
        if (callback) callback(kAUTH_STATE::Failure);
        return;
    }
    Ref<FirebaseManager> self(this);
    auth->SignInWithCredential(credential, [self, callback](const AuthSignInResult& result) {
        OnConnect.Raise(false);
        FirebaseManager* me = self.Get();
        if (!me) return;
        if (!result.Ok()) Log::Warning("Sign-in: the provider sign-in failed: " + result.error.message);
        me->AfterSignIn(result, [callback](bool ok) {
            if (callback) callback(ok ? kAUTH_STATE::Success : kAUTH_STATE::Failure);
        });
    });
}

// Holds the tokens of a successful sign-in or link and learns the account's providers.
void FirebaseManager::AfterSignIn(const AuthSignInResult& result, std::function<void(bool)> done) {
    AuthSession* session = Session();
    // An answer marked as good but without an account id or ID token counts as a failure, and the
    // session and provider list stay untouched.
    if (!result.Ok() || !session || result.tokens.localId.empty() || result.tokens.idToken.empty()) {
        if (done) done(false);
        return;
    }
    WatchSession();
    session->SignIn(result.tokens);
    // Until the lookup answers, the list holds at most the provider named in this result. If the
    // result names none, it is empty and IsAnonymous is true for an account with an id.
    m_ProviderIds.clear();
    if (!result.providerId.empty()) m_ProviderIds.push_back(result.providerId);
    // The lookup only refines the provider list; the sign-in stands without it.
    LookupProviders([done](bool) {
        if (done) done(true);
    });
}

// ---- the Google token request ----------------------------------------------------------------

void FirebaseManager::RequestGoogleCredential(CredentialDone done) {
    ProviderSignIn* providers = Providers();
    if (!providers) {
        if (done) done(false, {});
        return;
    }
    // Works on a copy, so the two changes below do not alter the stored configuration.
    GoogleSignInConfig config = m_GoogleConfiguration;
    config.useGameSignIn = false;
    config.requestIdToken = true;
    // Each request takes a new number, and answers carrying an older one are ignored. If attempt 3
    // is open, a late answer to attempt 2 cannot complete it with the wrong token.
    const uint64_t attempt = ++m_GoogleAttempt;
    m_GoogleCompleted = false;
    m_GoogleIdToken.clear();
    Ref<FirebaseManager> self(this);
    providers->SignInGoogle(config, [self, attempt](const std::string& idToken) {
        FirebaseManager* me = self.Get();
        if (!me || me->m_GoogleAttempt != attempt) return;
        // Remembered so that SignOut knows to sign out of Google as well. The answer is only
        // recorded here; GoogleTimeLimit passes it on from the frame loop, and an empty token
        // still ends the wait, as a failure.
        me->m_IsGoogleSignedIn = true;
        me->m_GoogleIdToken = idToken;
        me->m_GoogleCompleted = true;
    });
    StartTask(m_GoogleTask, GoogleTimeLimit(attempt, std::move(done)));
}

// The callback is taken by value, so the coroutine owns it across its waits.
Task FirebaseManager::GoogleTimeLimit(uint64_t attempt, CredentialDone done) {
    float limit = kGOOGLE_TIME_LIMIT;
    for (;;) {
        co_await WaitFrame();
        // SignOut, DisposeObject or a newer request has moved the number on, so this wait ends
        // without calling done.
        if (m_GoogleAttempt != attempt) co_return;
        const Scene* scene = GetScene();
        // The limit runs on the scene's frame time and stands still while there is no scene. It is
        // tested before the answer, so a token that arrives in the frame where the limit falls
        // below zero is given up.
        limit -= scene ? scene->Clock().deltaTime : 0.0f;
        if (limit < 0.0f) {
            Log::Warning("Sign-in: the Google sign-in did not answer in time");
            ++m_GoogleAttempt;  // a late answer is dropped
            if (ProviderSignIn* providers = Providers()) providers->Abandon();
            if (done) done(false, {});
            co_return;
        }
        if (m_GoogleCompleted) {
            // Token and flag are taken out of the members before done runs, because done may start
            // a new request that uses the same members.
            const std::string token = std::move(m_GoogleIdToken);
            m_GoogleIdToken.clear();
            m_GoogleCompleted = false;
            if (done) done(!token.empty(), ProviderCredential::Google(token));
            co_return;
        }
    }
}

// ---- linking -----------------------------------------------------------------------------------

void FirebaseManager::LinkWithGoogle(std::function<void(bool)> callback) {
    // Raised before the providers are looked up, so the exit without providers has to lower it
    // too. There is no ReloadUser here: linking adds to the account in the session, which
    // RequestLinkAccount checks.
    OnConnect.Raise(true);
    ProviderSignIn* providers = Providers();
    if (!providers) {
        OnConnect.Raise(false);
        if (callback) callback(false);
        return;
    }
    Ref<FirebaseManager> self(this);
    providers->AuthenticateGameServices([self, callback](bool ok) {
        FirebaseManager* me = self.Get();
        if (!me || !ok) {
            OnConnect.Raise(false);
            if (me && callback) callback(false);
            return;
        }
        me->RequestGoogleCredential([self, callback](bool got, const ProviderCredential& credential) {
            FirebaseManager* m = self.Get();
            if (!m) {
                OnConnect.Raise(false);
                return;
            }
            if (!got) {
                m->m_LastLinkError = "no Google credential";
                OnConnect.Raise(false);
                if (callback) callback(false);
                return;
            }
            m->RequestLinkAccount(credential, callback);
        });
    });
}

void FirebaseManager::LinkWithFacebook(std::function<void(bool)> callback) {
    LinkWithToken(std::move(callback), &ProviderSignIn::LoginFacebook, &ProviderCredential::Facebook);
}

void FirebaseManager::LinkWithApple(std::function<void(bool)> callback) {
    LinkWithToken(std::move(callback), &ProviderSignIn::SignInApple, &ProviderCredential::Apple);
}

// Follows the steps of SignInWithToken, but the result is a plain bool, so an empty token and a
// failed link both come back as false.
void FirebaseManager::LinkWithToken(std::function<void(bool)> callback, TokenStep step,
                                    ProviderCredential (*credential)(std::string token)) {
    OnConnect.Raise(true);
    ProviderSignIn* providers = Providers();
    if (!providers) {
        OnConnect.Raise(false);
        if (callback) callback(false);
        return;
    }
    Ref<FirebaseManager> self(this);
    (providers->*step)([self, callback, credential](const std::string& token) {
        FirebaseManager* me = self.Get();
        if (!me || token.empty()) {
            OnConnect.Raise(false);
            if (me && callback) callback(false);
            return;
        }
        me->RequestLinkAccount(credential(token), callback);
    });
}

// The link's end: OnConnect(true) was raised by the caller; this raises OnConnect(false).
void FirebaseManager::RequestLinkAccount(const ProviderCredential& credential,
                                         std::function<void(bool)> callback) {
    AuthSession* session = Session();
    AuthClient* auth = Auth();
    if (!session || !auth || !session->IsSignedIn()) {
        m_LastLinkError = "nobody is signed in";
        OnConnect.Raise(false);
        if (callback) callback(false);
        return;
    }
    Ref<FirebaseManager> self(this);
    // A fresh ID token proves the account being linked.
    session->GetIdToken(false, [self, callback, credential](const std::string& idToken) {
        FirebaseManager* me = self.Get();
        AuthClient* a = Auth();
        if (!me || !a || idToken.empty()) {
            OnConnect.Raise(false);
            if (me) {
                me->m_LastLinkError = "no ID token";
                if (callback) callback(false);
            }
            return;
        }
        // Noted just before the link request and compared with the answer. If the session holds
        // account A and the answer names B, the link fails and the tokens of B never reach the
        // session.
        const std::string localId = Session() ? Session()->LocalId() : std::string();
        a->LinkWithCredential(idToken, credential, [self, callback, localId](const AuthSignInResult& result) {
            OnConnect.Raise(false);
            FirebaseManager* m = self.Get();
            if (!m) return;
            if (!result.Ok() || result.tokens.localId != localId) {
                m->m_LastLinkError =
                    result.Ok() ? "the link answered for another account" : result.error.message;
                Log::Warning("Sign-in: linking failed: " + m->m_LastLinkError);
                if (callback) callback(false);
                return;
            }
            m->m_LastLinkError.clear();
            // The link answers with tokens of its own, so they go through the same path as a
            // sign-in: the session takes them and the providers are looked up again.
            m->AfterSignIn(result, [callback](bool ok) {
                if (callback) callback(ok);
            });
        });
    });
}

// ---- sign-out and the account ------------------------------------------------------------------

void FirebaseManager::SignOut() {
    // The new number comes first, so a Google answer still on its way is ignored and cannot mark
    // Google as signed in again.
    ++m_GoogleAttempt;
    StopTask(m_GoogleTask);
    if (m_IsGoogleSignedIn) {
        if (ProviderSignIn* providers = Providers()) providers->SignOutGoogle();
        m_IsGoogleSignedIn = false;
    }
    m_ProviderIds.clear();
    if (AuthSession* session = Session()) {
        WatchSession();
        session->SignOut();
    }
    // The session's handler also removes the file on sign-out, but this removal does not depend on
    // there being a session or on its reporting a change.
    SavedAccount::Remove(AccountFile());
}

std::string FirebaseManager::GetUUID() const {
    AuthSession* session = Session();
    return session ? session->LocalId() : std::string();
}

bool FirebaseManager::IsAnonymous() const {
    // A guest is an account with an id and no known provider, so the answer is only as current as
    // the last sign-in or lookup. Without an account id it is false.
    return !GetUUID().empty() && m_ProviderIds.empty();
}

void FirebaseManager::SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) {
    // An outcome reached inside the call (nothing to ask) waits for the next frame.
    auto inCall = std::make_shared<bool>(true);
    Ref<FirebaseManager> self(this);
    // The flag is shared on the heap because report can outlive this call. While SignIn is still
    // running it is true and the outcome goes through a task; afterwards it is false and the
    // outcome is passed on directly. The caller thus never gets done before SignIn has returned.
    auto report = [self, inCall, done](kAUTH_STATE state) {
        FirebaseManager* me = self.Get();
        if (!me || !done) return;
        if (*inCall) {
            me->StartTask(me->DeliverNextFrame([done, state] { done(state); }));
        } else {
            done(state);
        }
    };
    using kLOGIN_TYPE = SettingData::kLOGIN_TYPE;
    switch (type) {
        case kLOGIN_TYPE::Google:
            SignInWithGoogle(report);
            break;
        case kLOGIN_TYPE::Facebook:
            SignInWithFacebook(report);
            break;
        case kLOGIN_TYPE::Apple:
            SignInWithApple(report);
            break;
        case kLOGIN_TYPE::GameCenter:
            // Reported from here because SignInWithGameCenter does not use its callback, and the
            // caller would otherwise wait for an answer.
            Log::Warning("Sign-in: this build offers no Game Center sign-in");
            report(kAUTH_STATE::Failure);
            break;
        default:
            // Any login type not named above signs in as a guest.
            SignInGuest(report);
            break;
    }
    *inCall = false;
}

// Taken by value, so the function lives in the coroutine until the next frame.
Task FirebaseManager::DeliverNextFrame(std::function<void()> deliver) {
    co_await WaitFrame();
    if (deliver) deliver();
}

AuthSession* FirebaseManager::GetAuthInstance() const {
    // Null until a readiness check has found the connection, even if a session could already be
    // reached.
    return m_InitState == kINIT_STATE::None ? nullptr : Session();
}

// ---- push topics, analytics --------------------------------------------------------------------

void FirebaseManager::SetLanguageSource(std::function<std::vector<std::string>()> all,
                                        std::function<std::string()> current) {
    m_AllLanguages = std::move(all);
    m_CurrentLanguage = std::move(current);
}

void FirebaseManager::SetPushable(bool isActive) {
    // Repeating the current setting does nothing, so a change of language reaches the topics only
    // when push is switched off and on again.
    if (isActive == m_IsPush) return;
    Messaging* messaging = Seam<Messaging>::Get();
    if (messaging) {
        // All languages are unsubscribed, not just the current one, so no topic of an earlier
        // language stays behind when the new one is subscribed below.
        if (m_AllLanguages) {
            for (const std::string& language : m_AllLanguages())
                messaging->Unsubscribe(language);
        }
        messaging->SetHandlers(false);
    }
    m_IsPush = isActive;
    if (!isActive || !messaging) return;
    const std::string topic = m_CurrentLanguage ? m_CurrentLanguage() : std::string();
    if (!topic.empty()) messaging->Subscribe(topic);
    messaging->SetHandlers(true);
}

void FirebaseManager::SetAnalyticsConsent(bool isConsent) {
    if (Analytics* analytics = Seam<Analytics>::Get()) analytics->SetConsent(isConsent, isConsent);
}

// The whole text must match to count as a number: "42" becomes an integer, "4.5" and "1e3" become
// doubles, and "42abc" stays text. An integer too large for 64 bits, such as
// "9223372036854775808", falls through to double. "inf" and "nan" parse but are not finite, so
// they stay text.
AnalyticsValue FirebaseManager::ParseAnalyticsValue(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    int64_t whole = 0;
    if (auto [p, ec] = std::from_chars(begin, end, whole); ec == std::errc() && p == end && !text.empty())
        return whole;
    double number = 0.0;
    if (auto [p, ec] = std::from_chars(begin, end, number);
        ec == std::errc() && p == end && !text.empty() && std::isfinite(number)) {
        return number;
    }
    return text;
}

void FirebaseManager::Event(const std::string& eventName,
                            const std::vector<std::pair<std::string, std::string>>& param) {
    Analytics* analytics = Seam<Analytics>::Get();
    // Without an analytics service the event is dropped before any value is parsed.
    if (!analytics) return;
    std::vector<AnalyticsParam> params;
    params.reserve(param.size());
    for (const auto& [name, value] : param)
        params.push_back({name, ParseAnalyticsValue(value)});
    analytics->LogEvent(eventName, params);
}

void FirebaseManager::ExecuteConnectedDBCallback(bool connected) {
    OnConnect.Raise(connected);
}

void FirebaseManager::DisposeObject() {
    // Makes a Google answer that is still open, or a wait for it, find itself outdated.
    ++m_GoogleAttempt;
    OnConnect.Clear();
    // The session outlives this manager, so its handler is taken off here. The pointer is compared
    // with the current session before it is used, so one that has been replaced is not touched.
    if (m_WatchedSession && m_WatchedSession == Session()) m_WatchedSession->SetChangedHandler({});
    m_WatchedSession = nullptr;
    SingletonGameObject<FirebaseManager>::DisposeObject();
}

}  // namespace Quillmoth
