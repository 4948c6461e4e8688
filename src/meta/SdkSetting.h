// SdkSetting.h: the deployment settings of the social and attribution SDKs, from the built-in
// resource "Settings/SdkSetting".
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/record.h"

namespace Quillmoth {

struct SdkSetting {
    std::string FACEBOOK_APP_ID = "0000000000000000";  // the social SDK's application id (16 digits)
    std::string ADJUST_APP_TOKEN;                      // the attribution SDK's app token
    QM_RECORD(SdkSetting, FACEBOOK_APP_ID, ADJUST_APP_TOKEN)

    // The settings of this build; the defaults, with a warning, when the resource is unreadable.
    static SdkSetting Load();
};

}  // namespace Quillmoth
