/*
 * Passes each lookup to the BundleManager singleton, fetched anew on every call because a restart
 * disposes that instance.
 */
#include "game/GameBundleAssets.h"

#include "content/BundleManager.h"

namespace Quillmoth {

std::shared_ptr<const ByteBuffer> GameBundleAssets::LoadBundleObject(const std::string& bundleName,
                                                                     const std::string& fileName) {
    return BundleManager::Instance()->LoadBundleObject(bundleName, fileName);
}

}  // namespace Quillmoth
