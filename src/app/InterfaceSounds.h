// InterfaceSounds.h: the interface sounds (one-shots of buttons, popups and choices), by the file
// name of each under the sound manager's effect root, and under the "SFX" content bundle.
// Thread rule: plain data.
#pragma once

#include "platform/enum.h"

namespace Quillmoth {

QM_ENUM(kSFX, JOIN = 0, CONFIRM = 1, CANCEL = 2, TOASTSTRING = 3, REWARD = 4, PURCHASE = 5, SHOP = 6,
        EPISODE = 7, EPISODE_INTO = 8, CHOICE = 9, LOCKED = 10, DIARY = 11, MISSION = 12, CHOICE_SUCCESS = 13)

}  // namespace Quillmoth
