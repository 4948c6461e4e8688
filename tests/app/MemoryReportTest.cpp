// The memory report: the game's own share apart from the rest of the resident set, and the peaks
// of a run.
#include <gtest/gtest.h>

#include "app/MemoryReport.h"
#include "platform/memory.h"
#include "platform/texture.h"

using namespace Quillmoth;

namespace {
constexpr size_t kMB = 1024u * 1024u;

MemoryReport::Sample Sample(size_t resident, size_t heap, size_t pictures, size_t sound, bool counted) {
    MemoryReport::Sample s;
    s.residentBytes = resident * kMB;
    s.heapBytes = heap * kMB;
    s.pictureBytes = pictures * kMB;
    s.soundBytes = sound * kMB;
    s.heapCounted = counted;
    return s;
}
}  // namespace

TEST(MemoryReport, TheGameShareIsItsHeapAndSoundAndTheRestIsTheDriversAndLibraries) {
    struct Case {
        const char* label;
        MemoryReport::Sample sample;
        size_t game, other;  // MB
    };
    const Case cases[] = {
        {"heap counted: the pictures are inside it", Sample(150, 40, 25, 3, true), 43, 107},
        {"heap not counted: the pictures stand for it", Sample(150, 0, 25, 3, false), 28, 122},
        {"a share larger than the resident set (pages not touched yet) leaves no rest",
         Sample(30, 40, 10, 0, true), 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.sample.GameBytes(), c.game * kMB);
        EXPECT_EQ(c.sample.OtherBytes(), c.other * kMB);
    }
}

TEST(MemoryReport, ARunKeepsEachPeakAndTheSplitAtTheResidentPeak) {
    MemoryReport report;
    report.Add(Sample(100, 60, 30, 1, true));  // the game's largest share
    report.Add(Sample(180, 40, 20, 2, true));  // the largest resident set
    report.Add(Sample(120, 45, 35, 0, true));  // the most pictures
    EXPECT_EQ(report.Samples(), 3u);
    EXPECT_EQ(report.Peak().residentBytes, 180 * kMB);
    EXPECT_EQ(report.Peak().heapBytes, 60 * kMB);
    EXPECT_EQ(report.Peak().pictureBytes, 35 * kMB);
    EXPECT_EQ(report.Peak().soundBytes, 2 * kMB);
    EXPECT_EQ(report.PeakGameBytes(), 61 * kMB);
    EXPECT_EQ(report.AtResidentPeak().GameBytes(), 42 * kMB);
    EXPECT_EQ(report.AtResidentPeak().OtherBytes(), 138 * kMB);
    const std::string text = report.Text();
    EXPECT_NE(text.find("resident at most 180.0 MB"), std::string::npos) << text;
    EXPECT_NE(text.find("the game's own share at most 61.0 MB"), std::string::npos) << text;
    EXPECT_NE(text.find("the GL driver, the libraries and the code 138.0 MB"), std::string::npos) << text;
}

TEST(MemoryReport, ASampleCountsThePicturesAliveAndTheProcessResidentSet) {
    MemoryReport::Take();  // the shared font library (its first atlas page) is there from now on
    const MemoryReport::Sample before = MemoryReport::Take();
    std::vector<uint8_t> px(256u * 256u * 4u, 255);
    TexturePtr picture = Texture::FromRGBA(256, 256, px.data(), "counted");
    const MemoryReport::Sample with = MemoryReport::Take();
    EXPECT_EQ(with.pictureBytes - before.pictureBytes, 256u * 256u * 4u);
    EXPECT_GT(with.fontAtlasBytes, 0u);
    EXPECT_LE(with.fontAtlasBytes, with.pictureBytes) << "the atlas pages are pictures too";
    // Linux tells the resident set; the test programs do not count their heap.
    EXPECT_GT(with.residentBytes, 0u);
    EXPECT_GE(with.peakResidentBytes, with.residentBytes);
    EXPECT_FALSE(with.heapCounted);
    EXPECT_EQ(with.heapBytes, 0u);
}
