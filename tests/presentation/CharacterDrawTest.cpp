// The character layer built from the shipped templates and drawn: two characters side by side, one
// fading in, frames saved as PNGs under /tmp for a look by eye, and the drawing cost of blinking.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "app/Constants.h"
#include "platform/sdl/SdlCanvas.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kEFFECT = VNCharacterData::kEFFECT;
using kPOSITION = VNCharacterData::kPOSITION;

class CharacterDrawTest : public CharacterFixture {
protected:
    // The colour drawn at a design point.
    std::vector<int> PixelAt(Vec2 design) {
        const Vec2 p = m_Headless->DesignToScreen(design);  // lower-left origin
        uint8_t rgba[4] = {};
        m_Headless->GetCanvas()->ReadPixel(static_cast<int>(p.x),
                                           static_cast<int>(m_Headless->ScreenPixels().y - 1 - p.y), rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    static bool Near(const std::vector<int>& a, Color c, int tolerance = 3) {
        const int e[3] = {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                          static_cast<int>(std::lround(c.b * 255))};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - e[i]) > tolerance) return false;
        }
        return true;
    }
};

TEST_F(CharacterDrawTest, TwoCharactersSideBySideMidFadeAndAfter) {
    const Color background{0.18f, 0.22f, 0.32f, 1.0f};
    ASSERT_TRUE(m_Headless->EnableDrawing(background));
    LogCapture log;
    UICharacter* layer = PushLayer(Constants::kPREFAB_UI_STORY_CHARACTER);
    ASSERT_NE(layer, nullptr) << "the shipped template builds the layer";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
    m_Headless->Step(1.0 / 60.0);

    VNCharacterData left = Char(2, 2, kEFFECT::None, kPOSITION::Left);
    left.EMOTION = 1;
    VNCharacterData right = Char(3, 1, kEFFECT::FadeIn, kPOSITION::Right);
    int calls = 0;
    Show(layer, {left, right}, &calls);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);

    // Half a second into the one-second fade.
    m_Headless->StepFrames(30, 1.0 / 60.0);
    ASSERT_EQ(calls, 0);
    EXPECT_NEAR(SlotAt(layer, 1)->TextureOfBody()->Alpha(), 0.5f, 0.02f);
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_character_midfade.png"));

    // The left character's coat at full strength; the right one's coat halfway over the background.
    // The slots stand at x -180 and 180 with the body's top at y 560; the coat starts 360 below it.
    const CharacterLook rose{{0.92f, 0.78f, 0.70f, 1}, {0.80f, 0.36f, 0.46f, 1}, {0.12f, 0.10f, 0.16f, 1}};
    const CharacterLook blue{};
    const Color halfRose{(rose.cloth.r + background.r) / 2, (rose.cloth.g + background.g) / 2,
                         (rose.cloth.b + background.b) / 2};
    EXPECT_TRUE(Near(PixelAt({-180 - 100, 560 - 800}), blue.cloth));
    EXPECT_TRUE(Near(PixelAt({180 + 100, 560 - 800}), halfRose, 6));

    m_Headless->StepFrames(40, 1.0 / 60.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Near(PixelAt({180 + 100, 560 - 800}), rose.cloth));
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_character_shown.png"));
}

TEST_F(CharacterDrawTest, ZoomedCharacterKeepsEyesAndMouthOnTheFace) {
    ASSERT_TRUE(m_Headless->EnableDrawing({0.18f, 0.22f, 0.32f, 1.0f}));
    UICharacter* layer = PushLayer(Constants::kPREFAB_UI_STORY_CHARACTER);
    ASSERT_NE(layer, nullptr);
    FakeScript* script = AttachScript();
    script->m_Typing = true;
    m_Headless->Step(1.0 / 60.0);
    Show(layer, {Char(2, 1, kEFFECT::ZoomIn, kPOSITION::Center)});
    m_Headless->RunFor(1.2, 1.0 / 60.0);
    UICharacterSlot* s = SlotAt(layer, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().x, 1.5f);
    // The mouth group is drawn where the painted mouth is: 230 + 42 below the body's top, times 1.5.
    const Vec3 mouth = s->RootOfMouth()->WorldPosition();
    EXPECT_NEAR(mouth.y, 560 - (230 + 42) * 1.5f, 0.5f);
    // A frame with the open mouth shown over the painted one.
    Node* open = s->RootOfMouth()->FindChild("1");
    for (int i = 0; i < 60 && !(s->RootOfMouth()->ActiveInHierarchy() && open->ActiveSelf()); ++i) {
        m_Headless->Step(1.0 / 60.0);
    }
    EXPECT_TRUE(open->ActiveInHierarchy()) << "the mouth moves while the line types";
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_character_zoom_talking.png"));
}

TEST_F(CharacterDrawTest, BlinkingUploadsNothingOnceEveryFrameHasBeenDrawn) {
    ASSERT_TRUE(m_Headless->EnableDrawing());
    UICharacter* layer = PushLayer(Constants::kPREFAB_UI_STORY_CHARACTER);
    ASSERT_NE(layer, nullptr);
    m_Headless->Step(1.0 / 60.0);
    Show(layer, {Char(2, 1, kEFFECT::None, kPOSITION::Left), Char(3, 1, kEFFECT::None, kPOSITION::Right)});
    // Past the first blink of both slots: each eye frame has been drawn (and uploaded) once.
    m_Headless->RunFor(1.6, 1.0 / 60.0);
    bool blinked = false;
    const uint64_t uploads = SdlCanvas::UploadCount();
    for (int i = 0; i < 300; ++i) {
        m_Headless->Step(1.0 / 60.0);
        blinked = blinked || SlotAt(layer, 0)->AnimationOfEyes()->IsPlaying();
        if (i == 150 && SlotAt(layer, 0)->AnimationOfEyes()->IsPlaying()) {
            m_Headless->SaveFrame("/tmp/qm_character_blink.png");
        }
    }
    EXPECT_TRUE(blinked);
    EXPECT_EQ(SdlCanvas::UploadCount(), uploads) << "blinking repainted or re-sent a picture";
}

}  // namespace
