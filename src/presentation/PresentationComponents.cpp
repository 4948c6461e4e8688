/*
 * Ties the names used in layout templates to the component classes of the story layers, through
 * the shared ComponentRegistry. Each class needs its header above and a line below.
 */
#include "presentation/PresentationComponents.h"

#include "platform/layout.h"
#include "presentation/BundleSpriteInitializer.h"
#include "presentation/BundleTextureInitializer.h"
#include "presentation/FixedPosition.h"
#include "presentation/FixedRatio.h"
#include "presentation/TextureRepeatModule.h"
#include "presentation/UIBackground.h"
#include "presentation/UICharacter.h"
#include "presentation/UICharacterSlot.h"
#include "presentation/UIIllust.h"
#include "presentation/UIIllustSlot.h"
#include "presentation/UIScreenEffect.h"
#include "presentation/UITweenAlpha.h"
#include "presentation/VNParticleObject.h"

namespace Quillmoth {

void RegisterPresentationComponents() {
    // Set before the registrations and kept for the life of the process, so the list runs once
    // however many callers there are.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Instance();
    // The string is what a template has to spell, so changing one here means changing the
    // templates that use it. A new component class is added to this list in the same way.
    r.Register<VNParticleObject>("VNParticleObject");
    r.Register<UIBackground>("UIBackground");
    r.Register<UIScreenEffect>("UIScreenEffect");
    r.Register<TextureRepeatModule>("TextureRepeatModule");
    r.Register<BundleSpriteInitializer>("BundleSpriteInitializer");
    r.Register<BundleTextureInitializer>("BundleTextureInitializer");
    r.Register<FixedPosition>("FixedPosition");
    r.Register<FixedRatio>("FixedRatio");
    r.Register<UITweenAlpha>("UITweenAlpha");
    r.Register<UICharacter>("UICharacter");
    r.Register<UIBaseCharacterSlot>("UIBaseCharacterSlot");
    r.Register<UICharacterSlot>("UICharacterSlot");
    r.Register<UIIllust>("UIIllust");
    r.Register<UIBaseIllustSlot>("UIBaseIllustSlot");
    r.Register<UIIllustSlot>("UIIllustSlot");
}

}  // namespace Quillmoth
