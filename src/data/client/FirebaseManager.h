// FirebaseManager.h: the cloud SDK's readiness, as start-up sees it.
//
// CheckAndFixDependenciesAsync answers once, on a later frame, whether the SDK can run. The client
// of this build talks to the backend over the public sign-in and callable-function protocols, which
// need nothing installed on the device: the check succeeds on the next frame. Initialization()
// prepares the sign-in configuration.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "platform/SingletonGameObject.h"

namespace Quillmoth {

class FirebaseManager : public SingletonGameObject<FirebaseManager> {
public:
    const char* ClassName() const override { return "FirebaseManager"; }

    void CheckAndFixDependenciesAsync(std::function<void(bool success)> callback);
    void Initialization();
    bool IsInitialized() const { return m_Initialized; }

private:
    Task Answer(std::function<void(bool)> callback);
    TaskHandle m_Check;          // the running check
    bool m_Initialized = false;  // Initialization ran
};

}  // namespace Quillmoth
