// GameSeams.h: the wiring of every seam (platform/Seam.h): for each interface a lower layer declares,
// the composition root installs the game's implementation here. Start-up installs them before the
// first frame; a restart resets every seam (so nothing a test or a screen installed survives it)
// and installs them again.
//   - app/OverlayServices.h         GameOverlayServices: sounds, texts, icons, items, screens
//   - app/BundleAssets.h            GameBundleAssets: the bundles BundleManager loaded
//   - app/NetworkProgressSources.h  the busy indicator's sources (the table of this build's)
//   - presentation/StoryHost.h      StoryManagerHost: the story manager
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
