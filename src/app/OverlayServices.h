// OverlayServices.h: what the common overlays need from the layers above the application frame:
// interface sounds, the two text tables, item icons and quantities, and the screens the overlays
// open (the shop, the settings) or tell (the lobby). The composition root installs the game's
// implementation as Seam<OverlayServices> (platform/Seam.h); OverlaySupport.h is the overlays'
// front to it. Without an implementation, sounds are silent, texts empty, icons unchanged,
// quantities 0, and the screens are not opened.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/enum.h"

namespace Quillmoth {

class Sprite;

class OverlayServices {
public:
    virtual ~OverlayServices() = default;

    // Plays the interface sound `key` (a kSFX member name), from the "SFX" bundle when asked.
    virtual void PlaySound(std::string_view key, bool fromSfxBundle, float volume) = 0;
    virtual std::string LocalText(int code) = 0;
    virtual std::string BundleText(int code) = 0;
    // Shows an item's icon on the sprite (the "Item" atlas); false when there is none for the item.
    virtual bool UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect) = 0;
    // How many of the item the player owns.
    virtual int64_t GetItemQty(int itemCode) = 0;
    // Pushes the shop and notifies it with `notify` (an OverlaySupport::kSHOP_NOTIFY).
    virtual void OpenShop(Enum notify) = 0;
    // Pushes the settings screen.
    virtual void OpenSetting() = 0;
    // Tells the lobby `notify` (an OverlaySupport::kLOBBY_NOTIFY).
    virtual void NotifyLobby(Enum notify) = 0;
};

}  // namespace Quillmoth
