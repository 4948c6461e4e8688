// Crypto.h: the small cryptographic helpers of the server, on OpenSSL 3.
//
// Base64url without padding (the JWS alphabet), SHA-256, HMAC-SHA256, random bytes from the operating
// system's generator, a constant-time comparison, and random identifiers. Every function reports failure
// by its return value; none throws.
// Thread rule: pure functions (the random source is OpenSSL's, safe on any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoth {

class Crypto {
public:
    static std::string Base64UrlEncode(std::string_view bytes);
    // Decodes base64url; padding ("=") and any character outside the alphabet are refused.
    static std::optional<std::string> Base64UrlDecode(std::string_view text);

    static std::string Sha256(std::string_view bytes);                           // 32 raw bytes
    static std::string Hex(std::string_view bytes);                              // lower-case hex digits
    static std::string HmacSha256(std::string_view key, std::string_view data);  // 32 raw bytes

    // Random bytes from the system generator; an empty string if the generator failed.
    static std::string RandomBytes(size_t count);
    // A random identifier of `length` characters from [A-Za-z0-9]; empty if the generator failed.
    static std::string RandomId(size_t length);
    // Compares without an early exit on the first difference.
    static bool ConstantTimeEqual(std::string_view a, std::string_view b);

    // A password hash "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash base64url); empty on failure.
    static std::string HashPassword(std::string_view password, int iterations = 20000);
    static bool CheckPassword(std::string_view password, std::string_view stored);
};

}  // namespace Quillmoth
