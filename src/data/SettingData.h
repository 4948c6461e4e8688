// SettingData.h: the device's own settings (sound, vibration, push, consent flags, sign-in type),
// kept in the preference store under "SettingData" as the plain JSON of its fields.
// Thread rule: plain data.
#pragma once

#include <climits>

#include "platform/record.h"

namespace Quillmoth {

struct SettingData {
    QM_NESTED_ENUM(kLOGIN_TYPE, None = 0, Google = 1, Facebook = 2, Twitter = 3, Guest = 4, Apple = 5,
                   GameCenter = 6)

    kLOGIN_TYPE LOGIN_TYPE = kLOGIN_TYPE::None;  // provider of the last successful sign-in
    bool VIB = true;                             // vibration on
    float BGM_VOLUMN = 1.0f;                     // music volume 0..1
    float SFX_VOLUMN = 1.0f;                     // effect volume 0..1
    bool PUSH = true;                            // push notifications on
    bool IS_FIRST_CONNECTION = true;             // the application has not yet passed its first start
    bool IS_CHECK_PERMISSION = false;            // the permission notice was shown
    bool IS_CHECK_POLICY = false;                // the privacy policy was accepted
    bool IS_PERSONAL_AD = false;                 // personalised advertising allowed
    bool IS_DO_NOT_SELL = false;                 // the player opted out of data sale
    int AGE = 0;                                 // age given in the age check
    QM_RECORD(SettingData, LOGIN_TYPE, VIB, BGM_VOLUMN, SFX_VOLUMN, PUSH, IS_FIRST_CONNECTION,
              IS_CHECK_PERMISSION, IS_CHECK_POLICY, IS_PERSONAL_AD, IS_DO_NOT_SELL, AGE)

    // Younger than 16 (a fresh record, age 0, counts as restricted).
    bool IS_AGE_RESTRICTED_USER() const { return AGE < 16; }
    void SetAgeRestrictedUser(bool restricted) { AGE = restricted ? INT_MIN : INT_MAX; }
};

}  // namespace Quillmoth
