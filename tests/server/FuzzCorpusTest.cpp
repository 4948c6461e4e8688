// Replays the seed corpora of the callable-body and token fuzz targets through the same entry points.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "FuzzTargets.h"

namespace Quillmoth::Test {
namespace {

void Replay(const char* corpus, int (*target)(const uint8_t*, size_t)) {
    const std::filesystem::path dir = std::filesystem::path(QM_FUZZ_CORPUS_DIR) / corpus;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        EXPECT_EQ(target(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 5);
}

TEST(FuzzCorpusTest, CallableBodySeeds) {
    Replay("callable_body", FuzzCallableBody);
}
TEST(FuzzCorpusTest, IdTokenSeeds) {
    Replay("id_token", FuzzIdToken);
}

}  // namespace
}  // namespace Quillmoth::Test
