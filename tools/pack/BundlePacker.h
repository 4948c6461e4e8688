// BundlePacker.h: builds one bundle version of a content folder: the bundles, their manifest and
// "BundleData.json", in the layout a static HTTP server serves (<out>/AOS/<version>/).
//
// Which file goes into which bundle comes from the packing rules of the bundle settings
// (AssetBundleSetting::m_ListOfSettingData, in order): a rule names a folder or file of the content
// folder and whether its bundle is named after that folder or after each file (BundleSettingData).
// A rule whose target is absent packs nothing (the same rules serve content folders that hold only
// some kinds); a file two rules claim, a target outside the content folder, a link that leads out of
// it, or a bundle name that is not a plain bundle name (BundleCache::IsSafeName) refuses the pack.
// Every asset is stored under the settings' asset path prefix + its path in the content folder
// ("Assets/Editor Default Resources/BundleResources/Scripts/ITEM.json"); no entry can hold a ".."
// part or start with "/", so unpacking an archive never writes outside its folder.
// The content is checked first with the content checker (check/ContentCheck.h, over the content
// folder and the extra check folders, in that order); any problem refuses the pack.
// Bundles are reproducible: entries in name order, one fixed time stamp and file mode, pictures,
// sounds and clips stored (they are compressed already), everything else deflated; so a bundle
// whose files did not change keeps its hash from one version to the next, and a player downloads
// only what changed. The manifest is a bundle with one asset "AssetBundleManifest":
// {"BUNDLES": [{"NAME": name, "HASH": 32 hex digits}, ...]} in name order.
// A version is written into a hidden folder beside its place and renamed into place at the end,
// never over an existing folder: a published version is never overwritten, and a failed pack
// leaves nothing behind.
// Thread rule: one object per thread; it touches files only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/AssetBundleSetting.h"
#include "platform/Hash128.h"

namespace Quillmoth {

struct PackedBundle {
    std::string name;
    Hash128 hash;
    uint64_t size = 0;
    std::vector<std::string> entries;  // the asset names, in order
};

struct PackResult {
    bool ok = false;
    std::vector<std::string> problems;  // why the pack was refused (one line each)
    std::vector<std::string> notes;     // rules that packed nothing
    std::string folder;                 // the version folder written
    std::vector<PackedBundle> bundles;  // in name order
    Hash128 manifestHash;
    uint64_t totalSize = 0;
};

class BundlePacker {
public:
    static constexpr const char* kMANIFEST_NAME = "manifest";
    static constexpr const char* kPLATFORM_FOLDER = "AOS";

    // `settings`: the packing rules and the asset path prefix.
    explicit BundlePacker(AssetBundleSetting settings);

    // Reads the bundle settings file; false with the reason when it cannot be read.
    static bool ReadSettings(const std::string& file, AssetBundleSetting& out, std::string& error);

    // Packs `contentFolder` as bundle version `version` under `outFolder`. `checkFolders`: more
    // folders for the content check only (the built-in resources the content refers to).
    PackResult Pack(const std::string& contentFolder, const std::vector<std::string>& checkFolders,
                    const std::string& outFolder, int version) const;

    // The bundle name → content files (relative paths) that the rules give for a content folder;
    // problems are appended to `problems`, rules that packed nothing to `notes`.
    std::map<std::string, std::vector<std::string>> Plan(const std::string& contentFolder,
                                                         std::vector<std::string>& problems,
                                                         std::vector<std::string>& notes) const;

    // Writes a reproducible zip archive of `files` (entry name → file on disk) to `archive`.
    static bool WriteArchive(const std::string& archive, const std::map<std::string, std::string>& files,
                             std::string& error);
    // Whether an entry of that name is stored without compression.
    static bool IsStored(const std::string& entryName);

private:
    AssetBundleSetting m_Settings;
};

}  // namespace Quillmoth
