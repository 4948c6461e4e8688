// The screen-effect layer: every effect at a fixed frame time (start, middle, end, early finish),
// the overlay's life across steps, the endless shake, the flash animation, and a missing camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "StoryLayerFixture.h"
#include "app/Constants.h"
#include "presentation/UIBackground.h"
#include "presentation/UIScreenEffect.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kEFFECT = VNScreenData::kEFFECT;

// Drawing and CameraMoved are yes-or-no probes, reported as 1 and 0 so that they fit the float
// columns of the table.
enum class Probe { Alpha, Scale, Drawing, CameraMoved };

// A duration or value left at 0 asks for the effect's default: one second, and a scale of 1.5 for
// Bounce.
VNScreenData Record(std::string image, kEFFECT effect, float duration = 0.0f, float value = 0.0f) {
    VNScreenData d;
    d.IMAGE_NAME = std::move(image);
    d.EFFECT = effect;
    d.DURATION = duration;
    d.VALUE = value;
    return d;
}

// Drives the layer by records and reads the result from the overlay widget or the camera. Unlike
// the illustration layer, this one is given no callback, so the tests learn of the end by asking
// IsEnableDirection after each frame.
class ScreenEffectTest : public StoryLayerFixture {
protected:
    UIScreenEffect* m_Layer = nullptr;  // the layer under test

    void SetUp() override {
        StoryLayerFixture::SetUp();
        // Written before a record names it. At 720 by 1280 it covers the whole design screen, so
        // an overlay pixel can be compared anywhere.
        PutPicture("Textures/ScreenEffect/fx_glow", 720, 1280, {1.0f, 0.9f, 0.6f});
        m_Layer = Push<UIScreenEffect>(Constants::kPREFAB_UI_STORY_SCREEN_EFFECT);
        ASSERT_NE(m_Layer, nullptr);
    }

    TexturedWidget* Overlay() const { return m_Layer->GetTexture(); }
    float Read(Probe p) const {
        switch (p) {
            case Probe::Alpha:
                return Overlay()->Alpha();
            case Probe::Scale:
                return Overlay()->GetNode()->LocalScale().x;
            case Probe::Drawing:
                return Overlay()->Enabled() ? 1.0f : 0.0f;
            case Probe::CameraMoved:
                // A shake has no fixed path to compare with, so the probe just asks whether the
                // view has left its rest position.
                return m_Camera->ViewPosition() == Vec3{} ? 0.0f : 1.0f;
        }
        return 0.0f;
    }
    // The first step of an effect is drawn inside UpdateUI, so a value read straight after Start
    // belongs to frame 1.
    void Start(VNScreenData d) {
        BeginDirection();
        m_Layer->UpdateUI(d);
    }
    // The state every case starts from: no overlay, the camera at rest.
    void Clear() {
        // The empty record removes the overlay, but scale and camera position are not part of a
        // record, so they are set back by hand below. Otherwise one case could colour the next.
        auto d = Record("", kEFFECT::None);
        m_Layer->UpdateUI(d);
        Overlay()->GetNode()->SetLocalScale({1, 1, 1});
        m_Camera->SetViewPosition({});
    }
};

// ---- every effect ---------------------------------------------------------------------------------

struct EffectCase {
    const char* label;
    kEFFECT effect;
    // The meaning of -1 depends on the effect: FadeOut ends at once, while Shaking goes on until
    // it is finished from outside.
    float duration, value;
    Probe probe;
    float start;     // frame 1
    // Used as the sample index in the full run and as the frame in which the second run is cut
    // off.
    int midFrame;    // a frame within the effect
    float mid;       // the value there
    float end;       // the value once the direction is over
    int endFrame;    // the frame in which the direction is over (1: inside UpdateUI)
    float finished;  // the value after FinishDirection in midFrame
};

// One-second effects at 0.25-second frames draw at 0.25, 0.5, 0.75 and 1 and end in frame 5. The
// flash clip is 0.5 seconds: dark at its start, full at 0.1, dark again at 0.5.
const EffectCase kEffectCases[] = {
    {"FadeOut", kEFFECT::FadeOut, 0, 0, Probe::Alpha, 0.75f, 2, 0.5f, 0.0f, 5, 0.0f},
    {"FadeOut -1 ends at once", kEFFECT::FadeOut, -1, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
    {"FadeIn", kEFFECT::FadeIn, 0, 0, Probe::Alpha, 0.25f, 2, 0.5f, 1.0f, 5, 1.0f},
    {"FadeInOut", kEFFECT::FadeInOut, 0, 0, Probe::Alpha, 0.5f, 2, 1.0f, 0.0f, 5, 0.0f},
    {"FadeOutIn", kEFFECT::FadeOutIn, 0, 0, Probe::Alpha, 0.5f, 2, 0.0f, 1.0f, 5, 1.0f},
    {"Flicker", kEFFECT::Flicker, 0, 0, Probe::Drawing, 0.0f, 2, 1.0f, 0.0f, 5, 0.0f},
    {"Bounce default", kEFFECT::Bounce, 0, 0, Probe::Scale, 1.25f, 2, 1.5f, 1.0f, 5, 1.0f},
    {"Bounce VALUE 2", kEFFECT::Bounce, 0, 2, Probe::Scale, 1.5f, 2, 2.0f, 1.0f, 5, 1.0f},
    {"Shaking", kEFFECT::Shaking, 0, 0, Probe::CameraMoved, 1.0f, 3, 1.0f, 0.0f, 5, 0.0f},
    {"FlashOut", kEFFECT::FlashOut, 0, 0, Probe::Alpha, 0.0f, 2, 0.625f, 0.0f, 3, 0.0f},
    {"None", kEFFECT::None, 0, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
    {"code 9 is shown like None", static_cast<kEFFECT>(9), 1, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
};

// Runs each row to its end and then once more with a cut in midFrame. FlashOut differs from the
// other effects in that its clip is sampled at time 0 in frame 1. Frame 2 is then at 0.25 seconds,
// between full at 0.1 and dark at 0.5: (0.5 - 0.25) / 0.4 = 0.625.
TEST_F(ScreenEffectTest, EveryEffectRunsItsCourseAndFinishesEarlyInItsEndState) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.label);
        Clear();
        Start(Record("fx_glow", c.effect, c.duration, c.value));
        // The filler at index 0 lets v be indexed by frame number.
        std::vector<float> v{0.0f, Read(c.probe)};
        // 0 stands for still running. An effect that is over when UpdateUI returns gets frame 1
        // and skips the loop.
        int endFrame = m_Layer->IsEnableDirection() ? 0 : 1;
        while (endFrame == 0 && m_Frame < 100) {
            Next();
            v.push_back(Read(c.probe));
            // Noted in the first frame that finds the direction over, which is what the table
            // calls endFrame.
            if (!m_Layer->IsEnableDirection()) endFrame = m_Frame;
        }
        EXPECT_EQ(endFrame, c.endFrame);
        EXPECT_NEAR(v[1], c.start, 1e-3f);
        // Guards the index on the next line against an effect that ended before midFrame.
        ASSERT_LT(static_cast<size_t>(c.midFrame), v.size());
        EXPECT_NEAR(v[c.midFrame], c.mid, 1e-3f);
        EXPECT_NEAR(v.back(), c.end, 1e-3f);
        Next(2);
        EXPECT_NEAR(Read(c.probe), c.end, 1e-3f) << "the effect went on after its end";
        if (c.endFrame == 1) continue;

        Clear();
        Start(Record("fx_glow", c.effect, c.duration, c.value));
        // Frame 1 was drawn by Start, so one frame fewer is needed to reach midFrame.
        Next(c.midFrame - 1);
        ASSERT_TRUE(m_Layer->IsEnableDirection());
        m_Layer->FinishDirection();
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        // A finished direction also lets go of its record, so nothing is left to finish a second
        // time.
        EXPECT_FALSE(m_Layer->GetData().has_value());
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f);
        Next(3);
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f) << "the routine went on after FinishDirection";
    }
}

// The peak and the return must fall on the same moments at any of these frame rates. With dt 0.25,
// half time is frame 2; with a sixtieth of a second it is frame 30.
TEST_F(ScreenEffectTest, BounceReachesItsScaleAtHalfTimeAndIsBackAtTheEnd) {
    for (const double dt : {0.25, 0.1, 0.05, 1.0 / 60.0}) {
        SCOPED_TRACE(dt);
        Clear();
        // Without this step, frame 1 would still have the length of the frame before, and the
        // samples would no longer lie at whole multiples of dt.
        Next(1, dt);  // frame 1 lasts dt too
        Start(Record("fx_glow", kEFFECT::Bounce));
        std::vector<float> scale{0.0f, Read(Probe::Scale)};
        while (m_Layer->IsEnableDirection() && m_Frame < 200) {
            Next(1, dt);
            scale.push_back(Read(Probe::Scale));
        }
        // Rounded, not cut off, because 0.5 divided by a sixtieth may come out slightly below 30
        // and would then give 29.
        const int half = static_cast<int>(std::lround(0.5 / dt));
        EXPECT_NEAR(scale[half], 1.5f, 1e-4f) << "after 0.5 seconds";
        // The neighbouring frames show that the peak, and further down the rest scale, is not
        // reached a frame early.
        EXPECT_LT(scale[half - 1], 1.5f);
        EXPECT_NEAR(scale[2 * half], 1.0f, 1e-4f) << "after 1 second";
        EXPECT_GT(scale[2 * half - 1], 1.0f);
        // For dt 0.25 this is frame 5: the scale is back in frame 4, and the routine ends when it
        // is next run.
        EXPECT_EQ(m_Frame, 2 * half + 1) << "the direction is over the frame after";
    }
}

// Both ways out leave the overlay undrawn, so the difference lies in the texture: gone after the
// full run, still held after an early finish.
TEST_F(ScreenEffectTest, FlickerRunOutRemovesThePictureFinishedEarlyOnlyHidesIt) {
    Clear();
    Start(Record("fx_glow", kEFFECT::Flicker));
    // Frame 4 is the last frame of the one-second effect, and the direction is still running in
    // it.
    Next(3);
    ASSERT_TRUE(m_Layer->IsEnableDirection());
    Next();
    ASSERT_FALSE(m_Layer->IsEnableDirection());
    EXPECT_EQ(Overlay()->GetTexture(), nullptr);
    EXPECT_FALSE(Overlay()->Enabled());

    Clear();
    Start(Record("fx_glow", kEFFECT::Flicker));
    Next();  // frame 2: drawn again
    ASSERT_TRUE(Overlay()->Enabled());
    m_Layer->FinishDirection();
    // Has to hold before the name is read through the pointer on the next line.
    ASSERT_NE(Overlay()->GetTexture(), nullptr);
    EXPECT_EQ(Overlay()->GetTexture()->Name(), "Textures/ScreenEffect/fx_glow");
    EXPECT_FALSE(Overlay()->Enabled());
}

TEST_F(ScreenEffectTest, EndlessShakingRunsUntilTappedAndPutsTheCameraBack) {
    Clear();
    // An empty name with an effect other than None still starts a direction; what is missing is
    // just the picture.
    Start(Record("", kEFFECT::Shaking, -1.0f));
    EXPECT_EQ(Overlay()->GetTexture(), nullptr) << "no overlay: only the camera shakes";
    EXPECT_FALSE(Overlay()->Enabled());
    Vec3 previous = m_Camera->ViewPosition();
    int changes = 0;
    for (int i = 0; i < 400; ++i) {  // 100 seconds
        Next();
        const Vec3 p = m_Camera->ViewPosition();
        // The shake stays within 5 units of rest on both axes and leaves z alone.
        ASSERT_LE(std::abs(p.x), 5.0f);
        ASSERT_LE(std::abs(p.y), 5.0f);
        EXPECT_EQ(p.z, 0.0f);
        // The comparison adds 1 for a frame whose position differs from the one before.
        changes += !(p == previous);
        previous = p;
    }
    // 390 of 400 leaves room for a few frames that happen to repeat the previous position.
    EXPECT_GT(changes, 390) << "a new position every frame";
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    // The shake is an offset in the camera's view position, so whatever reads the node's place is
    // not disturbed by it.
    EXPECT_EQ(m_CameraNode->LocalPosition(), Vec3{}) << "the camera node itself never moves";
    m_Layer->FinishDirection();
    EXPECT_EQ(m_Camera->ViewPosition(), Vec3{});
    EXPECT_FALSE(m_Layer->IsEnableDirection());
    Next(3);
    EXPECT_EQ(m_Camera->ViewPosition(), Vec3{});
}

// ---- the overlay across steps ---------------------------------------------------------------------

TEST_F(ScreenEffectTest, AnOverlayStaysUntilARecordRemovesIt) {
    // None with a picture: a still overlay, no running direction.
    Start(Record("fx_glow", kEFFECT::None));
    EXPECT_TRUE(m_Layer->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(Overlay()->GetTexture()->Name(), "Textures/ScreenEffect/fx_glow");
    EXPECT_TRUE(Overlay()->Enabled());
    EXPECT_EQ(Overlay()->Size(), (Vec2{720, 1280}));
    EXPECT_FALSE(m_Layer->IsEnableDirection());
    // Ten frames are 2.5 seconds, longer than a default effect, so a timer that removed the
    // overlay would show here.
    Next(10);
    EXPECT_TRUE(Overlay()->Enabled());

    // An empty name with None hides the layer and removes the picture.
    Start(Record("", kEFFECT::None));
    EXPECT_FALSE(m_Layer->GetNode()->ActiveSelf());
    EXPECT_EQ(Overlay()->GetTexture(), nullptr);
    EXPECT_FALSE(m_Layer->IsEnableDirection());
}

TEST_F(ScreenEffectTest, AMissingPictureStillRunsTheEffectTime) {
    LogCapture log;
    Clear();
    Start(Record("fx_nowhere", kEFFECT::FadeIn));
    EXPECT_TRUE(log.AnyWarningContains("fx_nowhere"));
    EXPECT_EQ(Overlay()->GetTexture(), nullptr);
    EXPECT_FALSE(Overlay()->Enabled());
    // Frame 4, the last in which a one-second fade still runs; the next frame ends it, just as
    // with a picture.
    Next(3);
    EXPECT_TRUE(m_Layer->IsEnableDirection());
    Next();
    EXPECT_FALSE(m_Layer->IsEnableDirection());
}

// ---- the flash and the camera ---------------------------------------------------------------------

TEST_F(ScreenEffectTest, FlashOutWithoutItsAnimationEndsAtOnce) {
    struct Case {
        const char* label;
        bool removeAnimation;
        bool useAnimation;
    };
    for (const Case& c : {Case{"no animation", true, true}, Case{"animation not used", false, false}}) {
        SCOPED_TRACE(c.label);
        if (c.removeAnimation) m_Layer->SetAnimation(nullptr);
        m_Layer->SetUseAnimation(c.useAnimation);
        Clear();
        Start(Record("fx_glow", kEFFECT::FlashOut));
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        // The overlay stands at full alpha like a still picture and is not left dark at the
        // flash's first frame.
        EXPECT_EQ(Overlay()->Alpha(), 1.0f);
    }
}

TEST_F(ScreenEffectTest, ShakingWithoutACameraEndsInsteadOfStallingThePlayer) {
    m_CameraNode->SetTag("");  // no story camera to be found
    m_Layer->DisposeObject();  // forgets the camera it may have found
    // In place before Start, which is where the camera is looked for and the warning is written.
    LogCapture log;
    Start(Record("", kEFFECT::Shaking, 1.0f));
    EXPECT_FALSE(m_Layer->IsEnableDirection()) << "automatic play would wait for it forever";
    EXPECT_TRUE(log.AnyWarningContains("camera"));
    EXPECT_EQ(m_Camera->ViewPosition(), Vec3{});
}

TEST_F(ScreenEffectTest, FramesOfEffectsDrawWhatTheyShould) {
    // Drawing has to be on before the frames whose pixels are read below.
    ASSERT_TRUE(m_Headless->EnableDrawing());
    PutPicture("Textures/BG/bg_room", 720, 1280, {0.2f, 0.3f, 0.9f});
    // The blue room gives the overlay something to be mixed with, so its share can be read from a
    // pixel.
    auto* bg = Push<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
    ASSERT_NE(bg, nullptr);
    VNBackgroundData room;
    room.IMAGE_NAME = "bg_room";
    bg->UpdateUI(room, nullptr);
    // The frames field counts steps after the one drawn by Start: 2 for FadeInOut means frame 3,
    // where alpha is halfway down from 1 to 0.
    struct Shot {
        const char* file;
        kEFFECT effect;
        int frames;
    };
    const Shot shots[] = {
        {"/tmp/quillmoth-fx-fadeinout-mid.png", kEFFECT::FadeInOut, 2},  // overlay back at alpha 0.5
        {"/tmp/quillmoth-fx-bounce-top.png", kEFFECT::Bounce, 1},        // overlay at 1.5x
        {"/tmp/quillmoth-fx-shaking.png", kEFFECT::Shaking, 2},          // everything a little off
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        Clear();
        Start(Record("fx_glow", s.effect));
        Next(s.frames);
        EXPECT_TRUE(m_Headless->SaveFrame(s.file));
        const std::vector<int> p = Pixel(400, 680);  // a light square of both pictures
        if (s.effect == kEFFECT::FadeInOut) {
            // Blue is 0.6 in the overlay and 0.9 in the room, 153 and 229.5 of 255, so an even mix
            // is about 191.
            EXPECT_NEAR(p[2], (0.6 * 255 + 0.9 * 255) / 2, 6) << "half the warm overlay over the blue room";
        } else {
            // Red tells the two apart: it is full in the overlay but only 0.2, about 51 of 255, in
            // the room.
            EXPECT_GT(p[0], 200) << "the overlay covers the room";
        }
        // Ends the effect before the next shot, so that a shaken camera or a routine still running
        // does not reach into it.
        m_Layer->FinishDirection();
    }
}

}  // namespace
