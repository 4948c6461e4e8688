#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/jsonerror.h"
#include "platform/log.h"

namespace Quillmoth {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Whether `text` is well-formed UTF-8 (JSON text must be; the writer would refuse it otherwise).
bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;  // cut short at the end
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinimum[extra] || codePoint > 0x10FFFF) return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
        i += extra + 1;
    }
    return true;
}

// Reads a whole file into `out`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& file, std::string& out) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char chunk[16 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        out.append(chunk, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

// Whether anything (even a dangling link) is at `file`.
bool PathTaken(const std::string& file) {
    std::error_code error;
    return fs::symlink_status(file, error).type() != fs::file_type::not_found;
}

// Where the copy of a corrupt store goes: one name, so a store that keeps going bad keeps one copy
// (the latest), not a pile of them.
std::string CorruptCopyName(const std::string& file) {
    return file + ".corrupt";
}

// Parses the store's text; numbers out of a double's range read as null (a bad value like any
// other), so that one of them does not cost every good value. Discarded when the text is no JSON.
json ParseStore(std::string text) {
    constexpr int kMaxRepairs = 64;
    for (int repair = 0; repair <= kMaxRepairs; ++repair) {
        json document = json::parse(text, nullptr, false);
        if (!document.is_discarded()) return document;
        // nlohmann's parser refuses the whole document for one number too large for a double.
        const auto error = FindJsonError(text);
        if (!error || error->id != JsonParseError::kNumberOutOfRange || error->token.empty() ||
            error->token.size() > error->position)
            break;
        text.replace(error->position - error->token.size(), error->token.size(), "null");
    }
    return json(json::value_t::discarded);
}

// Flushes a folder's entry list to disk so a rename inside it survives a power loss.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // best effort: some file systems do not allow opening a folder
    ::fsync(fd);
    ::close(fd);
}

// Writes `text` to `tmpFile`, flushed to the disk; false (with a warning) on any error.
bool WriteDurably(const std::string& tmpFile, const std::string& text) {
    std::FILE* f = std::fopen(tmpFile.c_str(), "wb");
    if (!f) {
        Log::Warning("Preferences: cannot create " + Quoted(tmpFile) + ": " + ErrnoText());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = ok && std::fflush(f) == 0;
    ok = ok && ::fsync(::fileno(f)) == 0;
    if (!ok) Log::Warning("Preferences: cannot write " + Quoted(tmpFile) + ": " + ErrnoText());
    if (std::fclose(f) != 0 && ok) {
        Log::Warning("Preferences: cannot close " + Quoted(tmpFile) + ": " + ErrnoText());
        ok = false;
    }
    return ok;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string filePath) : m_FilePath(std::move(filePath)) {
    Load();
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return m_Values.count(key) != 0;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    return defaultValue;
}

int64_t PreferenceStore::GetInt(const std::string& key, int64_t defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    if (const auto* value = std::get_if<int64_t>(&it->second)) return *value;
    return defaultValue;
}

double PreferenceStore::GetFloat(const std::string& key, double defaultValue) const {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) return defaultValue;
    if (const auto* value = std::get_if<double>(&it->second)) return *value;
    return defaultValue;
}

void PreferenceStore::SetString(const std::string& key, std::string value) {
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        Log::Warning("Preferences: refused a string for a key that is not valid UTF-8 text");
        return;
    }
    m_Values[key] = std::move(value);
    Write();
}

void PreferenceStore::SetInt(const std::string& key, int64_t value) {
    if (!IsValidUtf8(key)) {
        Log::Warning("Preferences: refused an integer for a key that is not valid UTF-8 text");
        return;
    }
    m_Values[key] = value;
    Write();
}

void PreferenceStore::SetFloat(const std::string& key, double value) {
    if (!IsValidUtf8(key)) {
        Log::Warning("Preferences: refused a float for a key that is not valid UTF-8 text");
        return;
    }
    if (!std::isfinite(value)) {
        // JSON has no infinity or NaN; storing one would come back as something else.
        Log::Warning("Preferences: refused a float that is not finite for " + Quoted(key));
        return;
    }
    m_Values[key] = value;
    Write();
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (m_Values.erase(key) == 0) return;
    Write();
}

void PreferenceStore::DeleteAll() {
    m_Values.clear();
    Write();
}

void PreferenceStore::Load() {
    m_Values.clear();
    const std::string tmpFile = m_FilePath + ".tmp";
    if (PathTaken(tmpFile)) {
        // A write was interrupted before its rename: the store file still holds the last good state.
        Log::Warning("Preferences: removing the unfinished write " + Quoted(tmpFile));
        std::error_code error;
        fs::remove(tmpFile, error);
        if (error) Log::Warning("Preferences: cannot remove " + Quoted(tmpFile) + ": " + error.message());
    }
    if (!PathTaken(m_FilePath)) return;

    // An unreadable file is treated like a malformed one: it is moved aside, never overwritten.
    std::string text;
    const json document = ReadWholeFile(m_FilePath, text) ? ParseStore(text) : json(json::value_t::discarded);
    if (!document.is_object()) {
        // Keep the bad file for a person to look at (replacing an older copy); the game goes on
        // with an empty store.
        const std::string aside = CorruptCopyName(m_FilePath);
        if (std::rename(m_FilePath.c_str(), aside.c_str()) == 0) {
            Log::Warning("Preferences: " + Quoted(m_FilePath) + " is not a JSON object; kept as " +
                         Quoted(aside) + ", starting empty");
        } else {
            Log::Warning("Preferences: " + Quoted(m_FilePath) +
                         " is not a JSON object and cannot be moved to " + Quoted(aside) + " (" +
                         ErrnoText() + "); starting empty");
        }
        return;
    }

    std::string skipped;  // the keys dropped, for one line in the log
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            m_Values[key] = value.get<std::string>();
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            m_Values[key] = value.get<int64_t>();
        } else if (value.is_number_unsigned() &&
                   value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            m_Values[key] = static_cast<int64_t>(value.get<uint64_t>());
        } else if (value.is_number_float()) {
            m_Values[key] = value.get<double>();
        } else {
            skipped += (skipped.empty() ? "" : ", ") + Quoted(key) + " (" +
                       (value.is_number() ? std::string("a number out of range")
                                          : std::string("a ") + value.type_name()) +
                       ")";
        }
    }
    if (skipped.empty()) return;
    // The good values stay; the bad ones are dropped from the file at once, so this is said once.
    // A copy of the file as it was is kept (one copy: it replaces an older one).
    const std::string aside = CorruptCopyName(m_FilePath);
    std::error_code error;
    fs::copy_file(m_FilePath, aside, fs::copy_options::overwrite_existing, error);
    const std::string kept = error ? "; no copy of the original could be kept: " + error.message()
                                   : "; the original is kept as " + Quoted(aside);
    Log::Warning("Preferences: dropped values of " + Quoted(m_FilePath) +
                 " that are not a string, integer or float: " + skipped + kept);
    Write();
}

bool PreferenceStore::Write() {
    json document = json::object();
    for (const auto& entry : m_Values) {
        json& slot = document[entry.first];
        std::visit([&slot](const auto& v) { slot = v; }, entry.second);
    }
    // Every string was checked to be UTF-8 when set, so dump cannot meet bad text; replace is a safety net.
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    const fs::path storePath(m_FilePath);
    const std::string folder = storePath.parent_path().string();
    if (!folder.empty()) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            Log::Warning("Preferences: cannot create the folder " + Quoted(folder) + ": " + error.message());
            m_LastWriteOk = false;
            return false;
        }
    }

    const std::string tmpFile = m_FilePath + ".tmp";
    bool ok = WriteDurably(tmpFile, text);
    if (ok && std::rename(tmpFile.c_str(), m_FilePath.c_str()) != 0) {
        Log::Warning("Preferences: cannot replace " + Quoted(m_FilePath) + ": " + ErrnoText());
        ok = false;
    }
    if (ok) {
        SyncFolder(folder);
    } else {
        std::error_code error;
        fs::remove(tmpFile, error);
    }
    m_LastWriteOk = ok;
    return ok;
}

}  // namespace Quillmoth
