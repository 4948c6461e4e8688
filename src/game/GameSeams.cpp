#include "game/GameSeams.h"

#include <functional>
#include <memory>

#include "app/NetworkProgressSources.h"
#include "data/client/CloudConnection.h"
#include "data/client/FirebaseManager.h"
#include "game/BackendSetting.h"
#include "game/GameBackend.h"
#include "game/GameBundleAssets.h"
#include "game/GameCloudConnection.h"
#include "game/GameOverlayServices.h"
#include "game/GameSelectServices.h"
#include "platform/Seam.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/local/LocalAds.h"
#include "platform/local/LocalAnalytics.h"
#include "platform/local/LocalMessaging.h"
#include "platform/local/LocalProviderSignIn.h"
#include "platform/messaging.h"
#include "platform/signin.h"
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
    // The backend's clients, and the desktop's stand-ins for the sign-in providers (their tokens
    // signed with the key the backend's local provider mode trusts), messaging and analytics.
    Seam<CloudConnection>::Install(std::make_unique<GameCloudConnection>());
    std::string keyFile, projectId;
    if (GameBackend* backend = GameBackend::Current()) {
        keyFile = backend->ProviderKeyFile();
        projectId = backend->Setting().PROJECT_ID;
    } else {
        const BackendSetting setting = BackendSetting::Load();
        projectId = setting.PROJECT_ID;
        keyFile = setting.PROVIDER_KEY_FILE;
        if (keyFile.empty() && Engine::Current())
            keyFile = Engine::Current()->GetDevice().DataFolder() + "/local-provider-key";
    }
    Seam<ProviderSignIn>::Install(std::make_unique<LocalProviderSignIn>(keyFile, projectId));
    Seam<Messaging>::Install(std::make_unique<LocalMessaging>());
    Seam<Analytics>::Install(std::make_unique<LocalAnalytics>());
    // The busy indicator follows the request layer, the provider sign-in steps and the
    // advertisements.
    auto sources = std::make_unique<NetworkProgressSources>();
    sources->Set(kNETWORK_SOURCE::SignIn, &FirebaseManager::OnConnect);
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
