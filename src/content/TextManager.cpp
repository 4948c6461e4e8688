/*
 * Keeps two id-to-text tables, one for local texts and one for bundle texts, and answers lookups
 * by id, by a random id from a range, or with arguments formatted in. The file loaders just fetch
 * the content and pass it to LoadJson, which picks the table and stores a single language column
 * of each element. Since that column is chosen while loading, a lookup never consults the
 * language: after a language change the old texts remain until the tables are loaded again.
 * Unusable elements are skipped with a warning and the others still load.
 */
#include "content/TextManager.h"

#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/ResourceManager.h"
#include "content/LocalizationSettings.h"
#include "content/TextInitializer.h"
#include "platform/SDebug.h"
#include "platform/TextFormat.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/record.h"

// The text initializer sits in templates; this file is linked whenever texts are, so its
// registration is never dropped from the static library.
QM_REGISTER_COMPONENT(Quillmoth::TextInitializer)

namespace Quillmoth {

namespace {

// "[i]" followed by a field path, as the table's issues name a field. Built by appending: GCC 12
// warns (-Wrestrict) about a literal added to a temporary string, wrongly but fatally with -Werror.
std::string ElementField(size_t i, std::string_view field) {
    // The field brings its own dot: element 3 with ".SCRIPT.ENGLISH" gives "[3].SCRIPT.ENGLISH".
    std::string where = "[";
    where += std::to_string(i);
    where += ']';
    where += field;
    return where;
}

// Lies far outside the 32-bit ids, so no id that can be stored equals the marker.
constexpr int64_t kNoIndex = std::numeric_limits<int64_t>::min();  // "INDEX" absent or unreadable

// The id part of a text element; "SCRIPT" is read apart, one column only.
struct TextRow {
    // Wider than an id, so that a value such as 3000000000 can be held and then refused by the
    // range check.
    int64_t INDEX = kNoIndex;  // the text id
    QM_RECORD(TextRow, INDEX)
};

// Lookup returns a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;  // the text of an unknown id

// The element numbers of a kind of problem, for one warning line.
struct ElementList {
    std::vector<size_t> at;  // element positions (the first few)
    size_t count = 0;        // how many in all
    void Add(size_t i) {
        if (at.size() < 8) at.push_back(i);
        ++count;
    }
    std::string Text() const {
        std::string s;
        for (size_t i : at)
            s += (s.empty() ? "" : ", ") + std::to_string(i);
        // With ten bad elements, 0 to 9, the text is "0, 1, 2, 3, 4, 5, 6, 7, ...", which keeps
        // the warning short however broken the table is.
        return count > at.size() ? s + ", ..." : s;
    }
};

}  // namespace

// ==== lookups ======================================================================================

const std::string& TextManager::Lookup(const Table& table, int id) {
    // A missing id and an id stored with an empty text look the same to the caller.
    auto it = table.find(id);
    return it == table.end() ? kEmpty : it->second;
}

// The ends may come in either order. A drawn id that the table lacks gives the empty text and is
// not drawn again, so a range with gaps sometimes yields nothing.
const std::string& TextManager::Random(const Table& table, int min, int max) {
    if (min > max) std::swap(min, max);
    // Taken in 64 bits because the distance between two ints can reach 4294967295, which overflows
    // int.
    const int64_t span = static_cast<int64_t>(max) - min;
    Engine* e = Engine::Current();
    // Without an engine there is no random source, so the text of the lower id is the answer.
    if (!e || span == 0) return Lookup(table, min);
    ::Quillmoth::Random& random = e->GetRandom();
    int64_t offset = 0;
    // The upper bound passed is span + 1, which must still fit an int; for ids 10 to 12 the call
    // is Range(0, 3). A wider span scales a fraction instead, capped at span so the id cannot pass
    // max.
    if (span < INT_MAX)
        offset = random.Range(0, static_cast<int>(span) + 1);
    else
        offset = std::min<int64_t>(span, static_cast<int64_t>(random.Value() * static_cast<double>(span)));
    return Lookup(table, static_cast<int>(min + offset));
}

// The reference points into the table, so copy the text if it must survive a later load or
// DisposeObject.
const std::string& TextManager::GetLocalText(int id) const {
    return Lookup(m_DicLocalText, id);
}

const std::string& TextManager::GetBundleText(int id) const {
    return Lookup(m_DicBundleText, id);
}

std::string TextManager::GetLocalFormat(int id, const std::vector<std::string>& args) const {
    return FormatText(GetLocalText(id), args);
}

std::string TextManager::GetBundleFormat(int id, const std::vector<std::string>& args) const {
    return FormatText(GetBundleText(id), args);
}

const std::string& TextManager::GetRandomLocalText(int min, int max) const {
    return Random(m_DicLocalText, min, max);
}

const std::string& TextManager::GetRandomBundleText(int min, int max) const {
    return Random(m_DicBundleText, min, max);
}

// Gives the name, such as "English", not the column key that LoadJson searches for.
std::string TextManager::LanguageName() const {
    return LocalizationSettings::GetCurrentLanguage();
}

// ==== loading ======================================================================================

void TextManager::LoadLocalTextFile(const std::string& path, bool isClear) {
    auto text = ResourceManager::Instance()->LoadResourceJson(path);
    if (!text) {
        // Clearing happens in LoadJson, so returning here keeps the old texts even when isClear is
        // set.
        SDebug::LogWarning("text table \"" + path +
                           "\" is not in the built-in resources; the local texts stay as they were");
        return;
    }
    LoadJson(*text, true, isClear, "text table \"" + path + "\"");
}

void TextManager::LoadBundleTextFile(const std::string& bundleName, const std::string& path,
                                     const std::string& extension, bool isClear) {
    ResourceManager* resources = ResourceManager::Instance();
    std::optional<std::string> text;
    if (extension == ".json") {
        text = resources->LoadBundleJson(bundleName, path);
    } else if (auto bytes = resources->LoadBundle(bundleName, path, extension)) {
        // Other extensions only change how the bytes are fetched; the content must still be a JSON
        // array.
        text.emplace(bytes->begin(), bytes->end());
    }
    if (!text) {
        SDebug::LogWarning("text table \"" + path + extension + "\" is not in the bundle \"" + bundleName +
                           "\"; the bundle texts stay as they were");
        return;
    }
    LoadJson(*text, false, isClear, "text table \"" + path + extension + "\"");
}

void TextManager::LoadBundleTextFile(Enum bundleName, const std::string& path, const std::string& extension,
                                     bool isClear) {
    LoadBundleTextFile(std::string(bundleName.Name()), path, extension, isClear);
}

// False means the whole text was refused. Skipped elements do not count as failure, so true can
// still leave a cleared table empty.
bool TextManager::LoadJson(std::string_view json, bool isLocal, bool isClear, const std::string& source) {
    const Json j = ParseJson(json);
    // Must come before the clear, so that a broken file cannot wipe texts already loaded. An empty
    // array passes and, with isClear, empties the table.
    if (j.is_discarded() || !j.is_array()) {
        SDebug::LogWarning(source + " is not a JSON array; the texts stay as they were");
        return false;
    }
    Table& table = isLocal ? m_DicLocalText : m_DicBundleText;
    if (isClear) table.clear();
    table.reserve(table.size() + j.size());
    const std::string column = LocalizationSettings::ColumnKey(LocalizationSettings::GetCurrentLanguage());

    RecordIssues issues;
    ElementList notObject, noScript, noIndex, outOfRange, duplicates;
    // Tells a repeat inside this file from an id left by an earlier load, which is replaced
    // without a warning.
    std::unordered_set<int32_t> seen;  // ids this load stored
    seen.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& element = j[i];
        if (!element.is_object()) {
            notObject.Add(i);
            continue;
        }
        auto script = element.find("SCRIPT");
        // Tested before "INDEX", so an element lacking both is reported once, under "SCRIPT".
        if (script == element.end() || script->is_null()) {
            noScript.Add(i);
            continue;
        }
        // An unreadable "INDEX" keeps the marker; the skip warning below reports it.
        TextRow row;
        RecordIssues indexIssues;
        ReadRecord(row, element, indexIssues);
        if (row.INDEX == kNoIndex) {
            noIndex.Add(i);
            continue;
        }
        // Must precede the cast below: 4294967297 would otherwise wrap to 1 and replace the text
        // of id 1.
        if (row.INDEX < INT32_MIN || row.INDEX > INT32_MAX) {
            outOfRange.Add(i);
            continue;
        }
        // The column's text; a missing column (or a script that is not an object) is an empty text.
        std::string text;
        if (script->is_object()) {
            auto value = script->find(column);
            if (value != script->end()) {
                if (value->is_string())
                    text = value->get<std::string>();
                else if (!value->is_null())
                    issues.push_back({ElementField(i, ".SCRIPT." + column), "is not text"});
            }
        } else {
            issues.push_back({ElementField(i, ".SCRIPT"), "is not an object of texts by language"});
        }
        const auto id = static_cast<int32_t>(row.INDEX);
        // Lists the later element: the same id at elements 0 and 1 reports 1.
        if (!seen.insert(id).second) duplicates.Add(i);
        // Stored even when the text is empty, so in a load without isClear a missing column blanks
        // the earlier text of that id.
        table.insert_or_assign(id, std::move(text));
    }

    if (notObject.count) {
        SDebug::LogWarning(source + ": elements that are not objects are skipped (element " +
                           notObject.Text() + ")");
    }
    if (noScript.count) {
        SDebug::LogWarning(source + ": elements without \"SCRIPT\" are skipped (element " + noScript.Text() +
                           ")");
    }
    if (noIndex.count) {
        SDebug::LogWarning(source + ": elements without a number \"INDEX\" are skipped (element " +
                           noIndex.Text() + ")");
    }
    if (outOfRange.count) {
        SDebug::LogWarning(source + ": elements whose \"INDEX\" is not a 32-bit id are skipped (element " +
                           outOfRange.Text() + ")");
    }
    if (duplicates.count) {
        SDebug::LogWarning(source + ": ids given more than once keep their last text (element " +
                           duplicates.Text() + ")");
    }
    LogRecordIssues(source, "text", issues);
    return true;
}

void TextManager::DisposeObject() {
    // Lookups after this give the empty text until a table is loaded again.
    m_DicLocalText.clear();
    m_DicBundleText.clear();
}

}  // namespace Quillmoth
