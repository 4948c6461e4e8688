// EpisodeReader.h: episode scripts and story tables read from their JSON text into records.
//
// An episode is a JSON array of story records (VNStoryData.h), read straight from the text by the
// fast reader (platform/record_simd.h) with the rules of platform/record.h: absent keys keep their
// defaults, unknown keys are ignored, a wrong-typed or out-of-range value keeps the default and is
// reported with its field path ("[12].SCRIPT.KOREAN"). Episode specifics:
//   - "CHARACTER" and "ILLUST" hold one object each in the file and become one-element lists; a
//     list of objects is read as it is; anything else is reported and leaves the list empty;
//   - elements that are not objects are skipped (reported);
//   - records stay in file order, duplicates of INDEX included (finding a record is the player's
//     job);
//   - a key given twice in one record: the last one wins.
// Problems of one text are logged once, with the source name, at most 20 lines (LogRecordIssues).
// Bad text never throws or crashes: empty text gives none; text that is not JSON (malformed,
// invalid UTF-8, nested deeper than 1024 levels, out of memory) or not a list gives no records and
// one warning.
// Thread rule: pure functions of their arguments (and logging); any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DirectionData.h"
#include "data/VNStoryData.h"

namespace Quillmoth {

// The records of an episode text; none when the text is empty (a warning names `source`). With
// `issues` the field problems are handed back there (field paths from the element, "[7].INDEX")
// instead of being logged. With `textError`, a text that is not JSON or not a list gives none, with
// the reason there ("is not JSON (...)") instead of a warning.
std::optional<std::vector<VNStoryData>> ReadEpisode(std::string_view text, const std::string& source,
                                                    RecordIssues* issues = nullptr,
                                                    std::string* textError = nullptr);
// The same rules over an already parsed document (the nlohmann reader); none for a null document.
std::optional<std::vector<VNStoryData>> ReadEpisodeJson(const Json& document, const std::string& source);

// The rows of the choice table and of the guessing-game table; empty (with a warning) when the
// text is empty, not JSON or not a list.
std::vector<VNSelectData> ReadSelectTable(std::string_view text, const std::string& source);
std::vector<VNInferenceData> ReadInferenceTable(std::string_view text, const std::string& source);
// The rows of the direction sequence, in table order; empty (with a warning) as above.
std::vector<DirectionData> ReadDirectionTable(std::string_view text, const std::string& source);

}  // namespace Quillmoth
