// Pictures' CPU copies: counted while alive, given up after an upload where only a GPU copy is
// drawn, and kept where something still reads them (the software target, readers that ask).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/texture.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

TexturePtr Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, std::string name = "solid") {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return Texture::FromRGBA(w, h, px.data(), std::move(name));
}

// Draws `t` over the whole of `canvas` (a plain copy) and presents it.
void DrawWhole(SdlCanvas& canvas, Texture& t) {
    const Vec2 s = canvas.SizePixels();
    const Color c{1, 1, 1, 1};
    const CanvasVertex v[4] = {
        {{0, s.y}, {0, 1}, c}, {{0, 0}, {0, 0}, c}, {{s.x, 0}, {1, 0}, c}, {{s.x, s.y}, {1, 1}, c}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    canvas.Clear({0, 0, 0, 1});
    canvas.DrawTriangles(&t, v, 4, idx, 6);
    canvas.Present();
}

int RedAt(SdlCanvas& canvas, int x, int y) {
    uint8_t p[4] = {0, 0, 0, 0};
    EXPECT_TRUE(canvas.ReadPixel(x, y, p));
    return p[0];
}

}  // namespace

TEST(TextureMemory, TheCpuCopyIsCountedWhileAliveAndGoesWhenDropped) {
    const size_t before = Texture::CpuBytesOfAll();
    {
        TexturePtr kept = Solid(16, 8, 1, 2, 3);
        TexturePtr dropped = Solid(32, 8, 4, 5, 6);
        EXPECT_EQ(kept->CpuBytes(), 16u * 8u * 4u);
        EXPECT_EQ(Texture::CpuBytesOfAll() - before, (16u + 32u) * 8u * 4u);

        dropped->DropPixels();
        EXPECT_FALSE(dropped->HasPixels());
        EXPECT_TRUE(dropped->Pixels().empty());
        EXPECT_EQ(dropped->CpuBytes(), 0u);
        EXPECT_EQ(dropped->MemoryBytes(), 32u * 8u * 4u) << "the picture's size, wherever it is held";
        EXPECT_EQ(Texture::CpuBytesOfAll() - before, 16u * 8u * 4u);
        // Nothing is read or written where the pixels were.
        const Color c = dropped->GetPixel(1, 1);
        EXPECT_EQ(c.a, 0.0f);
        dropped->SetPixel(1, 1, {1, 1, 1, 1});
        EXPECT_TRUE(dropped->Pixels().empty());

        // An owner that resizes the pixels is counted anew at Apply.
        kept->Pixels().resize(16u * 16u * 4u);
        kept->Apply();
        EXPECT_EQ(Texture::CpuBytesOfAll() - before, kept->CpuBytes());
        EXPECT_GE(kept->CpuBytes(), 16u * 16u * 4u);
    }
    EXPECT_EQ(Texture::CpuBytesOfAll(), before) << "dropped and kept textures alike uncounted when freed";
}

TEST(TextureMemory, APictureGivesUpItsCpuCopyOnlyOnTheGpuPathAndOnlyWhenAllowed) {
    struct Case {
        const char* label;
        bool gpuPath;       // drawn through SDL's renderer only, as on a GPU
        bool allowDrop;     // the picture may give its CPU copy up
        bool keptExpected;  // its pixels are still on the CPU after the draw
    };
    const Case cases[] = {
        {"GPU path, allowed", true, true, false},
        {"GPU path, kept by its owner", true, false, true},
        {"software target, allowed (it draws from the CPU copy)", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto canvas = c.gpuPath ? SdlCanvas::OffScreenAsGpu(64, 64) : SdlCanvas::OffScreen(64, 64);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->IsSoftware(), !c.gpuPath);
        TexturePtr red = Solid(64, 64, 255, 0, 0);
        red->SetDropAfterUpload(c.allowDrop);
        const size_t before = Texture::CpuBytesOfAll();
        DrawWhole(*canvas, *red);
        EXPECT_EQ(RedAt(*canvas, 32, 32), 255);
        EXPECT_EQ(red->HasPixels(), c.keptExpected);
        EXPECT_EQ(before - Texture::CpuBytesOfAll(), c.keptExpected ? 0u : 64u * 64u * 4u);
        // The next frame draws from the copy the renderer holds, whatever happened to the CPU's.
        LogCapture log;
        DrawWhole(*canvas, *red);
        EXPECT_EQ(RedAt(*canvas, 32, 32), 255);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

TEST(TextureMemory, ADroppedPictureAskedOfAnotherRendererIsPassedOverWithOneWarning) {
    auto first = SdlCanvas::OffScreenAsGpu(16, 16);
    auto second = SdlCanvas::OffScreen(16, 16);
    ASSERT_TRUE(first && second);
    TexturePtr red = Solid(16, 16, 255, 0, 0, "red-once");
    red->SetDropAfterUpload(true);
    DrawWhole(*first, *red);
    ASSERT_FALSE(red->HasPixels());
    LogCapture log;
    DrawWhole(*second, *red);
    DrawWhole(*second, *red);
    EXPECT_EQ(RedAt(*second, 8, 8), 0) << "nothing drawn from an empty buffer";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.AnyWarningContains("red-once"));
}

TEST(TextureMemory, TheCacheLetsPicturesItDecodesGiveUpTheirCopyAndKeepsItsBudgetRight) {
    Resources res(std::string(QM_SOURCE_DIR) + "/resources");
    TextureCache cache(res);
    TexturePtr loaded = cache.Load("Textures/BG/bg_library");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->DropAfterUpload()) << "decoded from a file: only drawn";
    cache.Prefetch("Textures/BG/bg_street_dusk");
    TexturePtr prefetched = cache.Load("Textures/BG/bg_street_dusk");
    ASSERT_NE(prefetched, nullptr);
    EXPECT_TRUE(prefetched->DropAfterUpload());
    TexturePtr made = Solid(8, 8, 0, 0, 255);
    cache.Put("made/in/code", made);
    EXPECT_FALSE(made->DropAfterUpload()) << "a picture made in code keeps its pixels unless told";

    // The budget counts pictures by their size, so a dropped copy changes nothing there.
    const size_t used = cache.UsedBytes();
    loaded->DropPixels();
    EXPECT_EQ(cache.UsedBytes(), used);
    loaded.reset();
    prefetched.reset();
    made.reset();
    cache.ReleaseUnused();
    EXPECT_EQ(cache.UsedBytes(), 0u);
}

TEST(TextureMemory, OnTheGpuPathAChangedRectangleIsSentAsItIs) {
    // A font atlas page grows by rectangles: only the changed one is sent, straight from the RGBA
    // bytes, and the rest of the copy stays.
    auto canvas = SdlCanvas::OffScreenAsGpu(64, 64);
    ASSERT_TRUE(canvas);
    TexturePtr page = Solid(64, 64, 255, 0, 0, "page");
    DrawWhole(*canvas, *page);
    ASSERT_TRUE(page->HasPixels()) << "kept unless allowed to drop";
    const uint64_t uploads = SdlCanvas::UploadCount();
    for (int y = 8; y < 16; ++y) {
        for (int x = 40; x < 56; ++x) {
            uint8_t* p = &page->Pixels()[(static_cast<size_t>(y) * 64 + x) * 4];
            p[0] = 0;
            p[2] = 255;
        }
    }
    page->ApplyRegion({40, 8, 16, 8});
    DrawWhole(*canvas, *page);
    EXPECT_EQ(SdlCanvas::UploadCount(), uploads + 1);
    uint8_t p[4];
    ASSERT_TRUE(canvas->ReadPixel(47, 11, p));
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255) << "the changed rectangle";
    EXPECT_EQ(RedAt(*canvas, 20, 40), 255) << "the rest as uploaded before";
}
