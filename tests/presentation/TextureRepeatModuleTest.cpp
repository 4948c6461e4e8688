// The title's drifting slideshow: the two display pairs taking turns every 3.6 seconds with the
// next picture, their sizes, the language's set, an empty set, and the motion around the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoryLayerFixture.h"
#include "platform/layout.h"
#include "presentation/TextureRepeatModule.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

class TextureRepeatTest : public StoryLayerFixture {
protected:
    static constexpr double kFrame = 0.1;     // seconds per frame in these tests
    TextureRepeatModule* m_Module = nullptr;  // the module under test
    Node* m_Motion = nullptr;                 // the node it moves

    // Builds the module with its two pairs; `english` and `korean` are picture paths.
    void Build(const std::vector<std::string>& english, const std::vector<std::string>& korean,
               const char* curve = "\"Linear\"") {
        const std::string layout = std::string(R"({"name": "TitleIllust",
            "components": [{"type": "TextureRepeatModule", "illustMotion": "Motion", "illustMotionCurve": )") +
                                   curve + R"(,
              "illusts": ["Motion/Front0", "Motion/Front1"], "illustBGs": ["Motion/Back0", "Motion/Back1"],
              "titleIllustKO": )" + nlohmann::json(korean).dump() +
                                   R"(, "titleIllustEN": )" + nlohmann::json(english).dump() + R"(}],
            "children": [{"name": "Motion", "children": [
              {"name": "Back0", "components": [{"type": "TexturedWidget"}]},
              {"name": "Front0", "components": [{"type": "TexturedWidget"}]},
              {"name": "Back1", "components": [{"type": "TexturedWidget"}]},
              {"name": "Front1", "components": [{"type": "TexturedWidget"}]}]}]})";
        const nlohmann::json j = nlohmann::json::parse(layout, nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        Node* root = Layout::Instantiate(j, "TitleIllust", nullptr);
        ASSERT_NE(root, nullptr);
        m_Module = root->GetComponent<TextureRepeatModule>();
        m_Motion = root->FindChild("Motion");
        ASSERT_NE(m_Module, nullptr);
        m_Headless->Step(kFrame);
        m_Module->Initialization();
    }
    // The pair shown now: 0 or 1, or -1 when not exactly one pair is shown.
    int ShownPair() const {
        const bool a = Front(0)->GetNode()->ActiveSelf() && Back(0)->GetNode()->ActiveSelf();
        const bool b = Front(1)->GetNode()->ActiveSelf() && Back(1)->GetNode()->ActiveSelf();
        const bool anyA = Front(0)->GetNode()->ActiveSelf() || Back(0)->GetNode()->ActiveSelf();
        const bool anyB = Front(1)->GetNode()->ActiveSelf() || Back(1)->GetNode()->ActiveSelf();
        if (a && !anyB) return 0;
        if (b && !anyA) return 1;
        return -1;
    }
    TexturedWidget* Front(int k) const { return m_Module->GetUITexturePair(k).first; }
    TexturedWidget* Back(int k) const { return m_Module->GetUITexturePair(k).second; }
    std::string PictureOf(int k) const {
        const TexturePtr& f = Front(k)->GetTexture();
        const TexturePtr& b = Back(k)->GetTexture();
        if (!f && !b) return "";
        EXPECT_EQ(f, b) << "the two widgets of a pair show the same picture";
        return f ? f->Name() : "";
    }
};

TEST_F(TextureRepeatTest, PairsTakeTurnsEveryThreeSecondsSixWithTheNextPicture) {
    const std::vector<std::string> set{"Textures/Title/en_1", "Textures/Title/en_2", "Textures/Title/en_3"};
    PutPicture(set[0], 1000, 2000, {1, 0, 0});
    PutPicture(set[1], 800, 1000, {0, 1, 0});
    PutPicture(set[2], 600, 700, {0, 0, 1});
    Build(set, {});
    ASSERT_EQ(m_Module->GetTitleIllust().size(), 3u);

    // The first picture is a random one; from there they follow in order, wrapping around.
    const std::string first = PictureOf(0);
    const size_t i0 = static_cast<size_t>(std::find(set.begin(), set.end(), first) - set.begin());
    ASSERT_LT(i0, set.size());
    EXPECT_EQ(ShownPair(), 0);
    EXPECT_EQ(PictureOf(1), set[(i0 + 1) % 3]) << "the hidden pair is prepared with the next picture";

    // Frame by frame: always exactly one pair shown; it changes twice in 9 seconds.
    std::vector<int> switchFrames;
    int shown = 0;
    for (int f = 1; f <= 90; ++f) {
        m_Headless->Step(kFrame);
        const int now = ShownPair();
        ASSERT_NE(now, -1) << "frame " << f;
        if (now != shown) switchFrames.push_back(f);
        shown = now;
    }
    // 3.6 seconds at 0.1-second frames: the 36th frame after each start.
    EXPECT_EQ(switchFrames, (std::vector<int>{36, 72}));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(PictureOf(0), set[(i0 + 2) % 3]);
    EXPECT_EQ(PictureOf(1), set[(i0 + 3) % 3]);

    // Sizes: the front 768 wide, the back 1608 high, aspect kept, each side cut to whole units.
    struct Size {
        std::string path;
        Vec2 front, back;
    };
    const Size sizes[] = {
        {set[0], {768, 1536}, {804, 1608}},
        {set[1], {768, 960}, {1286, 1608}},  // 1286.4
        {set[2], {768, 896}, {1378, 1608}},  // 1378.29
    };
    for (int k = 0; k < 2; ++k) {
        for (const Size& s : sizes) {
            if (PictureOf(k) != s.path) continue;
            SCOPED_TRACE(s.path);
            EXPECT_EQ(Front(k)->Size(), s.front);
            EXPECT_EQ(Back(k)->Size(), s.back);
        }
    }

    // Disposed, the slideshow stops where it is.
    m_Module->DisposeObject();
    const std::string before = PictureOf(0);
    m_Headless->StepFrames(80, kFrame);
    EXPECT_EQ(ShownPair(), 0);
    EXPECT_EQ(PictureOf(0), before);
}

TEST_F(TextureRepeatTest, ASetOfOnePictureShowsItInBothPairsInTurn) {
    PutPicture("Textures/Title/only", 720, 1560, {1, 1, 0});
    Build({"Textures/Title/only"}, {});
    EXPECT_EQ(PictureOf(0), "Textures/Title/only");
    EXPECT_EQ(PictureOf(1), "Textures/Title/only");
    m_Headless->StepFrames(40, kFrame);
    EXPECT_EQ(ShownPair(), 1);
    m_Headless->StepFrames(36, kFrame);
    EXPECT_EQ(ShownPair(), 0);
    EXPECT_EQ(PictureOf(0), "Textures/Title/only");
}

TEST_F(TextureRepeatTest, AnEmptySetShowsNothingAndTheModuleGoesOn) {
    // One set empty, the other made only of missing pictures: nothing to pick either way.
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing pictures" : "empty set");
        Build(missing ? std::vector<std::string>{"Textures/Title/none"} : std::vector<std::string>{}, {});
        EXPECT_TRUE(m_Module->GetTitleIllust().empty());
        m_Headless->StepFrames(100, kFrame);
        EXPECT_EQ(PictureOf(0), "");
        EXPECT_EQ(PictureOf(1), "");
        EXPECT_NE(ShownPair(), -1) << "the pairs still take turns";
        EXPECT_NE(m_Motion->LocalPosition(), Vec3{}) << "the motion goes on";
        m_Module->GetNode()->GetScene().DestroyImmediate(m_Module->GetNode());
    }
}

TEST_F(TextureRepeatTest, TheKoreanSetIsUsedWhenTheLanguageIsKorean) {
    PutPicture("Textures/Title/ko_1", 720, 1280, {1, 0, 0});
    PutPicture("Textures/Title/en_1", 720, 1280, {0, 0, 1});
    for (const char* language : {"Korean", "English", "Spanish"}) {
        SCOPED_TRACE(language);
        m_Headless->GetDevice().SetSystemLanguage(language);
        Build({"Textures/Title/en_1"}, {"Textures/Title/ko_1"});
        ASSERT_EQ(m_Module->GetTitleIllust().size(), 1u);
        EXPECT_EQ(m_Module->GetTitleIllust()[0]->Name(),
                  std::string(language) == "Korean" ? "Textures/Title/ko_1" : "Textures/Title/en_1");
        m_Module->GetNode()->GetScene().DestroyImmediate(m_Module->GetNode());
    }
}

TEST_F(TextureRepeatTest, TheMotionMovesThroughItsPointsOneEasedMoveAtATime) {
    Build({}, {});
    std::vector<Vec3> at{m_Motion->LocalPosition()};  // frame 0: the move's first frame
    for (int f = 1; f <= 72; ++f) {
        m_Headless->Step(kFrame);
        at.push_back(m_Motion->LocalPosition());
    }
    // Linear curve: the first move goes from (0, 0) towards (24, 24) over 36 frames.
    EXPECT_EQ(at[0], Vec3{});
    EXPECT_NEAR(at[18].x, 12.0f, 1e-3f);
    EXPECT_NEAR(at[18].y, 12.0f, 1e-3f);
    EXPECT_NEAR(at[35].x, 24.0f * 35 / 36, 1e-3f);
    // The 36th frame starts the next move (towards the centre) where the first one stopped.
    EXPECT_NEAR(at[36].x, 24.0f * 35 / 36, 1e-3f);
    EXPECT_NEAR(at[54].x, 24.0f * 35 / 36 / 2, 1e-3f);
    EXPECT_NEAR(at[54].y, 24.0f * 35 / 36 / 2, 1e-3f);
    EXPECT_EQ(at[54].z, 0.0f);

    // The eased default curve starts and ends slowly: less than a linear move early on.
    m_Module->GetNode()->GetScene().DestroyImmediate(m_Module->GetNode());
    Build({}, {}, "\"EaseInOut\"");
    m_Headless->StepFrames(6, kFrame);
    EXPECT_LT(m_Motion->LocalPosition().x, 24.0f * 6 / 36);
    EXPECT_GT(m_Motion->LocalPosition().x, 0.0f);
}

}  // namespace
