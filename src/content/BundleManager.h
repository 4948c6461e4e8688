// BundleManager.h: content bundles by name.
//
// Content (pictures, sounds, scripts, tables) arrives in bundles named by kBUNDLE, addressed by the
// member's name in lower case ("scripts", "bg"). A loaded bundle is its assets by file name; the
// bundle loader adds it (AddBundle) and a new download or the end of the run releases it
// (ReleaseBundle, DisposeBundle). Until content delivery is switched on for a build
// (AssetBundleSetting), no bundle is loaded and every bundle asset reads as none.
//
// Whatever remembers that an asset was missing must forget it when the set of loaded bundles
// changes: each change raises Revision() (one counter for the whole run, so a new manager after a
// restart never repeats an old value), forgets the pictures the engine's texture cache found
// missing, and the sprite manager compares the revision before it trusts its own notes.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/SingletonGameObject.h"
#include "platform/enum.h"
#include "platform/resources.h"

namespace Quillmoth {

QM_ENUM(kBUNDLE, Atlas = 0, BG = 1, Character = 2, Scripts = 3, LobbyCharacter = 4, Mission = 5, BGM = 6,
        SFX = 7, Share = 8, Illust = 9)

class BundleManager : public SingletonGameObject<BundleManager> {
public:
    // A loaded bundle: its assets by file name.
    using Bundle = std::map<std::string, std::shared_ptr<const ByteBuffer>>;

    ~BundleManager() override;
    const char* ClassName() const override { return "BundleManager"; }

    // The bytes of an asset of a loaded bundle; none when the bundle is not loaded or lacks the asset.
    std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundleName,
                                                       const std::string& fileName);
    // Keeps a loaded bundle under its name (replacing one of that name).
    void AddBundle(const std::string& bundleName, Bundle bundle);
    // Releases one loaded bundle with its assets; nothing when it is not loaded.
    void ReleaseBundle(const std::string& bundleName);
    // Releases every loaded bundle.
    void DisposeBundle();
    bool IsLoaded(const std::string& bundleName) const { return m_DicBundle.count(bundleName) > 0; }

    // Grows with every change of the set of loaded bundles, across managers.
    static uint64_t Revision() { return s_Revision; }

    // The bundle name for a member ("scripts").
    static std::string BundleName(Enum bundle);

private:
    static void BundlesChanged();

    std::map<std::string, Bundle> m_DicBundle;  // loaded bundles by name
    static inline uint64_t s_Revision = 0;      // changes of the set of loaded bundles so far
};

}  // namespace Quillmoth
