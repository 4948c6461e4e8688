/*
 * Decides which language the game uses, from a configuration of listed and extra languages, the
 * player's saved choice and the device. Instance loads the configuration on first use and keeps it
 * in g_Loaded until the resource folders change or Reset is called. GetCurrentLanguage prefers the
 * saved choice; otherwise it passes the device's language through CheckLanguage, which settles on
 * a listed language, an extra one or the default. SetLanguage sends a new choice through the same
 * check before saving it.
 */
#include "content/LocalizationSettings.h"

#include <cctype>
#include <optional>

#include "platform/PreferenceManager.h"
#include "platform/SDebug.h"
#include "platform/engine.h"

namespace Quillmoth {

namespace {

// The folders are kept beside the settings as the key that tells whether they are still current.
struct LoadedSettings {
    std::vector<std::string> folders;  // the resource folders it was read from
    LocalizationSettings settings;     // what was read
};
std::optional<LoadedSettings> g_Loaded;  // the configuration in use; none before the first use

// ISO 639 codes of the extra languages.
struct CultureCode {
    const char* code;
    UnknownLanguageData::kLANGUAGE language;
};
using L = UnknownLanguageData::kLANGUAGE;
// Codes are in lower case because the lookup lowers its input first. Two codes may share a
// language, as "fil" and "tl" do.
constexpr CultureCode kCultureCodes[] = {
    {"sq", L::Albanian},    {"am", L::Amharic},   {"hy", L::Armenian}, {"as", L::Assamese},
    {"az", L::Azerbaijani}, {"bn", L::Bangla},    {"bs", L::Bosnian},  {"hr", L::Croatian},
    {"fil", L::Filipino},   {"tl", L::Filipino},  {"gl", L::Galician}, {"ha", L::Hausa},
    {"haw", L::Hawaiian},   {"hi", L::Hindi},     {"ga", L::Irish},    {"kl", L::Kalaallisut},
    {"kk", L::Kazakh},      {"km", L::Khmer},     {"ky", L::Kyrgyz},   {"mk", L::Macedonian},
    {"ms", L::Malay},       {"mn", L::Mongolian}, {"ne", L::Nepali},   {"om", L::Oromo},
    {"ps", L::Pashto},      {"fa", L::Persian},   {"rm", L::Romansh},  {"sr", L::Serbian},
    {"si", L::Sinhala},     {"so", L::Somali},    {"bo", L::Tibetan},  {"ti", L::Tigrinya},
    {"tk", L::Turkmen},     {"ur", L::Urdu},      {"uz", L::Uzbek},    {"cy", L::Welsh},
    {"yo", L::Yoruba},
};

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative char values other
    // than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::vector<std::string>& CurrentFolders() {
    // Static, so that the reference returned outside an engine stays valid.
    static const std::vector<std::string> none;  // outside an engine
    Engine* e = Engine::Current();
    return e ? e->GetResources().SearchFolders() : none;
}

}  // namespace

// ==== the configuration ===========================================================================

LocalizationSettings LocalizationSettings::Defaults() {
    LocalizationSettings s;
    s.m_List = {{"English", true}, {"Korean", false}, {"Spanish", false}, {"Russian", false}};
    return s;
}

LocalizationSettings LocalizationSettings::Parse(std::string_view json, const std::string& source) {
    LocalizationSettings s = Defaults();
    const Json j = ParseJson(json);
    RecordIssues issues;
    // A failed read returns fresh defaults instead of `s`, which the reader may have partly
    // changed.
    if (j.is_discarded() || !ReadRecord(s, j, issues)) {
        SDebug::LogWarning(source + " is not a JSON object; the built-in languages are used");
        return Defaults();
    }
    LogRecordIssues(source, "LocalizationSettings", issues);
    // Entries without a name name nothing.
    std::erase_if(s.m_List, [](const LocalizationData& d) { return d.m_Language.empty(); });
    if (s.m_List.empty()) {
        SDebug::LogWarning(source + ": m_List names no language; the built-in languages are used");
        s.m_List = Defaults().m_List;
    }
    int defaults = 0;
    for (LocalizationData& d : s.m_List) {
        // Only flagged entries are counted, and the first keeps its flag. With flags on the second
        // and fourth entries, `defaults` ends at 2 and the fourth loses its flag.
        if (d.m_IsDefault && ++defaults > 1) d.m_IsDefault = false;
    }
    if (defaults == 0) {
        SDebug::LogWarning(source + ": no language of m_List is the default; " + s.m_List.front().m_Language +
                           " is");
        // The list cannot be empty here, since an empty one was replaced above.
        s.m_List.front().m_IsDefault = true;
    } else if (defaults > 1) {
        SDebug::LogWarning(source + ": more than one language of m_List is the default; the first one is");
    }
    return s;
}

const LocalizationSettings& LocalizationSettings::Instance() {
    const std::vector<std::string>& folders = CurrentFolders();
    // Compared on every call, so a change of search folders reloads the configuration without a
    // Reset.
    if (g_Loaded && g_Loaded->folders == folders) return g_Loaded->settings;
    // Outside an engine the folder list is empty and the built-in settings are stored under it; an
    // engine with folders then causes a reload.
    LoadedSettings loaded{folders, Defaults()};
    if (Engine* e = Engine::Current()) {
        // Without the resource the built-in lists are the configuration (they are the shipped one).
        if (auto text = e->GetResources().LoadText(kRESOURCE_PATH)) {
            loaded.settings = Parse(*text, std::string("resource \"") + kRESOURCE_PATH + "\"");
        }
    }
    // This replaces the settings that earlier calls returned by reference, so a caller should not
    // hold that reference across a reload or a Reset.
    g_Loaded = std::move(loaded);
    return g_Loaded->settings;
}

void LocalizationSettings::Reset() {
    g_Loaded.reset();
}

bool LocalizationSettings::IsListed(const std::string& language) const {
    for (const LocalizationData& d : m_List) {
        if (d.m_Language == language) return true;
    }
    return false;
}

bool LocalizationSettings::IsExtraLanguage(const std::string& language) const {
    for (const UnknownLanguageData& d : m_UnknownLanguageList) {
        // The comparison is with the enumerator's name, so the spelling and case must match
        // exactly, as in "Hindi".
        if (EnumName(d.m_Language) == language) return true;
    }
    return false;
}

// ==== choosing ====================================================================================

std::string LocalizationSettings::UnknownLanguageOfCulture(const std::string& culture) {
    // Without a space, find gives npos and the whole text is kept; "Hindi (India)" gives "Hindi".
    const std::string first = culture.substr(0, culture.find(' '));
    if (first.empty()) return {};
    // "Hindi (India)": the culture's English name.
    if (std::isupper(static_cast<unsigned char>(first[0])) &&
        first.find_first_of("-_") == std::string::npos) {
        // A name the enum does not know gives an empty string, which callers read as "not an extra
        // language".
        return EnumInfoOf<UnknownLanguageData::kLANGUAGE>().ValueOf(first) ? first : std::string();
    }
    // "hi-IN", "fil_PH": the language code.
    const std::string code = Lower(first.substr(0, first.find_first_of("-_")));
    // "hi-IN" has become "hi" here and yields "Hindi"; a code outside the table falls through to
    // the empty result.
    for (const CultureCode& c : kCultureCodes) {
        if (code == c.code) return std::string(EnumName(c.language));
    }
    return {};
}

std::string LocalizationSettings::GetDefaultLanguage() {
    const LocalizationSettings& s = Instance();
    for (const LocalizationData& d : s.m_List) {
        // Parse and Defaults both leave exactly one entry flagged, so the loop normally decides.
        if (d.m_IsDefault) return d.m_Language;
    }
    return s.m_List.empty() ? std::string("English") : s.m_List.front().m_Language;
}

std::string LocalizationSettings::CheckLanguage(const std::string& language) {
    const LocalizationSettings& s = Instance();
    // Unknown or empty means "ask the device's culture". With "hi-IN" the answer is Hindi if the
    // configuration has it among the extra languages, otherwise the default.
    if (language == kUNKNOWN || language.empty()) {
        Engine* e = Engine::Current();
        const std::string extra = e ? UnknownLanguageOfCulture(e->GetDevice().CultureName()) : std::string();
        return !extra.empty() && s.IsExtraLanguage(extra) ? extra : GetDefaultLanguage();
    }
    if (s.IsListed(language) || s.IsExtraLanguage(language)) return language;
    return GetDefaultLanguage();
}

std::string LocalizationSettings::GetCurrentLanguage() {
    const std::string saved = GetSaveData();
    // A saved choice is returned as it stands, without CheckLanguage, even if the configuration no
    // longer names it.
    if (!saved.empty()) return saved;
    Engine* e = Engine::Current();
    if (!e) return GetDefaultLanguage();
    std::string device = e->GetDevice().SystemLanguage();
    // The desktop device names every language it does not know "English": a culture of an extra
    // language tells them apart.
    if (device == "English" && !UnknownLanguageOfCulture(e->GetDevice().CultureName()).empty())
        device = kUNKNOWN;
    return CheckLanguage(device);
}

void LocalizationSettings::SetLanguage(const std::string& language) {
    // Choosing the language already in use writes nothing, so a player with no saved choice keeps
    // following the device.
    if (language == GetCurrentLanguage()) return;
    // The resolved language is what gets saved: a name that is in neither list is stored as the
    // default language.
    SaveData(CheckLanguage(language));
}

std::string LocalizationSettings::GetSaveData() {
    // Empty means that nothing is saved; without an engine the preferences are not touched.
    if (!Engine::Current()) return {};
    return PreferenceManager::Instance()->LoadString(kPREFERENCE_KEY);
}

void LocalizationSettings::SaveData(const std::string& language) {
    if (!Engine::Current()) return;
    PreferenceManager::Instance()->SaveString(kPREFERENCE_KEY, language);
}

std::string LocalizationSettings::GetCurrentSystemLanguage() {
    const std::string current = GetCurrentLanguage();
    const LocalizationSettings& s = Instance();
    // An extra language is reported as kUNKNOWN unless m_List names it too, in which case its own
    // name is returned.
    return !s.IsListed(current) && s.IsExtraLanguage(current) ? std::string(kUNKNOWN) : current;
}

std::string LocalizationSettings::ColumnKey(const std::string& language) {
    // Works on a copy, one byte at a time: "Korean" gives "KOREAN".
    std::string key = language;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace Quillmoth
