// FirebaseNetworkAccount.h: the request layer's account (NetworkAccount.h) over the game's sign-in,
// FirebaseManager: its account id and providers, and its provider sign-ins (Google, Facebook,
// Apple, Game Center; every other type signs in as a guest). NetworkManager uses it whenever no
// other account was set.
// Thread rule: main thread only.
#pragma once

#include "data/client/NetworkAccount.h"

namespace Quillmoth {

class FirebaseNetworkAccount final : public NetworkAccount {
public:
    std::string GetUUID() const override;
    bool IsAnonymous() const override;
    std::vector<std::string> GetProviderIds() const override;
    void SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) override;
};

}  // namespace Quillmoth
