// prefs.h: the persistent key-value preference store, one file in the data folder.
//
// Values are strings, integers or floats under string keys. Every change is written to disk at once
// and atomically (a temporary file beside the store, flushed, then renamed over it), so a kill during
// a write loses at most that write. On opening: a missing file is an empty store; a left-over
// temporary file is ignored and removed; a file that is not a JSON object is set aside as
// "<file>.corrupt" with a warning, and the store starts empty. Values that are no string, integer or
// float (an object, an array, a null, true, a number out of a double's range) are dropped with one
// warning, the good values kept, and the cleaned file is written back at once, after a copy of the
// original was kept as "<file>.corrupt". Only one such copy is kept: a newer one replaces it.
// Reading a key with another type than it was stored with gives the default value.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Quillmoth {

class PreferenceStore {
public:
    // Opens (or creates on first write) the store at `filePath`.
    explicit PreferenceStore(std::string filePath);

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    int64_t GetInt(const std::string& key, int64_t defaultValue = 0) const;
    double GetFloat(const std::string& key, double defaultValue = 0.0) const;
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int64_t value);
    void SetFloat(const std::string& key, double value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::string& FilePath() const { return m_FilePath; }
    // Whether the last write reached the disk (false after an I/O error, which is also logged).
    bool LastWriteSucceeded() const { return m_LastWriteOk; }
    size_t Count() const { return m_Values.size(); }

private:
    using Value = std::variant<std::string, int64_t, double>;
    void Load();
    bool Write();

    std::string m_FilePath;                 // the store file
    std::map<std::string, Value> m_Values;  // every key and its value
    bool m_LastWriteOk = true;              // see LastWriteSucceeded
};

}  // namespace Quillmoth
