// FacebookManager.h: the social SDK as start-up sees it: started once with its application id
// (SdkSetting.h), and recording that it was. The desktop has no such SDK; the call is kept so
// start-up runs the same everywhere.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/SingletonObject.h"

namespace Quillmoth {

class FacebookManager : public SingletonObject<FacebookManager> {
public:
    void Initialization(const std::string& appId);
    bool IsInitialized() const { return m_Initialized; }
    const std::string& AppId() const { return m_AppId; }

private:
    bool m_Initialized = false;  // Initialization was called
    std::string m_AppId;         // the id it was called with
};

}  // namespace Quillmoth
