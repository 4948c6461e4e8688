// LocalProviderSignIn.h: the desktop stand-in for the sign-in providers (platform/signin.h).
//
// Each provider step opens a small dialog over the game (LocalSignInDialog.h) offering three test
// accounts of that provider and Cancel; the player's choice (or the simulated player's, by the
// provider's script, LocalSignInSetting.h) is answered with a provider token signed with the
// stand-in's key (LocalProviderKey.h), which the backend's local provider mode checks, or with ""
// for Cancel. The game-services check answers the setting's GAME_SERVICES without a dialog. A
// NoAnswer script leaves the dialog up and never answers; Abandon closes it and drops the answer.
// Every answer reaches its completion on the frame loop, a frame or more after the call, once.
// A key that cannot be read or made fails the step (an empty token) with a warning.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/LocalSignInSetting.h"
#include "platform/signin.h"

namespace Quillmoth {

struct LocalTestAccount {
    std::string federatedId;  // the provider's account id
    std::string name;
    std::string email;
};

class LocalProviderSignIn : public ProviderSignIn {
public:
    // `keyFile`: where the signing key is (made when missing) unless the setting names one;
    // `projectId`: the backend project the tokens are issued for. The setting is read from the
    // resources on first use.
    LocalProviderSignIn(std::string keyFile, std::string projectId);
    LocalProviderSignIn(std::string keyFile, std::string projectId, LocalSignInSetting setting);
    ~LocalProviderSignIn() override;
    LocalProviderSignIn(const LocalProviderSignIn&) = delete;
    LocalProviderSignIn& operator=(const LocalProviderSignIn&) = delete;

    void AuthenticateGameServices(BoolAnswer done) override;
    void SignInGoogle(const GoogleSignInConfig& config, TokenAnswer done) override;
    void SignOutGoogle() override;
    void LoginFacebook(TokenAnswer done) override;
    void SignInApple(TokenAnswer done) override;
    void Abandon() override;

    // ---- for tests and the desktop
    static const std::vector<LocalTestAccount>& Accounts(kLOCAL_PROVIDER provider);
    static const char* ProviderId(kLOCAL_PROVIDER provider);  // "google.com", ...
    LocalSignInSetting& MutableSetting();
    // The provider whose dialog is open, if any.
    std::optional<kLOCAL_PROVIDER> OpenDialog() const;
    // Dialogs opened since the stand-in was made.
    int DialogsShown() const;
    // The Google sign-in was completed in this run and not signed out since.
    bool IsGoogleSignedIn() const;
    // Answers the open dialog as its buttons do; false when none is open.
    bool Pick(int account);
    bool Cancel();

private:
    struct State;
    std::shared_ptr<State> m_State;  // held weakly by the dialog's frame step and its buttons
};

}  // namespace Quillmoth
