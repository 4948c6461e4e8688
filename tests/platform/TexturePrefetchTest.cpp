// Pictures decoded ahead on the texture cache's worker: the same texture as a plain load, budgeted
// like the rest, and failures reported by the load that asks, as without prefetching.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "TestSupport.h"
#include "platform/texture.h"

using namespace Quillmoth;
namespace fs = std::filesystem;

namespace {

// Three pictures of one size (the budget arithmetic below counts them alike).
const char* kBackgrounds[] = {"Textures/BG/bg_rooftop_night", "Textures/BG/bg_library",
                              "Textures/BG/bg_street_dusk"};

// The sample pictures, and a folder of this test's own for broken files.
struct PrefetchFixture : ::testing::Test {
    fs::path folder;
    std::unique_ptr<Resources> res;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qm-prefetch-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        res = std::make_unique<Resources>(folder.string());
        res->AddSearchFolder(std::string(QM_SOURCE_DIR) + "/resources");
        std::ofstream(folder / "broken.png") << "not a picture at all";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static ByteBuffer FileBytes(const std::string& path) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/" + path + ".png", std::ios::binary);
        return ByteBuffer(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace

TEST_F(PrefetchFixture, APrefetchedPictureLoadsAsThePlainOneAndOnlyOnce) {
    TextureCache cache(*res);
    for (const char* path : kBackgrounds)
        cache.Prefetch(path);
    cache.Prefetch(kBackgrounds[0]);  // asked again while on its way: nothing more
    // The last one asked for is waited for; the pixels are those of a plain decode.
    TexturePtr t = cache.Load(kBackgrounds[2]);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(cache.IsPending(kBackgrounds[2]));
    TexturePtr plain = Texture::Decode(FileBytes(kBackgrounds[2]), "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(t->Width(), plain->Width());
    EXPECT_EQ(t->Height(), plain->Height());
    EXPECT_TRUE(t->Pixels() == plain->Pixels());
    EXPECT_EQ(t->Name(), kBackgrounds[2]);
    // Decoded in order, so the others are done too and joined the cache with that load.
    for (const char* path : kBackgrounds) {
        EXPECT_TRUE(cache.IsCached(path)) << path;
        EXPECT_FALSE(cache.IsPending(path)) << path;
    }
    EXPECT_EQ(cache.Load(kBackgrounds[2]), t) << "loaded once, shared";
    EXPECT_EQ(cache.UsedBytes(), 3 * t->MemoryBytes());
    // Bytes read by the caller (a bundle's picture) under a key of its own.
    cache.Prefetch("bundle/story/bg", std::make_shared<const ByteBuffer>(FileBytes(kBackgrounds[1])));
    TexturePtr keyed = cache.Load("bundle/story/bg");
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(keyed->Pixels() == cache.Load(kBackgrounds[1])->Pixels());
}

TEST_F(PrefetchFixture, PrefetchedPicturesNobodyUsesAreReleasedFirst) {
    // Room for two backgrounds: the three prefetched ones cannot all stay, and the one in use must.
    const size_t one = 720u * 1280u * 4u;
    TextureCache cache(*res, 2 * one);
    TexturePtr shown = cache.Load(kBackgrounds[0]);
    ASSERT_NE(shown, nullptr);
    cache.Prefetch(kBackgrounds[1]);
    cache.Prefetch(kBackgrounds[2]);
    Testing::LogCapture log;
    ASSERT_NE(cache.Load(kBackgrounds[2]), nullptr);
    EXPECT_TRUE(cache.IsCached(kBackgrounds[0])) << "in use: kept";
    EXPECT_LE(cache.UsedBytes(), 2 * one);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PrefetchFixture, FailuresAreReportedByTheLoadThatAsksAsBefore) {
    Testing::LogCapture log;
    {
        TextureCache cache(*res);
        cache.Prefetch("broken");
        cache.Prefetch("Textures/BG/no_such_picture");
        EXPECT_FALSE(cache.IsPending("Textures/BG/no_such_picture")) << "nothing to decode";
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "a prefetch says nothing";
        EXPECT_EQ(cache.Load("broken"), nullptr);
        EXPECT_EQ(cache.Load("broken"), nullptr);
        EXPECT_EQ(cache.Load("Textures/BG/no_such_picture"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "each bad picture warns once, when it is asked for";
        // Pictures still queued when the cache goes: the worker stops without them.
        for (const char* path : kBackgrounds)
            cache.Prefetch(path);
    }
}

TEST_F(PrefetchFixture, PicturesAskedAheadOutliveAReleaseOfUnusedOnesUntilTheyAreUsed) {
    TextureCache cache(*res);
    // One decoded ahead, one that was shown before and is asked ahead again, one nobody wants.
    cache.Prefetch(kBackgrounds[0]);
    ASSERT_NE(cache.Load(kBackgrounds[1]), nullptr);
    ASSERT_NE(cache.Load(kBackgrounds[2]), nullptr);
    cache.Prefetch(kBackgrounds[1]);
    cache.WaitFor(kBackgrounds[0]);
    ASSERT_TRUE(cache.IsCached(kBackgrounds[0]));
    cache.ReleaseUnused();  // as when a story's characters leave
    EXPECT_TRUE(cache.IsCached(kBackgrounds[0])) << "decoded ahead, not used yet";
    EXPECT_TRUE(cache.IsCached(kBackgrounds[1])) << "asked ahead again";
    EXPECT_FALSE(cache.IsCached(kBackgrounds[2])) << "unused and not wanted";
    // Once used and let go, they are ordinary unused pictures again.
    { TexturePtr a = cache.Load(kBackgrounds[0]), b = cache.Load(kBackgrounds[1]); }
    cache.ReleaseUnused();
    EXPECT_FALSE(cache.IsCached(kBackgrounds[0]));
    EXPECT_FALSE(cache.IsCached(kBackgrounds[1]));
    EXPECT_EQ(cache.UsedBytes(), 0u);
}
