// LocalizationSettings.h: which language the game shows.
//
// The supported languages and the extra languages recognised by name come from the built-in
// resource "LocalizationSettings" (a JSON object with the two lists below; without the resource,
// the same lists built in here). The current language is the saved choice (preference
// "Quillmoth_Localization") when one is saved, used unchanged; otherwise the device's language
// mapped to a supported one, which is not saved. A language is named by the device's language name
// ("English", "Korean"); its upper-case form is the column key of the text tables ("ENGLISH").
// The device names a language it has no name for "Unknown" (the desktop device says "English" for
// such a locale; a culture whose language is one of the extra languages counts as unknown then).
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// A supported language.
struct LocalizationData {
    std::string m_Language;    // the device's language name ("English")
    bool m_IsDefault = false;  // the language used when nothing else fits; exactly one is
    QM_RECORD(LocalizationData, m_Language, m_IsDefault)
};

// An extra language recognised by name, for languages the device's list lacks.
struct UnknownLanguageData {
    QM_NESTED_ENUM(kLANGUAGE, Albanian = 0, Amharic = 1, Armenian = 2, Assamese = 3, Azerbaijani = 4,
                   Bangla = 5, Bosnian = 6, Croatian = 7, Filipino = 8, Galician = 9, Hausa = 10,
                   Hawaiian = 11, Hindi = 12, Irish = 13, Kalaallisut = 14, Kazakh = 15, Khmer = 16,
                   Kyrgyz = 17, Macedonian = 18, Malay = 19, Mongolian = 20, Nepali = 21, Oromo = 22,
                   Pashto = 23, Persian = 24, Romansh = 25, Serbian = 26, Sinhala = 27, Somali = 28,
                   Tibetan = 29, Tigrinya = 30, Turkmen = 31, Urdu = 32, Uzbek = 33, Welsh = 34, Yoruba = 35)
    kLANGUAGE m_Language = kLANGUAGE::Albanian;  // the language (its member name is its name)
    QM_RECORD(UnknownLanguageData, m_Language)
};

class LocalizationSettings {
public:
    static constexpr const char* kPREFERENCE_KEY = "Quillmoth_Localization";  // the saved choice
    static constexpr const char* kRESOURCE_PATH = "LocalizationSettings";     // the configuration
    static constexpr const char* kUNKNOWN = "Unknown";  // the device's name for a language it cannot name

    std::vector<LocalizationData> m_List;                    // the supported languages
    std::vector<UnknownLanguageData> m_UnknownLanguageList;  // extra languages recognised by name
    QM_RECORD(LocalizationSettings, m_List, m_UnknownLanguageList)

    // The configuration of the running engine's resources, read on first use (again when the
    // engine's resource folders change, as between tests); the built-in lists outside an engine.
    static const LocalizationSettings& Instance();
    // Forgets the read configuration.
    static void Reset();
    // The lists used when the resource is missing.
    static LocalizationSettings Defaults();
    // Reads a configuration from JSON text; problems give a warning naming `source` and a safe
    // value (a list without languages: the built-in list; no default: the first one).
    static LocalizationSettings Parse(std::string_view json, const std::string& source);

    // The saved language when one is saved; otherwise CheckLanguage(the device's language).
    static std::string GetCurrentLanguage();
    // A supported name for `language`: itself when supported or an extra language, the extra
    // language of the device culture for an unknown one, else the default.
    static std::string CheckLanguage(const std::string& language);
    // Saves CheckLanguage(language) when it differs from the current one.
    static void SetLanguage(const std::string& language);
    static bool IsCurrentLanguage(const std::string& language) { return GetCurrentLanguage() == language; }
    // The language marked default (the first one marked; "English" for an empty list).
    static std::string GetDefaultLanguage();
    static const std::vector<LocalizationData>& GetLanguageDataList() { return Instance().m_List; }
    static const std::vector<UnknownLanguageData>& GetUnknownLanguageDataList() {
        return Instance().m_UnknownLanguageList;
    }
    // The saved choice; "" when none.
    static std::string GetSaveData();
    static void SaveData(const std::string& language);
    // The current language as the device would name it: "Unknown" for an extra language.
    static std::string GetCurrentSystemLanguage();
    // The column key of the text tables for a language ("English" -> "ENGLISH").
    static std::string ColumnKey(const std::string& language);
    // The extra-language name of a culture ("hi-IN" or "Hindi (India)" -> "Hindi"); "" when its
    // language is not one of kLANGUAGE.
    static std::string UnknownLanguageOfCulture(const std::string& culture);

private:
    bool IsExtraLanguage(const std::string& language) const;
    bool IsListed(const std::string& language) const;
};

}  // namespace Quillmoth
