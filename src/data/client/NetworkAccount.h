// NetworkAccount.h: what the request layer needs from the sign-in: the signed-in account's id and
// providers, and a provider sign-in that reports its outcome.
//
// The sign-in (FirebaseManager, or a test's own account) implements it and is handed to
// NetworkManager::SetAccount. Every outcome of SignIn reaches `done` on the frame loop, exactly
// once, never inside the call.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/SettingData.h"
#include "platform/enum.h"

namespace Quillmoth {

class NetworkAccount {
public:
    // The outcome of a sign-in.
    QM_NESTED_ENUM(kAUTH_STATE, Failure = 0, Success = 1, Cancel = 2, CallGameCenter = 3)
    using SignInDone = std::function<void(kAUTH_STATE state)>;

    virtual ~NetworkAccount() = default;

    // The signed-in account's id; "" when nobody is signed in.
    virtual std::string GetUUID() const = 0;
    // The signed-in account is a guest's (it has no provider).
    virtual bool IsAnonymous() const = 0;
    // The provider ids of the signed-in account ("google.com", "facebook.com", ...), in the
    // service's order.
    virtual std::vector<std::string> GetProviderIds() const = 0;
    // Signs in with the provider of `type`; Guest, None and Twitter sign in as a guest.
    virtual void SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) = 0;
};

}  // namespace Quillmoth
