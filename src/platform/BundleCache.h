// BundleCache.h: the device's cache of content bundles, keyed by bundle name and 128-bit hash.
//
// Each cached version is one file, <root>/<name>/<hash as 32 hex digits>, holding the bundle's
// bytes exactly as the content server served them. A version is stored whole or not at all (written
// beside its place under a temporary name, then renamed), so a crash or a full disk never leaves
// half a bundle under a hash. A cached file is trusted only after its bytes hash to its name
// (Open): a damaged file is found there, removed, and reported, and the caller fetches it again.
// Names are bundle names as the manifest lists them: 1 to 64 characters of a-z, 0-9, ".", "_", "-",
// not starting with "."; any other name is refused before it touches the file system.
// Thread rule: main thread only (it reads and writes files of the data folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Hash128.h"
#include "platform/MappedFile.h"

namespace Quillmoth {

class BundleCache {
public:
    // `root`: the cache's folder (created on the first store).
    explicit BundleCache(std::string root);

    const std::string& Root() const { return m_Root; }
    // The cache answers at once on this device (no warm-up).
    bool IsReady() const { return true; }

    static bool IsSafeName(std::string_view name);

    // Whether a file for that name and hash is present (its bytes are not read).
    bool Has(std::string_view name, const Hash128& hash) const;
    // The cached version, mapped, once its bytes hash to `hash`. A damaged file is removed; none
    // (with the reason in `error`) when it is missing, damaged or unreadable.
    std::optional<MappedFile> Open(std::string_view name, const Hash128& hash, std::string& error) const;
    // Stores `bytes` as that version (the caller has checked that they hash to `hash`). False, with
    // the reason in `error`, when the name is refused or the file cannot be written.
    bool Store(std::string_view name, const Hash128& hash, std::string_view bytes, std::string& error);
    // The hashes cached for a name.
    std::vector<Hash128> Versions(std::string_view name) const;
    // Removes every cached version of a name.
    void DeleteAll(std::string_view name);
    // Removes every cached version of a name but `keep`.
    void DeleteOthers(std::string_view name, const Hash128& keep);
    // Bytes of every cached file.
    uint64_t TotalBytes() const;

private:
    std::string PathOf(std::string_view name, const Hash128& hash) const;

    std::string m_Root;
};

}  // namespace Quillmoth
