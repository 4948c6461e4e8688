// fuzz_episode_reader.cpp: libFuzzer target for the episode reader.
//
// Every input goes through ReadEpisode (the fast reader with the episode rules). Where both the
// fast reader and the nlohmann reader accept the text, they must agree on every record (compared
// as written JSON) and on every issue; a disagreement aborts, so the fuzzer reports it like a crash.
// Warnings are expected for most inputs and are silenced.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/record_simd.h"
#include "story/EpisodeReader.h"

using namespace Quillmoth;

namespace {

[[noreturn]] void Disagree(const char* what, size_t i) {
    std::fprintf(stderr, "fuzz_episode_reader: the readers disagree on %s (at %zu)\n", what, i);
    std::abort();
}

void CompareReaders(std::string_view text) {
    const RecordReadOptions rules{.oneObjectAsList = true};
    std::vector<VNStoryData> fast;
    RecordIssues fastIssues;
    std::string error;
    if (!ReadRecordListText(text, fast, fastIssues, error, rules)) return;
    const Json j = ParseJson(text);
    // nlohmann refusing what simdjson accepted would be a difference in what counts as JSON.
    if (j.is_discarded()) Disagree("whether the text is JSON", 0);
    RecordIssues slowIssues;
    const std::vector<VNStoryData> slow = ReadRecordList<VNStoryData>(j, slowIssues, rules);
    if (fast.size() != slow.size()) Disagree("the number of records", fast.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        if (WriteRecord(fast[i]) != WriteRecord(slow[i])) Disagree("a record", i);
    }
    if (fastIssues.size() != slowIssues.size()) Disagree("the number of issues", fastIssues.size());
    for (size_t i = 0; i < fastIssues.size(); ++i) {
        if (fastIssues[i].field != slowIssues[i].field || fastIssues[i].problem != slowIssues[i].problem) {
            Disagree("an issue", i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::SetMinimumLevel(LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ReadEpisode(text, "fuzz input");
    CompareReaders(text);
    return 0;
}
