// GameBundleAssets.h: the game's reader of bundle assets for ResourceManager (app/BundleAssets.h):
// the bundles BundleManager has loaded.
// Thread rule: main thread only.
#pragma once

#include "app/BundleAssets.h"

namespace Quillmoth {

class GameBundleAssets final : public BundleAssets {
public:
    std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundleName,
                                                       const std::string& fileName) override;
};

}  // namespace Quillmoth
