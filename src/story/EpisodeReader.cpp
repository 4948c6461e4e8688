#include "story/EpisodeReader.h"

#include "platform/log.h"
#include "platform/record_simd.h"

namespace Quillmoth {

namespace {

// "CHARACTER" and "ILLUST" are single objects in the file and lists in memory.
constexpr RecordReadOptions kEpisodeRules{.oneObjectAsList = true};

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Reads a list of records from the text; false when there was nothing to read (warned).
// With `issuesOut` the issues are handed back instead of logged; with `textError` a text that is
// not JSON or not a list is not logged either: false, and the reason there.
template <Record T>
bool ReadList(std::string_view text, const std::string& source, const char* what,
              const RecordReadOptions& rules, std::vector<T>& out, RecordIssues* issuesOut = nullptr,
              std::string* textError = nullptr) {
    if (IsBlank(text)) {
        Log::Warning(source + ": the " + what + " text is empty");
        return false;
    }
    RecordIssues issues;
    std::string error;
    if (!ReadRecordListText(text, out, issues, error, rules)) {
        if (textError) {
            *textError = std::move(error);
            out.clear();
            return false;
        }
        Log::Warning(source + ": the " + what + " " + error + "; no records read");
    }
    if (issuesOut) {
        *issuesOut = std::move(issues);
    } else {
        LogRecordIssues(source, RecordName<T>(), issues);
    }
    return true;
}

}  // namespace

std::optional<std::vector<VNStoryData>> ReadEpisode(std::string_view text, const std::string& source,
                                                    RecordIssues* issues, std::string* textError) {
    std::vector<VNStoryData> records;
    if (!ReadList(text, source, "episode", kEpisodeRules, records, issues, textError)) return std::nullopt;
    return records;
}

std::optional<std::vector<VNStoryData>> ReadEpisodeJson(const Json& document, const std::string& source) {
    if (document.is_null()) {
        Log::Warning(source + ": the episode text is empty");
        return std::nullopt;
    }
    // nlohmann marks a failed parse without exceptions as discarded. Such a value is not an array
    // either, so testing it later would log the wrong reason.
    if (document.is_discarded()) {
        Log::Warning(source + ": the episode is not JSON; no records read");
        return std::vector<VNStoryData>();
    }
    if (!document.is_array()) {
        Log::Warning(source + ": the episode is not a list of objects; no records read");
        return std::vector<VNStoryData>();
    }
    RecordIssues issues;
    std::vector<VNStoryData> records = ReadRecordList<VNStoryData>(document, issues, kEpisodeRules);
    LogRecordIssues(source, RecordName<VNStoryData>(), issues);
    return records;
}

std::vector<VNSelectData> ReadSelectTable(std::string_view text, const std::string& source) {
    std::vector<VNSelectData> rows;
    // The result can be ignored: after blank text the rows are still empty, so callers see the
    // same as for a table without rows.
    ReadList(text, source, "choice table", {}, rows);
    return rows;
}

std::vector<VNInferenceData> ReadInferenceTable(std::string_view text, const std::string& source) {
    std::vector<VNInferenceData> rows;
    ReadList(text, source, "guessing table", {}, rows);
    return rows;
}

std::vector<DirectionData> ReadDirectionTable(std::string_view text, const std::string& source) {
    std::vector<DirectionData> rows;
    ReadList(text, source, "direction sequence", {}, rows);
    return rows;
}

}  // namespace Quillmoth
