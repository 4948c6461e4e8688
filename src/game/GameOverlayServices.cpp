/*
 * Answers the overlays by forwarding to the sound, text, sprite and data singletons. Each is
 * looked up per call, so an instance replaced by a restart is picked up without rewiring. The
 * three navigation requests are accepted and do nothing.
 */
#include "game/GameOverlayServices.h"

#include "content/BundleManager.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "platform/sprite.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"

namespace Quillmoth {

void GameOverlayServices::PlaySound(std::string_view key, bool fromSfxBundle, float volume) {
    SoundManager* sound = SoundManager::Instance();
    if (fromSfxBundle) {
        sound->PlayEffect(kBUNDLE::SFX, std::string(key), volume);
    } else {
        sound->PlayEffect(std::string(key), volume);
    }
}

std::string GameOverlayServices::LocalText(int code) {
    return TextManager::Instance()->GetLocalText(code);
}

std::string GameOverlayServices::BundleText(int code) {
    return TextManager::Instance()->GetBundleText(code);
}

bool GameOverlayServices::UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect) {
    SpriteManager::Instance()->UpdateItem(sprite, itemCode, makePixelPerfect, 0);
    // The answer is read from the sprite after the update: true means it now holds picture data.
    // The sprite must not be null.
    return sprite->GetSpriteData() != nullptr;
}

int64_t GameOverlayServices::GetItemQty(int itemCode) {
    DataManager* data = DataManager::Instance();
    // With no data manager the quantity reads as 0.
    return data ? data->GetItemQty(itemCode) : 0;
}

void GameOverlayServices::OpenShop(Enum /*notify*/) {}

void GameOverlayServices::OpenSetting() {}

void GameOverlayServices::NotifyLobby(Enum /*notify*/) {}

}  // namespace Quillmoth
