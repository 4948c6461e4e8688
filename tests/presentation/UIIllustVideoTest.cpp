// The illustration layer with real clips (made by the ffmpeg program at test time) and with the
// story manager: taps on a slot, a video that cannot be skipped, a clip that cannot be loaded, and
// the step after a video.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "IllustFixture.h"
#include "story/StoryManager.h"
#include "story/UIStoryOption.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

constexpr double kVideoFrame = 1.0 / 30.0;  // the clips' frame time

// Adds a running story to the illustration fixture, so a test can see where a tap ends up. The
// story waits at record 1 of three: the index stays at 1 when a tap is used up or ignored, and
// becomes 2 when the tap goes on.
class IllustStoryTest : public IllustFixture {
protected:
    StoryManager* m_Story = nullptr;    // plays three records without pictures of their own
    UIStoryOption* m_Option = nullptr;  // the option bar: the top layer, so taps count

    void SetUp() override {
        IllustFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        auto& registry = ComponentRegistry::Instance();
        // The registry is shared by the whole process while SetUp runs again for each test, so the
        // type is registered only the first time.
        if (!registry.Has("UIStoryOption")) registry.Register<UIStoryOption>("UIStoryOption");
        Write("Prefabs/Test/UIStoryOption.json",
              R"({"components": [{"type": "Panel", "depth": 100}, {"type": "UIStoryOption"}]})");
        m_Option = Push<UIStoryOption>("Prefabs/Test/UIStoryOption");
        ASSERT_NE(m_Option, nullptr);
        m_Story = StoryManager::Instance();
        // Only the illustration layer is handed over; the other layers stay null because these
        // records need none of them.
        m_Story->SetLayers(nullptr, nullptr, nullptr, m_Layer, nullptr, nullptr);
        std::vector<VNStoryData> records(3);
        for (int i = 0; i < 3; ++i)
            records[static_cast<size_t>(i)].INDEX = i + 1;
        m_Story->SetListOfStoryData(records);
        m_Story->Play(StoryManager::kSCRIPT_TYPE::Script);
        ASSERT_EQ(m_Story->GetCurrentIndex(), 1);
    }
    void TearDown() override {
        // The manager was given a pointer to m_Layer, so it goes before the base fixture takes its
        // own objects down.
        StoryManager::DisposeInstance();
        IllustFixture::TearDown();
    }
    // A tap at a design point, over two short frames.
    void TapAt(Vec2 design) {
        // Tap wants screen coordinates, hence the conversion. The two frames add just 0.02 s,
        // about 1% of a two-second fade, so an effect that is complete afterwards was finished by
        // the tap and not by time.
        m_Headless->Tap(m_Headless->DesignToScreen(design));
        Next(1, 0.01);
        Next(1, 0.01);
    }
    // Returns the first slot that shows a video, or null when there is none. The pointer does not
    // own the slot; a test that needs it after the clip ends must hold a Ref.
    UIBaseIllustSlot* VideoSlot() const {
        for (const auto& s : m_Layer->Slots()) {
            if (s && s->IsVideo()) return s.Get();
        }
        return nullptr;
    }
    // One frame of the clips' frame time, once the decoder has the frame that is then due.
    void VideoFrame() {
        // The wait comes before the step, so what the frame shows does not depend on how fast the
        // machine decodes. Without a video slot the frame simply advances.
        if (UIBaseIllustSlot* s = VideoSlot(); s && s->Player()) {
            ASSERT_TRUE(s->Player()->WaitForDecoder(kVideoFrame));
        }
        Next(1, kVideoFrame);
    }
};

// ---- taps on a picture -------------------------------------------------------------------------

TEST_F(IllustStoryTest, ATapOnAPictureFinishesItsEffectAndTheNextTapGoesOn) {
    Start({Rec("ill_a", kEFFECT::FadeIn, 2.0f)});
    ASSERT_TRUE(m_Layer->IsEnableDirection());
    ASSERT_TRUE(SlotAt(0)->BoxCollider()->Enabled());
    EXPECT_EQ(SlotAt(0)->BoxCollider()->Size(), Vec2(kW, kH)) << "the touch area is the picture";

    // The picture spans -200 to 200 across and -150 to 150 in height, so this point is well off
    // centre but still a hit.
    TapAt({150, 100});  // inside the 400 by 300 picture at the centre
    EXPECT_EQ(m_Calls, 1) << "the tap finished the direction";
    EXPECT_FLOAT_EQ(SlotAt(0)->Picture()->Alpha(), 1.0f);
    EXPECT_EQ(m_Story->GetCurrentIndex(), 1) << "finishing is all the first tap does";

    TapAt({150, 100});
    EXPECT_EQ(m_Story->GetCurrentIndex(), 2) << "with nothing directing, the tap goes on to the next record";
}

TEST_F(IllustStoryTest, ATapOnAPictureIsIgnoredInAutomaticPlayAndWhenTheOptionBarIsNotOnTop) {
    struct Case {
        const char* what;
        std::function<void()> set, reset;
    };
    const Case cases[] = {
        {"automatic play", [this] { m_Story->SetAuto(kAUTO::Fast); },
         [this] { m_Story->SetAuto(kAUTO::None); }},
        {"the option bar hidden", [this] { m_Option->Hide(); }, [this] { m_Option->Show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({Rec("ill_a", kEFFECT::FadeIn, 2.0f)});
        // The condition is set after Start, so the fade is already running when the tap arrives.
        c.set();
        TapAt({0, 0});
        EXPECT_EQ(m_Calls, 0);
        EXPECT_TRUE(m_Layer->IsEnableDirection()) << "the effect still runs";
        EXPECT_LT(SlotAt(0)->Picture()->Alpha(), 1.0f);
        EXPECT_EQ(m_Story->GetCurrentIndex(), 1);
        // Both cases share one fixture: the condition is undone and the unfinished fade completed,
        // so the next case starts from an idle layer in normal play.
        c.reset();
        m_Layer->FinishDirection();
    }
}

// ---- videos ------------------------------------------------------------------------------------

TEST_F(IllustStoryTest, ATapDuringAVideoDoesNothingAndItsEndRemovesEverySlotThenCallsBackOnce) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg program is not installed; it makes the test clip";
    MakeClip("clip", 0.5);
    // Needed by SaveFrame and Pixel below. A background channel of 0.1 reads back as 25 of 255,
    // which is the value the pixel check compares with.
    ASSERT_TRUE(m_Headless->EnableDrawing({0.1f, 0.1f, 0.1f, 1.0f}));
    // This picture has no effect, so its step ends at once and leaves one slot behind. The video
    // then makes two, which lets the end of the test show that older pictures go as well.
    Start({Rec("ill_b", kEFFECT::None, 0, 0, 200, 300)});
    ASSERT_EQ(m_Calls, 1);
    Start({Video("clip")});
    ASSERT_EQ(m_Layer->Slots().size(), 2u);
    UIBaseIllustSlot* video = VideoSlot();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    EXPECT_TRUE(video->Player()->IsPlaying());
    EXPECT_TRUE(video->RootOfVideo()->ActiveSelf());
    EXPECT_FALSE(video->Picture()->Enabled()) << "the picture widget is not drawn under a video";
    const TexturedWidget* surface = video->RootOfVideo()->GetComponent<TexturedWidget>();
    EXPECT_EQ(surface->GetTexture(), video->Player()->FrameTexture());
    // The scale is 720 / 160 = 4.5, and 284 * 4.5 gives the height of 1278.
    EXPECT_NEAR(surface->Width(), 720.0f, 0.5f) << "160 by 284 fitted into the screen";
    EXPECT_NEAR(surface->Height(), 1278.0f, 1.0f);

    for (int i = 0; i < 4; ++i)
        VideoFrame();
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_illust_video.png"));
    const auto px = Pixel(360, 900);
    EXPECT_FALSE(px[0] == 25 && px[1] == 25 && px[2] == 25) << "a frame of the clip covers the screen";

    TapAt({0, 0});
    EXPECT_EQ(m_Calls, 0) << "a video cannot be cut short";
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    EXPECT_EQ(m_Story->GetCurrentIndex(), 1) << "and the tap does not go on either";
    // Neither the layer's own finish nor the story manager's may end a running video or release
    // its slots.
    m_Layer->FinishDirection();
    m_Story->FinishDirection();
    EXPECT_EQ(m_Calls, 0);
    EXPECT_EQ(m_Layer->Slots().size(), 2u);

    // The layer gives the slot back when the clip ends; this reference keeps the object alive for
    // the check on its player.
    Ref<UIBaseIllustSlot> kept(video);
    // The limit of 100 frames is about 3.3 s of clip time, far more than the 0.5 s clip needs.
    while (m_Calls == 0 && m_Frame < 100)
        VideoFrame();
    EXPECT_EQ(m_Calls, 1);
    // The accepted range is 0.34 to 0.74 s, which means frames 11 to 22.
    EXPECT_NEAR(m_Frame * kVideoFrame, 0.5 + 0.04, 0.2) << "the callback comes when the clip ends";
    EXPECT_TRUE(m_Layer->Slots().empty()) << "a video takes every slot with it";
    EXPECT_FALSE(m_Layer->GetNode()->ActiveSelf());
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIBaseIllustSlot>(), 2u);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->Player()->HasClip()) << "the pooled slot keeps no clip";
    // Further frames would expose a second callback from the ended clip.
    Next(5, kVideoFrame);
    EXPECT_EQ(m_Calls, 1);
}

TEST_F(IllustStoryTest, AVideoThatCannotBeLoadedEndsAtOnce) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // case opens it. It exists but holds no video data, unlike the first case, where there is no
    // file.
    std::ofstream(m_Folder / "Video" / "broken.mp4") << std::string(3000, 'x');
    struct Case {
        const char* what;
        const char* clip;
        const char* named;  // what the warning names
    };
    const Case cases[] = {
        {"no such clip", "nothing", "Video/nothing"},
        {"a file that is not a clip", "broken", "Video/broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps the first case's warning from satisfying the second.
        LogCapture log;
        // The picture shares the step with the failing video, so the empty slot list below shows
        // that it is removed too. No frame is stepped before the checks.
        Start({Rec("ill_a"), Video(c.clip)});
        EXPECT_EQ(m_Calls, 1) << "the step ends inside UpdateUI";
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        EXPECT_TRUE(m_Layer->Slots().empty()) << "a video step takes its slots with it";
        EXPECT_FALSE(m_Layer->GetNode()->ActiveSelf());
        EXPECT_TRUE(log.AnyWarningContains(c.named));
    }
}

TEST_F(IllustStoryTest, TheStepAfterAVideoStartsFromTheVideosCallback) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg program is not installed; it makes the test clip";
    MakeClip("clip", 0.3);
    int second = 0;
    // The next step begins inside the callback of the first, while the layer is still ending the
    // video. Any clean-up done after the callback would hit the new picture.
    Start({Video("clip")}, [&] {
        std::vector<VNIllustData> next{Rec("ill_a", kEFFECT::FadeIn)};
        m_Layer->UpdateUI(next, [&] { ++second; });
    });
    while (m_Calls == 0 && m_Frame < 100)
        VideoFrame();
    ASSERT_EQ(m_Calls, 1);
    // The video's slots were given back before the callback, so the new step's slot survives it.
    ASSERT_EQ(m_Layer->Slots().size(), 1u);
    // Ending a video hides the layer's node, so it must be active again for the new step.
    EXPECT_TRUE(m_Layer->GetNode()->ActiveSelf());
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    for (int i = 0; i < 10 && second == 0; ++i)
        Next();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m_Layer->Slots().size(), 1u);
    EXPECT_TRUE(SlotAt(0)->GetNode()->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(SlotAt(0)->Picture()->Alpha(), 1.0f);
}

TEST_F(IllustStoryTest, AVideoCutOffByHidingTheLayerCountsAsEnded) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg program is not installed; it makes the test clip";
    // Three frames play only 0.1 s of these two seconds, so the clip cannot have ended by itself
    // before Hide.
    MakeClip("clip", 2.0);
    Start({Video("clip")});
    for (int i = 0; i < 3; ++i)
        VideoFrame();
    UIBaseIllustSlot* video = VideoSlot();
    ASSERT_NE(video, nullptr);
    m_Layer->Hide();  // what the script player does at the start of every record
    EXPECT_FALSE(video->Player()->IsPlaying()) << "the clip stops with its node";
    EXPECT_FALSE(video->IsProgress());
    Next();  // a frame of the usual length, so the fade below starts in one
    Start({Rec("ill_a", kEFFECT::FadeIn)});
    ASSERT_EQ(m_Layer->Slots().size(), 1u) << "the cut-off video's slot is gone";
    EXPECT_FALSE(SlotAt(0)->IsVideo());
    RunToEnd();
    EXPECT_EQ(m_CallFrame, 5);
    EXPECT_EQ(m_Layer->Slots().size(), 1u) << "the picture stays: no video is left to take it";
    EXPECT_TRUE(m_Layer->GetNode()->ActiveSelf());
}

}  // namespace
