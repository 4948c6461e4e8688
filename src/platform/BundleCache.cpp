/*
 * Keeps bundle files on disk as root/name/hash, so several versions of a bundle can lie side by
 * side. Store writes a temporary file and renames it into place, which means a reader finds either
 * a complete file or none. Open hashes the content again before handing out the mapping and
 * removes a file that does not match. The methods that take a bundle name do nothing, or report
 * failure, when the name is unacceptable or the root is empty.
 */
#include "platform/BundleCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

// Writes all of `bytes` to a new file; false with the reason when it cannot.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error) {
    // O_EXCL makes the call fail if the path already exists, so another writer's file is never
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the write before any byte was written, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

BundleCache::BundleCache(std::string root) : m_Root(std::move(root)) {}

bool BundleCache::IsSafeName(std::string_view name) {
    // Refusing a leading dot rules out "." and "..", and the character set below has no slash, so
    // a name is always a single folder directly under the root.
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string BundleCache::PathOf(std::string_view name, const Hash128& hash) const {
    return m_Root + "/" + std::string(name) + "/" + hash.ToString();
}

bool BundleCache::Has(std::string_view name, const Hash128& hash) const {
    if (!IsSafeName(name) || m_Root.empty()) return false;
    std::error_code ec;
    // Only the file's presence is tested; its content is checked in Open. The error_code overload
    // gives false instead of throwing.
    return fs::is_regular_file(PathOf(name, hash), ec);
}

std::optional<MappedFile> BundleCache::Open(std::string_view name, const Hash128& hash,
                                            std::string& error) const {
    if (!IsSafeName(name) || m_Root.empty()) {
        error = "not a bundle name";
        return std::nullopt;
    }
    const std::string path = PathOf(name, hash);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "not cached";
        return std::nullopt;
    }
    auto file = MappedFile::Open(path, error);
    if (!file) return std::nullopt;
    const Hash128 actual = Hash128::Of(file->Data(), file->Size());
    if (actual != hash) {
        error = "the cached file is damaged (its bytes hash to " + actual.ToString() + ")";
        Log::Warning("BundleCache: " + std::string(name) + "/" + hash.ToString() + ": " + error +
                     "; it is removed");
        // Releases the mapping before the file under it is removed.
        file.reset();
        fs::remove(path, ec);
        return std::nullopt;
    }
    return file;
}

bool BundleCache::Store(std::string_view name, const Hash128& hash, std::string_view bytes,
                        std::string& error) {
    if (!IsSafeName(name) || m_Root.empty()) {
        error = "not a bundle name";
        return false;
    }
    const std::string folder = m_Root + "/" + std::string(name);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // The process id separates processes and the atomic counter separates threads and calls, so
    // two writers never share a temporary name.
    static std::atomic<uint64_t> s_Serial{0};
    const std::string temp =
        folder + "/.part-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Serial);
    if (!WriteNewFile(temp, bytes, error)) {
        fs::remove(temp, ec);
        return false;
    }
    // The temporary file lies in the target's own folder, so the rename stays on one file system,
    // where POSIX replaces an existing target atomically.
    fs::rename(temp, PathOf(name, hash), ec);
    if (ec) {
        error = ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::vector<Hash128> BundleCache::Versions(std::string_view name) const {
    std::vector<Hash128> out;
    if (!IsSafeName(name) || m_Root.empty()) return out;
    std::error_code ec;
    for (fs::directory_iterator it(m_Root + "/" + std::string(name), ec), end; !ec && it != end;
         it.increment(ec)) {
        // File names that do not parse as a hash are skipped.
        if (auto h = Hash128::Parse(it->path().filename().string())) out.push_back(*h);
    }
    return out;
}

void BundleCache::DeleteAll(std::string_view name) {
    if (!IsSafeName(name) || m_Root.empty()) return;
    std::error_code ec;
    fs::remove_all(m_Root + "/" + std::string(name), ec);
}

void BundleCache::DeleteOthers(std::string_view name, const Hash128& keep) {
    std::error_code ec;
    // Versions returns a finished list, so files are not deleted while the folder is being walked.
    for (const Hash128& h : Versions(name)) {
        if (h != keep) fs::remove(PathOf(name, h), ec);
    }
}

uint64_t BundleCache::TotalBytes() const {
    uint64_t total = 0;
    std::error_code ec;
    if (m_Root.empty()) return 0;
    // Counts every regular file at any depth, including temporary files still in the folders.
    for (fs::recursive_directory_iterator it(m_Root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
    return total;
}

}  // namespace Quillmoth
