// record_simd.h: records read straight from JSON text through the simdjson parser.
//
// The fast path for large texts (episode scripts of thousands of records, tables): the text is
// parsed by simdjson and read into records through the same field lists (QM_RECORD) and the same
// rules as ReadRecord / ReadRecordList in record.h, without building an nlohmann document. Both
// readers give the same records and the same issues for every text nlohmann accepts, with these
// differences at the document level:
//   - nesting deeper than 1024 levels is refused as not JSON (nlohmann has no limit);
//   - a text with an integer beyond 64 bits (which simdjson refuses) is read by the nlohmann reader
//     instead, where such a number is a fraction; so it costs speed, not records.
// A key given twice in one object: the last one wins (as nlohmann keeps it).
// Nothing here throws: parse errors are error codes, and running out of memory ends the read as
// "not read" with a reason.
// Thread rule: any thread; each thread keeps its own parser (its buffers are kept for texts up to
// kKeepParserBytes and released after larger ones).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// Texts up to this size leave the thread's parser buffers allocated for the next read.
inline constexpr size_t kKeepParserBytes = size_t{8} << 20;

// Releases the calling thread's parser buffers now (they are kept after texts up to
// kKeepParserBytes); for a screen that is done reading, or when memory runs low.
void ReleaseRecordTextBuffers();

namespace RecordDetail {
bool ReadListText(std::string_view text, ListAccess& out, RecordIssues& issues, std::string& error,
                  const RecordReadOptions& options);
bool ReadObjectText(std::string_view text, const RecordRef& out, RecordIssues& issues, std::string& error,
                    const RecordReadOptions& options);
}  // namespace RecordDetail

// Reads a JSON array of objects into records appended to `out`; elements that are not objects are
// skipped (reported). Returns false, with the reason in `error` ("is not JSON (...)", "is an object,
// expected a list of objects") and `out` unchanged, when the text is not JSON or not a list (out of
// memory: false, and `out` may hold part of the records).
template <Record T>
bool ReadRecordListText(std::string_view text, std::vector<T>& out, RecordIssues& issues, std::string& error,
                        const RecordReadOptions& options = {}) {
    RecordDetail::ListOf<std::vector<T>> list(out);
    return RecordDetail::ReadListText(text, list, issues, error, options);
}

// Fills `out` from a JSON object text. Returns false, with the reason in `error` and `out` unchanged,
// when the text is not JSON or not an object.
template <Record T>
bool ReadRecordText(std::string_view text, T& out, RecordIssues& issues, std::string& error,
                    const RecordReadOptions& options = {}) {
    return RecordDetail::ReadObjectText(text, RecordRef{&out, &T::QmRecordLayout()}, issues, error, options);
}

}  // namespace Quillmoth
