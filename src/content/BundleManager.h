// BundleManager.h: the content bundles of this build's bundle version: the bundle list, the
// manifest, the device's bundle cache, downloads of what is missing or changed, and the loaded
// bundles that the resource loader reads assets from.
//
// Content arrives in bundles named by kBUNDLE, addressed by the member's name in lower case
// ("scripts", "bg"). On the content server, version V of the Android build lives in the folder
// B + "AOS/" + V + "/" (B: the content server's base address): "BundleData.json" (the bundle list:
// the manifest's file name and hash, the size of every bundle, the total), the manifest (a bundle
// whose one asset "AssetBundleManifest" lists every bundle of the version with its hash, in order)
// and every bundle under its own name. A bundle is a zip archive of its assets (BundleArchive.h);
// hashes are XXH3-128 of a file's bytes (Hash128.h), and the device caches each version of a bundle
// under its name and hash (BundleCache.h, in the data folder's "Bundles").
//
// One validation pass: Initialization, ReqBundleData (list, then manifest, then the check of every
// bundle against the cache: NeedToAll / NeedToPart when something must be downloaded, None when
// only loads are left, AlreadyAllExist when nothing is), ReqBundleDownload (each finished download
// reports ProceedToTheNext and becomes a load), ReqBundleLoad (each finished load reports
// ProceedToTheNext). The work runs one packet at a time on the download queue (PacketManager.h),
// downloads and loads in reverse list order.
// Failures: the list, the manifest, a download or a load that fails reports Error once and forgets
// the caller's callback; a failed bundle's cached versions are deleted first, and everything else
// already downloaded and verified stays in the cache, so the next pass downloads only what is still
// missing. A download whose bytes do not hash to the manifest's hash is discarded and reported (the
// manifest's own bytes are checked against the list's "HASH" the same way); a damaged cached file is
// found by its hash, removed and downloaded again. Names from the server (the manifest's file name,
// the bundles' names) must be plain bundle names (BundleCache::IsSafeName), as they become file
// names: a list or manifest with any other is refused whole (Error).
// Clean-up: a verified download replaces the older cached versions of its bundle; ClearCache(ver)
// removes what was remembered for a bundle version (CachingBundleInfo).
//
// Whatever remembers that an asset was missing must forget it when the set of loaded bundles
// changes: each change raises Revision() (one counter for the whole run, so a new manager after a
// restart never repeats an old value), forgets the pictures the engine's texture cache found
// missing, and the sprite manager compares the revision before it trusts its own notes.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/BundlePacket.h"
#include "platform/BundleCache.h"
#include "platform/SingletonGameObject.h"
#include "platform/enum.h"
#include "platform/resources.h"

namespace Quillmoth {

QM_ENUM(kBUNDLE, Atlas = 0, BG = 1, Character = 2, Scripts = 3, LobbyCharacter = 4, Mission = 5, BGM = 6,
        SFX = 7, Share = 8, Illust = 9)

// The content of "BundleData.json".
struct BundleJsonData {
    std::string MANIFEST_NAME;                                 // file name of the manifest bundle
    std::string HASH;                                          // the manifest's hash, 32 hex digits
    std::vector<std::pair<std::string, int64_t>> BUNDLE_SIZE;  // bundle name -> bytes, in the file's order
    int64_t TOTAL_SIZE = 0;                                    // bytes of every bundle

    // The list read from its text; none (with the reason) when it is not a JSON object, or a field
    // that is there has the wrong type.
    static std::optional<BundleJsonData> Parse(const std::string& text, std::string& error);
    // The size of a bundle; 0 when the list does not name it.
    int64_t SizeOf(const std::string& name) const;
};

class BundleManager : public SingletonGameObject<BundleManager> {
public:
    QM_NESTED_ENUM(kRESULT_TYPE, None = 0, NeedToAll = 1, NeedToPart = 2, ProceedToTheNext = 3,
                   AlreadyAllExist = 4, Error = 5)
    // A loaded bundle: its assets by file name.
    using Bundle = BundleArchive::Assets;
    using ResultCallback = std::function<void(kRESULT_TYPE)>;
    using ProgressCallback = std::function<void(float)>;

    static constexpr const char* kMANIFEST_ASSET = "AssetBundleManifest";
    static constexpr const char* kBUNDLE_DATA = "BundleData.json";
    static constexpr const char* kPLATFORM_FOLDER = "AOS";  // the Android build's folder

    ~BundleManager() override;
    const char* ClassName() const override { return "BundleManager"; }

    // ---- one validation pass
    // Server source: the version folder under `url` (a "/" is added when missing); an empty `url` is
    // logged and changes nothing. Local source: the folder of bundles shipped with the application
    // (the resources' "Bundles/<version>/"). Sets the bundle version in both cases.
    void Initialization(int bundleVersion, bool isServer, const std::string& url);
    // Fetches the bundle list `fileName` of the version folder and checks the manifest against the
    // cache; `callback` gets the result and every later report of this pass.
    void ReqBundleData(const std::string& fileName, bool onlyNonCacheBundle, ResultCallback callback);
    // Queues every download (reverse list order), each with `progress`.
    void ReqBundleDownload(ProgressCallback progress);
    // Queues every load (reverse list order), each with `progress`.
    void ReqBundleLoad(ProgressCallback progress);
    size_t GetDownloadPacketCount() const { return m_DownloadPacket.size(); }
    size_t GetLoadPacketCount() const { return m_LoadPacket.size(); }
    // MiB of the bundles to download (their BUNDLE_SIZE; a bundle the list does not size adds 0).
    double GetDownloadSize() const;
    std::string GetDownloadSizeToString() const;  // "{0:f2}"
    void ResetDownloadPacket() { m_DownloadPacket.clear(); }
    void ResetLoadPacket() { m_LoadPacket.clear(); }
    // Drops the download packets of the bundle named by the member's name in lower case.
    void RemoveDownloadBundle(Enum bundleName);
    const BundleJsonData& GetBundleData() const { return m_BundleData; }
    int GetBundleVersion() const { return m_BundleVersion; }
    const std::string& GetURL() const { return m_URL; }

    // ---- remembered per bundle version, in the data folder's folder named by the version
    void CachingBundleInfo(int ver, const std::string& fileName, const std::string& content);
    std::string GetCachingBundleInfo(int ver, const std::string& fileName) const;
    // Removes the folder of version `ver` (nothing for version 0).
    void ClearCache(int ver);

    // ---- loaded bundles
    // The bytes of an asset of a loaded bundle; none when the bundle is not loaded or lacks the asset.
    std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundleName,
                                                       const std::string& fileName);
    // Keeps a loaded bundle under its name (replacing one of that name).
    void AddBundle(const std::string& bundleName, Bundle bundle);
    // Releases one loaded bundle with its assets; nothing when it is not loaded.
    void ReleaseBundle(const std::string& bundleName);
    // Releases every loaded bundle.
    void DisposeBundle();
    // Disposes and drops every packet of both lists.
    void DisposePacket();
    bool IsLoaded(const std::string& bundleName) const { return m_DicBundle.count(bundleName) > 0; }
    size_t LoadedCount() const { return m_DicBundle.size(); }

    // The device's bundle cache (the data folder's "Bundles").
    BundleCache& Cache();

    // Grows with every change of the set of loaded bundles, across managers.
    static uint64_t Revision() { return s_Revision; }

    // The bundle name for a member ("scripts").
    static std::string BundleName(Enum bundle);

    void DisposeObject() override;

private:
    struct Work {
        std::string name;
        std::string url;
        Hash128 hash;
        ProgressCallback progress;
    };
    static void BundlesChanged();
    std::string DataFolder() const;
    void Report(kRESULT_TYPE result);
    void Fail(const std::string& why);
    void OnBundleData(const std::string& error, const std::string& bytes);
    void OnManifest(const std::string& error, std::optional<Bundle> manifest);
    std::unique_ptr<BundlePacket> MakePacket(BundlePacket::kTYPE type, const Work& work);

    BundleJsonData m_BundleData;  // the version's bundle list
    ResultCallback m_Result;      // the caller's callback of this pass
    uint64_t m_Pass = 0;          // the pass the queued work belongs to
    int m_BundleVersion = 0;
    std::string m_URL;  // the version folder, ending in "/"
    bool m_IsOnlyNoneCacheBundle = false;
    std::vector<Work> m_DownloadPacket;           // bundles to download, in list order
    std::vector<Work> m_LoadPacket;               // bundles to load, in list order
    std::map<std::string, Bundle> m_DicBundle;    // loaded bundles by name
    std::map<std::string, Hash128> m_LoadedHash;  // the hash of each loaded bundle
    std::shared_ptr<BundleCache> m_Cache;         // made on first use
    static inline uint64_t s_Revision = 0;        // changes of the set of loaded bundles so far
};

}  // namespace Quillmoth
