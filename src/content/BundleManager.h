// BundleManager.h: content bundles by name.
//
// Content (pictures, sounds, scripts, tables) arrives in bundles named by kBUNDLE, addressed by the
// member's name in lower case ("scripts", "bg"). Until content delivery is switched on for a build
// (AssetBundleSetting), no bundle is open and every bundle asset reads as none.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/SingletonGameObject.h"
#include "platform/enum.h"
#include "platform/resources.h"

namespace Quillmoth {

QM_ENUM(kBUNDLE, Atlas = 0, BG = 1, Character = 2, Scripts = 3, LobbyCharacter = 4, Mission = 5, BGM = 6, SFX = 7,
        Share = 8, Illust = 9)

class BundleManager : public SingletonGameObject<BundleManager> {
public:
    const char* ClassName() const override { return "BundleManager"; }

    // The bytes of an asset of an open bundle; none when the bundle is not open or lacks the asset.
    std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundleName, const std::string& fileName);
    // The bundle name for a member ("scripts").
    static std::string BundleName(Enum bundle);
};

}  // namespace Quillmoth
