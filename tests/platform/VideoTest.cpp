// Video clips: the frame queue between the worker and the frame loop, and the player decoding real
// clips made by the ffmpeg program at test time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/sprite.h"
#include "platform/video.h"

using namespace Quillmoth;
using Quillmoth::Testing::LogCapture;

namespace {

constexpr double kFrame = 1.0 / 30.0;  // the clips' frame time, and the test's

// ---- the frame queue on its own --------------------------------------------------------------

// Fills a buffer with one value, so the frame a texture got can be told.
void Fill(VideoFrameQueue& q, int index, uint8_t value) {
    uint8_t* p = q.BufferData(index);
    for (int i = 0; i < q.Width() * q.Height() * 4; ++i)
        p[i] = value;
}

TEST(VideoFrameQueue, TheFrameLoopTakesTheNewestDueFrameAndPassesOverOlderOnes) {
    VideoFrameQueue q(2, 2, 3);
    std::vector<uint8_t> pixels(16, 0);
    const double times[] = {0.0, 0.1, 0.2};
    for (int i = 0; i < 3; ++i) {
        const int b = q.AcquireBuffer();
        ASSERT_GE(b, 0);
        Fill(q, b, static_cast<uint8_t>(10 + i));
        q.Publish(b, times[i]);
    }
    EXPECT_FALSE(q.TakeDue(-0.5, pixels)) << "nothing is due before the first frame's time";
    ASSERT_TRUE(q.TakeDue(0.15, pixels));
    EXPECT_EQ(pixels[0], 11) << "frames 0 and 1 are due: the newer one is shown";
    EXPECT_EQ(q.DroppedCount(), 1);
    EXPECT_FALSE(q.TakeDue(0.15, pixels)) << "the same time again shows nothing new";
    EXPECT_EQ(pixels[0], 11) << "and keeps the last frame";
    ASSERT_TRUE(q.TakeDue(0.2, pixels));
    EXPECT_EQ(pixels[0], 12);
    EXPECT_EQ(q.TakenCount(), 2);
}

TEST(VideoFrameQueue, FinishedOnlyWhenEveryFrameHadItsTime) {
    VideoFrameQueue q(1, 1, 2);
    std::vector<uint8_t> pixels(4, 0);
    const int b = q.AcquireBuffer();
    q.Publish(b, 0.0);
    q.Finish(0.5, "");
    EXPECT_FALSE(q.IsFinished(0.4)) << "a frame is waiting to be shown";
    q.TakeDue(0.4, pixels);
    EXPECT_FALSE(q.IsFinished(0.4)) << "the last frame still has 0.1 s to run";
    EXPECT_TRUE(q.IsFinished(0.5));
    EXPECT_EQ(q.Error(), "");
}

TEST(VideoFrameQueue, SwappingMovesBuffersWithoutAllocating) {
    // Every frame the texture gets lives in one of the queue's buffers or the texture's own: after
    // many frames no other memory has been seen.
    VideoFrameQueue q(4, 4, 3);
    std::vector<uint8_t> pixels(64, 0);
    std::set<const uint8_t*> seen{pixels.data()};
    for (int i = 0; i < 50; ++i) {
        const int b = q.AcquireBuffer();
        seen.insert(q.BufferData(b));
        q.Publish(b, i * kFrame);
        ASSERT_TRUE(q.TakeDue(i * kFrame, pixels));
        seen.insert(pixels.data());
    }
    EXPECT_LE(seen.size(), 4u) << "three queue buffers and the texture's";
}

TEST(VideoFrameQueue, AStopWakesAWorkerThatWaitsForABuffer) {
    VideoFrameQueue q(1, 1, 2);
    q.Publish(q.AcquireBuffer(), 0.0);
    q.Publish(q.AcquireBuffer(), 0.1);  // every buffer is now waiting for the frame loop
    int got = 0;
    std::thread worker([&] { got = q.AcquireBuffer(); });
    q.RequestStop();
    worker.join();  // hangs if the wait missed the stop
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(q.StopRequested());
}

// ---- real clips ------------------------------------------------------------------------------

bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}
bool HaveEncoder(const std::string& name) {
    return std::system(("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q ' " + name + " '").c_str()) == 0;
}
// The encoder of the test's H.264 clips: libx264, or MPEG-4 part 2 when this ffmpeg lacks it.
std::string H264Args() {
    return HaveEncoder("libx264") ? "-c:v libx264 -pix_fmt yuv420p -preset ultrafast"
                                  : "-c:v mpeg4 -pix_fmt yuv420p -q:v 3";
}

ByteBuffer ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class VideoClipTest : public ::testing::Test {
protected:
    std::filesystem::path m_Folder;              // this test's clips
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine under test
    VideoPlayer* m_Player = nullptr;             // on a node with a TexturedWidget
    TexturedWidget* m_Widget = nullptr;
    int m_Ends = 0;  // end-of-clip notifications

    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg program is not installed; it makes the test clips";
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-video-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder / "Clips");
        EngineConfig c;
        c.resourceFolder = m_Folder.string();
        m_Headless = std::make_unique<HeadlessEngine>(c);
        Node* n = m_Headless->GetScene().CreateNode("Video");
        m_Widget = n->AddComponent<TexturedWidget>();
        m_Player = n->AddComponent<VideoPlayer>();
        m_Player->AddEndListener([this] { ++m_Ends; });
    }
    void TearDown() override {
        m_Headless.reset();
        if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder);
    }
    // Makes a clip with ffmpeg from lavfi `input` and encoder arguments; its path.
    std::filesystem::path Make(const std::string& file, const std::string& input, const std::string& codec) {
        const auto out = m_Folder / "Clips" / file;
        const std::string cmd =
            "ffmpeg -v error -y " + input + " " + codec + " '" + out.string() + "' </dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }
    // Half a second of red, then half a second of blue, 160 by 284 at 30 frames per second.
    std::filesystem::path MakeRedThenBlue(const std::string& file, const std::string& codec) {
        return Make(
            file,
            "-f lavfi -i color=c=red:s=160x284:r=30:d=0.5 -f lavfi -i color=c=blue:s=160x284:r=30:d=0.5 "
            "-filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]'",
            codec);
    }
    // One frame of the test's frame time, after the decoder has the frame that is then due.
    void Step() {
        ASSERT_TRUE(m_Player->WaitForDecoder(kFrame));
        m_Headless->Step(kFrame);
    }
    // Steps until the clip ends, at most `frames` frames; the frames taken.
    int PlayToEnd(int frames = 200) {
        int n = 0;
        while (!m_Player->IsEnded() && n < frames) {
            Step();
            ++n;
        }
        return n;
    }
    Color Centre() const {
        const Texture& t = *m_Player->FrameTexture();
        return t.GetPixel(t.Width() / 2, t.Height() / 2);
    }
};

TEST_F(VideoClipTest, FramesOfTheClipSizeAppearAtTheirTimeAndTheEndIsRaisedOnce) {
    const auto file = MakeRedThenBlue("redblue.mp4", H264Args());
    ASSERT_TRUE(m_Player->SetClip(VideoClip::FromFile(file.string())));
    ASSERT_NE(m_Player->Info(), nullptr);
    EXPECT_EQ(m_Player->Info()->width, 160);
    EXPECT_EQ(m_Player->Info()->height, 284);
    ASSERT_NE(m_Player->FrameTexture(), nullptr);
    EXPECT_EQ(m_Player->FrameTexture()->Width(), 160);
    EXPECT_EQ(m_Player->FrameTexture()->Height(), 284);
    EXPECT_EQ(m_Widget->GetTexture(), m_Player->FrameTexture()) << "the node's widget shows the frames";
    EXPECT_TRUE(m_Player->IsPlaying()) << "a shown node plays its clip at once";

    for (int i = 0; i < 6; ++i)
        Step();  // clip time 0.2 s
    Color c = Centre();
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(c.b, 0.2f) << "red and blue must not be swapped";
    for (int i = 0; i < 18; ++i)
        Step();  // 0.8 s
    c = Centre();
    EXPECT_LT(c.r, 0.2f);
    EXPECT_GT(c.b, 0.8f);
    EXPECT_EQ(m_Ends, 0);

    const int more = PlayToEnd();
    EXPECT_TRUE(m_Player->IsEnded());
    EXPECT_NEAR(m_Player->ClipTime(), 1.0, 1.5 * kFrame) << "30 frames of 1/30 s";
    EXPECT_LE(more, 8);
    EXPECT_EQ(m_Ends, 1);
    for (int i = 0; i < 5; ++i)
        m_Headless->Step(kFrame);
    EXPECT_EQ(m_Ends, 1) << "the end is raised once";
    EXPECT_FALSE(m_Player->IsPlaying());
    EXPECT_GE(m_Player->Stream()->Queue().TakenCount(), 25);
}

struct Format {
    const char* name;     // what the case is
    const char* file;     // container, by extension
    const char* codec;    // encoder arguments; "h264" for the H.264 ones
    const char* encoder;  // encoder that must exist, "" for FFmpeg's own
};

TEST_F(VideoClipTest, EveryContainerAndCodecOfTheTableDecodesFromFileAndFromBytes) {
    const Format formats[] = {
        {"H.264 in MP4", "a.mp4", "h264", ""},
        {"MPEG-4 part 2 in AVI", "b.avi", "-c:v mpeg4 -q:v 3", ""},
        {"VP8 in WebM", "c.webm", "-c:v libvpx -b:v 500k", "libvpx"},
        {"Theora in Ogg", "d.ogv", "-c:v libtheora -q:v 6", "libtheora"},
        {"Motion JPEG in Matroska", "e.mkv", "-c:v mjpeg -pix_fmt yuvj420p", ""},
    };
    for (const Format& f : formats) {
        if (*f.encoder && !HaveEncoder(f.encoder)) continue;
        SCOPED_TRACE(f.name);
        const std::string codec = std::string(f.codec) == "h264" ? H264Args() : f.codec;
        const auto file = Make(f.file, "-f lavfi -i testsrc=size=96x64:rate=30 -t 0.5", codec);
        const ByteBuffer bytes = ReadAll(file);
        const VideoClip clips[] = {VideoClip::FromFile(file.string()),
                                   VideoClip::FromBytes(std::make_shared<ByteBuffer>(bytes), f.file)};
        for (const VideoClip& clip : clips) {
            m_Ends = 0;
            ASSERT_TRUE(m_Player->SetClip(clip));
            EXPECT_EQ(m_Player->FrameTexture()->Width(), 96);
            EXPECT_EQ(m_Player->FrameTexture()->Height(), 64);
            const int frames = PlayToEnd();
            EXPECT_EQ(m_Ends, 1);
            EXPECT_NEAR(frames, 15, 2) << "half a second at 30 frames per second";
            EXPECT_GE(m_Player->Stream()->Queue().TakenCount(), 10);
        }
    }
}

TEST_F(VideoClipTest, AClipThatCannotBeOpenedIsReportedAtOnce) {
    const auto png = m_Folder / "Clips" / "picture.mp4";
    {
        // A PNG header under a video's name.
        const uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(sig), sizeof(sig));
    }
    struct Case {
        const char* what;
        VideoClip clip;
        const char* named;  // what the warning must name
    };
    const Case cases[] = {
        {"a resource that is not there", VideoClip::FromResource("Clips/missing"), "Clips/missing"},
        {"a file that is not a clip", VideoClip::FromFile(png.string()), "picture.mp4"},
        {"bytes that are not a clip",
         VideoClip::FromBytes(std::make_shared<ByteBuffer>(ByteBuffer(4000, 0x47)), "Illust/noise"),
         "Illust/noise"},
        {"no bytes at all", VideoClip::FromBytes(std::make_shared<ByteBuffer>(), "Illust/empty"),
         "Illust/empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(m_Player->SetClip(c.clip));
        EXPECT_TRUE(m_Player->LoadFailed());
        EXPECT_FALSE(m_Player->HasClip());
        EXPECT_FALSE(m_Player->IsPlaying());
        EXPECT_TRUE(log.AnyWarningContains(c.named)) << "the warning names the clip";
        m_Headless->Step(kFrame);
        EXPECT_EQ(m_Ends, 0) << "a failed clip is not a clip that ended";
    }
}

TEST_F(VideoClipTest, APlaylistUnderAClipsNameOpensNoOtherFile) {
    // Formats that name other files, each naming a real clip beside it; under any name, from a file
    // or from bytes, none may open: the clip would be read from outside its bundle.
    MakeRedThenBlue("real.mp4", H264Args());
    MakeRedThenBlue("real.ts", "-c:v mpeg2video -q:v 3");
    const auto real = (m_Folder / "Clips" / "real.mp4").string();
    struct Case {
        const char* what;
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        {"an HLS playlist", "list.mp4",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nreal.ts\n#EXT-X-ENDLIST\n"},
        {"an HLS playlist with its own extension", "list.m3u8",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nreal.ts\n#EXT-X-ENDLIST\n"},
        {"a concat list", "list.webm", "ffconcat version 1.0\nfile 'real.mp4'\n"},
        {"a concat list with a full path", "full.mkv", "ffconcat version 1.0\nfile '" + real + "'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = m_Folder / "Clips" / c.file;
        std::ofstream(file, std::ios::binary) << c.text;
        const VideoClip clips[] = {VideoClip::FromFile(file.string()),
                                   VideoClip::FromBytes(std::make_shared<ByteBuffer>(ReadAll(file)), c.file)};
        for (const VideoClip& clip : clips) {
            LogCapture log;
            EXPECT_FALSE(m_Player->SetClip(clip));
            EXPECT_TRUE(m_Player->LoadFailed());
            EXPECT_TRUE(log.AnyWarningContains(c.file)) << "the warning names the clip";
        }
    }
    EXPECT_TRUE(m_Player->SetClip(VideoClip::FromFile(real))) << "the clip they name opens by itself";
}

TEST_F(VideoClipTest, AClipCutShortEndsWhereItsDataEnds) {
    // The index first (faststart), then only half of the frames' data.
    const auto file = Make("cut.mp4", "-f lavfi -i testsrc=size=160x120:rate=30 -t 2",
                           H264Args() + " -movflags +faststart");
    ByteBuffer bytes = ReadAll(file);
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(m_Player->SetClip(VideoClip::FromBytes(std::make_shared<ByteBuffer>(bytes), "cut")))
        << "the index is whole, so the clip opens";
    PlayToEnd(120);
    EXPECT_TRUE(m_Player->IsEnded()) << "a clip whose data runs out still ends";
    EXPECT_LT(m_Player->ClipTime(), 1.9) << "where the data ends, before the two seconds the index promises";
    EXPECT_GT(m_Player->ClipTime(), 0.3);
    EXPECT_EQ(m_Ends, 1);
}

TEST_F(VideoClipTest, ShowingTheNodeAgainPlaysTheClipAgainFromItsStart) {
    const auto file = MakeRedThenBlue("again.mp4", H264Args());
    ASSERT_TRUE(m_Player->SetClip(VideoClip::FromFile(file.string())));
    PlayToEnd();
    ASSERT_EQ(m_Ends, 1);
    m_Player->GetNode()->SetActive(false);
    m_Headless->Step(kFrame);
    m_Player->GetNode()->SetActive(true);
    EXPECT_TRUE(m_Player->IsPlaying());
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_GT(Centre().r, 0.8f) << "red again: the clip restarted";
    PlayToEnd();
    EXPECT_EQ(m_Ends, 2);
}

TEST_F(VideoClipTest, StoppingOrDestroyingAPlayingClipJoinsItsWorker) {
    const auto file = Make("long.mp4", "-f lavfi -i testsrc=size=320x240:rate=30 -t 4", H264Args());
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"hide the node", [this] { m_Player->GetNode()->SetActive(false); }},
        {"clear the clip", [this] { m_Player->ClearClip(); }},
        {"set another clip", [&] { m_Player->SetClip(VideoClip::FromFile(file.string())); }},
        {"destroy the node now", [this] { m_Headless->GetScene().DestroyImmediate(m_Player->GetNode()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!m_Player) {
            Node* n = m_Headless->GetScene().CreateNode("Video");
            n->AddComponent<TexturedWidget>();
            m_Player = n->AddComponent<VideoPlayer>();
        }
        m_Player->GetNode()->SetActive(true);
        ASSERT_TRUE(m_Player->SetClip(VideoClip::FromFile(file.string())));
        m_Headless->Step(kFrame);
        // The worker is mid-clip: decoding, or waiting for the frame loop to free a buffer.
        ASSERT_TRUE(m_Player->WaitForDecoder(kFrame));
        c.end();  // hangs here if the worker is not woken and joined
        if (std::string(c.what) == "destroy the node now") m_Player = nullptr;
        m_Headless->Step(kFrame);
    }
    // An engine torn down while a clip plays joins the worker too.
    ASSERT_FALSE(m_Player);
    Node* n = m_Headless->GetScene().CreateNode("Video");
    m_Player = n->AddComponent<VideoPlayer>();
    ASSERT_TRUE(m_Player->SetClip(VideoClip::FromFile(file.string())));
    m_Headless->Step(kFrame);
    m_Headless.reset();
    SUCCEED();
}

}  // namespace
