/*
 * Computes a 128-bit XXH3 hash and converts it to and from 32 hexadecimal digits. Parse and
 * ToString agree on the order of the two 64-bit halves, so a text written by ToString parses back
 * to the same value.
 */
#include "platform/Hash128.h"

#include <xxhash.h>

namespace Quillmoth {

Hash128 Hash128::Of(const void* data, size_t size) {
    const XXH128_hash_t h = XXH3_128bits(data, size);
    return Hash128{h.high64, h.low64};
}

std::optional<Hash128> Hash128::Parse(std::string_view hex) {
    if (hex.size() != 32) return std::nullopt;
    Hash128 out;
    for (size_t i = 0; i < 32; ++i) {
        const char c = hex[i];
        uint64_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        uint64_t& half = i < 16 ? out.high : out.low;
        // Sixteen digits shift through each half, so the first one read ends in its top four bits.
        half = (half << 4) | digit;
    }
    return out;
}

std::string Hash128::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The shift runs from 60 for i = 0 down to 0 for i = 15.
        out[static_cast<size_t>(i)] = kDigits[(high >> (60 - 4 * i)) & 0xF];
        out[static_cast<size_t>(16 + i)] = kDigits[(low >> (60 - 4 * i)) & 0xF];
    }
    return out;
}

}  // namespace Quillmoth
