/*
 * Turns a secret file into signed provider tokens. LoadOrCreate is the way in: it makes the file
 * when there is none, checks its type, permissions and length in that order, and only then builds
 * a key object, so a key that exists has passed all the checks. The key id is worked out once from
 * the secret, and MintToken puts it in the header of each token before signing. Failures come back
 * as a null key with an error text, or as an empty string.
 */
#include "platform/local/LocalProviderKey.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/record.h"

namespace Quillmoth {

namespace {

constexpr size_t kSECRET_BYTES = 32;

// The high half of each byte comes first, so the byte 0xA7 becomes "a7" and n bytes give 2n
// digits.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// Writes a new secret file that only its owner can read; false when it exists or cannot be written.
bool CreateSecretFile(const std::string& path, std::string& error) {
    unsigned char secret[kSECRET_BYTES];
    if (RAND_bytes(secret, sizeof secret) != 1) {
        error = "no random bytes for a new sign-in key";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The result is not looked at here: if the folder could not be made, the open below fails and
    // reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // O_EXCL makes the check and the creation one step, so an existing key is never overwritten.
    // Giving mode 0600 here means the file is at no moment readable by others, as it could be if
    // the mode were set afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return true;  // made meanwhile by another reader of the same file
        error = "cannot create the sign-in key file " + path + ": " + std::strerror(errno);
        return false;
    }
    // A short write counts as a failure too. The partial file is then removed, because
    // LoadOrCreate would find it on the next run and refuse it instead of making a new one.
    const bool written = ::write(fd, secret, sizeof secret) == static_cast<ssize_t>(sizeof secret);
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        error = "cannot write the sign-in key file " + path;
        return false;
    }
    return true;
}

}  // namespace

// m_Kid is computed from m_Secret, not from the moved-from parameter. This relies on m_Secret
// being declared before m_Kid in the class, since members are initialised in that order.
LocalProviderKey::LocalProviderKey(std::string secret)
    : m_Secret(std::move(secret)), m_Kid(KidOf(m_Secret)) {}

std::shared_ptr<LocalProviderKey> LocalProviderKey::LoadOrCreate(const std::string& path,
                                                                 std::string& error) {
    if (path.empty()) {
        error = "no sign-in key file is set";
        return nullptr;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && !CreateSecretFile(path, error)) return nullptr;
    // The second stat looks at what is there now, whether it was found, just created or made by
    // another process, and fills st for the permission check below.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "the sign-in key file " + path + " is not a file";
        return nullptr;
    }
    // The mask 077 keeps the group and other bits: mode 0640 leaves 040 and is refused, mode 0600
    // leaves 0 and passes.
    if ((st.st_mode & 077) != 0) {
        error =
            "the sign-in key file " + path + " can be read by others; it must be readable by its owner only";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    // The bytes are used exactly as read, with no trimming, so a trailing newline in a hand-made
    // file is part of the secret and changes both the key id and the signatures.
    if (!in || secret.size() < kSECRET_BYTES) {
        error = "the sign-in key file " + path + " holds no key of 32 bytes or more";
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<LocalProviderKey>(new LocalProviderKey(std::move(secret)));
}

// Only the first 16 of the 64 hex digits are kept. Changing the prefix or the cut changes the id
// of every existing key, and it would no longer match the one the backend derives.
std::string LocalProviderKey::KidOf(const std::string& secret) {
    const std::string input = "quillmoth-kid:" + secret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return "hs-" + Hex(digest, length).substr(0, 16);
}

std::string LocalProviderKey::Base64Url(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
        // extend its sign over the neighbouring bits. Three bytes become four 6-bit indexes, so
        // "Man" gives 19, 22, 5, 46, which is "TWFu".
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                           uint8_t(bytes[i + 2]);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    // One byte left over gives two characters and two bytes give three, with zero bits filling the
    // last one: "M" becomes "TQ".
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
    }
    return out;
}

std::string LocalProviderKey::MintToken(const std::string& projectId, const std::string& providerId,
                                        const std::string& federatedId, const std::string& email,
                                        const std::string& name, int64_t nowSeconds) const {
    const Json header = {{"alg", "HS256"}, {"kid", m_Kid}, {"typ", "JWT"}};
    Json claims = {{"iss", kISSUER},     {"aud", projectId},  {"provider_id", providerId},
                   {"sub", federatedId}, {"iat", nowSeconds}, {"exp", nowSeconds + kLIFETIME_SECONDS}};
    if (!email.empty()) claims["email"] = email;
    if (!name.empty()) claims["name"] = name;
    // The signature covers this encoded text, not the JSON, so the same string has to be signed
    // and returned.
    const std::string input = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), m_Secret.data(), static_cast<int>(m_Secret.size()),
              reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &length)) {
        return {};
    }
    return input + "." + Base64Url(std::string(reinterpret_cast<const char*>(mac), length));
}

}  // namespace Quillmoth
