#include "game/GameSeams.h"

#include <functional>
#include <memory>

#include "app/NetworkProgressSources.h"
#include "game/GameBundleAssets.h"
#include "game/GameOverlayServices.h"
#include "game/GameSelectServices.h"
#include "platform/Seam.h"
#include "platform/ads.h"
#include "platform/local/LocalAds.h"
#include "shop/AdAnalytics.h"
#include "shop/AppLovinManager.h"
#include "shop/AppLovinStoryAds.h"
#include "shop/RecordingAdAnalytics.h"
#include "story/StoryAds.h"
#include "story/StoryManagerHost.h"

namespace Quillmoth {

void GameSeams::Install() {
    Seam<OverlayServices>::Install(std::make_unique<GameOverlayServices>());
    Seam<BundleAssets>::Install(std::make_unique<GameBundleAssets>());
    Seam<StoryHost>::Install(std::make_unique<StoryManagerHost>());
    // The desktop's advertisements are the stand-in's; impressions are recorded in the log.
    Seam<Ads>::Install(std::make_unique<LocalAds>());
    Seam<AdAnalytics>::Install(std::make_unique<RecordingAdAnalytics>());
    Seam<StoryAds>::Install(std::make_unique<AppLovinStoryAds>());
    // The busy indicator follows the request layer and the advertisements (no other manager of this
    // build raises connection events).
    auto sources = std::make_unique<NetworkProgressSources>();
    sources->Set(kNETWORK_SOURCE::Ads, &AppLovinManager::OnConnect);
    Seam<NetworkProgressSources>::Install(std::move(sources));
    // The choice screens: an option opened by an advertisement is taken once the video gave its
    // reward; the player's data answers their questions.
    Seam<SelectServices>::Install(std::make_unique<GameSelectServices>());
}

void GameSeams::Reinstall() {
    Seams::ResetAll();
    Install();
}

}  // namespace Quillmoth
