/*
 * Forwards the overlays' requests to the installed OverlayServices, looking up the seam on every
 * call instead of keeping a pointer. PlaySound also tells its listeners, and UpdateItemIcon adds a
 * fallback picture of its own.
 */
#include "app/OverlaySupport.h"

#include "app/OverlayServices.h"
#include "platform/Seam.h"
#include "platform/sprite.h"

namespace Quillmoth {

void OverlaySupport::PlaySound(kSFX sfx, bool fromSfxBundle, float volume) {
    // Raised whether or not services are installed, so listeners also hear of sounds that nothing
    // plays.
    if (OnPlaySound.HasListeners()) OnPlaySound.Raise(EnumName(sfx), fromSfxBundle);
    if (OverlayServices* s = Seam<OverlayServices>::Get()) s->PlaySound(EnumName(sfx), fromSfxBundle, volume);
}

std::string OverlaySupport::LocalText(int code) {
    OverlayServices* s = Seam<OverlayServices>::Get();
    return s ? s->LocalText(code) : std::string();
}

std::string OverlaySupport::BundleText(int code) {
    OverlayServices* s = Seam<OverlayServices>::Get();
    return s ? s->BundleText(code) : std::string();
}

int64_t OverlaySupport::GetItemQty(int itemCode) {
    OverlayServices* s = Seam<OverlayServices>::Get();
    return s ? s->GetItemQty(itemCode) : 0;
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
    // Read before the service call, which may change the sprite's atlas; the fallback needs the
    // first one.
    const AtlasPtr own = sprite->GetAtlas();
    OverlayServices* s = Seam<OverlayServices>::Get();
    if (s && s->UpdateItemIcon(sprite, itemCode, makePixelPerfect)) return;
    // The fallback needs a sprite without sprite data and a first atlas that holds the sample
    // icon. Item 201, for example, needs "disc" there; otherwise the sprite stays as the service
    // call left it.
    if (sprite->GetSpriteData() || !own || !own->Find(SampleIconName(itemCode))) return;
    sprite->SetAtlas(own);
    sprite->SetSpriteName(SampleIconName(itemCode));
    if (makePixelPerfect) sprite->MakePixelPerfect();
}

void OverlaySupport::OpenShop(Enum notify) {
    if (OverlayServices* s = Seam<OverlayServices>::Get()) s->OpenShop(notify);
}

void OverlaySupport::OpenSetting() {
    if (OverlayServices* s = Seam<OverlayServices>::Get()) s->OpenSetting();
}

void OverlaySupport::NotifyLobby(Enum notify) {
    if (OverlayServices* s = Seam<OverlayServices>::Get()) s->NotifyLobby(notify);
}

void OverlaySupport::Reset() {
    // Only the listeners go; the installed services stay.
    OnPlaySound.Clear();
}

}  // namespace Quillmoth
