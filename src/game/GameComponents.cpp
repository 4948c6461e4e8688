/*
 * Fills the component registry once per process, the lower layers' classes first and then the
 * three added here.
 */
#include "game/GameComponents.h"

#include "app/AppComponents.h"
#include "game/Initialization.h"
#include "meta/UITitle.h"
#include "platform/layout.h"
#include "presentation/PresentationComponents.h"
#include "shop/UIRewardedAd.h"
#include "story/StoryComponents.h"

namespace Quillmoth {

void RegisterGameComponents() {
    // Both BuildGameScene and Initialization::Start call this, so the second call returns here
    // without registering anything twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAppComponents();
    RegisterPresentationComponents();
    RegisterStoryComponents();
    auto& r = ComponentRegistry::Instance();
    r.Register<UITitle>("UITitle");
    r.Register<UIRewardedAd>("UIRewardedAd");
    r.Register<Initialization>("Initialization");
}

}  // namespace Quillmoth
