// LocalSignInSetting.h: how the desktop sign-in stand-in (LocalProviderSignIn.h) behaves, from the
// resource "Settings/LocalSignInSetting" (absent: every provider shows its dialog and waits for the
// player; the game services know a player).
//
// Each provider has a script, by name in the file:
//   - Dialog: the dialog offers the test accounts and waits for the player's choice or Cancel.
//   - Pick: the dialog shows, and the simulated player picks the account PICK_ACCOUNT on the next frame.
//   - Cancel: the dialog shows, and the simulated player cancels on the next frame.
//   - NoAnswer: the dialog shows and nobody ever answers (the provider never calls back).
// GAME_SERVICES: what the platform's game-services player check answers.
// KEY_FILE: the file of the key the provider tokens are signed with (LocalProviderKey.h); empty: the
// composition root's choice (the backend's key file in the data folder).
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/enum.h"
#include "platform/record.h"

namespace Quillmoth {

QM_ENUM(kLOCAL_SIGN_IN_SCRIPT, Dialog = 0, Pick = 1, Cancel = 2, NoAnswer = 3)
QM_ENUM(kLOCAL_PROVIDER, Google = 0, Facebook = 1, Apple = 2)

struct LocalSignInSetting {
    kLOCAL_SIGN_IN_SCRIPT GOOGLE = kLOCAL_SIGN_IN_SCRIPT::Dialog;
    kLOCAL_SIGN_IN_SCRIPT FACEBOOK = kLOCAL_SIGN_IN_SCRIPT::Dialog;
    kLOCAL_SIGN_IN_SCRIPT APPLE = kLOCAL_SIGN_IN_SCRIPT::Dialog;
    int PICK_ACCOUNT = 0;       // the account the Pick script chooses (0 to 2)
    bool GAME_SERVICES = true;  // the game-services player check succeeds
    std::string KEY_FILE;
    QM_RECORD(LocalSignInSetting, GOOGLE, FACEBOOK, APPLE, PICK_ACCOUNT, GAME_SERVICES, KEY_FILE)

    kLOCAL_SIGN_IN_SCRIPT& ScriptOf(kLOCAL_PROVIDER provider);
    // The settings of the resource; the defaults, with a warning, when it is unreadable.
    static LocalSignInSetting Load();
};

}  // namespace Quillmoth
