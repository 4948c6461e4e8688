/*
 * Finds resource files in an ordered list of folders and loads them as shared bytes or as text.
 * LoadText calls LoadBytes, which calls Resolve, so the path check in Resolve comes before each
 * load and each Exists query. Loaded bytes stay in a cache keyed by the resolved file until
 * UnloadUnused finds that only the cache still holds them. A refused path, a missing file and a
 * failed read all come back as an empty result.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

#ifndef QM_RESOURCE_DIR
#define QM_RESOURCE_DIR "resources"
#endif
#ifndef QM_GAMEDATA_DIR
#define QM_GAMEDATA_DIR "gamedata"
#endif

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

// A path as it appears in a log line: quoted, control bytes written as \xNN so the line stays one line.
std::string Quoted(std::string_view text) {
    constexpr size_t kMaxShown = 200;  // a runaway path from content should not flood the log
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below as
        // control bytes; the cast keeps UTF-8 text readable.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMaxShown) out += "...";
    out += '"';
    return out;
}

// The reason a resource path may not be used, or null when it is fine.
const char* UnsafeReason(std::string_view path) {
    // Must come first: front() on an empty view is undefined.
    if (path.empty()) return "it is empty";
    if (path.front() == '/') return "it is absolute";
    if (path.find('\\') != std::string_view::npos) return "it has a backslash";
    // fopen takes a C string, so a NUL would cut the name short and a different file could be
    // opened.
    if (path.find('\0') != std::string_view::npos) return "it has a NUL byte";
    size_t start = 0;
    // Only whole parts count: "a/../b" is refused, while "a..b" passes. For "a/.." the parts are
    // [0,1) and [2,4), and the second one matches.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return "it has a \"..\" part";
        start = end + 1;
    }
    return nullptr;
}

std::string FolderFromEnvironment(const char* variable, const char* compiledIn) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    if (value && *value) return value;
    return compiledIn;
}

// Reads a whole file; false (with a warning) when it cannot be read.
bool ReadWholeFile(const std::string& file, ByteBuffer& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        Log::Warning("Resources: cannot open " + Quoted(file));
        return false;
    }
    out.clear();
    uint8_t chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, so the stream must be asked
    // which it was before it is closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Log::Warning("Resources: read error in " + Quoted(file));
        return false;
    }
    return true;
}

}  // namespace

Resources::Resources(std::string rootFolder) {
    if (rootFolder.empty()) rootFolder = DefaultResourceFolder();
    m_Folders.push_back(std::move(rootFolder));
}

std::string Resources::DefaultResourceFolder() {
    return FolderFromEnvironment("QUILLMOTH_RESOURCES", QM_RESOURCE_DIR);
}

std::string Resources::DefaultGameDataFolder() {
    return FolderFromEnvironment("QUILLMOTH_GAMEDATA", QM_GAMEDATA_DIR);
}

// Folders are compared as plain strings, so "mods" and "mods/" count as two. With [A, B], adding B
// with `first` gives [B, A].
void Resources::AddSearchFolder(std::string folder, bool first) {
    if (folder.empty()) {
        // An empty folder would make resources resolve against the working directory.
        Log::Warning("Resources: an empty search folder was ignored");
        return;
    }
    // A folder added again moves to its new place rather than being searched twice.
    m_Folders.erase(std::remove(m_Folders.begin(), m_Folders.end(), folder), m_Folders.end());
    if (first) {
        m_Folders.insert(m_Folders.begin(), std::move(folder));
    } else {
        m_Folders.push_back(std::move(folder));
    }
}

bool Resources::IsSafePath(std::string_view path) {
    const char* reason = UnsafeReason(path);
    if (!reason) return true;
    Log::Warning("Resources: refused the path " + Quoted(path) + " because " + reason);
    return false;
}

std::string Resources::Resolve(std::string_view path, const std::vector<std::string>& extensions) const {
    if (!IsSafePath(path)) return {};
    // The folder outranks the extension: with folders [mods, base] and extensions [".json",
    // ".txt"], mods/x.txt wins over base/x.json.
    for (const std::string& folder : m_Folders) {
        for (const std::string& extension : extensions) {
            // The extension comes from code, but it must not turn a safe path into an unsafe one.
            std::string relative = std::string(path) + extension;
            // Path and extension are checked again once joined, because "a/." and "." each pass
            // alone but together make "a/..".
            if (UnsafeReason(relative) || extension.find('/') != std::string::npos) {
                Log::Warning("Resources: refused the extension " + Quoted(extension) + " for " +
                             Quoted(path));
                continue;
            }
            // Normalising makes "a//b" and "a/b" give the same string, and so the same cache
            // entry.
            const fs::path candidate = (fs::path(folder) / relative).lexically_normal();
            // With the error_code overload, a file that cannot be examined counts as not found and
            // the search goes on instead of throwing.
            std::error_code error;
            if (fs::is_regular_file(candidate, error)) return candidate.string();
        }
    }
    return {};
}

std::shared_ptr<const ByteBuffer> Resources::LoadBytes(std::string_view path,
                                                       const std::vector<std::string>& extensions) {
    const std::string file = Resolve(path, extensions);
    if (file.empty()) return nullptr;
    // The path is resolved again on each call, so a folder added later can take over a path that
    // was already loaded. Failed loads are not cached and are tried again next time.
    if (auto it = m_Cache.find(file); it != m_Cache.end()) return it->second;
    auto bytes = std::make_shared<ByteBuffer>();
    if (!ReadWholeFile(file, *bytes)) return nullptr;
    std::shared_ptr<const ByteBuffer> shared = std::move(bytes);
    m_Cache.emplace(file, shared);
    return shared;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    static const std::vector<std::string> kTextExtensions = {"", ".json", ".txt", ".bytes"};
    const auto bytes = LoadBytes(path, kTextExtensions);
    if (!bytes) return std::nullopt;
    size_t start = 0;
    // Skips a UTF-8 byte order mark, so that a parser sees the first real character. A file of
    // just those three bytes gives an empty string, not nullopt.
    if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) start = 3;
    return std::string(bytes->begin() + static_cast<ptrdiff_t>(start), bytes->end());
}

bool Resources::Exists(std::string_view path, const std::vector<std::string>& extensions) const {
    return !Resolve(path, extensions).empty();
}

void Resources::UnloadUnused() {
    // A count of 1 means the cache's own pointer is the last one.
    std::erase_if(m_Cache, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace Quillmoth
