// OverlaySupport.h: what the common overlays need from other subsystems, gathered in one place:
// interface sounds, the two text tables, owned item quantities, and the screens the overlays open
// (the shop, the settings) or tell (the lobby).
//
// Each goes to the installed Seam<OverlayServices> (OverlayServices.h; the composition root
// installs the game's, which plays through SoundManager, reads TextManager and SpriteManager and
// routes to the screens of the features). Without one, sounds are silent, texts empty, quantities 0
// and no screen opens.
//
// Messages to those screens carry enumerations with the receivers' member names (kSHOP_NOTIFY,
// kLOBBY_NOTIFY); receivers convert them by member name, as every layer message is converted.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ClassEvent.h"
#include "app/InterfaceSounds.h"
#include "platform/enum.h"

namespace Quillmoth {

class Sprite;

class OverlaySupport {
public:
    using kSFX = ::Quillmoth::kSFX;

    // What the counter bar asks the shop to show.
    QM_NESTED_ENUM(kSHOP_NOTIFY, ShowPackage = 0, ShowItem = 1)
    // What the reward popup tells the lobby when it closes.
    QM_NESTED_ENUM(kLOBBY_NOTIFY, CheckEpisodeReward = 10)

    // ---- sounds
    // Plays an interface sound from the built-in resources or from the "SFX" content bundle.
    static void PlaySound(kSFX sfx, bool fromSfxBundle = false, float volume = 1.0f);
    // Raised for every interface sound asked for (its key, from the bundle), before it plays.
    static inline ClassEvent<std::string_view, bool> OnPlaySound;

    // ---- texts
    static std::string LocalText(int code);
    static std::string BundleText(int code);
    static std::string Text(int code, bool isBundle) { return isBundle ? BundleText(code) : LocalText(code); }

    // ---- items
    // The quantity the player owns (0 without services).
    static int64_t GetItemQty(int itemCode);
    // Shows an item's icon through SpriteManager (the "Item" atlas). While that atlas lacks the icon
    // (a build without item pictures), the sprite keeps its own atlas and shows the matching sample
    // icon (gems, hints, tickets), so the overlay is never left without a picture.
    static void UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect);
    static const char* SampleIconName(int itemCode);

    // ---- screens
    // Pushes the shop and notifies it with `notify`.
    static void OpenShop(Enum notify);
    // Pushes the settings screen.
    static void OpenSetting();
    static void NotifyLobby(Enum notify);

    // Forgets every sound listener (start-up's restart does, and tests).
    static void Reset();
};

}  // namespace Quillmoth
