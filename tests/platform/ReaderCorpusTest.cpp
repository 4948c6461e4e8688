// Replays the fuzzers' seed corpora of the atlas reader (fuzz/corpus/atlas_reader) and the template
// reader (fuzz/corpus/layout_reader) in the ordinary test run: no file may crash a reader, every
// file but the valid_* ones is reported with a warning, and the valid_* ones give what they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/atlas.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

// Lists the regular files directly inside one corpus folder. With the error_code overload a
// missing folder gives an empty list instead of an exception, and the caller's size check then
// reports it. Sorting is needed because directory order is unspecified.
std::vector<std::filesystem::path> CorpusFiles(const char* reader) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(QM_SOURCE_DIR) / "fuzz" / "corpus" / reader;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsValidSeed(const std::filesystem::path& file) {
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    return file.filename().string().rfind("valid_", 0) == 0;
}

TEST(ReaderCorpus, EveryAtlasSeedReadsWithoutHarmAndValidSeedsGiveSprites) {
    HeadlessEngine h;
    TextureCache& textures = h.GetEngine().GetTextures();
    // 256 * 128 pixels at 4 bytes each, all 255. It is stored under the same name that Parse is
    // given below.
    textures.Put("Fuzz/atlas", Texture::FromPixels(256, 128, std::vector<uint8_t>(256 * 128 * 4, 255)));
    const auto files = CorpusFiles("atlas_reader");
    // Without this check an empty list would skip the loop and the test would pass having read
    // nothing.
    ASSERT_GE(files.size(), 10u) << "the seed corpus is missing";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        LogCapture log;
        const AtlasPtr atlas = Atlas::Parse(ReadBytes(file), "Fuzz/atlas", textures);
        if (!IsValidSeed(file)) {
            EXPECT_GT(log.Count(LogLevel::Warning), 0) << "a seed that is not valid_ reads with a warning";
            continue;
        }
        ASSERT_NE(atlas, nullptr);
        EXPECT_FALSE(atlas->SpriteNames().empty());
    }
}

TEST(ReaderCorpus, EveryTemplateSeedBuildsWithoutHarmAndValidSeedsGiveTheirTree) {
    HeadlessEngine h;
    const auto files = CorpusFiles("layout_reader");
    ASSERT_GE(files.size(), 10u) << "the seed corpus is missing";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        LogCapture log;
        const nlohmann::json layout = nlohmann::json::parse(ReadBytes(file), nullptr, false);
        // Broken JSON never reaches Instantiate; its root stays null.
        Node* root = layout.is_discarded() ? nullptr : Layout::Instantiate(layout, "Fuzz/layout", nullptr);
        if (root) {
            // Runs one frame so the built nodes get stepped, then removes them so that the next
            // seed does not share the scene with them. Warnings logged in that frame still count
            // below.
            h.Step();
            h.GetScene().DestroyImmediate(root);
        }
        if (!IsValidSeed(file)) {
            EXPECT_TRUE(layout.is_discarded() || log.Count(LogLevel::Warning) > 0)
                << "a seed that is not valid_ is broken JSON or builds with a warning";
            continue;
        }
        EXPECT_NE(root, nullptr);
    }
}

}  // namespace
