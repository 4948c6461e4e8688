// SocialManagers.h: the social SDK (FacebookManager) and the attribution SDK (AdjustManager) as
// start-up sees them: each is started once with its deployment setting, and records that it was.
// The desktop has neither SDK; the calls are kept so start-up runs the same everywhere.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "app/Singleton.h"
#include "platform/record.h"

namespace Quillmoth {

// Deployment settings of the SDKs, from the built-in resource "Settings/SdkSetting".
struct SdkSetting {
    std::string FACEBOOK_APP_ID = "0000000000000000";  // the social SDK's application id (16 digits)
    std::string ADJUST_APP_TOKEN;                      // the attribution SDK's app token
    QM_RECORD(SdkSetting, FACEBOOK_APP_ID, ADJUST_APP_TOKEN)

    static SdkSetting Load();
};

class FacebookManager : public SingletonObject<FacebookManager> {
public:
    void Initialization(const std::string& appId);
    bool IsInitialized() const { return m_Initialized; }
    const std::string& AppId() const { return m_AppId; }

private:
    bool m_Initialized = false;  // Initialization was called
    std::string m_AppId;         // the id it was called with
};

class AdjustManager : public SingletonObject<AdjustManager> {
public:
    void Initialization();
    bool IsInitialized() const { return m_Initialized; }

private:
    bool m_Initialized = false;  // Initialization was called
};

}  // namespace Quillmoth
