#include "game/GameSeams.h"

#include <memory>

#include "app/NetworkProgressSources.h"
#include "game/GameBundleAssets.h"
#include "game/GameOverlayServices.h"
#include "platform/Seam.h"
#include "story/StoryManagerHost.h"

namespace Quillmoth {

void GameSeams::Install() {
    Seam<OverlayServices>::Install(std::make_unique<GameOverlayServices>());
    Seam<BundleAssets>::Install(std::make_unique<GameBundleAssets>());
    Seam<StoryHost>::Install(std::make_unique<StoryManagerHost>());
    // No manager of this build raises connection events (downloads, sign-in, offerwall,
    // advertisements): the busy indicator follows the request layer alone.
    Seam<NetworkProgressSources>::Install(std::make_unique<NetworkProgressSources>());
}

void GameSeams::Reinstall() {
    Seams::ResetAll();
    Install();
}

}  // namespace Quillmoth
