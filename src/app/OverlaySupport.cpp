/*
 * Static helpers through which overlays play sounds, read texts and item quantities, draw item
 * icons and reach other screens. Those screens are called through installed functions kept in
 * static members, so no screen class is needed here; Reset empties them, and they can then be
 * installed anew.
 */
#include "app/OverlaySupport.h"

#include <concepts>

#include "content/BundleManager.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "platform/sprite.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"

namespace Quillmoth {

namespace {

// What this build's data manager offers (checked on the class: a missing operation is simply false).
template <class D>
concept HasItemQty = requires(D* d) {
    { d->GetItemQty(0) } -> std::convertible_to<int64_t>;
};

// Has to be a template: only then is the untaken branch discarded, so that a data manager without
// GetItemQty still compiles.
template <class D>
int64_t ItemQtyOf(int itemCode) {
    if constexpr (HasItemQty<D>) {
        return D::Instance()->GetItemQty(itemCode);
    } else {
        (void)itemCode;
        return 0;
    }
}

}  // namespace

void OverlaySupport::PlaySound(kSFX sfx, bool fromSfxBundle, float volume) {
    if (OnPlaySound.HasListeners()) OnPlaySound.Raise(EnumName(sfx), fromSfxBundle);
    SoundManager* sound = SoundManager::Instance();
    if (fromSfxBundle) {
        sound->PlayEffect(kBUNDLE::SFX, sfx, volume);
    } else {
        sound->PlayEffect(sfx, volume);
    }
}

std::string OverlaySupport::LocalText(int code) {
    return TextManager::Instance()->GetLocalText(code);
}

std::string OverlaySupport::BundleText(int code) {
    return TextManager::Instance()->GetBundleText(code);
}

int64_t OverlaySupport::GetItemQty(int itemCode) {
    // An installed source wins even when it returns 0; the data manager is not asked as well.
    if (s_ItemQtySource) return s_ItemQtySource(itemCode);
    return ItemQtyOf<DataManager>(itemCode);
}

const char* OverlaySupport::SampleIconName(int itemCode) {
    switch (itemCode) {
        case 201:
            return "disc";  // hints
        case 211:
            return "heart";  // tickets
        default:
            return "gem_small";
    }
}

void OverlaySupport::UpdateItemIcon(Sprite* sprite, int itemCode, bool makePixelPerfect) {
    if (!sprite) return;
    // Taken before the call, since UpdateItem may put another atlas on the sprite.
    const AtlasPtr own = sprite->GetAtlas();
    SpriteManager::Instance()->UpdateItem(sprite, itemCode, makePixelPerfect, 0);
    // Missing sprite data means the icon was not found. For code 201 the sprite's former atlas is
    // then searched for "disc"; if that is lacking too, the sprite stays as UpdateItem left it.
    if (sprite->GetSpriteData() || !own || !own->Find(SampleIconName(itemCode))) return;
    sprite->SetAtlas(own);
    sprite->SetSpriteName(SampleIconName(itemCode));
    if (makePixelPerfect) sprite->MakePixelPerfect();
}

void OverlaySupport::OpenShop(Enum notify) {
    // The check is needed because calling an empty std::function throws.
    if (s_ShopOpener) s_ShopOpener(notify);
}

void OverlaySupport::OpenSetting() {
    if (s_SettingOpener) s_SettingOpener();
}

void OverlaySupport::NotifyLobby(Enum notify) {
    if (s_LobbyNotifier) s_LobbyNotifier(notify);
}

void OverlaySupport::Reset() {
    s_ItemQtySource = nullptr;
    s_ShopOpener = nullptr;
    s_SettingOpener = nullptr;
    s_LobbyNotifier = nullptr;
    OnPlaySound.Clear();
}

}  // namespace Quillmoth
