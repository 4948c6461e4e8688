// GameSeams.h: the wiring of every seam (platform/Seam.h): for each interface a lower layer declares,
// the composition root installs the game's implementation here. Start-up installs them before the
// first frame; a restart resets every seam (so nothing a test or a screen installed survives it)
// and the class-wide listeners of the overlays and choices, and installs the game's seams again.
//   - app/OverlayServices.h         GameOverlayServices: sounds, texts, icons, items, screens
//   - app/BundleAssets.h            GameBundleAssets: the bundles BundleManager loaded
//   - app/NetworkProgressSources.h  the busy indicator's sources (the table of this build's)
//   - presentation/StoryHost.h      StoryManagerHost: the story manager
//   - data/client/CloudConnection.h GameCloudConnection: the clients of GameBackend::Current()
//   - platform/signin.h             LocalProviderSignIn: the desktop's provider sign-in dialogs
//   - platform/messaging.h, platform/analytics.h  LocalMessaging, LocalAnalytics: recorded calls
// Two seams have no implementation in this build, so their layers do without (see each header):
//   - story/SelectServices.h        the choice routes that need the server or a feature
//   - story/UserNameSource.h        the player's names from the user data
// Thread rule: main thread only.
#pragma once

namespace Quillmoth {

class GameSeams {
public:
    // Installs the game's implementation of every seam (replacing what was installed).
    static void Install();
    // Resets every seam, then installs the game's again.
    static void Reinstall();
};

}  // namespace Quillmoth
