// BundleAssets.h: where ResourceManager reads the assets of content bundles. The open bundles are
// the content layer's (BundleManager), so the composition root installs the game's reader as
// Seam<BundleAssets> (platform/Seam.h); without one, no bundle asset is found.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/resources.h"

namespace Quillmoth {

class BundleAssets {
public:
    virtual ~BundleAssets() = default;
    // The bytes of the file `fileName` of the loaded bundle `bundleName` (lower case); none when the
    // bundle is not loaded or has no such file.
    virtual std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundleName,
                                                               const std::string& fileName) = 0;
};

}  // namespace Quillmoth
