// The background layer: every effect at a fixed frame time (start, middle, end, early finish), the
// picture's load and layout, endless effects, the fade copy, particles, and the end callback
// starting the next step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "StoryLayerFixture.h"
#include "app/Constants.h"
#include "platform/layout.h"
#include "presentation/UIBackground.h"
#include "presentation/UIScreenEffect.h"
#include "presentation/VNParticleObject.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kEFFECT = VNBackgroundData::kEFFECT;

// What a case reads off the layer.
enum class Probe { Alpha, Scale, PosX, RotZ, RotY, CameraY, Ortho, Drawing, Width };

VNBackgroundData Record(std::string image, kEFFECT effect, float duration = 0.0f, float value = 0.0f) {
    VNBackgroundData d;
    d.IMAGE_NAME = std::move(image);
    d.EFFECT = effect;
    d.DURATION = duration;
    d.VALUE = value;
    return d;
}

class BackgroundTest : public StoryLayerFixture {
protected:
    UIBackground* m_Layer = nullptr;  // the layer under test

    void SetUp() override {
        StoryLayerFixture::SetUp();
        PutPicture("Textures/BG/bg_old", 720, 1280, {0.2f, 0.3f, 0.9f});
        PutPicture("Textures/BG/bg_new", 720, 1280, {0.9f, 0.5f, 0.1f});
        PutPicture("Textures/BG/bg_tall", 640, 1600, {0.3f, 0.8f, 0.3f});
        m_Layer = Push<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
        ASSERT_NE(m_Layer, nullptr);
        m_Layer->SetListOfStretchTexture({"bg_tall"});
    }

    TexturedWidget* Picture() const { return m_Layer->GetTexture(); }
    std::string Shown() const { return Picture()->GetTexture() ? Picture()->GetTexture()->Name() : ""; }
    float Read(Probe p) const {
        const Node* n = Picture()->GetNode();
        switch (p) {
            case Probe::Alpha:
                return Picture()->Alpha();
            case Probe::Scale:
                return n->LocalScale().x;
            case Probe::PosX:
                return n->LocalPosition().x;
            case Probe::RotZ:
                return n->LocalEulerAngles().z;
            case Probe::RotY:
                return n->LocalEulerAngles().y;
            case Probe::CameraY:
                return m_Camera->ViewPosition().y;
            case Probe::Ortho:
                return m_Camera->OrthographicSize();
            case Probe::Drawing:
                return Picture()->Enabled() ? 1.0f : 0.0f;
            case Probe::Width:
                return Picture()->Width();
        }
        return 0.0f;
    }
    // The state every case starts from: the old picture shown at rest, the camera at rest.
    void ShowOld() {
        auto d = Record("bg_old", kEFFECT::None);
        m_Layer->UpdateUI(d, nullptr);
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetViewPosition({});
    }
    // Starts a direction in frame 1; the callback notes its frame.
    void Start(VNBackgroundData d, std::function<void()> extra = nullptr) {
        m_Layer->UpdateUI(d, BeginDirection(std::move(extra)));
    }
    // Steps until the callback came (or `limit` frames); the value of `p` in each frame, from 1.
    std::vector<float> RunToEnd(Probe p, int limit = 200, double seconds = kDT) {
        std::vector<float> values{0.0f, Read(p)};
        while (m_Calls == 0 && m_Frame < limit) {
            Next(1, seconds);
            values.push_back(Read(p));
        }
        return values;
    }
};

// ---- every effect ---------------------------------------------------------------------------------

struct EffectCase {
    const char* label;
    kEFFECT effect;
    float duration, value;
    Probe probe;
    float start;             // frame 1
    int midFrame;            // a frame within the effect
    float mid;               // the value there
    float end;               // the value when the callback runs
    int endFrame;            // the frame in which the callback runs (1: inside UpdateUI)
    float finished;          // the value after FinishDirection in midFrame
    const char* image;       // the record's picture
    const char* shownAtMid;  // picture shown in midFrame
};

// One-second effects at 0.25-second frames draw at 0.25, 0.5, 0.75 and 1 and end in frame 5.
const EffectCase kEffectCases[] = {
    {"FadeOut fades the old picture", kEFFECT::FadeOut, 0, 0, Probe::Alpha, 0.75f, 2, 0.5f, 0.0f, 5, 0.0f,
     "bg_new", "bg_old"},
    {"FadeOut -1 ends at once", kEFFECT::FadeOut, -1, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f, "bg_new",
     "bg_old"},
    {"FadeIn", kEFFECT::FadeIn, 0, 0, Probe::Alpha, 0.25f, 2, 0.5f, 1.0f, 5, 1.0f, "bg_new", "bg_new"},
    {"FadeInOut", kEFFECT::FadeInOut, 0, 0, Probe::Alpha, 0.5f, 2, 1.0f, 0.0f, 5, 0.0f, "bg_new", "bg_new"},
    {"FadeOutIn", kEFFECT::FadeOutIn, 0, 0, Probe::Alpha, 0.5f, 2, 0.0f, 1.0f, 5, 1.0f, "bg_new", "bg_old"},
    {"Flicker", kEFFECT::Flicker, 0, 0, Probe::Drawing, 0.0f, 3, 0.0f, 1.0f, 5, 1.0f, "bg_new", "bg_new"},
    {"Tilt camera y", kEFFECT::Tilt, 0, 0, Probe::CameraY, 0.0f, 2, 320.0f, 0.0f, 5, 0.0f, "bg_new",
     "bg_new"},
    {"Tilt camera size", kEFFECT::Tilt, 0, 0, Probe::Ortho, 0.5f, 3, 0.75f, 1.0f, 5, 1.0f, "bg_new",
     "bg_new"},
    {"ZoomIn default", kEFFECT::ZoomIn, 0, 0, Probe::Scale, 1.25f, 2, 1.5f, 2.0f, 5, 2.0f, "bg_new",
     "bg_new"},
    {"ZoomIn VALUE 3", kEFFECT::ZoomIn, 0, 3, Probe::Scale, 1.5f, 2, 2.0f, 3.0f, 5, 3.0f, "bg_new", "bg_new"},
    {"ZoomOut", kEFFECT::ZoomOut, 0, 0, Probe::Scale, 1.75f, 2, 1.5f, 1.0f, 5, 1.0f, "bg_new", "bg_new"},
    // Three stages of 4 frames, each followed by a 4-frame pause; early it ends at 3, not 4.
    {"ZoomIn3Step", kEFFECT::ZoomIn3Step, 0, 0, Probe::Scale, 1.25f, 10, 2.5f, 4.0f, 25, 3.0f, "bg_new",
     "bg_new"},
    {"ZoomIn3Step VALUE 5", kEFFECT::ZoomIn3Step, 0, 5, Probe::Scale, 1.25f, 10, 2.5f, 4.0f, 25, 5.0f,
     "bg_new", "bg_new"},
    {"ZoomOut3Step", kEFFECT::ZoomOut3Step, 0, 0, Probe::Scale, 3.75f, 10, 2.5f, 1.0f, 25, 1.0f, "bg_new",
     "bg_new"},
    {"ExtremeZoomIn", kEFFECT::ExtremeZoomIn, 0, 0, Probe::Scale, 2.0f, 2, 3.0f, 5.0f, 5, 5.0f, "bg_new",
     "bg_new"},
    {"HorizontalRotate", kEFFECT::HorizontalRotate, 0, 0, Probe::RotZ, 90.0f, 2, 180.0f, 360.0f, 5, 0.0f,
     "bg_new", "bg_new"},
    {"VerticalRotate 2 s", kEFFECT::VerticalRotate, 2, 0, Probe::RotY, 45.0f, 4, 180.0f, 360.0f, 9, 0.0f,
     "bg_new", "bg_new"},
    {"VerticalRotate half turn", kEFFECT::VerticalRotate, 0, 0, Probe::RotY, 5.4f, 2, 10.8f, 180.0f, 35, 0.0f,
     "bg_new", "bg_new"},
    // The stretched picture is 720 wide once loaded; the reset gives it its own 640 again.
    {"Reset after 1 s", kEFFECT::Reset, 1, 0, Probe::Width, 720.0f, 2, 720.0f, 640.0f, 5, 640.0f, "bg_tall",
     "bg_tall"},
    {"Reset at once", kEFFECT::Reset, 0, 0, Probe::Width, 640.0f, 1, 640.0f, 640.0f, 1, 640.0f, "bg_tall",
     "bg_tall"},
    {"LookLeft", kEFFECT::LookLeft, 0, 0, Probe::PosX, 45.0f, 2, 90.0f, 180.0f, 5, 180.0f, "bg_new",
     "bg_new"},
    {"LookRight", kEFFECT::LookRight, 0, 0, Probe::PosX, -45.0f, 2, -90.0f, -180.0f, 5, -180.0f, "bg_new",
     "bg_new"},
    {"LookAround", kEFFECT::LookAround, 0, 0, Probe::PosX, 180.0f, 4, -180.0f, 0.0f, 8, 0.0f, "bg_new",
     "bg_new"},
    {"None", kEFFECT::None, 0, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f, "bg_new", "bg_new"},
    {"code 6 is shown like None", static_cast<kEFFECT>(6), 1, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f,
     "bg_new", "bg_new"},
};

TEST_F(BackgroundTest, EveryEffectRunsItsCourseAndFinishesEarlyInItsEndState) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.label);
        const std::string image = std::string("Textures/BG/") + c.image;

        // Run to the end.
        ShowOld();
        Start(Record(c.image, c.effect, c.duration, c.value));
        std::vector<float> v{0.0f, Read(c.probe)};
        std::string shownAtMid = c.midFrame == 1 ? Shown() : "";
        while (m_Calls == 0 && m_Frame < 100) {
            Next();
            v.push_back(Read(c.probe));
            if (m_Frame == c.midFrame) shownAtMid = Shown();
        }
        ASSERT_EQ(m_Calls, 1);
        EXPECT_EQ(m_CallFrame, c.endFrame);
        EXPECT_NEAR(v[1], c.start, 1e-3f);
        ASSERT_LT(static_cast<size_t>(c.midFrame), v.size());
        EXPECT_NEAR(v[c.midFrame], c.mid, 1e-3f);
        EXPECT_NEAR(v.back(), c.end, 1e-3f);
        EXPECT_EQ(shownAtMid, std::string("Textures/BG/") + c.shownAtMid);
        // FadeOut never loads the record's picture.
        EXPECT_EQ(Shown(), c.effect == kEFFECT::FadeOut ? "Textures/BG/bg_old" : image);
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        EXPECT_FALSE(m_Layer->GetData().has_value());
        Next(2);
        EXPECT_EQ(m_Calls, 1) << "the callback came twice";
        EXPECT_NEAR(Read(c.probe), c.end, 1e-3f) << "the effect went on after its end";
        if (c.endFrame == 1) {
            m_Layer->FinishDirection();  // nothing runs: nothing happens
            EXPECT_EQ(m_Calls, 1);
            continue;
        }

        // Finish early in the middle.
        ShowOld();
        Start(Record(c.image, c.effect, c.duration, c.value));
        Next(c.midFrame - 1);
        ASSERT_EQ(m_Calls, 0);
        ASSERT_TRUE(m_Layer->IsEnableDirection());
        m_Layer->FinishDirection();
        EXPECT_EQ(m_Calls, 1);
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f);
        // FadeOutIn finished early loads the new picture; FadeOut still does not.
        EXPECT_EQ(Shown(), c.effect == kEFFECT::FadeOut ? "Textures/BG/bg_old" : image);
        Next(3);
        EXPECT_EQ(m_Calls, 1);
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f) << "the routine went on after FinishDirection";
        m_Layer->FinishDirection();
        EXPECT_EQ(m_Calls, 1);
    }
}

TEST_F(BackgroundTest, TiltPutsTheCameraBackWhetherItEndsOrIsFinished) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "finished early" : "run out");
        ShowOld();
        Start(Record("bg_new", kEFFECT::Tilt));
        Next();  // frame 2: the end of the first half
        EXPECT_FLOAT_EQ(m_Camera->OrthographicSize(), 0.5f);
        EXPECT_NEAR(m_Camera->ViewPosition().y, 320.0f, 1e-3f);
        if (early)
            m_Layer->FinishDirection();
        else
            Next(3);
        ASSERT_EQ(m_Calls, 1);
        EXPECT_FLOAT_EQ(m_Camera->OrthographicSize(), 1.0f);
        EXPECT_EQ(m_Camera->ViewPosition(), Vec3{});
        // The camera node itself never moves: the layers are its children.
        EXPECT_EQ(m_CameraNode->LocalPosition(), Vec3{});
    }
}

TEST_F(BackgroundTest, FinishedFadeOutInLoadsTheNewPictureInWhite) {
    ShowOld();
    Start(Record("bg_new", kEFFECT::FadeOutIn));
    Next();  // frame 2: the old picture is fully faded out
    ASSERT_EQ(Shown(), "Textures/BG/bg_old");
    Picture()->SetTint({0.2f, 0.2f, 0.2f});
    m_Layer->FinishDirection();
    EXPECT_EQ(Shown(), "Textures/BG/bg_new");
    EXPECT_EQ(Picture()->GetColor(), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(Picture()->Enabled());
}

// ---- timing details -----------------------------------------------------------------------------

TEST_F(BackgroundTest, VerticalHalfTurnTakesThirtyFiveFramesAtAnyFrameTime) {
    for (const double dt : {0.25, 1.0 / 60.0, 0.1, 1.0}) {
        SCOPED_TRACE(dt);
        ShowOld();
        Start(Record("bg_new", kEFFECT::VerticalRotate, 0.0f));
        const std::vector<float> angles = RunToEnd(Probe::RotY, 100, dt);
        EXPECT_EQ(m_CallFrame, 35);
        EXPECT_NEAR(angles[34], 180.0f, 1e-3f) << "the 34th frame completes the turn";
        EXPECT_LT(angles[33], 180.0f);
        EXPECT_NEAR(angles.back(), 180.0f, 1e-3f) << "the picture stays turned";
    }
}

TEST_F(BackgroundTest, LookAroundOfTwoSecondsSpendsItsStagesInTheirShares) {
    constexpr double kFrame = 0.025;
    ShowOld();
    Next(1, kFrame);  // the direction's frame 1 lasts kFrame too
    Start(Record("bg_new", kEFFECT::LookAround, 2.0f));
    const std::vector<float> x = RunToEnd(Probe::PosX, 400, kFrame);
    // Split the drawn frames (1 .. callback frame - 1) into runs of moving and of holding still.
    std::vector<double> stages;
    bool moving = true;
    int run = 0;
    float previous = 0.0f;
    for (int f = 1; f < m_CallFrame; ++f) {
        const bool movedNow = std::abs(x[f] - previous) > 1e-4f;
        if (movedNow != moving && run > 0) {
            stages.push_back(run * kFrame);
            run = 0;
        }
        moving = movedNow;
        ++run;
        previous = x[f];
    }
    stages.push_back(run * kFrame);
    ASSERT_EQ(stages.size(), 5u);
    const double expected[] = {0.225, 0.6, 0.35, 0.6, 0.225};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(stages[i], expected[i], 1e-9) << "stage " << i + 1;
    EXPECT_NEAR(x[9], 180.0f, 1e-3f) << "the first move ends at +W/4";
    EXPECT_NEAR(x[47], -180.0f, 1e-3f) << "the side-to-side move ends at -W/4";
    EXPECT_NEAR(x.back(), 0.0f, 1e-3f);
}

TEST_F(BackgroundTest, EndlessEffectsRunUntilFinished) {
    struct Case {
        const char* label;
        kEFFECT effect;
        Probe probe;
        float finished;
    };
    const Case cases[] = {
        {"Flicker", kEFFECT::Flicker, Probe::Drawing, 1.0f},
        {"HorizontalRotate", kEFFECT::HorizontalRotate, Probe::RotZ, 0.0f},
        {"VerticalRotate", kEFFECT::VerticalRotate, Probe::RotY, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShowOld();
        Start(Record("bg_new", c.effect, -1.0f));
        std::vector<float> seen;
        for (int i = 0; i < 400; ++i) {  // 100 seconds
            Next(1, 0.25);
            seen.push_back(Read(c.probe));
        }
        EXPECT_EQ(m_Calls, 0);
        EXPECT_TRUE(m_Layer->IsEnableDirection());
        EXPECT_NE(seen[398], seen[399]) << "still animating after 100 seconds";
        m_Layer->FinishDirection();
        EXPECT_EQ(m_Calls, 1);
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-4f);
    }
}

// ---- the picture ----------------------------------------------------------------------------------

TEST_F(BackgroundTest, AnEmptyImageNameChangesNothingAndEndsAtOnce) {
    ShowOld();
    Start(Record("bg_new", kEFFECT::ZoomIn));
    m_Layer->FinishDirection();  // the new picture, zoomed to 2
    ASSERT_EQ(m_Calls, 1);
    Start(Record("", kEFFECT::FadeOut, 1.0f));
    EXPECT_EQ(m_Calls, 1) << "the callback runs before UpdateUI returns";
    EXPECT_EQ(Shown(), "Textures/BG/bg_new");
    EXPECT_FLOAT_EQ(Read(Probe::Scale), 2.0f);
    EXPECT_FLOAT_EQ(Read(Probe::Alpha), 1.0f);
    EXPECT_FALSE(m_Layer->EnableDirection());
    Next(5);
    EXPECT_FLOAT_EQ(Read(Probe::Alpha), 1.0f);
}

TEST_F(BackgroundTest, TheSamePictureIsNotReadAgainButIsLaidOutAgain) {
    ShowOld();
    const TexturePtr first = Picture()->GetTexture();
    Start(Record("bg_old", kEFFECT::LookLeft));
    Next(2);
    Picture()->SetAlpha(0.3f);
    m_Layer->FinishDirection();
    ASSERT_NEAR(Read(Probe::PosX), 180.0f, 1e-3f);
    // A different picture under the same path: reading it again would show it.
    PutPicture("Textures/BG/bg_old", 100, 100, {1, 0, 0});
    Start(Record("bg_old", kEFFECT::None));
    EXPECT_EQ(Picture()->GetTexture(), first);
    EXPECT_EQ(Read(Probe::PosX), 0.0f);
    EXPECT_EQ(Read(Probe::Alpha), 1.0f);
    EXPECT_EQ(Picture()->Size(), (Vec2{720, 1280}));
}

TEST_F(BackgroundTest, AMissingPictureStillRunsTheWholeEffect) {
    LogCapture log;
    ShowOld();
    Start(Record("bg_nowhere", kEFFECT::ZoomIn));
    EXPECT_TRUE(log.AnyWarningContains("bg_nowhere"));
    EXPECT_EQ(Picture()->GetTexture(), nullptr);
    EXPECT_FALSE(Picture()->Enabled());
    RunToEnd(Probe::Scale);
    EXPECT_EQ(m_CallFrame, 5) << "the zoom still takes its second";
    // The missing picture does not stay missing in the layer's eyes: the next step with a real one
    // shows it.
    Start(Record("bg_new", kEFFECT::None));
    EXPECT_EQ(Shown(), "Textures/BG/bg_new");
    EXPECT_TRUE(Picture()->Enabled());
}

TEST_F(BackgroundTest, StretchAndInferenceListsSizeThePicture) {
    PutPicture("Textures/BG/bg_wide", 800, 1000, {0.5f, 0.5f, 0.5f});
    PutPicture("Textures/BG/bg_guess", 1000, 1300, {0.5f, 0.5f, 0.5f});
    PutPicture("Textures/BG/bg_plain", 640, 1600, {0.5f, 0.5f, 0.5f});
    m_Layer->SetListOfStretchTexture({"bg_tall", "bg_wide"});
    m_Layer->SetListOfInferenceTexture({"bg_guess"});
    struct Case {
        const char* image;
        Vec2 size;
    };
    const Case cases[] = {
        {"bg_tall", {720, 1600}},    // width raised to 720
        {"bg_wide", {800, 1560}},    // height raised to 1560, width kept
        {"bg_guess", {1200, 1560}},  // 1560 high, aspect kept
        {"bg_plain", {640, 1600}},   // in no list: pixel size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        Start(Record(c.image, kEFFECT::None));
        EXPECT_NEAR(Picture()->Width(), c.size.x, 1e-3f);
        EXPECT_NEAR(Picture()->Height(), c.size.y, 1e-3f);
    }
}

TEST_F(BackgroundTest, FadeInCrossFadesOverACopyOfThePreviousPicture) {
    ShowOld();
    m_Layer->GetTexture()->GetNode()->SetLocalScale({2, 2, 1});  // as a zoom left it
    Start(Record("bg_new", kEFFECT::FadeIn));
    TexturedWidget* copy = m_Layer->GetDummyTexture();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTexture()->Name(), "Textures/BG/bg_old");
    EXPECT_EQ(copy->Size(), Picture()->Size());
    EXPECT_EQ(copy->Depth(), Picture()->Depth() - 1);
    EXPECT_EQ(copy->GetNode()->LocalScale().x, 2.0f) << "the copy shows the old picture as it was";
    EXPECT_EQ(Read(Probe::Scale), 1.0f) << "the new picture is laid out at rest";
    RunToEnd(Probe::Alpha);
    EXPECT_EQ(m_Layer->GetDummyTexture(), nullptr);

    // Finished early, the copy goes at once.
    ShowOld();
    Start(Record("bg_new", kEFFECT::FadeIn));
    Next();
    m_Layer->FinishDirection();
    EXPECT_EQ(m_Layer->GetDummyTexture(), nullptr);

    // Interrupted by hiding, the copy stays until the next step.
    ShowOld();
    Start(Record("bg_new", kEFFECT::FadeIn));
    Next();
    m_Layer->Hide();
    EXPECT_EQ(Picture()->GetTexture(), nullptr) << "hiding removes the picture";
    ASSERT_NE(m_Layer->GetDummyTexture(), nullptr);
    ShowOld();
    EXPECT_EQ(m_Layer->GetDummyTexture(), nullptr);
    // And disposing the layer destroys a leftover copy too.
    Start(Record("bg_new", kEFFECT::FadeIn));
    Next();
    ASSERT_NE(m_Layer->GetDummyTexture(), nullptr);
    m_Layer->DisposeObject();
    EXPECT_EQ(m_Layer->GetDummyTexture(), nullptr);
    EXPECT_EQ(Picture()->GetTexture(), nullptr);
}

// ---- the end callback -----------------------------------------------------------------------------

TEST_F(BackgroundTest, TheEndCallbackMayStartTheNextStepOnTheSameLayer) {
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "finished early" : "run out");
        ShowOld();
        bool started = false;
        Start(Record("bg_old", kEFFECT::ZoomIn), [this, &started] {
            if (started) return;
            started = true;
            auto next = Record("bg_new", kEFFECT::ZoomIn, 1.0f, 3.0f);
            m_Layer->UpdateUI(next, [this] { ++m_Calls; });
        });
        if (early) {
            Next();
            m_Layer->FinishDirection();
        } else {
            Next(4);
        }
        ASSERT_TRUE(started);
        ASSERT_EQ(m_Calls, 1);
        // The next step's direction runs with its own record.
        EXPECT_TRUE(m_Layer->IsEnableDirection());
        ASSERT_TRUE(m_Layer->GetData().has_value());
        EXPECT_EQ(m_Layer->GetData()->VALUE, 3.0f);
        m_Layer->FinishDirection();
        EXPECT_EQ(m_Calls, 2);
        EXPECT_FLOAT_EQ(Read(Probe::Scale), 3.0f);
    }
}

// ---- particles ------------------------------------------------------------------------------------

TEST_F(BackgroundTest, APictureWithAParticleEffectGetsItAndLosesItWithThePicture) {
    auto json = std::make_unique<nlohmann::json>(nlohmann::json::parse(
        R"({"name": "Snow", "components": [{"type": "VNParticleObject"}]})", nullptr, false));
    auto snowTemplate = std::make_shared<LayoutTemplate>("Particles/Snow", std::move(json));
    PutPicture("Textures/BG/bg_snow", 720, 1280, {0.9f, 0.9f, 1.0f});
    m_Layer->SetParticles({{"bg_snow", snowTemplate, ""}});

    Start(Record("bg_snow", kEFFECT::None));
    SObject* snow = m_Layer->GetEnableParticle();
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(snow->GetNode()->Name(), "bg_snow");
    EXPECT_EQ(snow->GetNode()->Parent(), Picture()->GetNode());
    EXPECT_TRUE(snow->GetNode()->ActiveInHierarchy());

    // The same picture keeps the same effect.
    Start(Record("bg_snow", kEFFECT::ZoomIn));
    EXPECT_EQ(m_Layer->GetEnableParticle(), snow);
    m_Layer->FinishDirection();

    // Another picture gives it back to its pool.
    Start(Record("bg_old", kEFFECT::None));
    EXPECT_EQ(m_Layer->GetEnableParticle(), nullptr);
    EXPECT_FALSE(snow->GetNode()->ActiveSelf());
    EXPECT_EQ(VNParticleManager::Instance()->IdleCount("bg_snow"), 1u);
}

// ---- the template -----------------------------------------------------------------------------------

TEST_F(BackgroundTest, TheTemplateMakesAStoryLayerBelowTheScreenEffect) {
    EXPECT_EQ(m_Layer->GetNode()->Parent(), m_CameraNode);
    EXPECT_EQ(m_Layer->MainCamera(), m_Camera);
    EXPECT_FALSE(m_Layer->IsEscapeEvent);
    EXPECT_FALSE(m_Layer->IsTopCheckable);
    auto* fx = Push<UIScreenEffect>(Constants::kPREFAB_UI_STORY_SCREEN_EFFECT);
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(m_Layer->Depth, fx->Depth);
    EXPECT_TRUE(UIBaseBackground::IsDefineEffect(Record("x", kEFFECT::ZoomIn3Step)));
    EXPECT_EQ(static_cast<int>(kEFFECT::ZoomIn3Step), 10);
    for (const int undefined : {6, 16, 20, -1})
        EXPECT_FALSE(UIBaseBackground::IsDefineEffect(Record("x", static_cast<kEFFECT>(undefined))))
            << undefined;
}

// ---- frames to look at ------------------------------------------------------------------------------

TEST_F(BackgroundTest, FramesOfEffectsDrawWhatTheyShould) {
    ASSERT_TRUE(m_Headless->EnableDrawing());
    struct Shot {
        const char* file;
        kEFFECT effect;
        float duration;
        int frames;  // frames stepped (and drawn) after the start
    };
    const Shot shots[] = {
        {"/tmp/quillmoth-bg-fadein-mid.png", kEFFECT::FadeIn, 1, 1},      // alpha 0.5 over the copy
        {"/tmp/quillmoth-bg-zoomin-end.png", kEFFECT::ZoomIn, 1, 4},      // scale 2
        {"/tmp/quillmoth-bg-tilt-mid.png", kEFFECT::Tilt, 1, 1},          // 2x zoom, looking 320 up
        {"/tmp/quillmoth-bg-lookleft-end.png", kEFFECT::LookLeft, 1, 4},  // moved 180 right
        // No turned picture: the software renderer tears (and can crash on) turned textured quads.
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        ShowOld();
        Start(Record("bg_new", s.effect, s.duration));
        Next(s.frames);
        EXPECT_TRUE(m_Headless->SaveFrame(s.file));
        // Near the middle of the screen, off the white cross.
        const std::vector<int> centre = Pixel(400, 680);
        if (s.effect == kEFFECT::FadeIn) {
            // Half the new orange over the old blue (both light squares there).
            EXPECT_NEAR(centre[0], (0.9 * 255 + 0.2 * 255) / 2, 6);
            EXPECT_NEAR(centre[2], (0.1 * 255 + 0.9 * 255) / 2, 6);
        } else {
            // The new orange picture, zoomed, tilted or moved, still fills the middle.
            EXPECT_GT(centre[0], 100);
            EXPECT_LT(centre[2], 60);
        }
        // The picture's white cross: its horizontal bar crosses the screen's middle row when zoomed
        // about the centre; the tilted camera looks 320 units up, which puts the bar at the bottom
        // edge of the screen.
        const bool whiteMiddleRow = Pixel(100, 640)[2] > 240;
        if (s.effect == kEFFECT::Tilt) {
            EXPECT_FALSE(whiteMiddleRow);
        } else if (s.effect == kEFFECT::ZoomIn) {
            EXPECT_TRUE(whiteMiddleRow);
        }
        m_Layer->FinishDirection();
        m_Camera->SetOrthographicSize(1.0f);
        m_Camera->SetViewPosition({});
    }
    // Moved 180 units right, the picture's left edge is at x = 180 on screen: black to its left.
    ShowOld();
    Start(Record("bg_new", kEFFECT::LookLeft));
    m_Layer->FinishDirection();
    Next();
    EXPECT_EQ(Pixel(170, 700)[0], 0);
    EXPECT_GT(Pixel(190, 700)[0], 100);
}

}  // namespace
