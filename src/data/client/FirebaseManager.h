// FirebaseManager.h: the cloud SDK as the game uses it: readiness at start-up, sign-in (guest,
// Google, Facebook, Apple), linking a guest account to a provider, sign-out, the account id every
// request carries, push topics, analytics events and consent.
//
// The SDK of this build is the public identity protocol (CloudConnection.h: the identity client and
// the session that keeps the ID token fresh, refreshing it before it expires) and the provider steps
// of platform/signin.h (Seam<ProviderSignIn>); messaging and analytics go through Seam<Messaging>
// and Seam<Analytics>.
//
// Readiness: CheckAndFixDependenciesAsync answers true in the frame after the check found the
// connection installed (false, in that frame, without one); once ready it answers at once.
// Every provider sign-in first reuses the saved account (ReloadUser): the account signed in last
// (in this run, or saved in the data folder by an earlier one) is refreshed and looked up; when
// that succeeds the sign-in reports Success whatever provider was asked for. Otherwise:
//   - Guest: a new anonymous account.
//   - Google: the game-services check (false: Cancel), then the Google token request, which gives
//     up after kGOOGLE_TIME_LIMIT seconds of frame time without an answer (Failure), then the
//     sign-in with the Google credential.
//   - Facebook: the Facebook access token ("" : Cancel), then the sign-in with it.
//   - Apple: the Apple ID token ("" : Cancel), then the sign-in with it.
// OnConnect is raised with true when a provider step starts and with false on every path that
// ends it, so the busy indicator never stays on. Outcomes reach their callback on the frame loop;
// callbacks of a manager disposed meanwhile are dropped.
// Linking adds a provider to the signed-in account, which keeps its id and so its state on the
// server; a provider account that already belongs to another account is refused (false, and
// LastLinkError() says "FEDERATED_USER_ID_ALREADY_LINKED").
// The saved account (id and refresh token) is rewritten whenever the session's tokens change and
// removed at sign-out or when the service refuses it for good; it is never logged.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ClassEvent.h"
#include "data/client/NetworkAccount.h"
#include "platform/SingletonGameObject.h"
#include "platform/analytics.h"
#include "platform/auth.h"
#include "platform/enum.h"
#include "platform/signin.h"

namespace Quillmoth {

class AuthSession;
class AuthClient;

class FirebaseManager : public SingletonGameObject<FirebaseManager>, public NetworkAccount {
public:
    QM_NESTED_ENUM(kINIT_STATE, None = 0, Ing = 1, Complete = 2)
    using kAUTH_STATE = NetworkAccount::kAUTH_STATE;

    static constexpr float kGOOGLE_TIME_LIMIT = 10.0f;  // seconds of frame time

    const char* ClassName() const override { return "FirebaseManager"; }

    // Raised with true when an interactive provider step starts, false when it ends.
    static ClassEvent<bool> OnConnect;

    void CheckAndFixDependenciesAsync(std::function<void(bool success)> callback);
    // Builds the Google sign-in configuration from the web client id (the resource
    // "Settings/FirebaseSetting", unless SetWebClientId gave one).
    void Initialization();
    bool IsInitialized() const { return m_Initialized; }
    kINIT_STATE GetInitState() const { return m_InitState; }

    void ReloadUser(std::function<void(bool)> callback);
    void SignInGuest(std::function<void(kAUTH_STATE)> callback);
    void SignInWithGoogle(std::function<void(kAUTH_STATE)> callback);
    void SignInWithFacebook(std::function<void(kAUTH_STATE)> callback);
    void SignInWithApple(std::function<void(kAUTH_STATE)> callback);
    // Not offered by this build: reports nothing.
    void SignInWithGameCenter(std::function<void(kAUTH_STATE)> callback);

    void LinkWithGoogle(std::function<void(bool)> callback);
    void LinkWithFacebook(std::function<void(bool)> callback);
    void LinkWithApple(std::function<void(bool)> callback);
    void RequestLinkAccount(const ProviderCredential& credential, std::function<void(bool)> callback);
    // The service's error code of the last link that failed ("" after a success).
    const std::string& LastLinkError() const { return m_LastLinkError; }

    void SignOut();
    // ---- NetworkAccount, for the request layer
    // The signed-in account's id; "" when nobody is signed in.
    std::string GetUUID() const override;
    // Signed in, with no provider.
    bool IsAnonymous() const override;
    // The providers of the signed-in account, in the service's order (empty for a guest), as the
    // last sign-in, reload or link found them.
    std::vector<std::string> GetProviderIds() const override { return m_ProviderIds; }
    // The sign-in of `type` (Google, Facebook, Apple, GameCenter; any other signs in as a guest);
    // the outcome arrives on a later frame, exactly once (GameCenter, not offered: Failure).
    void SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) override;
    // The authentication service (none before the connection is installed).
    AuthSession* GetAuthInstance() const;

    void SetPushable(bool isActive);
    bool IsPush() const { return m_IsPush; }
    void SetAnalyticsConsent(bool isConsent);
    // Logs an analytics event; each value's text is logged as an integer when it reads as a 64-bit
    // integer, else as a floating-point number when it reads as a finite one, else as a string.
    void Event(const std::string& eventName, const std::vector<std::pair<std::string, std::string>>& param);
    static AnalyticsValue ParseAnalyticsValue(const std::string& text);
    void ExecuteConnectedDBCallback(bool connected);

    // ---- settings from the composition root
    void SetWebClientId(std::string id) { m_WebClientId = std::move(id); }
    const std::string& GetWebClientId() const { return m_WebClientId; }
    const GoogleSignInConfig& GetGoogleConfiguration() const { return m_GoogleConfiguration; }
    // The names of every language the game offers and of the current one (the push topics).
    void SetLanguageSource(std::function<std::vector<std::string>()> all,
                           std::function<std::string()> current);
    bool IsGoogleSignedIn() const { return m_IsGoogleSignedIn; }

    void DisposeObject() override;

protected:
    void Update() override;

private:
    using AuthDone = std::function<void(kAUTH_STATE)>;
    using CredentialDone = std::function<void(bool ok, const ProviderCredential& credential)>;

    // Runs `provider` unless the saved account is reused (then reports Success).
    void SignInWith(AuthDone callback, std::function<void(AuthDone)> provider);
    // A provider whose step hands back a token (Facebook, Apple); an empty token is a cancel.
    using TokenStep = void (ProviderSignIn::*)(ProviderSignIn::TokenAnswer done);
    void SignInWithToken(AuthDone callback, TokenStep step,
                         ProviderCredential (*credential)(std::string token));
    void LinkWithToken(std::function<void(bool)> callback, TokenStep step,
                       ProviderCredential (*credential)(std::string token));
    void SignInWithCredential(const ProviderCredential& credential, AuthDone callback);
    void RequestGoogleCredential(CredentialDone done);
    Task GoogleTimeLimit(uint64_t attempt, CredentialDone done);
    void AfterSignIn(const AuthSignInResult& result, std::function<void(bool)> done);
    void LookupProviders(std::function<void(bool)> done);
    void WatchSession();
    Task DeliverNextFrame(std::function<void()> deliver);

    kINIT_STATE m_InitState = kINIT_STATE::None;
    std::function<void(bool)> m_ActionOfInitFirebase;  // the start-up callback waiting for the SDK
    bool m_CheckFailed = false;                        // the check found no connection
    bool m_CheckPending = false;                       // a check's answer is owed
    bool m_Initialized = false;                        // Initialization ran
    GoogleSignInConfig m_GoogleConfiguration;
    std::string m_WebClientId;
    bool m_IsGoogleSignedIn = false;
    bool m_IsPush = false;
    std::vector<std::string> m_ProviderIds;
    std::string m_LastLinkError;
    AuthSession* m_WatchedSession = nullptr;  // the session whose changes save the account

    // The Google token request in progress.
    uint64_t m_GoogleAttempt = 0;
    bool m_GoogleCompleted = false;
    std::string m_GoogleIdToken;
    TaskHandle m_GoogleTask;

    std::function<std::vector<std::string>()> m_AllLanguages;
    std::function<std::string()> m_CurrentLanguage;
};

}  // namespace Quillmoth
