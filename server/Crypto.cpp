/*
 * Wraps OpenSSL's hash, MAC, random and key-derivation calls in functions on byte strings, and
 * adds base64url and hex text forms. The password pair builds on the rest: HashPassword draws a
 * salt with RandomBytes and writes salt and hash through Base64UrlEncode, and CheckPassword
 * decodes them, derives the hash again and compares with ConstantTimeEqual. Failure comes back as
 * an empty string, an empty optional or false, so callers must test the result before using it. No
 * state is kept between calls.
 */
#include "Crypto.h"

#include <charconv>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace Quillmoth {

namespace {

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Base64UrlValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

// Each 3 bytes become 4 characters of 6 bits. A remainder of 1 byte gives 2 characters and one of
// 2 bytes gives 3, with the unused low bits zero, which Base64UrlDecode insists on. The uint8_t
// casts stop bytes of 0x80 and above from being sign-extended into the neighbouring bits.
std::string Crypto::Base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
        out += kBase64Url[(v >> 6) & 63];
        out += kBase64Url[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
    } else if (rest == 2) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += kBase64Url[(v >> 18) & 63];
        out += kBase64Url[(v >> 12) & 63];
        out += kBase64Url[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Crypto::Base64UrlDecode(std::string_view text) {
    // A single leftover character carries 6 bits, too few for a byte, so no encoding has this
    // length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Base64UrlValue(c);
        if (v < 0) return std::nullopt;
        // Old bits fall off the top of acc harmlessly, since fewer than 8 are ever pending. "QQ"
        // is 16, 16: 12 bits, giving 0x41 with four zero bits left. "QR" leaves 0001 and is
        // refused below.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // The leftover bits of the last character must be zero (one text per byte string).
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

std::string Crypto::Sha256(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Crypto::Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned type matters: a negative char shifted right would index before the table.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string Crypto::HmacSha256(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), digest, &length)) {
        // A real MAC is 32 bytes long, so an empty result can only mean failure and must not be
        // compared as if it were a MAC.
        return {};
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Crypto::RandomBytes(size_t count) {
    std::string out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1) return {};
    return out;
}

std::string Crypto::RandomId(size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    // Rejection sampling keeps the 62 characters equally likely.
    while (out.size() < length) {
        // Asks for twice the needed bytes, so one round is usually enough; the loop draws again
        // when too many were rejected.
        const std::string bytes = RandomBytes(length * 2);
        if (bytes.empty()) return {};
        for (unsigned char c : bytes) {
            // 248 is 4 * 62. Without the cut, bytes 248 to 255 would map to 0 to 7 and make "A" to
            // "H" more frequent than the other characters.
            if (c < 248 && out.size() < length) out += kAlphabet[c % 62];
        }
    }
    return out;
}

// Differences are gathered with OR, so the loop runs to the end wherever the first one lies. Only
// inputs of equal length reach it.
bool Crypto::ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= uint8_t(a[i]) ^ uint8_t(b[i]);
    return diff == 0;
}

std::string Crypto::HashPassword(std::string_view password, int iterations) {
    const std::string salt = RandomBytes(16);
    if (salt.empty()) return {};
    unsigned char hash[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), iterations,
                          EVP_sha256(), sizeof hash, hash) != 1) {
        return {};
    }
    // The iteration count and salt travel with the hash, so the default count can change while
    // older hashes still verify. "$" is not in the base64url alphabet, so it separates the fields
    // unambiguously.
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Base64UrlEncode(salt) + "$" +
           Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(hash), sizeof hash));
}

bool Crypto::CheckPassword(std::string_view password, std::string_view stored) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last field, which has no "$" after it, is stored too.
    for (size_t i = 0; i <= stored.size(); ++i) {
        if (i == stored.size() || stored[i] == '$') {
            parts.push_back(stored.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    // The upper bound limits the work one stored string can demand. HashPassword does not check
    // this range, so a hash made with a count outside it never verifies.
    if (std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations).ec != std::errc() ||
        iterations < 1000 || iterations > 10000000) {
        return false;
    }
    const auto salt = Base64UrlDecode(parts[2]);
    const auto expected = Base64UrlDecode(parts[3]);
    if (!salt || !expected || expected->size() != 32) return false;
    unsigned char hash[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt->data()), int(salt->size()), iterations,
                          EVP_sha256(), sizeof hash, hash) != 1) {
        return false;
    }
    return ConstantTimeEqual(std::string_view(reinterpret_cast<const char*>(hash), sizeof hash), *expected);
}

}  // namespace Quillmoth
