/*
 * Passes strings, numbers and keys through to the engine's preference store, and lays an optional
 * Base64 step over the string calls. Save and Load need the same encryptType for a key, since the
 * stored text carries no mark of how it was written.
 */
#include "platform/PreferenceManager.h"

namespace Quillmoth {

void PreferenceManager::SaveString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}

std::string PreferenceManager::LoadString(const std::string& key, const std::string& defaultValue) const {
    return Store().GetString(key, defaultValue);
}

void PreferenceManager::SaveInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}

int PreferenceManager::LoadInt(const std::string& key, int defaultValue) const {
    return static_cast<int>(Store().GetInt(key, defaultValue));
}

bool PreferenceManager::HasKey(const std::string& key) const {
    return Store().HasKey(key);
}

void PreferenceManager::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}

void PreferenceManager::Save(const std::string& key, const std::string& json, kTYPE encryptType) {
    // Kinds other than Base64, MD5 included, store the text as it is.
    SaveString(key, encryptType == kTYPE::Base64 ? EncryptManager::Instance()->EncryptBase64(json) : json);
}

std::string PreferenceManager::Load(const std::string& key, kTYPE encryptType) const {
    const std::string stored = LoadString(key);
    // Checked before decoding, because an empty text is valid Base64 and would come back as "",
    // not "{}".
    if (stored.empty()) return "{}";
    if (encryptType != kTYPE::Base64) return stored;
    auto decoded = EncryptManager::Instance()->DecryptBase64(stored);
    if (!decoded) {
        SDebug::LogWarning("preference \"" + key + "\" is not valid Base64; it reads as {}");
        return "{}";
    }
    return *decoded;
}

}  // namespace Quillmoth
