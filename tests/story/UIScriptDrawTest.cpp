// The dialogue box as drawn: letters appear while typing, the face picture takes its place in the
// frame, and the box stands where its type says. Frames are saved under /tmp for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonOverlays.h"
#include "app/Constants.h"
#include "content/TextManager.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "platform/sdl/SdlCanvas.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/UIScript.h"
#include "story/VNTools.h"

using namespace Quillmoth;

namespace {

class ScriptDrawTest : public ::testing::Test {
protected:
    HeadlessEngine h;
    UIScript* box = nullptr;

    void SetUp() override {
        RegisterGameComponents();
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        UIScript::SetUserNameProvider([] { return UIScript::UserNames{"Sora", ""}; });
        TextManager::Instance()->LoadJson(R"([{"INDEX": 2, "SCRIPT": {"ENGLISH": "Mina"}}])", true, true,
                                          "test");
        // A face picture made in code: an orange disc on a clear ground.
        const int n = 128;
        std::vector<uint8_t> px(n * n * 4, 0);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int dx = x - n / 2, dy = y - n / 2;
                if (dx * dx + dy * dy > 60 * 60) continue;
                uint8_t* p = &px[(y * n + x) * 4];
                p[0] = 240, p[1] = 140, p[2] = 40, p[3] = 255;
            }
        }
        h.GetEngine().GetTextures().Put("Textures/FaceChip/3", Texture::FromRGBA(n, n, px.data()));
        ASSERT_TRUE(h.EnableDrawing(Color::FromBytes(0x30, 0x2C, 0x44)));
        Node* root = h.GetScene().CreateNode("UIRoot");
        box = Layout::Instantiate(Constants::kPREFAB_UI_STORY_SCRIPT, root)->GetComponent<UIScript>();
        ASSERT_NE(box, nullptr);
        box->Initialization();
        box->SetIsEndTypingDelay(false);
        box->Hide();
    }
    void TearDown() override {
        UIScript::SetUserNameProvider(nullptr);
        UILog::ClearLog();
        SpriteManager::DisposeInstance();
        TextManager::DisposeInstance();
    }
    void Show(VNScriptData d) {
        box->UpdateUI(d, false, [] {});
    }
    // The colour at a design point.
    Color At(Vec2 design) {
        const Vec2 p = h.GetCanvas()->DesignToPixel(design);
        uint8_t c[4] = {};
        h.GetCanvas()->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y), c);
        return Color::FromBytes(c[0], c[1], c[2], c[3]);
    }
    // Dark (text) pixels in a design rectangle given by its top-left corner and size.
    int Ink(Vec2 topLeft, Vec2 size) {
        int n = 0;
        for (float y = 0; y < size.y; y += 2) {
            for (float x = 0; x < size.x; x += 2) {
                const Color c = At({topLeft.x + x, topLeft.y - y});
                n += (c.r < 0.45f && c.b < 0.6f);
            }
        }
        return n;
    }
};

VNScriptData Line(const std::string& text, int nameCode, int faceChip, VNScriptData::kTYPE type) {
    VNScriptData d;
    d.ENGLISH = text;
    d.NAME_CODE = nameCode;
    d.FACE_CHIP = faceChip;
    d.TYPE = type;
    return d;
}

TEST_F(ScriptDrawTest, LettersAppearInsideTheBoxAndTheFacePictureTakesItsPlace) {
    const std::string text =
        "[b]{0}[/b], the rain has not stopped since morning. Shall we wait a little longer?";
    Show(Line(text, 2, 0, VNScriptData::kTYPE::BottomTalkBox));
    h.StepFrames(20, 0.016);
    h.SaveFrame("/tmp/qm-uiscript-typing.png");
    // The line's text area in the bottom box (template: box at y -470, label at (-296, 62)).
    const Vec2 area{-296, -408}, size{592, 150};
    const int early = Ink(area, size);
    box->FinishDirection();
    h.Step(0.016);
    h.SaveFrame("/tmp/qm-uiscript-full.png");
    const int full = Ink(area, size);
    EXPECT_GT(early, 0);
    EXPECT_GT(full, early * 2) << "the whole line shows far more letters than 12 typed units";

    // Where the face picture sits (template: (-236, -14) in the box) there is the frame without it.
    const Vec2 chip{-236, -484};
    const Color before = At(chip);
    box->Hide();
    Show(Line(text, 2, 3, VNScriptData::kTYPE::BottomTalkBox));
    box->FinishDirection();
    h.Step(0.016);
    h.SaveFrame("/tmp/qm-uiscript-facechip.png");
    const Color after = At(chip);
    EXPECT_NEAR(after.r, 240 / 255.0f, 0.02f);
    EXPECT_NEAR(after.g, 140 / 255.0f, 0.02f);
    EXPECT_GT(before.b, 0.8f) << "the lavender frame, not the face";
}

TEST_F(ScriptDrawTest, TheBoxStandsWhereItsTypeSays) {
    Show(Line("A voice from the dark.", 0, 0, VNScriptData::kTYPE::CenterTalkBox));
    box->FinishDirection();
    h.Step(0.016);
    h.SaveFrame("/tmp/qm-uiscript-center.png");
    // The centre box (y -120) covers the middle of the screen, which the bottom box leaves bare.
    const Color centre = At({0, -150});
    EXPECT_GT(centre.r, 0.8f);
    box->Hide();
    Show(Line("Only the sound of the rain remained.", 0, 0, VNScriptData::kTYPE::NoneTalkBox));
    box->FinishDirection();
    h.Step(0.016);
    h.SaveFrame("/tmp/qm-uiscript-nobox.png");
    EXPECT_LT(At({0, -150}).r, 0.3f) << "no box: the background shows there";
    EXPECT_LT(At({300, -560}).r, 0.3f) << "no box at the bottom either";
}

}  // namespace
