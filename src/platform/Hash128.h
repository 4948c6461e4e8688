// Hash128.h: the 128-bit content hash of bundles and their manifest (XXH3-128 of the bytes).
//
// Written as 32 lower-case hexadecimal digits, the high 64 bits first (the hash's canonical byte
// order). The hash names a file in the bundle cache and tells a download or a cached file that is
// not what the manifest lists.
// Thread rule: any thread (a value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoth {

struct Hash128 {
    uint64_t high = 0;
    uint64_t low = 0;

    // The hash of `size` bytes at `data`.
    static Hash128 Of(const void* data, size_t size);
    static Hash128 Of(std::string_view bytes) { return Of(bytes.data(), bytes.size()); }
    // 32 hexadecimal digits of either case; none for anything else.
    static std::optional<Hash128> Parse(std::string_view hex);
    // 32 lower-case hexadecimal digits.
    std::string ToString() const;

    bool operator==(const Hash128&) const = default;
};

}  // namespace Quillmoth
