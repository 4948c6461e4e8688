// BundleArchive.h: the assets of one content bundle, read from its zip archive.
//
// A bundle file is a zip archive whose entries are the bundle's assets, named by their asset path
// ("Assets/.../Scripts/ITEM.json"). Reading decompresses each entry once, straight into the
// asset's own buffer, from bytes the caller holds (a mapped cache file): nothing else is copied.
// Folder entries (names ending in "/") are skipped. An archive is refused whole, never read in
// part, when it is not a zip archive, when an entry's data does not match its checksum or its
// announced size, when two entries share a name, when a name is empty, absolute, holds a
// backslash, a NUL or a "." or ".." part, or when the announced sizes add up to more than the limit
// (an archive that inflates without end).
// Thread rule: any thread (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace Quillmoth {

class BundleArchive {
public:
    using Assets = std::map<std::string, std::shared_ptr<const ByteBuffer>>;

    static constexpr uint64_t kMAX_TOTAL_BYTES = uint64_t(1) << 30;  // the assets of one bundle

    // The assets of the archive in `data` (which must stay valid during the call); none, with the
    // reason in `error`, when it is refused.
    static std::optional<Assets> Read(const uint8_t* data, size_t size, std::string& error,
                                      uint64_t maxTotalBytes = kMAX_TOTAL_BYTES);

    // Whether `name` is an acceptable entry name (see above); also used by the packer.
    static bool IsSafeEntryName(std::string_view name);
};

}  // namespace Quillmoth
