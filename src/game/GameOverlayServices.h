// GameOverlayServices.h: the game's answer to what the common overlays need (app/OverlayServices.h):
// interface sounds through SoundManager, texts from TextManager, item icons from SpriteManager, the
// player's item quantities, and the features' screens.
// Thread rule: main thread only.
#pragma once

#include "app/OverlayServices.h"

namespace Quillmoth {

class GameOverlayServices : public OverlayServices {
public:
    void PlaySound(std::string_view key, bool fromSfxBundle, float volume) override;
    std::string LocalText(int code) override;
    std::string BundleText(int code) override;
    bool UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect) override;
    // How many the signed-in player holds (DataManager); 0 before a sign-in.
    int64_t GetItemQty(int itemCode) override;
    // The shop, the settings screen and the lobby are not part of this build: nothing opens.
    void OpenShop(Enum notify) override;
    void OpenSetting() override;
    void NotifyLobby(Enum notify) override;
};

}  // namespace Quillmoth
