/*
 * Forwards the request layer's account questions to the one FirebaseManager, keeping no state of
 * its own: without a manager the queries read as nobody signed in, and a sign-in is passed to the
 * manager's method for the chosen provider, whose outcome comes back through the wrapped callback.
 */
#include "data/client/FirebaseNetworkAccount.h"

#include "data/client/FirebaseManager.h"

namespace Quillmoth {

std::string FirebaseNetworkAccount::GetUUID() const {
    return FirebaseManager::HasInstance() ? FirebaseManager::Instance()->GetUUID() : std::string();
}

// Judged by an empty provider list alone, so it is also true when nobody is signed in; a caller
// has to look at GetUUID first to tell a guest from a signed-out player.
bool FirebaseNetworkAccount::IsAnonymous() const {
    return GetProviderIds().empty();
}

std::vector<std::string> FirebaseNetworkAccount::GetProviderIds() const {
    return FirebaseManager::HasInstance() ? FirebaseManager::Instance()->GetProviderIds()
                                          : std::vector<std::string>();
}

void FirebaseNetworkAccount::SignIn(SettingData::kLOGIN_TYPE type, SignInDone done) {
    FirebaseManager* firebase = FirebaseManager::Instance();
    if (!firebase) {
        done(kAUTH_STATE::Failure);
        return;
    }
    // The two enumerations share their members and values.
    auto forward = [done = std::move(done)](FirebaseManager::kAUTH_STATE state) {
        done(static_cast<kAUTH_STATE>(static_cast<int>(state)));
    };
    using T = SettingData::kLOGIN_TYPE;
    switch (type) {
        case T::Google:
            firebase->SignInWithGoogle(std::move(forward));
            break;
        case T::Facebook:
            firebase->SignInWithFacebook(std::move(forward));
            break;
        case T::Apple:
            firebase->SignInWithApple(std::move(forward));
            break;
        case T::GameCenter:
            firebase->SignInWithGameCenter(std::move(forward));
            break;
        default:
            firebase->SignInGuest(std::move(forward));
            break;
    }
}

}  // namespace Quillmoth
