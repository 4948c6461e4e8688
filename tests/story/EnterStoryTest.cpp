// Entering and leaving episodes: the direction sequence, the local prologue, the end of an episode
// with its fade, and the escape markers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "RecordingLayers.h"
#include "app/AppFixture.h"
#include "app/BundleAssets.h"
#include "app/UIFade.h"
#include "data/DataManager.h"
#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "platform/SoundFiles.h"
#include "platform/TestSupport.h"
#include "presentation/SoundManager.h"
#include "story/EpisodeReader.h"
#include "story/StoryManager.h"
#include "story/UILog.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// The Main row with INDEX 5 stands first so that table order and INDEX order differ. PRO is the
// first row of TYPE 0 and PRO_2 the second, which lets a test tell "first prologue row" from
// "first row". The last row leaves out SCENE_NUMBER and IF.
constexpr const char* kDirections = R"([
  {"INDEX": 5, "DIRECTION_FILE": "EP_MAIN", "SCENE_NUMBER": {"CURRENT": 1, "NEXT": 2}, "TYPE": 1},
  {"INDEX": 1, "DIRECTION_FILE": "PRO", "SCENE_NUMBER": {"CURRENT": 0, "NEXT": 1}, "TYPE": 0,
   "IF": [{"NEED_TYPE": 1, "NEED_INDEX": 2, "NEED_QTY": 10}]},
  {"INDEX": 2, "DIRECTION_FILE": "PRO_2", "TYPE": 0}
])";

// The escape marker sits on record 3 with one more record behind it. Ending at the marker and
// passing over it therefore look different: the first stops at 3, the second reaches 4.
constexpr const char* kPrologue = R"([
  {"INDEX": 1, "SCRIPT": {"ENGLISH": "one"}, "SOUND": {"BGM": "THEME"}},
  {"INDEX": 2, "SCRIPT": {"ENGLISH": "two"}},
  {"INDEX": 3, "SCRIPT": {"ENGLISH": "three"}, "ESCAPE": 1},
  {"INDEX": 4, "SCRIPT": {"ENGLISH": "four"}}
])";

// Puts a story manager in resources mode with the direction table loaded and a recording script
// layer as its only layer; the others are passed as null. Tests call EnterLocalStory or EnterStory
// themselves, so no episode is playing when SetUp ends.
class EnterStoryTest : public AppFixture {
protected:
    Journal j;
    StoryManager* sm = nullptr;
    RecScript* sc = nullptr;
    // Counts OnLeaveStory calls since SetUp, which lets a test check both that leaving was
    // announced once and that it was not announced too early.
    int leaves = 0;
    // The handle OnLeaveStory.Add returned; TearDown needs it to take the lambda off again.
    int listener = -1;

    void SetUp() override {
        AppFixture::SetUp();
        WriteLayer("Prefabs/UI/Story/UIStoryOption", "UIStoryOption", 50);
        WriteLayer("Prefabs/UI/Common/UIFade", "UIFade", 100);
        Write("Scripts/DIRECTION_SEQ.json", kDirections);
        Write("Scripts/SELECT.json", R"([{"GROUP_CODE": 7, "SELECT_INDEX": 70, "BUTTON_INDEX": 2}])");
        Write("Scripts/Story/PRO.json", kPrologue);
        // Both tracks hold WAV bytes under .ogg names. THEME is the episode's music and INTRO the
        // track expected after the prologue.
        for (const char* name : {"Sounds/BGM/THEME.ogg", "Sounds/BGM/INTRO.ogg"}) {
            const auto bytes = MakeWav(0.5);
            Write(name, std::string(bytes.begin(), bytes.end()));
        }
        Start();
        MakeUIRoot();
        // The log and PrologueLastIndex are reached through static access and not through the
        // fixture, so they are set back here to keep one test's values out of the next.
        UILog::ClearLog();
        DataManager::Instance()->PrologueLastIndex = 0;
        sm = StoryManager::Instance();
        sm->Notify(StoryManager::kNOTIFY::UseResourcesFolder);
        // The result of LoadScriptText is dereferenced unchecked, so this relies on
        // DIRECTION_SEQ.json having been written above. The path is given without its extension.
        sm->SetListOfDirectionData(ReadDirectionTable(
            *VNTools::LoadScriptText("Scripts/DIRECTION_SEQ", VNTools::kRESOURCE_PATH::ResourcesFolder),
            "dirs"));
        sc = m_Headless->GetScene().CreateNode("script")->AddComponent<RecScript>();
        // The layer gets only a pointer; the journal itself belongs to the fixture.
        sc->m_Journal = &j;
        sc->Initialization();
        sm->SetLayers(nullptr, nullptr, nullptr, nullptr, sc, nullptr);
        listener = StoryManager::OnLeaveStory.Add([this] { ++leaves; });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is, or a later
        // leave would call into a dead object.
        StoryManager::OnLeaveStory.Remove(listener);
        GameSeams::Reinstall();
        UILog::ClearLog();
        AppFixture::TearDown();
    }
    // Steps two frames after the tap so that its effect has taken place when the next expectation
    // runs. On a plain record, one call moves the story on by one.
    void Tap() {
        m_Headless->Tap({360, 640});
        m_Headless->StepFrames(2);
    }
};

TEST_F(EnterStoryTest, TheDirectionSequenceKeepsTableOrderAndItsConditions) {
    const auto& rows = sm->ListOfDirectionData();
    ASSERT_EQ(rows.size(), 3u);
    // INDEX 5 in front shows that reading does not sort the rows.
    EXPECT_EQ(rows[0].INDEX, 5);
    EXPECT_EQ(rows[0].TYPE, DirectionData::kTYPE::Main);
    EXPECT_EQ(rows[0].SCENE_NUMBER.NEXT, 2);
    ASSERT_EQ(rows[1].IF.size(), 1u);
    EXPECT_EQ(rows[1].IF[0].NEED_TYPE, IfData::kTYPE::Favor);
    EXPECT_EQ(rows[1].IF[0].NEED_QTY, 10);
    // The lookup goes by INDEX, not by position. Here the two happen to match, but the bundle test
    // asks for 5 in a table of three rows. An unknown INDEX gives null.
    ASSERT_NE(sm->GetDirectionData(2), nullptr);
    EXPECT_EQ(sm->GetDirectionData(2)->DIRECTION_FILE, "PRO_2");
    EXPECT_EQ(sm->GetDirectionData(99), nullptr);
    // A broken table reads as no rows, with a warning, never a crash.
    LogCapture log;
    EXPECT_TRUE(ReadDirectionTable("{ not json", "broken").empty());
    EXPECT_TRUE(ReadDirectionTable(R"({"INDEX": 1})", "not a list").empty());
    // One warning for the text that is not JSON and one for the object where a list was expected.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(EnterStoryTest, TheLocalPrologueIsTheFirstPrologueRowAndStartsWithTheOptionBar) {
    // No prologue record has INDEX 99, so finding it after entering could only mean that the old
    // log survived.
    UILog::AddLog(99, VNScriptData{});  // a line of an earlier episode
    DataManager::Instance()->GetSettingData().BGM_VOLUMN = 1.0f;
    SoundManager::Instance()->PlayBGM("INTRO");
    ASSERT_TRUE(sm->EnterLocalStory());
    ASSERT_NE(sm->GetCurrentDirectionData(), nullptr);
    // The table's first row is passed over because its TYPE is 1 (Main); the second row is the
    // first with TYPE 0.
    EXPECT_EQ(sm->GetCurrentDirectionData()->INDEX, 1) << "the first Prologue row in table order";
    EXPECT_FALSE(sm->IsReplay());
    EXPECT_TRUE(GameManager::Instance()->IsTop<UIStoryOption>());
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_EQ(SoundManager::Instance()->CurrentBGM(), "THEME")
        << "the intro stopped, the episode's music plays";
    for (const auto& [index, line] : UILog::Lines())
        EXPECT_NE(index, 99) << "the log was emptied on entering";
    Tap();
    EXPECT_EQ(sm->GetCurrentIndex(), 2) << "taps reach the story through the option bar";
}

TEST_F(EnterStoryTest, NoPrologueRowMeansNoLocalStory) {
    sm->SetListOfDirectionData({});
    LogCapture log;
    // Refusal leaves nothing half done: no option bar is made, no episode plays, and one warning
    // is logged.
    EXPECT_FALSE(sm->EnterLocalStory());
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIStoryOption>());
    EXPECT_FALSE(sm->IsPlay());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(EnterStoryTest, FinishingTheLocalPrologueFadesOutRemembersThePlaceAndPlaysTheIntro) {
    ASSERT_TRUE(sm->EnterLocalStory());
    // Two taps go from record 1 to 2 to 3. Record 3 carries ESCAPE 1, read as Prologue, so the
    // third tap ends the episode instead of moving to 4.
    Tap();
    Tap();
    ASSERT_EQ(sm->GetCurrentIndex(), 3);
    ASSERT_EQ(sm->EscapeType(), VNStoryData::kESCAPE::Prologue);
    Tap();  // the marker ends the local prologue
    ASSERT_TRUE(GameManager::Instance()->HasKey<UIFade>());
    // The place remembered is the INDEX of the marker record, stored when the fade starts and not
    // when it is over.
    EXPECT_EQ(DataManager::Instance()->PrologueLastIndex, 3);
    EXPECT_EQ(sm->GetCurrentDirectionData(), nullptr) << "forgotten as soon as the fade exists";
    Tap();  // a tap during the fade is not the story's, and a second finish is ignored
    sm->FinishEpisode(VNStoryData::kESCAPE::None, false);
    // Leaving is announced only after the fade, so listeners have heard nothing yet.
    EXPECT_EQ(leaves, 0);
    // At most 100 steps of 0.05, or 5 seconds of engine time. The limit keeps a fade that stays up
    // from hanging the test; the expectation after the loop fails instead.
    for (int i = 0; i < 100 && GameManager::Instance()->HasKey<UIFade>(); ++i)
        m_Headless->Step(0.05);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIFade>());
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIStoryOption>());
    EXPECT_FALSE(sm->IsPlay());
    EXPECT_EQ(sm->GetCurrentIndex(), 0);
    EXPECT_EQ(SoundManager::Instance()->CurrentBGM(), "INTRO");
    EXPECT_EQ(leaves, 1);
    // The prologue can be entered again afterwards.
    ASSERT_TRUE(sm->EnterLocalStory());
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
}

TEST_F(EnterStoryTest, APrologueMarkerIsPassedOverWhenThePrologueComesFromTheBundle) {
    ASSERT_TRUE(sm->EnterLocalStory());
    Tap();
    Tap();
    ASSERT_EQ(sm->GetCurrentIndex(), 3);
    // Switching the mode in the middle of the episode shows that FinishEpisode goes by the mode at
    // the time of the call: the same marker that ended the episode in resources mode now leads on
    // to record 4.
    sm->Notify(StoryManager::kNOTIFY::UseAssetBundle);
    sm->FinishEpisode(VNStoryData::kESCAPE::Prologue, false);
    EXPECT_EQ(sm->GetCurrentIndex(), 4) << "the episode goes on";
    EXPECT_EQ(sm->EscapeType(), VNStoryData::kESCAPE::None);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIFade>());
}

TEST_F(EnterStoryTest, AMissingEpisodeFileGivesNoRecordsAndTheFirstTapLeaves) {
    sm->SetListOfDirectionData(
        ReadDirectionTable(R"([{"INDEX": 1, "DIRECTION_FILE": "ABSENT", "TYPE": 0}])", "dirs"));
    LogCapture log;
    // Entering succeeds even though the file is absent. The episode then has no records, so the
    // first tap finds nothing to show and starts the fade.
    ASSERT_TRUE(sm->EnterLocalStory());
    EXPECT_TRUE(sm->ListOfStoryData().empty());
    EXPECT_GE(log.Count(LogLevel::Warning), 1);
    Tap();
    EXPECT_TRUE(GameManager::Instance()->HasKey<UIFade>());
}

TEST_F(EnterStoryTest, TakenOptionsAreKeptOnceInTheOrderTakenAndForgottenOnLeaving) {
    ASSERT_TRUE(sm->EnterLocalStory());
    sm->AddSelectIndex(30);
    sm->AddSelectIndex(10);
    sm->AddSelectIndex(30);
    // The second 30 is dropped and does not move the first one: 30, 10, 30 gives 30, 10.
    EXPECT_EQ(sm->GetSelectIndexs(), (std::vector<int>{30, 10}));
    sm->EscapeStory(false);
    EXPECT_TRUE(sm->GetSelectIndexs().empty());
}

// The scripts bundle of a build that loads bundles: the episodes it holds, and every read of it.
class ScriptsBundle final : public BundleAssets {
public:
    std::map<std::string, std::string> files;   // by file name in the bundle
    // Points at a vector owned by the test, which must set it before the first read and keep it
    // alive while the bundle is installed.
    std::vector<std::string>* reads = nullptr;  // "bundle/file" of every read
    std::shared_ptr<const ByteBuffer> LoadBundleObject(const std::string& bundle,
                                                       const std::string& file) override {
        // Recorded before the lookup, so reads that find nothing are listed too.
        reads->push_back(bundle + "/" + file);
        // Only the bundle called "scripts" holds files; a request to another one gives null, just
        // like an unknown file name.
        auto it = bundle == "scripts" ? files.find(file) : files.end();
        if (it == files.end()) return nullptr;
        return std::make_shared<const ByteBuffer>(it->second.begin(), it->second.end());
    }
};

TEST_F(EnterStoryTest, AfterTheLocalPrologueABundleEpisodeReadsFromTheBundles) {
    Write("Settings/AssetBundleSetting.json", R"({"m_BundleType": 1})");
    AssetBundleSetting::Reset();
    // The same episode in both places, told apart by its first line.
    Write("Scripts/Story/EP_MAIN.json", R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "built-in"}}])");
    std::vector<std::string> reads;
    auto bundle = std::make_unique<ScriptsBundle>();
    // Set before the bundle is moved into the seam, after which this test no longer has a pointer
    // to it.
    bundle->reads = &reads;
    bundle->files["Scripts/Story/EP_MAIN.json"] = R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "from the bundle"}},
                                                     {"INDEX": 2, "SCRIPT": {"ENGLISH": "more"}}])";
    Seam<BundleAssets>::Install(std::move(bundle));

    ASSERT_TRUE(sm->EnterLocalStory());
    EXPECT_TRUE(StoryManager::IsResourcesMode());
    EXPECT_TRUE(reads.empty()) << "the local prologue reads the built-in resources";
    // Called at record 1, without walking to the marker: passing Prologue while in resources mode
    // is enough to end the episode.
    sm->FinishEpisode(VNStoryData::kESCAPE::Prologue, false);
    for (int i = 0; i < 100 && GameManager::Instance()->HasKey<UIFade>(); ++i)
        m_Headless->Step(0.05);
    ASSERT_FALSE(sm->IsPlay());

    ASSERT_NE(sm->GetDirectionData(5), nullptr);
    // No Notify comes before this call, so entering the episode is itself what turns the mode back
    // to the bundles.
    ASSERT_TRUE(sm->EnterStory(*sm->GetDirectionData(5)));
    EXPECT_FALSE(StoryManager::IsResourcesMode());
    EXPECT_EQ(reads, std::vector<std::string>{"scripts/Scripts/Story/EP_MAIN.json"});
    // The bundle's copy has two records and the built-in one has one, so the count alone tells
    // them apart.
    ASSERT_EQ(sm->ListOfStoryData().size(), 2u);
    EXPECT_EQ(sm->ListOfStoryData()[0].SCRIPT.ENGLISH, "from the bundle");
    EXPECT_FALSE(sm->EnterStory(*sm->GetDirectionData(5))) << "not while an episode plays";
}

TEST_F(EnterStoryTest, TheResourceModeGoesBackToTheBundlesOnSignInAndWithANewStoryManager) {
    ASSERT_TRUE(sm->EnterLocalStory());
    ASSERT_TRUE(StoryManager::IsResourcesMode());
    sm->ResetResourcePath();
    EXPECT_EQ(sm->GetResourcePath(), VNTools::kRESOURCE_PATH::AseetBundle);
    // Set to built-in again on purpose. Otherwise the false below could come from the reset above
    // and not from the manager being gone.
    sm->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    StoryManager::DisposeInstance();
    EXPECT_FALSE(StoryManager::IsResourcesMode()) << "no story manager: nothing reads built-in";
    // Instance makes a new manager here, and its starting mode is the bundles.
    EXPECT_EQ(StoryManager::Instance()->GetResourcePath(), VNTools::kRESOURCE_PATH::AseetBundle);
    // The pointer still named the disposed manager, so it is cleared.
    sm = nullptr;
}

}  // namespace
