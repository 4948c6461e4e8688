/*
 * Checks the game's content files without running the game and gathers what is wrong as a list of
 * findings, each naming a file, a folder and, where there is one, a record. Run sets the order:
 * tables and UI templates are read into members first, each episode is then checked against them,
 * and the cross-checks follow because they use what the episodes left behind, such as choice
 * groups asked and text codes needed. Files named by a content path are looked up through Find,
 * where the first content folder that has the file wins. Findings are added through Report, and a
 * broken file or row adds one and is passed over, so a single run covers as much as it can.
 */
#include "check/ContentCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "content/EpisodeWalk.h"
#include "platform/jsonerror.h"
#include "platform/markup.h"
#include "platform/utf8.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"
#include "presentation/UIBaseBackground.h"
#include "presentation/UICharacterSlot.h"

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

using kKIND = ContentFinding::kKIND;

// The table paths carry their extension, so they are looked up with an empty extension; the
// template paths below have none and are looked up with ".json".
constexpr const char* kDirectionPath = "Scripts/DIRECTION_SEQ.json";
constexpr const char* kSelectPath = "Scripts/SELECT.json";
constexpr const char* kLocalTextPath = "Scripts/STRING_LOCAL.json";
constexpr const char* kBundleTextPath = "Scripts/STRING_SERVER.json";
constexpr const char* kEpisodeFolder = "Scripts/Story";
constexpr const char* kSlotTemplatePath = "Prefabs/UI/Story/UICharacterSlot";
constexpr const char* kBackgroundTemplatePath = "Prefabs/UI/Story/UIBackground";
constexpr const char* kTemplateFolder = "Prefabs";
// The sound manager's root folders of music and effects, as start-up sets them.
constexpr const char* kMusicRoot = "Sounds/BGM/";
constexpr const char* kEffectRoot = "Sounds/SFX/";

// Pictures load as PNG (bundles) or PNG/JPEG (built-in resources); clips and sounds as the
// presentation layers try them.
const std::vector<std::string> kPictureExtensions{".png", ".jpg"};
const std::vector<std::string> kVideoExtensions{".mp4", ".webm", ".mkv", ".mov", ".avi", ".ogv"};
// Either extension will do for a file to be present, but the first one is the name a missing-sound
// finding shows, so music is reported as .ogg and effects as .wav. Changing the order changes the
// report.
const std::vector<std::string> kMusicExtensions{".ogg", ".wav"};
const std::vector<std::string> kEffectExtensions{".wav", ".ogg"};

std::string Text(int64_t value) {
    return std::to_string(value);
}

// Puts a name from content in quotation marks for a message. Bytes from 0x80 up pass unchanged, so
// UTF-8 names stay readable; a quotation mark inside the name is not escaped, so the result is for
// people to read, not for parsing.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += '?';  // a control byte would break the one-line report
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Why a name from content cannot be used as part of a path, or null when it can.
const char* UnsafeName(std::string_view name) {
    // The name must not be empty, since front() on an empty view is undefined. Callers test for an
    // empty name first.
    if (name.front() == '/') return "is an absolute path";
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') return "has a backslash";
        if (u < 0x20 || u == 0x7F) return "has a control character";
    }
    // Compares whole segments between slashes, so "a/../b" is refused while "a..b" passes. The
    // loop runs while start <= size so that the segment after the last slash is looked at too: for
    // "x/.." the second pass starts at 2 and finds "..".
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return "leaves the content folders (\"..\")";
        start = end + 1;
    }
    return nullptr;
}

// Where a JSON text stops being JSON, for the report: the parser's words, naming line and column.
std::string JsonError(const std::string& text) {
    // Falls back to a general sentence when the parser finds no error or gives no words, so the
    // finding never ends in an empty reason.
    const auto error = FindJsonError(text);
    return error && !error->message.empty() ? error->message : std::string("it is not valid JSON");
}

// Reads the whole file as bytes, with no newline translation. The output is only changed on
// success. An empty file succeeds with an empty text, because inserting nothing sets the fail bit
// on the string stream and not on the file stream.
bool ReadFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    out = s.str();
    return true;
}

// The place of list element `i` (from 0) as findings count it (from 1).
int Place(size_t i) {
    // The limit is applied before the cast, so a huge element number stays at INT32_MAX instead of
    // turning negative.
    return static_cast<int>(std::min<size_t>(i + 1, INT32_MAX));
}

bool HasIssue(const RecordIssues& issues, const std::string& field) {
    for (const RecordIssue& issue : issues) {
        if (issue.field == field) return true;
    }
    return false;
}

// A record's INDEX when it was read and numbers a record (above 0); 0 otherwise, so the finding
// names the record by its place.
int UsableIndex(int index, const RecordIssues& issues) {
    return index > 0 && !HasIssue(issues, "INDEX") ? index : 0;
}

// A text-table row's number, read by the record rules (a number or a decimal text).
struct TextRowIndex {
    // Held in 64 bits so that a number outside the int range is still seen as it stands, and
    // ReadTextTable can turn the row down instead of cutting the number to a wrong code.
    int64_t INDEX = INT64_MIN;  // INT64_MIN: none given
    QM_RECORD(TextRowIndex, INDEX)
};

// The line of a record in a language column.
const std::string& LineOf(const VNScriptData& s, size_t language) {
    // The column numbers follow the order of ContentCheck::Languages(), and the last column is the
    // default case. A language added or moved there must be added or moved here as well, or lines
    // get reported under the wrong language.
    switch (language) {
        case 0:
            return s.KOREAN;
        case 1:
            return s.ENGLISH;
        case 2:
            return s.SPANISH;
        default:
            return s.RUSSIAN;
    }
}

// The width of a PNG picture from its header; none when the file is not a PNG.
std::optional<int> PngWidth(const std::string& file) {
    // The 24 bytes are the 8-byte signature, the 4-byte length and 4-byte type of the first chunk,
    // then width and height of 4 bytes each. A shorter file fails the read and has no width.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head) ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // PNG stores numbers with the highest byte first: the bytes 00 00 07 80 give 7 * 256 + 128 =
    // 1920.
    const uint32_t w =
        (uint32_t{head[16]} << 24) | (uint32_t{head[17]} << 16) | (uint32_t{head[18]} << 8) | head[19];
    // Zero is not a legal PNG width, and the upper limit of 1048576 turns down damaged headers and
    // keeps the cast to int in range.
    if (w == 0 || w > 1u << 20) return std::nullopt;
    return static_cast<int>(w);
}

// The number of entries of a list field of the character slot's component in a template.
void FindSlotCounts(const Json& node, int& eyes, int& mouth, int& emotion, int depth = 0) {
    // Searches the JSON tree depth first and gives up on branches nested deeper than 64, so an
    // oddly nested template cannot exhaust the call stack. A template without the component leaves
    // the three counts as the caller passed them.
    if (depth > 64) return;
    if (node.is_object()) {
        auto type = node.find("type");
        if (type != node.end() && type->is_string() && *type == "UICharacterSlot") {
            // A list that is absent or not an array leaves its count alone. The limit of 64
            // matters because CheckAssets looks up one picture or sprite for each counted frame of
            // each character shown.
            auto count = [&](const char* key, int& out) {
                auto it = node.find(key);
                if (it != node.end() && it->is_array())
                    out = static_cast<int>(std::min<size_t>(it->size(), 64));
            };
            count("textureOfEyes", eyes);
            count("textureOfMouth", mouth);
            count("spritesOfEmotion", emotion);
            // Nothing below the slot component is searched, but sibling branches still are, so
            // with two slot components in one template the counts of the later one stand.
            return;
        }
        for (const auto& [k, v] : node.items())
            FindSlotCounts(v, eyes, mouth, emotion, depth + 1);
    } else if (node.is_array()) {
        for (const Json& v : node)
            FindSlotCounts(v, eyes, mouth, emotion, depth + 1);
    }
}

}  // namespace

// The names serve both as keys of a text row's SCRIPT object and as words in findings. Their order
// is the column order LineOf relies on.
const std::vector<std::string>& ContentCheck::Languages() {
    static const std::vector<std::string> languages{"KOREAN", "ENGLISH", "SPANISH", "RUSSIAN"};
    return languages;
}

// Builds one loader for each folder, in the same order, so that an index into m_Folders also picks
// its loader. An empty folder name means the current directory to the loader, while findings keep
// the name as it was given.
ContentCheck::ContentCheck(std::vector<std::string> folders) : m_Folders(std::move(folders)) {
    m_Loaders.reserve(m_Folders.size());
    for (const std::string& folder : m_Folders)
        m_Loaders.emplace_back(folder.empty() ? std::string(".") : folder);
}

// ==== files ==========================================================================================

std::optional<ContentCheck::Located> ContentCheck::Find(std::string_view path,
                                                        const std::vector<std::string>& extensions) const {
    // Folder by folder, so the finding can name the folder that holds the file.
    for (size_t i = 0; i < m_Folders.size(); ++i) {
        // All extensions are tried in one folder before the next folder is asked, so a .jpg in the
        // first folder wins over a .png in the second.
        std::string file = m_Loaders[i].Resolve(path, extensions);
        if (!file.empty()) return Located{m_Folders[i], std::move(file)};
    }
    return std::nullopt;
}

// Answers whether any folder has the file and remembers both yes and no, since episodes ask for
// the same pictures and sounds again and again.
bool ContentCheck::Exists(std::string_view path, const std::vector<std::string>& extensions) {
    // The key joins the path and the extension list, as in "Sounds/BGM/bgm_shop|.ogg,.wav,". With
    // the path alone, a question about .mp4 could be answered with the result of an earlier
    // question about other extensions.
    std::string key(path);
    key += '|';
    for (const std::string& e : extensions)
        key += e + ",";
    auto it = m_ExistsCache.find(key);
    if (it != m_ExistsCache.end()) return it->second;
    const bool found = Find(path, extensions).has_value();
    m_ExistsCache.emplace(std::move(key), found);
    return found;
}

// The one place where findings are added. Callers may pass both a record number and a place in the
// list without deciding which of them counts.
void ContentCheck::Report(const std::string& file, const std::string& folder, int index, kKIND kind,
                          std::string message, int position) {
    ContentFinding f;
    f.file = file;
    f.folder = folder;
    f.index = index;
    // A record number above 0 is enough to find the record, so the place is dropped; it is kept
    // only when the number is 0 or negative.
    f.position = index > 0 ? 0 : position;
    f.kind = kind;
    f.message = std::move(message);
    m_Findings.push_back(std::move(f));
}

// Finds, reads and parses a file that must hold a JSON array. Each failure adds one BadFile
// finding and returns nothing, except that an optional file may be missing in silence. An optional
// file that exists but is broken is still reported. `where` is filled once the file is found, even
// if a later step fails.
std::optional<Json> ContentCheck::ReadList(const std::string& path, bool required, Located& where) {
    std::optional<Located> found = Find(path, {""});
    if (!found) {
        if (required) Report(path, "", 0, kKIND::BadFile, "is missing from the content folders");
        return std::nullopt;
    }
    where = *found;
    std::string text;
    if (!ReadFile(found->file, text)) {
        Report(path, found->folder, 0, kKIND::BadFile, "cannot be read");
        return std::nullopt;
    }
    // Tested before parsing so that a blank file is called empty instead of being reported with a
    // JSON syntax error at its first character.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        Report(path, found->folder, 0, kKIND::BadFile, "is empty");
        return std::nullopt;
    }
    // A parse failure comes back as a discarded value, which has to be tested before the value's
    // type is asked.
    Json j = ParseJson(text);
    if (j.is_discarded()) {
        Report(path, found->folder, 0, kKIND::BadFile, "is not JSON: " + JsonError(text));
        return std::nullopt;
    }
    if (!j.is_array()) {
        Report(path, found->folder, 0, kKIND::BadFile, "is not a list of records (a JSON array)");
        return std::nullopt;
    }
    return j;
}

// ==== run ============================================================================================

std::vector<ContentFinding> ContentCheck::Run() {
    // The readers below append to these members, so what an earlier run gathered must go first or
    // it would be counted and reported twice.
    m_Findings.clear();
    m_Summary = {};
    m_Directions.clear();
    m_Options.clear();
    m_TextTables.clear();
    m_EpisodesRead.clear();
    m_GroupsAsked.clear();
    m_NeededTexts.clear();
    m_EpisodeGroups.clear();
    m_BackgroundWidths.clear();
    m_StretchBackgrounds.clear();
    // The templates come before the episodes because they give the frame counts CheckAssets uses
    // and the stretch list BackgroundWidth uses.
    ReadSlotTemplate();
    ReadBackgroundTemplate();
    // Must come before EpisodeNames and CheckEpisode: the directions name episodes in sub-folders
    // and tell which episode is a prologue. The options are likewise needed by the walk through
    // each episode.
    ReadDirections();
    ReadOptions();
    // The local table is required, so its absence is a finding; the bundle table may be absent,
    // and then nothing is checked against it.
    ReadTextTable(kLocalTextPath, true);
    ReadTextTable(kBundleTextPath, false);
    for (const std::string& name : EpisodeNames())
        CheckEpisode(name);
    // CheckDirections adds the codes of the episode names to the needed texts, so it has to run
    // before CheckTexts, which looks them up. CheckOptions needs the choice groups gathered from
    // the episodes.
    CheckDirections();
    CheckOptions();
    CheckTexts();
    CheckTemplates();
    CheckGameSounds();
    // Needs the text tables and the choice groups of each episode, so it too comes after the
    // episodes.
    CheckTables();
    return m_Findings;
}

// ==== tables =========================================================================================

void ContentCheck::ReadDirections() {
    Located where;
    std::optional<Json> list = ReadList(kDirectionPath, true, where);
    if (!list) return;
    // Set only when the list could be read. CheckDirections uses it inside its loop over the rows,
    // which is empty otherwise.
    m_DirectionFile = kDirectionPath;
    m_DirectionFolder = where.folder;
    std::set<int> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& element = (*list)[i];
        if (!element.is_object()) {
            Report(kDirectionPath, where.folder, 0, kKIND::BadField, "is not a row object; the game skips it",
                   Place(i));
            continue;
        }
        DirectionData row;
        RecordIssues issues;
        ReadRecord(row, element, issues);
        // A row with bad fields is reported field by field and still kept, so its other fields
        // take part in the later checks.
        for (const RecordIssue& issue : issues) {
            Report(kDirectionPath, where.folder, UsableIndex(row.INDEX, issues), kKIND::BadField,
                   issue.field + " " + issue.problem, Place(i));
        }
        // insert() says whether the number was new, so the second and each further row with the
        // same INDEX gets a finding, and the first row gets none.
        if (!seen.insert(row.INDEX).second) {
            Report(kDirectionPath, where.folder, row.INDEX, kKIND::IndexDuplicate,
                   "direction INDEX " + Text(row.INDEX) +
                       " is used by more than one row; lookups find the first");
        }
        // Duplicates are kept as well, so the episode file each of them names is still looked up
        // by CheckDirections.
        m_Directions.push_back(std::move(row));
    }
    // Counts the rows that were read, which leaves out elements that are not objects.
    m_Summary.directions = static_cast<int>(m_Directions.size());
}

void ContentCheck::ReadOptions() {
    Located where;
    std::optional<Json> list = ReadList(kSelectPath, true, where);
    if (!list) return;
    m_OptionFile = kSelectPath;
    m_OptionFolder = where.folder;
    std::set<int> seen;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& element = (*list)[i];
        if (!element.is_object()) {
            Report(kSelectPath, where.folder, 0, kKIND::BadField, "is not a row object; the game skips it",
                   Place(i));
            continue;
        }
        VNSelectData row;
        RecordIssues issues;
        ReadRecord(row, element, issues);
        for (const RecordIssue& issue : issues) {
            // When the number itself is what could not be read, 0 is passed so that Report names
            // the row by its place in the list.
            const bool badNumber = issue.field == "SELECT_INDEX";
            Report(kSelectPath, where.folder, badNumber ? 0 : row.SELECT_INDEX, kKIND::BadField,
                   issue.field + " " + issue.problem, Place(i));
        }
        if (!seen.insert(row.SELECT_INDEX).second) {
            Report(kSelectPath, where.folder, row.SELECT_INDEX, kKIND::IndexDuplicate,
                   "SELECT_INDEX " + Text(row.SELECT_INDEX) +
                       " is used by more than one option; taken options are kept by this number");
        }
        // GROUP_CODE 0 in a record means that it asks nothing, so an option in group 0 can never
        // be offered. CheckOptions passes over such options because they are reported here.
        if (row.GROUP_CODE == 0) {
            Report(kSelectPath, where.folder, row.SELECT_INDEX, kKIND::BadField,
                   "option has GROUP_CODE 0, which no record can ask");
        }
        m_Options.push_back(std::move(row));
    }
    m_Summary.options = static_cast<int>(m_Options.size());
}

// Reads one text table into a map from text code to its texts by language. Rows without a usable
// number or without a SCRIPT object are reported and dropped. A table that cannot be read adds
// nothing to m_TextTables, so the later checks do not report each of its texts as missing on top
// of that.
void ContentCheck::ReadTextTable(const std::string& path, bool required) {
    Located where;
    std::optional<Json> list = ReadList(path, required, where);
    if (!list) return;
    TextTable table;
    table.file = path;
    table.folder = where.folder;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& element = (*list)[i];
        if (!element.is_object()) {
            Report(path, where.folder, 0, kKIND::BadField, "is not a row object; the game skips it",
                   Place(i));
            continue;
        }
        TextRowIndex number;
        RecordIssues issues;
        ReadRecord(number, element, issues);
        // Codes are ints in the rest of the checks. A number such as 3000000000 is above INT32_MAX
        // (2147483647) and would become a different code if it were cast, so the row is skipped.
        if (number.INDEX == INT64_MIN || number.INDEX < INT32_MIN || number.INDEX > INT32_MAX) {
            Report(path, where.folder, 0, kKIND::BadField,
                   "has no usable INDEX (a whole number); the game skips it", Place(i));
            continue;
        }
        const int id = static_cast<int>(number.INDEX);
        auto script = element.find("SCRIPT");
        if (script == element.end() || script->is_null()) {
            Report(path, where.folder, id, kKIND::BadField,
                   "text " + Text(id) + " has no SCRIPT; the game skips it");
            continue;
        }
        if (!script->is_object()) {
            Report(path, where.folder, id, kKIND::BadField,
                   "text " + Text(id) + ": SCRIPT is not an object of texts by language");
            continue;
        }
        // The first usable row keeps the code. This test comes after the SCRIPT tests, so a row
        // dropped for its SCRIPT does not make a later good row with the same number a duplicate.
        if (table.rows.count(id)) {
            Report(path, where.folder, id, kKIND::IndexDuplicate,
                   "text " + Text(id) + " appears more than once");
            continue;
        }
        // The entry is made before any language is read, so a row whose languages are all unusable
        // still counts as present and CheckTexts does not report it a second time as missing.
        std::map<std::string, std::string>& row = table.rows[id];
        for (const std::string& language : Languages()) {
            auto it = script->find(language);
            if (it == script->end() || it->is_null()) {
                Report(path, where.folder, id, kKIND::MissingText,
                       "text " + Text(id) + " has no " + language + " text");
            } else if (!it->is_string()) {
                Report(path, where.folder, id, kKIND::BadField,
                       "text " + Text(id) + ": SCRIPT." + language + " is not a text");
            } else if (it->get_ref<const std::string&>().empty()) {
                Report(path, where.folder, id, kKIND::MissingText,
                       "text " + Text(id) + " has an empty " + language + " text");
            } else {
                // Only a text that is a string and not empty is stored. A language absent from the
                // row therefore means that it was reported here, and CheckTables counts on that
                // absence.
                row[language] = it->get<std::string>();
            }
        }
    }
    // Added up and not assigned, because this method runs once for each text table.
    m_Summary.texts += static_cast<int>(table.rows.size());
    m_TextTables.push_back(std::move(table));
}

// Takes the numbers of eye, mouth and emotion frames from the character slot's template. If the
// template is missing or is not JSON, nothing is reported here and the counts keep the values they
// had.
void ContentCheck::ReadSlotTemplate() {
    std::optional<Located> found = Find(kSlotTemplatePath, {".json"});
    std::string text;
    if (!found || !ReadFile(found->file, text)) return;
    const Json j = ParseJson(text);
    if (!j.is_discarded()) FindSlotCounts(j, m_EyeFrames, m_MouthFrames, m_EmotionFrames);
}

// Collects the names of the backgrounds that the layer stretches to its own width. Only components
// on the template's root node are looked at. Without a readable template the list stays empty and
// backgrounds are judged by their own width.
void ContentCheck::ReadBackgroundTemplate() {
    std::optional<Located> found = Find(kBackgroundTemplatePath, {".json"});
    std::string text;
    if (!found || !ReadFile(found->file, text)) return;
    const Json j = ParseJson(text);
    if (!j.is_object()) return;
    auto components = j.find("components");
    if (components == j.end() || !components->is_array()) return;
    for (const Json& c : *components) {
        if (!c.is_object() || c.value("type", std::string()) != "UIBackground") continue;
        auto list = c.find("stretchTextures");
        if (list == c.end() || !list->is_array()) continue;
        for (const Json& name : *list) {
            if (name.is_string()) m_StretchBackgrounds.insert(name.get<std::string>());
        }
    }
}

// Returns the sprite names of an atlas from the cache, reading the atlas on first use. No value
// means the atlas is missing or unreadable, while an empty set means it is there but holds no
// sprites; CheckAssets reports the two differently.
const std::optional<std::set<std::string>>& ContentCheck::AtlasSprites(const std::string& atlasName) {
    auto it = m_Atlases.find(atlasName);
    if (it != m_Atlases.end()) return it->second;
    std::optional<std::set<std::string>> sprites;
    std::optional<Located> found = Find(SpriteManager::AtlasPath(atlasName), {".json", ".asset"});
    std::string text;
    if (found && ReadFile(found->file, text)) {
        const Json j = ParseJson(text);
        if (j.is_object()) {
            // The set is made as soon as the file proves to be an object, so an atlas without a
            // sprite list counts as present and empty.
            sprites.emplace();
            auto list = j.find("sprites");
            if (list != j.end() && list->is_object()) {
                for (const auto& [name, value] : list->items())
                    sprites->insert(name);
            }
        }
    }
    // A failed read is stored too, so a missing atlas is looked for once and not again for each
    // record that needs it.
    return m_Atlases.emplace(atlasName, std::move(sprites)).first->second;
}

// ==== episodes =======================================================================================

std::vector<std::string> ContentCheck::EpisodeNames() const {
    // A set, because the same episode may lie in several folders or be found both on disk and
    // through a direction. It also gives the names in sorted order, so the report does not depend
    // on the order in which the system lists a directory.
    std::set<std::string> names;
    for (const std::string& folder : m_Folders) {
        std::error_code ec;
        // The error-code form does not throw when a content folder has no story folder; such a
        // folder is passed over. The listing does not go into sub-folders.
        fs::directory_iterator it(fs::path(folder) / kEpisodeFolder, ec);
        if (ec) continue;
        for (const fs::directory_entry& entry : it) {
            std::error_code fileError;
            if (!entry.is_regular_file(fileError) || entry.path().extension() != ".json") continue;
            names.insert(entry.path().stem().string());
        }
    }
    // Episodes a direction names in a sub-folder are read too.
    for (const DirectionData& d : m_Directions) {
        // The empty test must come first, since UnsafeName reads the first character. A name that
        // could lead out of the content folders is not opened here; CheckDirections reports it.
        if (!d.DIRECTION_FILE.empty() && !UnsafeName(d.DIRECTION_FILE) &&
            Find(std::string(kEpisodeFolder) + "/" + d.DIRECTION_FILE, {".json"})) {
            names.insert(d.DIRECTION_FILE);
        }
    }
    return {names.begin(), names.end()};
}

// Reads one episode and runs the checks on it: numbering, the paths a player can take, then
// pictures and sounds, pans and lines. On the way it adds to the shared sets of choice groups and
// needed texts that the cross-checks use afterwards.
void ContentCheck::CheckEpisode(const std::string& name) {
    Episode episode;
    episode.name = name;
    episode.file = std::string(kEpisodeFolder) + "/" + name + ".json";
    Located where;
    std::optional<Json> list = ReadList(episode.file, true, where);
    // Noted even when the list could not be read, so the set tells which episodes were tried, not
    // which were good.
    m_EpisodesRead.insert(name);
    if (!list) return;
    episode.folder = where.folder;
    // Marks where this episode's findings begin, so the sort at the end leaves the findings of
    // earlier files where they are.
    const size_t firstFinding = m_Findings.size();

    ReadRecords(episode, *list);
    ++m_Summary.episodes;
    m_Summary.records += static_cast<int>(episode.records.size());
    for (const VNStoryData& r : episode.records) {
        if (r.SELECT.GROUP_CODE != 0) m_GroupsAsked.insert(r.SELECT.GROUP_CODE);
    }
    {
        // The choice groups in record order, each once (what EPISODE_SELECT lists).
        std::vector<std::pair<int, int>> asked;
        for (const VNStoryData& r : episode.records) {
            if (r.SELECT.GROUP_CODE != 0) asked.emplace_back(r.INDEX, r.SELECT.GROUP_CODE);
        }
        // The file may hold its records out of order, so they are put in INDEX order first. If
        // record 5 asks group 20, record 2 asks group 10 and record 9 asks group 20, the groups
        // come out as 10, 20.
        std::stable_sort(asked.begin(), asked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The lookup creates the entry, so an episode that asks nothing is listed with no groups
        // instead of being absent.
        std::vector<int>& groups = m_EpisodeGroups[name];
        for (const auto& [index, code] : asked) {
            if (std::find(groups.begin(), groups.end(), code) == groups.end()) groups.push_back(code);
        }
    }
    CheckNumbering(episode);

    // A prologue goes on past its Prologue marker when played from the content bundle.
    bool prologue = false;
    // The first direction that names this episode decides its type; later ones with the same file
    // are not looked at.
    for (const DirectionData& d : m_Directions) {
        if (d.DIRECTION_FILE == name) {
            prologue = d.TYPE == DirectionData::kTYPE::Prologue;
            break;
        }
    }
    EpisodeWalk walk(episode.records, m_Options, prologue);
    // The walk knows record numbers but no file, so its findings are given the episode's file and
    // folder here. It must have run before Reached, IsCaption and Captions are asked.
    for (ContentFinding& f : walk.Run())
        Report(episode.file, episode.folder, f.index, f.kind, std::move(f.message));

    // Records no path reaches, in runs of consecutive numbers (captions are not played).
    std::set<int> numbers;
    // Sorted and without repeats, so that runs can be told by comparing neighbours. Records
    // without a usable number are left out.
    for (const VNStoryData& r : episode.records) {
        if (r.INDEX > 0) numbers.insert(r.INDEX);
    }
    auto unreached = [&](int index) { return !walk.Reached().count(index) && !walk.IsCaption(index); };
    for (auto it = numbers.begin(); it != numbers.end();) {
        if (!unreached(*it)) {
            ++it;
            continue;
        }
        // Extends the run while the next number follows directly and is unreached too. With 5, 6,
        // 7 and 9 unreached this gives "records 5 to 7" and "record 9" as two findings, because 9
        // is not 7 + 1.
        const int first = *it;
        int last = first;
        for (++it; it != numbers.end() && *it == last + 1 && unreached(*it); ++it)
            last = *it;
        Report(episode.file, episode.folder, first, kKIND::Unreachable,
               (first == last ? "record " + Text(first) + " is"
                              : "records " + Text(first) + " to " + Text(last) + " are") +
                   " reached by no path from record 1");
    }

    CheckAssets(episode);
    CheckLooks(episode);
    CheckLines(episode, walk.Captions());
    // The episode's findings in record order, so a writer reads the file top to bottom.
    std::stable_sort(m_Findings.begin() + static_cast<std::ptrdiff_t>(firstFinding), m_Findings.end(),
                     [](const ContentFinding& a, const ContentFinding& b) { return a.index < b.index; });
}

// Turns the JSON elements into records and reports fields that do not fit. Elements that are not
// objects are left out, and a record with bad fields is kept.
void ContentCheck::ReadRecords(Episode& episode, const Json& list) {
    // "CHARACTER" and "ILLUST" are one object each in the file, as the episode reader takes them.
    const RecordReadOptions rules{.oneObjectAsList = true};
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& element = list[i];
        if (!element.is_object()) {
            Report(episode.file, episode.folder, 0, kKIND::BadField,
                   "is not a record object; the game skips it", Place(i));
            continue;
        }
        VNStoryData record;
        RecordIssues issues;
        ReadRecord(record, element, issues, rules);
        const int index = UsableIndex(record.INDEX, issues);
        for (const RecordIssue& issue : issues) {
            Report(episode.file, episode.folder, index, kKIND::BadField, issue.field + " " + issue.problem,
                   Place(i));
        }
        // A number that could not be read is already among the issues above, so only one that was
        // read and is below 1 is reported here.
        if (record.INDEX <= 0 && !HasIssue(issues, "INDEX")) {
            Report(episode.file, episode.folder, 0, kKIND::BadField,
                   "has INDEX " + Text(record.INDEX) + "; records are numbered from 1", Place(i));
        }
        // A record without a usable number stays in the list, so its pictures, sounds and lines
        // are still checked; CheckNumbering and the unreached runs pass over it.
        episode.records.push_back(std::move(record));
    }
}

// Counts how often each number is used, then goes through the numbers in rising order. For 1, 2,
// 2, 5 it reports that 2 is used by 2 records and, on reaching 5, that 3 to 4 are missing and the
// episode ends after record 2.
void ContentCheck::CheckNumbering(const Episode& episode) {
    std::map<int, int> count;
    for (const VNStoryData& r : episode.records) {
        if (r.INDEX > 0) ++count[r.INDEX];
    }
    // Starting from 0 makes record 1 the expected first one. If the lowest number is 3, the
    // finding says that 1 to 2 are missing and the episode has nothing to start with.
    int previous = 0;
    for (const auto& [index, n] : count) {
        if (n > 1) {
            Report(episode.file, episode.folder, index, kKIND::IndexDuplicate,
                   "INDEX " + Text(index) + " is used by " + Text(n) +
                       " records; the player only shows the first");
        }
        if (index > previous + 1) {
            const std::string missing =
                index - 1 == previous + 1
                    ? "INDEX " + Text(previous + 1) + " is missing"
                    : "INDEX " + Text(previous + 1) + " to " + Text(index - 1) + " are missing";
            // Filed under the first missing number, which places the finding between the records
            // on both sides of the gap once the findings are sorted.
            Report(episode.file, episode.folder, previous + 1, kKIND::IndexGap,
                   missing + (previous == 0 ? "; the episode has nothing to start with"
                                            : "; the episode ends after record " + Text(previous)));
        }
        previous = index;
    }
}

// Collects missing things for one episode so that each is reported once. The first miss of a key
// makes the entry with its record and message; later misses with the same key only raise its
// count. The map holds positions in the vector, not pointers, because the vector moves its
// elements as it grows.
void ContentCheck::NeedAsset(std::vector<MissingAsset>& assets, std::map<std::string, size_t>& byKey,
                             kKIND kind, int index, const std::string& key, bool present,
                             std::string message) {
    if (present) return;
    auto it = byKey.find(key);
    if (it != byKey.end()) {
        ++assets[it->second].moreUses;
        return;
    }
    byKey.emplace(key, assets.size());
    assets.push_back(MissingAsset{kind, index, 0, std::move(message)});
}

// Looks up the pictures, clips and sounds each record needs. The lambdas share one list of missing
// things, which becomes findings only at the end, when it is known how often each was needed.
// Names that cannot be used in a path are reported at once and never looked up.
void ContentCheck::CheckAssets(const Episode& episode) {
    std::vector<MissingAsset> assets;
    std::map<std::string, size_t> byKey;
    // A named picture at `path`: reported as `what` when no folder has it.
    auto picture = [&](int index, const std::string& what, const std::string& name, const std::string& path) {
        if (const char* why = UnsafeName(name)) {
            Report(episode.file, episode.folder, index, kKIND::BadField,
                   what + " name " + Quote(name) + " " + why);
            return;
        }
        NeedAsset(assets, byKey, kKIND::MissingPicture, index, path, Exists(path, kPictureExtensions),
                  what + " " + Quote(name) + " is missing (" + path + ".png)");
    };
    // Where the game finds a sound name: a bundle takes it under the root ("bgm_shop" is
    // Sounds/BGM/bgm_shop); built-in music may name the whole path, which the sound manager
    // shortens to the name; a built-in story effect is the resource the name itself is the path of
    // ("Sounds/SFX/sfx_bell"). The sound is there when one of these places has it.
    auto sound = [&](int index, const std::string& what, const std::string& name, const std::string& root,
                     const std::vector<std::string>& extensions, bool effect) {
        if (name.empty() || name == "1") return;  // no change, or a fade-out of the one playing
        if (const char* why = UnsafeName(name)) {
            Report(episode.file, episode.folder, index, kKIND::BadField,
                   what + " name " + Quote(name) + " " + why);
            return;
        }
        std::vector<std::string> places;
        if (effect) {
            places = {root + name, name};
        } else {
            places = {name.starts_with(root) ? name : root + name};
        }
        bool present = false;
        for (const std::string& p : places)
            present = present || Exists(p, extensions);
        NeedAsset(assets, byKey, kKIND::MissingSound, index, "sound:" + name, present,
                  what + " " + Quote(name) + " is missing (" + (name.starts_with(root) ? name : root + name) +
                      extensions.front() + ")");
    };
    // Sprites of one atlas that show one thing: reported together when any is missing.
    auto sprites = [&](int index, const std::string& atlas, const std::vector<std::string>& names,
                       const std::string& what) {
        // Without the atlas no sprite can be judged, so all uses of it fall under one key and give
        // one finding instead of one for each emotion.
        const std::optional<std::set<std::string>>& inAtlas = AtlasSprites(atlas);
        if (!inAtlas) {
            NeedAsset(assets, byKey, kKIND::MissingPicture, index, "atlas:" + atlas, false,
                      "atlas " + Quote(atlas) + " (" + SpriteManager::AtlasPath(atlas) +
                          ".json) is missing; " + what + " cannot be shown");
            return;
        }
        // Gathers the lacking sprites into one text, so an emotion with three missing frames gives
        // one finding that names all three. An empty text means nothing is missing, and it is
        // passed on as "present".
        std::string missing;
        for (const std::string& name : names) {
            if (!inAtlas->count(name)) missing += (missing.empty() ? "" : ", ") + Quote(name);
        }
        NeedAsset(assets, byKey, kKIND::MissingPicture, index, "atlas:" + atlas + ":" + what, missing.empty(),
                  what + ": the atlas " + Quote(atlas) + " lacks " + missing);
    };

    for (const VNStoryData& r : episode.records) {
        const int at = r.INDEX;
        if (!r.BG.IMAGE_NAME.empty()) {
            picture(at, "background", r.BG.IMAGE_NAME, SpriteManager::BackgroundPath(r.BG.IMAGE_NAME));
        }
        for (const VNCharacterData& c : r.CHARACTER) {
            const std::string folder = SpriteManager::CharacterFolder(c.CODE);
            const std::string who = "character " + Text(c.CODE);
            // The folder may be in any of the content folders. If none has it, one finding stands
            // for the whole character, and the checks of body, face and frames are skipped because
            // they would all fail for the same reason.
            bool anyFolder = false;
            for (const std::string& f : m_Folders) {
                std::error_code ec;
                anyFolder = anyFolder || fs::is_directory(fs::path(f) / folder, ec);
            }
            if (!anyFolder) {
                NeedAsset(assets, byKey, kKIND::MissingPicture, at, folder, false,
                          who + " has no pictures (no folder " + folder + ")");
                continue;
            }
            auto part = [&](const char* prefix, int number, const char* what) {
                const std::string path = SpriteManager::CharacterImagePath(c.CODE, prefix, number);
                NeedAsset(assets, byKey, kKIND::MissingPicture, at, path, Exists(path, kPictureExtensions),
                          who + " " + what + " " + Text(number) + " is missing (" + path + ".png)");
            };
            part(UIBaseCharacterSlot::kIMAGE_BODY_NAME, c.BODY, "body");
            // Face 0 without a picture keeps the plain body; any other face is painted into it.
            if (c.FACE != 0) part(UIBaseCharacterSlot::kIMAGE_FACE_NAME, c.FACE, "face");
            // Eye frames are asked for only with faces up to this limit; a face with a higher
            // number needs none. Frames are numbered from 1, and a count of 0 asks for nothing.
            if (c.FACE <= UICharacterSlot::kEYE_ANIMATION_MAX_FACE_INDEX) {
                for (int k = 1; k <= m_EyeFrames; ++k)
                    part(UIBaseCharacterSlot::kIMAGE_EYES_NAME, k, "eye frame");
            }
            for (int k = 1; k <= m_MouthFrames; ++k)
                part(UIBaseCharacterSlot::kIMAGE_MOUTH_NAME, k, "mouth frame");
            // Emotion 0 means that none is shown. Otherwise the frames from 1 to the template's
            // count must all be sprites of the emotion atlas.
            if (c.EMOTION != 0) {
                std::vector<std::string> frames;
                for (int k = 1; k <= m_EmotionFrames; ++k)
                    frames.push_back(SpriteManager::EmotionSpriteName(c.EMOTION, k));
                sprites(at, std::string(EnumName(SpriteManager::kATLAS::Emotion)), frames,
                        "emotion " + Text(c.EMOTION));
            }
        }
        if (r.SCRIPT.FACE_CHIP != 0) {
            // Built-in resources show the picture; bundles take the sprite of the face-chip atlas.
            const int n = r.SCRIPT.FACE_CHIP;
            const std::string path = SpriteManager::FaceChipPicturePath(n);
            // The atlas is asked only when the single picture is absent, and the face chip is
            // missing only when both places lack it.
            bool present = Exists(path, kPictureExtensions);
            if (!present) {
                const std::optional<std::set<std::string>>& chips =
                    AtlasSprites(SpriteManager::kFACE_CHIP_ATLAS_NAME);
                present = chips && chips->count(SpriteManager::FaceChipSpriteName(n));
            }
            NeedAsset(assets, byKey, kKIND::MissingPicture, at, path, present,
                      "face chip " + Text(n) + " is missing (" + path + ".png, or sprite " +
                          Quote(SpriteManager::FaceChipSpriteName(n)) + " of the atlas " +
                          Quote(SpriteManager::kFACE_CHIP_ATLAS_NAME) + ")");
        }
        for (const VNIllustData& il : r.ILLUST) {
            if (il.IMAGE_NAME.empty()) continue;
            // A clip is present when either place has it. The built-in place accepts any of the
            // video extensions, the bundle's place only .mp4.
            if (il.TYPE == VNIllustData::kTYPE::Video) {
                if (const char* why = UnsafeName(il.IMAGE_NAME)) {
                    Report(episode.file, episode.folder, at, kKIND::BadField,
                           "video name " + Quote(il.IMAGE_NAME) + " " + why);
                    continue;
                }
                // The built-in clip, or the bundle's clip beside the illustrations.
                const std::string builtIn = SpriteManager::VideoPath(il.IMAGE_NAME, true);
                const std::string bundled = SpriteManager::VideoPath(il.IMAGE_NAME, false);
                NeedAsset(assets, byKey, kKIND::MissingClip, at, builtIn,
                          Exists(builtIn, kVideoExtensions) || Exists(bundled, {".mp4"}),
                          "video " + Quote(il.IMAGE_NAME) + " is missing (" + builtIn + ".mp4 or " + bundled +
                              ".mp4)");
            } else {
                picture(at, il.TYPE == VNIllustData::kTYPE::CutScene ? "cut-scene" : "illustration",
                        il.IMAGE_NAME, SpriteManager::IllustPath(il.IMAGE_NAME));
            }
        }
        if (!r.SCREEN_EFFECT.IMAGE_NAME.empty()) {
            picture(at, "screen-effect picture", r.SCREEN_EFFECT.IMAGE_NAME,
                    SpriteManager::ScreenEffectPath(r.SCREEN_EFFECT.IMAGE_NAME));
        }
        sound(at, "music", r.SOUND.BGM, kMusicRoot, kMusicExtensions, false);
        sound(at, "sound effect", r.SOUND.SFX, kEffectRoot, kEffectExtensions, true);
    }

    // Files each missing thing under the first record that needed it. A picture missing in records
    // 4, 9 and 12 gives one finding at record 4 that ends in "(also needed by 2 more records)".
    for (const MissingAsset& a : assets) {
        std::string message = a.message;
        if (a.moreUses > 0) {
            message +=
                " (also needed by " + Text(a.moreUses) + " more record" + (a.moreUses == 1 ? ")" : "s)");
        }
        Report(episode.file, episode.folder, a.firstIndex, a.kind, std::move(message));
    }
}

// Gives the width a background is shown at, or none when the name cannot be used, no folder has a
// PNG of it, or its header cannot be read. The result is remembered either way. A background that
// exists only as a JPEG has no width here, so its pans are not judged.
std::optional<float> ContentCheck::BackgroundWidth(const std::string& name) {
    auto it = m_BackgroundWidths.find(name);
    if (it != m_BackgroundWidths.end()) return it->second;
    std::optional<float> width;
    if (!UnsafeName(name)) {
        if (std::optional<Located> found = Find(SpriteManager::BackgroundPath(name), {".png"})) {
            if (std::optional<int> w = PngWidth(found->file)) {
                width = static_cast<float>(*w);
                // A picture on the layer's stretch list is shown at least the layer's width.
                if (m_StretchBackgrounds.count(name))
                    width = std::max(*width, static_cast<float>(UIBaseBackground::kIMAGE_MIN_WIDTH));
            }
        }
    }
    return m_BackgroundWidths.emplace(name, width).first->second;
}

// Finds backgrounds too narrow for the pan a record asks for, which would leave an empty strip at
// a screen edge. Records are taken in the order of the file, carrying the last named background
// along.
void ContentCheck::CheckLooks(const Episode& episode) {
    using kEFFECT = VNBackgroundData::kEFFECT;
    const float screen = UIBaseBackground::kLOOK_SCREEN_WIDTH;
    std::string shown;  // the background on screen: a record without a name keeps the last one
    std::set<std::string> warned;
    for (const VNStoryData& r : episode.records) {
        if (!r.BG.IMAGE_NAME.empty()) shown = r.BG.IMAGE_NAME;
        const kEFFECT effect = r.BG.EFFECT;
        if (effect != kEFFECT::LookLeft && effect != kEFFECT::LookRight && effect != kEFFECT::LookAround)
            continue;
        // Each pair of background and effect is reported once in an episode, at the first record
        // that shows the problem. With no background named so far there is nothing to measure.
        if (shown.empty() || warned.count(shown + "|" + std::string(EnumName(effect)))) continue;
        const std::optional<float> width = BackgroundWidth(shown);
        if (!width) continue;  // a missing picture is reported as such
        // Half the screen less what the picture still covers on the side it moves away from. On a
        // screen of 1000 units, a picture 1600 wide moved by 400 leaves 500 - (800 - 400) = 100
        // units bare. One 2000 wide moved by 500 leaves 500 - (1000 - 500) = 0, which is why the
        // message asks for twice the screen's width.
        const float uncovered = screen * 0.5f - (*width * 0.5f - UIBaseBackground::LookOffsetFor(*width));
        if (uncovered <= 0.0f) continue;
        warned.insert(shown + "|" + std::string(EnumName(effect)));
        // snprintf keeps within the buffer and ends the text with a null, so a very long
        // background name only cuts the message short.
        char text[320];
        std::snprintf(text, sizeof text,
                      "%s pans the background %s (%.0f wide) by a quarter of its width, so %.0f units at "
                      "the screen's %s show no picture; draw it at least %.0f wide",
                      std::string(EnumName(effect)).c_str(), Quote(shown).c_str(), *width, uncovered,
                      effect == kEFFECT::LookLeft    ? "left edge"
                      : effect == kEFFECT::LookRight ? "right edge"
                                                     : "left and right edges",
                      screen * 2.0f);
        Report(episode.file, episode.folder, r.INDEX, kKIND::LookEdge, text);
    }
}

// Reports languages in which a record has no line, and notes the speaker names it needs for
// CheckTexts. A record with lines in KOREAN and ENGLISH only gives two findings, one for SPANISH
// and one for RUSSIAN.
void ContentCheck::CheckLines(const Episode& episode, const std::set<int>& captions) {
    const std::vector<std::string>& languages = Languages();
    for (const VNStoryData& r : episode.records) {
        const VNScriptData& s = r.SCRIPT;
        const bool caption = captions.count(r.INDEX) != 0;
        bool anyLine = false;
        for (size_t k = 0; k < languages.size(); ++k)
            anyLine = anyLine || !LineOf(s, k).empty();
        if (s.NAME_CODE != 0) {
            // emplace keeps an entry that is already there, so a missing name is explained by the
            // first record found to use it.
            m_NeededTexts.emplace(s.NAME_CODE,
                                  "the speaker name of " + episode.file + " record " + Text(r.INDEX));
        }
        // A record with no line in any language is fine unless it has a speaker or is a caption.
        // Those two are meant to show text, so they get a finding for each language.
        if (!anyLine && s.NAME_CODE == 0 && !caption) continue;  // a step without a line
        for (size_t k = 0; k < languages.size(); ++k) {
            if (!LineOf(s, k).empty()) continue;
            Report(episode.file, episode.folder, r.INDEX, kKIND::MissingText,
                   std::string(caption ? "caption record" : "record") + " has no " + languages[k] + " line" +
                       (caption                        ? " (the option's button text)"
                        : s.NAME_CODE != 0 && !anyLine ? " (it has a speaker)"
                                                       : ""));
        }
    }
}

// ==== cross-checks ===================================================================================

void ContentCheck::CheckDirections() {
    for (const DirectionData& d : m_Directions) {
        const std::string file = std::string(kEpisodeFolder) + "/" + d.DIRECTION_FILE + ".json";
        // The direction's own INDEX is the text code of the episode's name. It is noted before the
        // file is looked at, so the name is needed even when the episode is missing. A code an
        // episode already noted keeps its earlier explanation.
        m_NeededTexts.emplace(
            d.INDEX, "the name of episode " + Quote(d.DIRECTION_FILE) + " (direction " + Text(d.INDEX) + ")");
        // Keeps the empty name away from UnsafeName, which needs at least one character.
        if (d.DIRECTION_FILE.empty()) {
            Report(m_DirectionFile, m_DirectionFolder, d.INDEX, kKIND::MissingEpisode,
                   "direction " + Text(d.INDEX) + " names no episode (DIRECTION_FILE is empty)");
        } else if (const char* why = UnsafeName(d.DIRECTION_FILE)) {
            Report(m_DirectionFile, m_DirectionFolder, d.INDEX, kKIND::BadField,
                   "DIRECTION_FILE " + Quote(d.DIRECTION_FILE) + " " + why);
        } else if (!Find(std::string(kEpisodeFolder) + "/" + d.DIRECTION_FILE, {".json"})) {
            Report(m_DirectionFile, m_DirectionFolder, d.INDEX, kKIND::MissingEpisode,
                   "direction " + Text(d.INDEX) + " names the episode " + Quote(d.DIRECTION_FILE) + ", but " +
                       file + " is missing");
        }
    }
}

void ContentCheck::CheckOptions() {
    if (m_EpisodesRead.empty()) return;  // nothing to ask them: the missing episodes say enough
    for (const VNSelectData& o : m_Options) {
        // Each unused option gets its own finding, so a group of three that no episode asks gives
        // three.
        if (o.GROUP_CODE == 0 || m_GroupsAsked.count(o.GROUP_CODE)) continue;
        Report(m_OptionFile, m_OptionFolder, o.SELECT_INDEX, kKIND::UnusedOption,
               "option " + Text(o.SELECT_INDEX) + " belongs to choice group " + Text(o.GROUP_CODE) +
                   ", which no episode asks");
    }
}

void ContentCheck::CheckTexts() {
    // Each table that was read is checked against all needed codes, so a code absent from both
    // tables is reported once for each. A table that could not be read is not in the list.
    for (const TextTable& table : m_TextTables) {
        for (const auto& [code, use] : m_NeededTexts) {
            if (table.rows.count(code)) continue;  // a row lacking a language was reported when read
            Report(table.file, table.folder, code, kKIND::MissingText,
                   "text " + Text(code) + " is missing; it is " + use);
        }
    }
}

namespace {

// Whether a text shows a letter once its markup is taken away (a version "0.1.0" or "12/240" does not).
bool HasLetter(std::string_view text) {
    // Markup goes first so that the letters of a tag's name do not count as text shown. DecodeNext
    // moves i forward, which is why the loop has no step of its own. Any character outside ASCII
    // counts as a letter, so Korean or Russian text is found without a table of scripts.
    const std::string shown = StripMarkup(text);
    for (size_t i = 0; i < shown.size();) {
        const char32_t cp = Utf8::DecodeNext(shown, i);
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp >= 0x80) return true;
    }
    return false;
}

// One node of a template as the template check walks it.
struct TemplateNode {
    // Points into the parsed template and does not own it, so a node may be used only while that
    // JSON document lives.
    const Json* json = nullptr;
    std::string path;  // from the template's root: "Window/TitleBar/Title" ("" for the root)
};

std::string ChildPath(const std::string& parent, const Json& child) {
    // The root's own name is not part of the path: a child of the root is just "Window", and its
    // child is "Window/TitleBar". Components name their targets in the same form, so the two can
    // be compared as strings.
    const std::string name = child.is_object() ? child.value("name", std::string()) : std::string();
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// Finds text written directly into a UI template, which would not change with the language. It
// goes over each template twice: first it gathers the nodes and the paths that components refer
// to, then it judges the labels. One pass would not do, because a component can name a node that
// comes later in the tree.
void ContentCheck::CheckTemplates() {
    // Every template once, from the first folder that has it.
    std::map<std::string, Located> templates;
    for (const std::string& folder : m_Folders) {
        std::error_code ec;
        const fs::path root = fs::path(folder) / kTemplateFolder;
        // The error-code forms are used so that a missing or unreadable folder ends the walk of
        // that folder instead of throwing.
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fileError;
            if (!it->is_regular_file(fileError) || it->path().extension() != ".json") continue;
            // The path is taken relative to the template folder and written with forward slashes,
            // so the same template in two content folders gets the same key, such as
            // "Prefabs/UI/Story/UIBackground.json".
            const std::string path = fs::path(kTemplateFolder)
                                         .append(fs::relative(it->path(), root, fileError).string())
                                         .generic_string();
            // emplace does not replace an entry, which is what makes the first folder win.
            templates.emplace(path, Located{folder, it->path().string()});
        }
    }
    // These stay null when a table was not read. They point into m_TextTables, which must not grow
    // while they are in use.
    const TextTable* local = nullptr;
    const TextTable* bundle = nullptr;
    for (const TextTable& t : m_TextTables) {
        if (t.file == kLocalTextPath) local = &t;
        if (t.file == kBundleTextPath) bundle = &t;
    }
    for (const auto& [path, where] : templates) {
        std::string text;
        if (!ReadFile(where.file, text)) continue;
        const Json root = ParseJson(text);
        if (!root.is_object()) continue;  // the screen's own loader reports a broken template
        ++m_Summary.templates;
        // Nodes in order, and every node path a component names (code fills those labels).
        std::vector<TemplateNode> nodes;
        std::set<std::string> named;
        std::map<std::string, std::pair<int, bool>> filled;  // label node -> (text code, local table)
        std::vector<TemplateNode> stack{{&root, ""}};
        // An explicit stack takes the place of recursion, so a deeply nested template cannot
        // overrun the call stack, and the limit bounds the work on a huge one.
        while (!stack.empty() && nodes.size() < 100000) {
            // Copied, because pop_back destroys the element and the pushes below may move the
            // stack's storage.
            const TemplateNode n = stack.back();
            stack.pop_back();
            nodes.push_back(n);
            if (auto comps = n.json->find("components"); comps != n.json->end() && comps->is_array()) {
                for (const Json& c : *comps) {
                    if (!c.is_object()) continue;
                    const bool initializer = c.value("type", std::string()) == "TextInitializer";
                    for (const auto& [key, value] : c.items()) {
                        if (key == "type" || !value.is_string()) continue;
                        const std::string& ref = value.get_ref<const std::string&>();
                        // A string value is taken as a path relative to the component's node, and
                        // an empty one means the node itself: "TitleBar/Title" on the node
                        // "Window" gives "Window/TitleBar/Title". Strings that are no paths are
                        // added as well, and have an effect only if they happen to match a node's
                        // path.
                        const std::string target = ref.empty()      ? n.path
                                                   : n.path.empty() ? ref
                                                                    : n.path + "/" + ref;
                        // Of a TextInitializer's strings only "label" names a node; its others,
                        // such as textType, are settings.
                        if (initializer && key != "label") continue;
                        named.insert(target);
                    }
                    if (initializer) {
                        const std::string label = c.value("label", std::string());
                        const std::string target = label.empty()    ? n.path
                                                   : n.path.empty() ? label
                                                                    : n.path + "/" + label;
                        const auto code = c.find("textCode");
                        // Without a textType the code is looked up in the bundle table, as if
                        // "Bundle" had been written.
                        const bool isLocal = c.value("textType", std::string("Bundle")) == "Local";
                        // A textCode that is absent or not a whole number becomes 0, and the
                        // second pass then looks for text 0 in the table.
                        filled[target] = {code != c.end() && code->is_number_integer() ? code->get<int>() : 0,
                                          isLocal};
                    }
                }
            }
            if (auto children = n.json->find("children"); children != n.json->end() && children->is_array()) {
                // Pushed from last to first because the stack hands out the last one first; the
                // nodes, and so the findings, then follow the order of the template.
                for (auto it = children->rbegin(); it != children->rend(); ++it) {
                    if (it->is_object()) stack.push_back({&*it, ChildPath(n.path, *it)});
                }
            }
        }
        for (const TemplateNode& n : nodes) {
            const auto comps = n.json->find("components");
            if (comps == n.json->end() || !comps->is_array()) continue;
            for (const Json& c : *comps) {
                if (!c.is_object()) continue;
                const std::string type = c.value("type", std::string());
                const char* key = type == "Label" ? "text" : type == "InputField" ? "defaultText" : nullptr;
                if (!key) continue;
                const auto value = c.find(key);
                // A text without letters, such as a counter or a version number, reads the same in
                // each language and is passed over.
                if (value == c.end() || !value->is_string() ||
                    !HasLetter(value->get_ref<const std::string&>()))
                    continue;
                const std::string shown = Quote(value->get_ref<const std::string&>());
                const std::string node = "node " + Quote(n.path.empty() ? "(root)" : n.path);
                // Tested before the general list of named nodes, since a label filled by a
                // TextInitializer is in both and its code can be checked. Only labels are treated
                // this way; an input field goes on to the test below.
                if (auto f = filled.find(n.path); f != filled.end() && type == "Label") {
                    const auto [code, isLocal] = f->second;
                    const TextTable* table = isLocal ? local : bundle;
                    // A table that was not read is null and counts as lacking the code, so the
                    // label is reported.
                    if (table && table->rows.count(code))
                        continue;  // a row lacking a language is reported by the table
                    Report(path, where.folder, 0, kKIND::TemplateText,
                           node + ": the text " + shown + " comes from text " + Text(code) + ", which " +
                               (isLocal ? kLocalTextPath : kBundleTextPath) + " does not have");
                    continue;
                }
                if (named.count(n.path)) continue;  // the screen's code sets this text
                Report(path, where.folder, 0, kKIND::TemplateText,
                       node + ": the text " + shown +
                           " is written into the template, so every language shows it "
                           "as it is; give the node a TextInitializer with its code in " +
                           kLocalTextPath);
            }
        }
    }
}

// Checks the music and effects the game's code plays by enum. The names of the members are the
// file names under the sound roots, so adding a member without its sound file gives a finding
// here. The folder is left empty because no folder has the file.
void ContentCheck::CheckGameSounds() {
    for (const auto& [name, value] : EnumInfoOf<SoundManager::kBGM>().Members()) {
        const std::string path = kMusicRoot + name;
        if (!Exists(path, kMusicExtensions)) {
            Report(path + kMusicExtensions.front(), "", 0, kKIND::MissingSound,
                   "the game's music kBGM." + name + " is missing");
        }
    }
    for (const auto& [name, value] : EnumInfoOf<SoundManager::kSFX>().Members()) {
        const std::string path = kEffectRoot + name;
        if (!Exists(path, kEffectExtensions)) {
            Report(path + kEffectExtensions.front(), "", 0, kKIND::MissingSound,
                   "the game's sound effect kSFX." + name + " is missing");
        }
    }
}

// ==== static and server tables ======================================================================

void ContentCheck::CheckTables() {
    // The sheets are read by the game's own table reader, then cross-checked as the server checks
    // an upload. A folder set without any of the tables (a story-only folder) has none to check.
    TableSet tables;
    std::map<TableSet::kSHEET, std::string> folders;
    bool any = false;
    // A sheet that cannot be found or read is marked as missing, so the table set knows it apart
    // from one that was read and is empty.
    for (TableSet::kSHEET sheet : TableSet::AllSheets()) {
        const std::string path = TableSet::SheetPath(sheet) + ".json";
        std::optional<Located> found = Find(path, {""});
        std::string text;
        if (!found || !ReadFile(found->file, text)) {
            tables.MarkMissing(sheet);
            continue;
        }
        // The direction sequence and the choice table do not count as a sign that the game tables
        // are there, since a story-only folder has them too. They are still read, so the
        // cross-check can refer to them.
        const bool story = sheet == TableSet::kSHEET::DIRECTION_SEQ || sheet == TableSet::kSHEET::SELECT;
        any = any || !story;
        folders[sheet] = found->folder;
        tables.ReadSheet(sheet, text);
    }
    if (!any) return;
    for (const auto& [sheet, folder] : folders) {
        (void)folder;
        // These two are counted in the summary as directions and options, so adding their rows
        // here would count them twice.
        if (sheet == TableSet::kSHEET::DIRECTION_SEQ || sheet == TableSet::kSHEET::SELECT) continue;
        m_Summary.tableRows += static_cast<int>(tables.RowCount(sheet));
    }
    // Turns a sheet's path into the folder it was read from. A name that is no sheet, or a sheet
    // that was not read, gives an empty folder.
    auto folderOf = [&](const std::string& sheetPath) {
        auto sheet = TableSet::SheetByName(sheetPath);
        auto it = sheet ? folders.find(*sheet) : folders.end();
        return it == folders.end() ? std::string() : it->second;
    };
    // Reading problems (the direction sequence and the choice table were reported when read).
    for (const TableIssue& issue : tables.Issues()) {
        if (issue.sheet == "Scripts/DIRECTION_SEQ" || issue.sheet == "Scripts/SELECT") continue;
        // A negative element stands for a problem with the sheet as a whole and becomes BadFile.
        // Others count from 0 and are shown from 1, so element 4 is written as "element 5"; the
        // number is widened before 1 is added so that it cannot overflow.
        const bool whole = issue.element < 0;
        std::string message = whole ? issue.problem
                                    : "element " + Text(static_cast<int64_t>(issue.element) + 1) +
                                          (issue.field.empty() ? "" : ", field " + issue.field) + ": " +
                                          issue.problem +
                                          (issue.field.empty() ? "" : "; the game reads the default");
        Report(issue.sheet + ".json", folderOf(issue.sheet), 0, whole ? kKIND::BadFile : kKIND::BadField,
               std::move(message));
    }
    // Texts of the content table that every language has.
    std::set<int> texts;
    bool haveTexts = false;
    for (const TextTable& table : m_TextTables) {
        if (table.file != kBundleTextPath) continue;
        haveTexts = true;
        for (const auto& [code, columns] : table.rows) {
            bool all = true;
            // A code goes into the set only if each language has a text for it. One that lacks
            // just RUSSIAN is left out, so a table row that refers to it can be reported.
            for (const std::string& language : Languages()) {
                auto it = columns.find(language);
                all = all && it != columns.end() && !it->second.empty();
            }
            if (all) texts.insert(code);
        }
    }
    TableCheckInput input;
    // Null tells the check that there was no text table to compare with. An empty set would say
    // instead that there is a table and it has no complete text. The set and the groups are only
    // pointed at, so they must live until Check returns.
    input.texts = haveTexts ? &texts : nullptr;
    input.episodeGroups = &m_EpisodeGroups;
    for (TableSet::kSHEET sheet : TableSet::AllSheets()) {
        if (sheet != TableSet::kSHEET::DIRECTION_SEQ && sheet != TableSet::kSHEET::SELECT)
            input.sheets.push_back(sheet);
    }
    for (const TableFinding& f : TableCheck::Check(tables, input)) {
        std::string message = f.field.empty() ? f.message : "field " + f.field + ": " + f.message;
        if (f.element >= 0) message = "element " + Text(static_cast<int64_t>(f.element) + 1) + ", " + message;
        // Recognises the finding partly by its exact wording, so this text must be changed
        // together with the message in the table check, or missing sheets will be reported twice.
        const bool missingSheet =
            f.element < 0 && f.key == 0 && f.field.empty() && f.message == "is missing or not a list";
        if (missingSheet) continue;  // missing or not a list: reported with the reading problems above
        Report(f.sheet + ".json", folderOf(f.sheet), f.key,
               f.kind == TableFinding::kKIND::Text ? kKIND::MissingText : kKIND::BadReference,
               std::move(message));
    }
}

}  // namespace Quillmoth
