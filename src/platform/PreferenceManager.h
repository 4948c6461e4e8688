// PreferenceManager.h: the device's preference store as the game uses it.
//
// Every key exists as a string or as an enumeration value whose member name is the key. Save and
// Load of a text may encode it with Base64; Save<T> and Load<T> store a record as JSON under its
// class name ("SettingData"). A missing or empty key reads as "{}" (never decoded); a stored text
// that is not valid Base64 when read as Base64 also gives "{}", with a warning. A record whose text
// is not JSON, or whose fields have the wrong types, loads as defaults (field by field), with a
// warning.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/EncryptManager.h"
#include "platform/SDebug.h"
#include "platform/engine.h"
#include "platform/record.h"

namespace Quillmoth {

class PreferenceManager : public SingletonObject<PreferenceManager> {
public:
    using kTYPE = EncryptManager::kTYPE;

    void SaveString(const std::string& key, const std::string& value);
    std::string LoadString(const std::string& key, const std::string& defaultValue = {}) const;
    void SaveInt(const std::string& key, int value);
    int LoadInt(const std::string& key, int defaultValue = 0) const;
    bool HasKey(const std::string& key) const;
    void Save(const std::string& key, const std::string& json, kTYPE encryptType);
    std::string Load(const std::string& key, kTYPE encryptType) const;
    void DeleteKey(const std::string& key);

    // The same by enumeration member name.
    void SaveString(Enum key, const std::string& value) { SaveString(std::string(key.Name()), value); }
    std::string LoadString(Enum key, const std::string& d = {}) const {
        return LoadString(std::string(key.Name()), d);
    }
    void SaveInt(Enum key, int value) { SaveInt(std::string(key.Name()), value); }
    int LoadInt(Enum key, int d = 0) const { return LoadInt(std::string(key.Name()), d); }
    bool HasKey(Enum key) const { return HasKey(std::string(key.Name())); }
    void Save(Enum key, const std::string& json, kTYPE t) { Save(std::string(key.Name()), json, t); }
    std::string Load(Enum key, kTYPE t) const { return Load(std::string(key.Name()), t); }

    template <Record T>
    void Save(const T& t, kTYPE encryptType) {
        Save(RecordName<T>(), WriteRecord(t).dump(), encryptType);
    }
    template <Record T>
    T Load(kTYPE encryptType) const {
        T t{};
        const std::string key = RecordName<T>();
        if (!HasKey(key) || LoadString(key).empty()) return t;
        const std::string text = Load(key, encryptType);
        const Json j = ParseJson(text);
        if (j.is_discarded() || !j.is_object()) {
            SDebug::LogWarning("preference \"" + key + "\" is not a JSON object; defaults are used");
            return t;
        }
        RecordIssues issues;
        ReadRecord(t, j, issues);
        LogRecordIssues("preference \"" + key + "\"", RecordName<T>(), issues);
        return t;
    }
    template <Record T>
    bool HasKey() const {
        return HasKey(std::string(RecordName<T>()));
    }

private:
    static PreferenceStore& Store() { return Engine::Current()->GetPreferences(); }
};

}  // namespace Quillmoth
