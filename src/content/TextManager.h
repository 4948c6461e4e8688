// TextManager.h: the two text tables: the local table built into the application ("Scripts/
// STRING_LOCAL", loaded at start-up, for what must work before any download) and the bundle table
// ("Scripts/STRING_SERVER" of the Scripts bundle, loaded after validation).
//
// Table format: a JSON array of {"INDEX": number, "SCRIPT": {"ENGLISH": text, "KOREAN": text, ...}};
// other keys are ignored. Only the current language's column is kept (the upper-case language name,
// fixed when the table loads; a language change takes effect at the next load, which the restart
// after a change does). Reading rules:
//  - an element without "SCRIPT" or without a usable "INDEX" is skipped (one warning per load);
//  - an element without the current column keeps its id with an empty text;
//  - an id given twice keeps the last text (a content error: one warning per load);
//  - a missing or broken table leaves the table as it was (empty at first), with a warning.
// Lookups of an unknown id give the empty string, never an error.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/SingletonObject.h"
#include "platform/enum.h"

namespace Quillmoth {

class TextManager : public SingletonObject<TextManager> {
public:
    static constexpr const char* kLOCAL_TEXT_PATH = "Scripts/STRING_LOCAL";    // the built-in table
    static constexpr const char* kBUNDLE_TEXT_PATH = "Scripts/STRING_SERVER";  // the bundle table

    // ---- lookups (the reference stays valid until the table is loaded again or disposed)
    const std::string& GetLocalText(int id) const;
    const std::string& GetBundleText(int id) const;
    // The text of an id with its "{n}" placeholders filled (content/TextFormat.h).
    std::string GetLocalFormat(int id, const std::vector<std::string>& args) const;
    std::string GetBundleFormat(int id, const std::vector<std::string>& args) const;
    // The text of a uniformly random id with min <= id <= max; "" when that id is absent.
    const std::string& GetRandomLocalText(int min, int max) const;
    const std::string& GetRandomBundleText(int min, int max) const;

    // ---- loading
    // The local table from a built-in resource; `isClear` empties it first (when the resource reads).
    void LoadLocalTextFile(const std::string& path, bool isClear);
    // The bundle table from a bundle asset (path + extension).
    void LoadBundleTextFile(const std::string& bundleName, const std::string& path,
                            const std::string& extension, bool isClear);
    void LoadBundleTextFile(Enum bundleName, const std::string& path, const std::string& extension,
                            bool isClear);
    // A table from JSON text; `source` names it in warnings. False (the table untouched) when the
    // text is not a JSON array.
    bool LoadJson(std::string_view json, bool isLocal, bool isClear,
                  const std::string& source = "text table");

    size_t LocalCount() const { return m_DicLocalText.size(); }
    size_t BundleCount() const { return m_DicBundleText.size(); }
    // The current language's name (LocalizationSettings::GetCurrentLanguage).
    std::string LanguageName() const;

    // Empties both tables.
    void DisposeObject();

private:
    using Table = std::unordered_map<int32_t, std::string>;
    static const std::string& Lookup(const Table& table, int id);
    static const std::string& Random(const Table& table, int min, int max);

    Table m_DicLocalText;   // built-in texts by id, in the current language
    Table m_DicBundleText;  // bundle texts by id, in the current language
};

}  // namespace Quillmoth
