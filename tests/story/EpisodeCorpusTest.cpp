// Replays the fuzzer's seed corpus (fuzz/corpus/episode_reader) through the episode reader in the
// ordinary test run: no file may crash it, every valid_* file gives records, and on those the fast
// reader and the nlohmann reader agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/TestSupport.h"
#include "story/EpisodeReader.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

// Gives the seed files in path order. The error_code overload turns a folder that cannot be opened
// into an empty list instead of an exception, so the test's check for at least ten files reports
// it.
std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder =
        std::filesystem::path(QM_SOURCE_DIR) / "fuzz" / "corpus" / "episode_reader";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting makes every run replay the seeds in the
    // same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadBytes(const std::filesystem::path& p) {
    // Binary mode keeps the seed's bytes as they are, with no line-end translation.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EpisodeCorpus, EverySeedReadsWithoutHarmAndValidSeedsGiveRecords) {
    const auto files = CorpusFiles();
    ASSERT_GE(files.size(), 10u) << "the seed corpus is missing";
    int valid = 0;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        const std::string text = ReadBytes(file);
        LogCapture log;
        const auto records = ReadEpisode(text, name);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (name.rfind("valid_", 0) != 0) {
            // A seed without the prefix may give no result, an empty list, or records together
            // with at least one warning. Records without a warning fail here.
            EXPECT_TRUE(!records || records->empty() || log.Count(LogLevel::Warning) > 0)
                << "a seed that is not valid_ reads with a warning";
            continue;
        }
        ++valid;
        ASSERT_TRUE(records);
        EXPECT_FALSE(records->empty());
        const auto slow = ReadEpisodeJson(ParseJson(text), name);
        ASSERT_TRUE(slow);
        ASSERT_EQ(records->size(), slow->size());
        for (size_t i = 0; i < records->size(); ++i) {
            EXPECT_EQ(WriteRecord((*records)[i]), WriteRecord((*slow)[i])) << "record " << i;
        }
    }
    EXPECT_GE(valid, 5);
}

}  // namespace
