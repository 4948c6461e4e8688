// The local prologue end to end, headless, with the game's own templates: entered through the story
// manager, read by taps on the screen (which reach the story through the option bar's filter), a
// free choice taken by a tap on its button, its branch followed and the other passed over, the end
// reached, the fade run and the intro music started.
#include <gtest/gtest.h>

#include "platform/label.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/OverlayFixture.h"
#include "app/UIFade.h"
#include "platform/TestSupport.h"
#include "presentation/SoundManager.h"
#include "story/StoryManager.h"
#include "story/UIBaseSelectSlot.h"
#include "story/UILog.h"
#include "story/UISelect.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

constexpr const char* kEpisode = R"([
  {"INDEX": 1, "SOUND": {"BGM": "bgm_shop"}, "SCRIPT": {"ENGLISH": "The bell rang.", "TYPE": 1}},
  {"INDEX": 2, "SCRIPT": {"ENGLISH": "Which way?", "TYPE": 1}, "SELECT": {"GROUP_CODE": 9}},
  {"INDEX": 3, "SCRIPT": {"ENGLISH": "The harbour", "SELECT_TYPE": 1}},
  {"INDEX": 4, "SCRIPT": {"ENGLISH": "Gulls over the water.", "SELECT_TYPE": 1, "TYPE": 1}},
  {"INDEX": 5, "SCRIPT": {"ENGLISH": "The library", "SELECT_TYPE": 2}},
  {"INDEX": 6, "SCRIPT": {"ENGLISH": "Dust and quiet.", "SELECT_TYPE": 2, "TYPE": 1}},
  {"INDEX": 7, "SCRIPT": {"ENGLISH": "Either way, night fell.", "TYPE": 1}},
  {"INDEX": 8, "SCRIPT": {"ENGLISH": "The end.", "TYPE": 1}}
])";

class LocalPrologueTest : public OverlayFixture {
public:
    LogCapture m_Log;  // warnings of the whole run (a missing picture, sound or text)

protected:
    StoryManager* sm = nullptr;

    void SetUp() override {
        OverlayFixture::SetUp();
        Write("Scripts/DIRECTION_SEQ.json", R"([{"INDEX": 1, "DIRECTION_FILE": "TEST_PRO", "TYPE": 0}])");
        Write("Scripts/SELECT.json", R"([{"GROUP_CODE": 9, "SELECT_INDEX": 91, "BUTTON_INDEX": 3},
                                          {"GROUP_CODE": 9, "SELECT_INDEX": 92, "BUTTON_INDEX": 5}])");
        Write("Scripts/Story/TEST_PRO.json", kEpisode);
        Node* camera = m_Root->CreateChild("MainCamera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>()->SetDepth(-1);
        UILog::Clear();
        sm = StoryManager::Instance();
        sm->Notify(StoryManager::kNOTIFY::UseResourcesFolder);
        sm->LoadDefaultResources();
    }
    void TearDown() override {
        UILog::Clear();
        OverlayFixture::TearDown();
    }
    // Taps the middle of the screen until the record changes (the first tap may only finish the
    // typing); false when it never does.
    bool TapToNextRecord() {
        const int before = sm->GetCurrentIndex();
        for (int i = 0; i < 6; ++i) {
            m_Headless->Tap(m_Headless->DesignToScreen({0, 200}));
            m_Headless->StepFrames(3);
            if (sm->GetCurrentIndex() != before || !sm->IsPlay()) return true;
        }
        return false;
    }
    UISelect* Choice() const { return GameManager::Instance()->GetObject<UISelect>(); }
};

TEST_F(LocalPrologueTest, PlayedByTapsThroughAChoiceToTheEndAndTheIntroMusic) {
    ASSERT_TRUE(sm->EnterLocalStory());
    ASSERT_TRUE(GameManager::Instance()->IsTop<UIStoryOption>());
    m_Headless->StepFrames(5);
    std::vector<int> seen{sm->GetCurrentIndex()};
    EXPECT_EQ(SoundManager::Instance()->CurrentBGM(), "bgm_shop");
    ASSERT_TRUE(TapToNextRecord());
    seen.push_back(sm->GetCurrentIndex());
    ASSERT_EQ(sm->GetCurrentIndex(), 2);
    // The line types out, then the choice shows its two buttons; a tap on the screen does not pass it.
    for (int i = 0; i < 120 && (!Choice() || Choice()->Buttons().size() < 2); ++i) {
        m_Headless->Tap(m_Headless->DesignToScreen({0, 600}));
        m_Headless->StepFrames(2);
    }
    ASSERT_NE(Choice(), nullptr);
    ASSERT_EQ(Choice()->Buttons().size(), 2u);
    EXPECT_EQ(sm->GetCurrentIndex(), 2) << "taps on the screen do not pass a choice";
    EXPECT_EQ(sm->State(), StoryManager::kSTATE::Select);
    TapOn(Choice()->Buttons()[0]->GetNode());
    seen.push_back(sm->GetCurrentIndex());
    EXPECT_EQ(sm->GetCurrentIndex(), 4) << "the first option's branch";
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{91});
    EXPECT_TRUE(Choice()->Buttons().empty()) << "the buttons went back to the pool";
    while (sm->IsPlay() && !GameManager::Instance()->HasKey<UIFade>()) {
        ASSERT_TRUE(TapToNextRecord()) << "stuck at record " << sm->GetCurrentIndex();
        if (sm->GetCurrentIndex() != seen.back() && sm->TryGetStoryData(sm->GetCurrentIndex()))
            seen.push_back(sm->GetCurrentIndex());
        ASSERT_LT(seen.size(), 10u);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 7, 8})) << "the other option's branch is passed over";
    // The story log holds what was shown, in order, without the other branch.
    std::vector<int> logged;
    for (const auto& [index, line] : UILog::Lines())
        logged.push_back(index);
    EXPECT_EQ(logged, (std::vector<int>{1, 2, 4, 7, 8}));
    // The fade runs, then the episode is left and the intro music plays.
    ASSERT_TRUE(GameManager::Instance()->HasKey<UIFade>());
    for (int i = 0; i < 200 && GameManager::Instance()->HasKey<UIFade>(); ++i)
        m_Headless->Step(1.0 / 30);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIFade>());
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIStoryOption>());
    EXPECT_FALSE(sm->IsPlay());
    EXPECT_EQ(SoundManager::Instance()->CurrentBGM(), "INTRO");
    for (const auto& [level, line] : m_Log.m_Lines) {
        // The story atlas is drawn with the sample art; nothing else may be missing.
        if (level == LogLevel::Warning && line.find("Atlas/Story") == std::string::npos)
            ADD_FAILURE() << line;
    }
}

TEST_F(LocalPrologueTest, AtItsEndMarkerASignSaysThePrologueIsOverAndThatAutomaticPlayStopped) {
    Write("Scripts/Story/TEST_PRO.json", R"([
      {"INDEX": 1, "SCRIPT": {"ENGLISH": "The bell rang.", "TYPE": 1}},
      {"INDEX": 2, "SCRIPT": {"ENGLISH": "That night I slept.", "TYPE": 1}, "ESCAPE": "Prologue"},
      {"INDEX": 3, "SCRIPT": {"ENGLISH": "Morning, after sign-in.", "TYPE": 1}}
    ])");
    ASSERT_TRUE(sm->EnterLocalStory());
    m_Headless->StepFrames(3);
    EXPECT_EQ(sm->EndSign(), nullptr) << "no sign before the end";
    sm->SetAuto(kAUTO::Fast);
    for (int i = 0; i < 600 && sm->Auto() != kAUTO::None; ++i)
        m_Headless->Step();
    ASSERT_EQ(sm->Auto(), kAUTO::None) << "automatic play stops at the end marker";
    m_Headless->Step();
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    Node* sign = sm->EndSign();
    ASSERT_NE(sign, nullptr) << "the end is shown, not only a still screen";
    EXPECT_TRUE(sign->ActiveInHierarchy());
    EXPECT_EQ(sign->Find("Title")->GetComponent<Label>()->Text(), "The prologue is over.");
    EXPECT_TRUE(sign->Find("Next")->ActiveInHierarchy()) << "and what a touch does next";
    EXPECT_TRUE(sign->Find("AutoStopped")->ActiveInHierarchy()) << "and that automatic play stopped";
    // The tap that leaves takes the sign away with the episode.
    m_Headless->Tap(m_Headless->DesignToScreen({0, 200}));
    m_Headless->StepFrames(3);
    EXPECT_TRUE(GameManager::Instance()->HasKey<UIFade>());
    EXPECT_EQ(sm->EndSign(), nullptr);
}

// The same story with a background on every record: while one record is read, the pictures of the
// next two records it leads to are decoded ahead, past the branch of the option not taken.
constexpr const char* kPictureEpisode = R"([
  {"INDEX": 1, "BG": {"IMAGE_NAME": "bg_p1"}, "SCRIPT": {"ENGLISH": "The bell rang.", "TYPE": 1}},
  {"INDEX": 2, "BG": {"IMAGE_NAME": "bg_p2"}, "SCRIPT": {"ENGLISH": "Which way?", "TYPE": 1}, "SELECT": {"GROUP_CODE": 9}},
  {"INDEX": 3, "BG": {"IMAGE_NAME": "bg_p3"}, "SCRIPT": {"ENGLISH": "The harbour", "SELECT_TYPE": 1}},
  {"INDEX": 4, "BG": {"IMAGE_NAME": "bg_p4"}, "SCRIPT": {"ENGLISH": "Gulls over the water.", "SELECT_TYPE": 1, "TYPE": 1}},
  {"INDEX": 5, "BG": {"IMAGE_NAME": "bg_p5"}, "SCRIPT": {"ENGLISH": "The library", "SELECT_TYPE": 2}},
  {"INDEX": 6, "BG": {"IMAGE_NAME": "bg_p6"}, "SCRIPT": {"ENGLISH": "Dust and quiet.", "SELECT_TYPE": 2, "TYPE": 1}},
  {"INDEX": 7, "BG": {"IMAGE_NAME": "bg_p7"}, "SCRIPT": {"ENGLISH": "Either way, night fell.", "TYPE": 1}},
  {"INDEX": 8, "BG": {"IMAGE_NAME": "bg_p8"}, "SCRIPT": {"ENGLISH": "The end.", "TYPE": 1}}
])";

TEST_F(LocalPrologueTest, ThePicturesOfTheRecordsAheadAreDecodedWhileOneIsRead) {
    Write("Scripts/Story/TEST_PRO.json", kPictureEpisode);
    std::filesystem::create_directories(m_Folder / "Textures/BG");
    for (int i = 1; i <= 8; ++i) {
        std::filesystem::copy_file(std::string(QM_SOURCE_DIR) + "/resources/Textures/BG/bg_library.png",
                                   m_Folder / ("Textures/BG/bg_p" + std::to_string(i) + ".png"));
    }
    TextureCache& cache = m_Headless->GetEngine().GetTextures();
    auto ahead = [&](int i) {
        const std::string path = "Textures/BG/bg_p" + std::to_string(i);
        return cache.IsPending(path) || cache.IsCached(path);
    };
    ASSERT_TRUE(sm->EnterLocalStory());
    m_Headless->StepFrames(5);
    ASSERT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_TRUE(ahead(2) && ahead(3)) << "the next two records";
    EXPECT_FALSE(ahead(4)) << "no further";
    ASSERT_TRUE(TapToNextRecord());
    for (int i = 0; i < 120 && (!Choice() || Choice()->Buttons().size() < 2); ++i) {
        m_Headless->Tap(m_Headless->DesignToScreen({0, 600}));
        m_Headless->StepFrames(2);
    }
    ASSERT_NE(Choice(), nullptr);
    ASSERT_EQ(Choice()->Buttons().size(), 2u);
    TapOn(Choice()->Buttons()[0]->GetNode());
    ASSERT_EQ(sm->GetCurrentIndex(), 4);
    m_Headless->StepFrames(2);
    EXPECT_TRUE(ahead(7) && ahead(8)) << "after the branch being read: the common records";
    EXPECT_FALSE(ahead(5) || ahead(6)) << "the other option's branch is not decoded";
    // The pictures shown are the ones decoded ahead: the story reads on without a warning.
    ASSERT_TRUE(TapToNextRecord());
    EXPECT_EQ(sm->GetCurrentIndex(), 7);
    // Leaving the story lets the pictures decoded for records that will not come go.
    cache.WaitFor("Textures/BG/bg_p8");
    ASSERT_TRUE(ahead(8));
    sm->DisposeState();
    cache.ReleaseUnused();
    EXPECT_FALSE(ahead(8));
    for (const auto& [level, line] : m_Log.m_Lines) {
        if (level == LogLevel::Warning && line.find("Atlas/Story") == std::string::npos)
            ADD_FAILURE() << line;
    }
}

}  // namespace
