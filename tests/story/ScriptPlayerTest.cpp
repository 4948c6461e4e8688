/*
 * Plays small hand-made episodes through the generic script player on a headless engine and checks
 * the order in which the layers are served. A test loads records, calls Play or PlayFollowing,
 * then moves on by taps, frames or Skip. The layers write what they receive into one shared
 * journal, and the player subclass notes merged lines and episode endings, so the checks compare
 * plain lists. Layers must be attached before playing, and a layer's frame count must be set
 * before the record that uses it is shown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "../platform/TestSupport.h"
#include "RecordingLayers.h"
#include "app/CommonOverlays.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "story/VNScriptManager.h"

namespace Quillmoth {
// The generic player with no tap filter, recording how episodes end.
class TestPlayer : public VNScriptManager<TestPlayer> {
public:
    const char* ClassName() const override { return "TestPlayer"; }
    std::vector<VNStoryData::kESCAPE> m_Finished;  // every FinishEpisode call
    std::vector<std::string> m_Merged;             // lines merged by skip and resume
    bool m_Ignore = false;                         // the tap filter's answer
    // Only notes the ending and does not call the base, so the player stays usable and a test can
    // count the endings.
    void FinishEpisode(VNStoryData::kESCAPE e, bool) override { m_Finished.push_back(e); }
    bool OnTouchIgnore() override { return m_Ignore; }
    // The line is noted before the base merges the record, so m_Merged lists the records in the
    // order they were read past, including ones that are never shown.
    bool CheckFollowingData(VNStoryData& s, VNStoryData& d, bool isSkip) override {
        m_Merged.push_back(s.SCRIPT.ENGLISH);
        return VNScriptManager<TestPlayer>::CheckFollowingData(s, d, isSkip);
    }
    // Declaring this overload hides the base's others, and the using-declaration after it brings
    // them back; a test calls GetText with a record index.
    std::string GetText(const VNScriptData& d) override { return d.ENGLISH; }
    using VNScriptManager<TestPlayer>::GetText;
};
}  // namespace Quillmoth

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// A mark of 0 makes a common record; 1 or 2 puts it in the branch of the first or second option.
VNStoryData Rec(int index, std::string line, int mark = 0) {
    VNStoryData d;
    d.INDEX = index;
    d.SCRIPT.ENGLISH = std::move(line);
    d.SCRIPT.SELECT_TYPE = mark;
    return d;
}

class PlayerTest : public ::testing::Test {
protected:
    Journal j;  // before the engine: layers write to it while they shut down
    HeadlessEngine h;
    TestPlayer* p = nullptr;
    RecBackground* bg = nullptr;
    RecCharacter* ch = nullptr;
    RecScreenEffect* fx = nullptr;
    RecIllust* il = nullptr;
    RecScript* sc = nullptr;
    RecSelect* se = nullptr;

    void SetUp() override {
        RegisterGameComponents();
        p = TestPlayer::Instance();
        Node* root = h.GetScene().CreateNode("layers");
        // One generic lambda serves all six layer types. The journal is set first so that it is in
        // place for whatever the layer does next, and each layer starts hidden.
        auto make = [&](auto* layer) {
            layer->m_Journal = &j;
            layer->Initialization();
            layer->Hide();
            return layer;
        };
        bg = make(root->CreateChild("bg")->AddComponent<RecBackground>());
        ch = make(root->CreateChild("ch")->AddComponent<RecCharacter>());
        fx = make(root->CreateChild("fx")->AddComponent<RecScreenEffect>());
        il = make(root->CreateChild("il")->AddComponent<RecIllust>());
        sc = make(root->CreateChild("sc")->AddComponent<RecScript>());
        se = make(root->CreateChild("se")->AddComponent<RecSelect>());
        p->SetLayers(bg, ch, fx, il, sc, se);
    }
    // The two frames run here also count for running directions, so a direction meant to outlast a
    // tap needs a larger count, such as the 100 used below.
    void Tap() {
        h.Tap({360, 640});
        h.Step();
        h.Step();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& e : j) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that passes over "bg:", "fx:" and other entries.
            if (e.rfind("line:", 0) == 0 || e.rfind("skip-line:", 0) == 0) out.push_back(e);
        }
        return out;
    }
    // The branch episode: choice at 10, captions 11 (mark 1) and 14 (mark 2), branches 12-13 and
    // 15-16, common part from 17.
    void LoadBranchEpisode() {
        std::vector<VNStoryData> list;
        for (int i = 1; i <= 9; ++i)
            list.push_back(Rec(i, "r" + std::to_string(i)));
        VNStoryData choice = Rec(10, "choose");
        // The group code makes this record a choice and ties it to the two options below, which
        // carry the same 5.
        choice.SELECT.GROUP_CODE = 5;
        list.push_back(choice);
        list.push_back(Rec(11, "caption A", 1));
        list.push_back(Rec(12, "A1", 1));
        list.push_back(Rec(13, "A2", 1));
        list.push_back(Rec(14, "caption B", 2));
        list.push_back(Rec(15, "B1", 2));
        list.push_back(Rec(16, "B2", 2));
        list.push_back(Rec(17, "common"));
        list.push_back(Rec(18, "end"));
        p->SetListOfStoryData(list);
        VNSelectData a, b;
        a.GROUP_CODE = b.GROUP_CODE = 5;
        a.SELECT_INDEX = 501;
        // The button index names the caption record, and the branch itself starts one later: 11 +
        // 1 = 12 for the first option, 14 + 1 = 15 for the second.
        a.BUTTON_INDEX = 11;
        b.SELECT_INDEX = 502;
        b.BUTTON_INDEX = 14;
        p->SetSelectData({a, b});
    }
};

// The list is given as 2, 1, 4 and plays as 1, 2. Stepping looks for the next index exactly, so
// the missing 3 counts as the end and 4 is not reached.
TEST_F(PlayerTest, RecordsPlayInIndexOrderAndAGapEndsTheEpisode) {
    p->SetListOfStoryData({Rec(2, "two"), Rec(1, "one"), Rec(4, "four")});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    Tap();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:one", "line:two"}));
    EXPECT_TRUE(p->m_Finished.empty());
    Tap();  // no record 3: the tap finishes the episode
    ASSERT_EQ(p->m_Finished.size(), 1u);
    EXPECT_EQ(p->m_Finished[0], VNStoryData::kESCAPE::None);
    EXPECT_EQ(Lines().size(), 2u) << "record 4 is never shown";
}

// Looking up a text, playing from the start and resuming at an index must agree on which of two
// equal records counts, so all three are tried.
TEST_F(PlayerTest, TheFirstRecordOfADuplicateIndexWinsEverywhere) {
    p->SetListOfStoryData({Rec(1, "first"), Rec(1, "second"), Rec(2, "two")});
    EXPECT_EQ(p->GetText(1), "first");
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    Tap();
    p->PlayFollowing(1, nullptr, TestPlayer::kSCRIPT_TYPE::Script);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:first", "line:two", "line:first"}));
}

TEST_F(PlayerTest, AChainWaitsForEachLayerInItsFixedOrder) {
    VNStoryData d = Rec(1, "hello");
    d.BG.IMAGE_NAME = "BG_ROOM";
    d.CHARACTER.push_back({});
    d.CHARACTER[0].CODE = 3;
    d.ILLUST.push_back({});
    d.ILLUST[0].IMAGE_NAME = "IL_1";
    d.SCREEN_EFFECT.EFFECT = VNScreenData::kEFFECT::Bounce;
    p->SetListOfStoryData({d, Rec(2, "next")});
    bg->m_Frames = 2;
    ch->m_Frames = 1;
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    EXPECT_EQ(j, (std::vector<std::string>{"bg:BG_ROOM"}));
    h.StepFrames(2);
    // Two frames end the background. The effect is not waited for, so the character starts in the
    // same frame and then holds the chain for its own single frame.
    EXPECT_EQ(j, (std::vector<std::string>{"bg:BG_ROOM", "fx:13", "ch:3"}));
    h.Step();
    // The illustration and the line have 0 frames, so both follow at once when the character ends.
    EXPECT_EQ(j, (std::vector<std::string>{"bg:BG_ROOM", "fx:13", "ch:3", "il:IL_1", "line:hello"}));
}

TEST_F(PlayerTest, ATapFinishesEveryRunningDirectionThenTheNextTapAdvances) {
    VNStoryData d = Rec(1, "hello");
    d.BG.IMAGE_NAME = "BG";
    p->SetListOfStoryData({d, Rec(2, "next")});
    bg->m_Frames = 100;
    sc->m_Frames = 100;
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    // Finishing the background runs its end callback, which carries the chain on to the line. The
    // line then starts its own 100 frames, so it takes a second tap to finish it and a third to
    // advance.
    Tap();  // the base finish is one layer per tap: the background
    EXPECT_EQ(bg->m_Finished, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:hello"}));
    EXPECT_TRUE(p->IsEnableDirection()) << "the line types";
    Tap();  // now the line
    EXPECT_EQ(sc->m_Finished, 1);
    Tap();
    EXPECT_EQ(Lines().back(), "line:next");
}

// Both options run on the same player, so loading the episode again also has to clear what the
// first round left behind.
TEST_F(PlayerTest, BranchExampleTakingEitherOption) {
    for (int option = 0; option < 2; ++option) {
        SCOPED_TRACE(option);
        j.clear();
        LoadBranchEpisode();
        // Resuming one record before the choice shows "r9" and saves nine taps; the next tap
        // reaches record 10.
        p->PlayFollowing(9, nullptr, TestPlayer::kSCRIPT_TYPE::Script);
        Tap();
        EXPECT_EQ(p->State(), TestPlayer::kSTATE::Select);
        ASSERT_EQ(se->m_Options.size(), 2u);
        Tap();  // no tap moves on while a choice shows
        EXPECT_EQ(p->GetCurrentIndex(), 10);
        const VNSelectData taken = se->m_Options[option];
        // The target is the record after the caption, 12 or 15. Two taps then show the branch's
        // second record and the common one, passing over the other branch.
        p->MoveToSelect(10, taken.BUTTON_INDEX + 1);  // shows the branch's first record at once
        Tap();
        Tap();
        const auto lines = Lines();
        // The journal also holds "line:r9" from before the choice, so the comparison starts after
        // the choice's own line.
        const auto chosen = std::find(lines.begin(), lines.end(), "line:choose");
        ASSERT_NE(chosen, lines.end());
        const std::vector<std::string> after(chosen + 1, lines.end());
        if (option == 0)
            EXPECT_EQ(after, (std::vector<std::string>{"line:A1", "line:A2", "line:common"}));
        else
            EXPECT_EQ(after, (std::vector<std::string>{"line:B1", "line:B2", "line:common"}));
        EXPECT_EQ(p->State(), TestPlayer::kSTATE::Talk);
    }
}

// An escape record ends the episode even though record 3 exists. Stepping is refused there, and
// the tap hands the record's own escape value to FinishEpisode.
TEST_F(PlayerTest, AnEscapeRecordStopsSteppingAndTheNextTapFinishes) {
    VNStoryData e = Rec(2, "the end of this route");
    e.ESCAPE = VNStoryData::kESCAPE::Failure;
    p->SetListOfStoryData({Rec(1, "one"), e, Rec(3, "never")});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    Tap();
    EXPECT_FALSE(p->MoveToNext(false));
    Tap();
    ASSERT_EQ(p->m_Finished.size(), 1u);
    EXPECT_EQ(p->m_Finished[0], VNStoryData::kESCAPE::Failure);
    EXPECT_EQ(Lines().back(), "line:the end of this route");
}

// Only the sideways distance counts, and the border is at 10: moving from 300 to 310 cancels, from
// 300 to 309 does not, however far the finger moves vertically.
TEST_F(PlayerTest, HorizontalDragOfTenPixelsCancelsAVerticalOneDoesNot) {
    p->SetListOfStoryData({Rec(1, "one"), Rec(2, "two"), Rec(3, "three")});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    h.TouchDown(0, {300, 600});
    h.Step();
    h.TouchMove(0, {310, 600});
    h.Step();
    h.TouchUp(0, {310, 600});
    h.Step();
    EXPECT_EQ(Lines().size(), 1u) << "10 pixels sideways: cancelled";
    h.TouchDown(0, {300, 600});
    h.Step();
    h.TouchMove(0, {309, 400});
    h.Step();
    h.TouchUp(0, {309, 400});
    h.Step();
    EXPECT_EQ(Lines().back(), "line:two") << "9 pixels sideways and 200 down: a tap";
    p->m_Ignore = true;
    Tap();
    EXPECT_EQ(Lines().back(), "line:two") << "the tap filter ignores it";
}

TEST_F(PlayerTest, AutomaticPlayStepsOnAndSwitchesItselfOffAtTheEnd) {
    VNStoryData loop = Rec(1, "one");
    loop.BG.IMAGE_NAME = "BG";
    // A negative duration means endless, which would hold automatic play at this record, so the
    // player replaces it with 1 second in the record itself.
    loop.BG.DURATION = -1;
    p->SetListOfStoryData({loop, Rec(2, "two")});
    p->SetAuto(kAUTO::Fast);
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    ASSERT_EQ(bg->m_Durations.size(), 1u);
    EXPECT_FLOAT_EQ(bg->m_Durations[0], 1.0f) << "an endless effect lasts 1 second in automatic play";
    EXPECT_FLOAT_EQ(p->TryGetStoryData(1)->BG.DURATION, 1.0f) << "and the record keeps it";
    h.StepFrames(3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"line:one", "line:two"}));
    // At the last record automatic play turns itself off without finishing the episode; that is
    // left to the reader's tap.
    EXPECT_EQ(p->Auto(), kAUTO::None);
    EXPECT_TRUE(p->m_Finished.empty());
    Tap();
    EXPECT_EQ(p->m_Finished.size(), 1u);
}

TEST_F(PlayerTest, VibrationOnlyWhenEnabledAndNeverDuringASkip) {
    VNStoryData v1 = Rec(1, "one");
    v1.VIB = 1;
    VNStoryData v2 = Rec(2, "two");
    v2.VIB = 1;
    VNStoryData v3 = Rec(3, "three");
    v3.VIB = 1;
    p->SetListOfStoryData({v1, v2, v3, Rec(4, "four")});
    Testing::LogCapture log;
    // Headless vibration shows up only as a log line, so those lines are counted. The capture has
    // to exist before Play, because record 1 already vibrates.
    auto vibrations = [&] {
        return std::count_if(log.m_Lines.begin(), log.m_Lines.end(),
                             [](auto& l) { return l.second.find("vibrate") != std::string::npos; });
    };
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    EXPECT_EQ(vibrations(), 1);
    p->SetVibration(false);
    // Record 2 asks for a vibration too, but with the setting off the count stays at 1.
    Tap();
    EXPECT_EQ(vibrations(), 1);
    p->SetVibration(true);
    p->Skip();  // merges 3 and 4: a skip never vibrates
    EXPECT_EQ(vibrations(), 1);
    EXPECT_EQ(Lines().back(), "skip-line:four");
}

TEST_F(PlayerTest, SkipStopsAtTheNextChoiceAndNotFromRewardsOrChoices) {
    LoadBranchEpisode();
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    p->Skip();
    EXPECT_EQ(p->GetCurrentIndex(), 10) << "stops at the choice";
    EXPECT_EQ(p->State(), TestPlayer::kSTATE::Select);
    EXPECT_EQ(Lines().back(), "skip-line:choose");
    const size_t before = Lines().size();
    p->Skip();
    EXPECT_EQ(Lines().size(), before) << "not while a choice shows";

    // From inside branch A: the other option's records are passed over, the common part follows.
    p->MoveToSelect(10, 12);
    // The first skip already merged the records up to the choice, so they are dropped before the
    // second one is checked.
    p->m_Merged.clear();
    p->Skip();
    EXPECT_EQ(p->m_Merged, (std::vector<std::string>{"A2", "common", "end"}));
    EXPECT_EQ(p->GetCurrentIndex(), 18);
    const size_t atEnd = Lines().size();
    p->Skip();
    EXPECT_EQ(Lines().size(), atEnd) << "nothing at the last record";
}

TEST_F(PlayerTest, SkipFromTheLastRecordOfABranchStopsAtAChoiceRightAfterIt) {
    // The first record past the branch is already the common part: it ends the branch, so its own
    // choice stops the skip instead of being read past as part of the branch.
    LoadBranchEpisode();
    // Turns the first common record into a choice of its own, directly behind branch B.
    p->TryGetStoryData(17)->SELECT.GROUP_CODE = 6;
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    // Record 16 is the last of branch B, so the skip's very first step leaves the branch.
    p->MoveToSelect(10, 16);
    ASSERT_EQ(p->GetCurrentIndex(), 16);
    ASSERT_EQ(p->State(), TestPlayer::kSTATE::SelectTalk);
    p->m_Merged.clear();
    p->Skip();
    EXPECT_EQ(p->m_Merged, std::vector<std::string>{"common"});
    EXPECT_EQ(p->GetCurrentIndex(), 17);
    EXPECT_EQ(p->State(), TestPlayer::kSTATE::Select);
    EXPECT_EQ(Lines().back(), "skip-line:common");
}

// Both records need something from the reader that a skip would pass by, so the index stays at 1
// and then at 2, and only the tap between them moves on.
TEST_F(PlayerTest, SkipNeverStartsFromARewardOrAGuessingGame) {
    VNStoryData reward = Rec(1, "a gift");
    reward.REWARD.ITEM_CODE = 200;
    reward.REWARD.QTY = 5;
    VNStoryData guess = Rec(2, "find it");
    guess.INFERENCE.GROUP_CODE = 3;
    p->SetListOfStoryData({reward, guess, Rec(3, "three"), Rec(4, "four")});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    p->Skip();
    EXPECT_EQ(p->GetCurrentIndex(), 1);
    Tap();
    p->Skip();
    EXPECT_EQ(p->GetCurrentIndex(), 2);
}

TEST_F(PlayerTest, PlayFollowingAtOneEqualsPlay) {
    VNStoryData d = Rec(1, "one");
    d.BG.IMAGE_NAME = "BG";
    d.SOUND.BGM = "THEME";
    p->SetListOfStoryData({d, Rec(2, "two")});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    const Journal afterPlay = j;
    j.clear();
    // Clears the first run's state, so that the second one starts as fresh as the first and the
    // journals can be compared.
    p->DisposeState();
    p->PlayFollowing(1, nullptr, TestPlayer::kSCRIPT_TYPE::Script);
    EXPECT_EQ(j, afterPlay);
    EXPECT_EQ(p->State(), TestPlayer::kSTATE::Talk);
    EXPECT_EQ(p->GetCurrentIndex(), 1);
}

TEST_F(PlayerTest, ResumingWithTakenOptionsMergesOnlyTheTakenBranch) {
    LoadBranchEpisode();
    VNStoryData* bgRecord = p->TryGetStoryData(15);
    bgRecord->BG.IMAGE_NAME = "BG_B";
    p->TryGetStoryData(12)->BG.IMAGE_NAME = "BG_A";
    // Taken options are given by SELECT_INDEX, so 502 means the second option, whose branch is 15
    // and 16.
    const std::vector<int> taken{502};
    p->PlayFollowing(17, &taken, TestPlayer::kSCRIPT_TYPE::Script);
    // Records 1 to 10, then the taken branch 15 and 16 (not its caption), then 17.
    const std::vector<std::string> expect{"r1", "r2", "r3",     "r4", "r5", "r6",    "r7",
                                          "r8", "r9", "choose", "B1", "B2", "common"};
    EXPECT_EQ(p->m_Merged, expect);
    // Record 12 names BG_A, so this would also show it if the branch not taken had been merged.
    // Only the final background is shown, not each one passed.
    EXPECT_EQ(j.front(), "bg:BG_B") << "the last background named on the way";
    EXPECT_EQ(Lines().back(), "line:common");
}

// Play with an empty list neither shows nor finishes anything by itself; the first tap finds no
// record and ends the episode.
TEST_F(PlayerTest, AnEpisodeWithoutRecordsFinishesOnTheFirstTap) {
    p->SetListOfStoryData({});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    Tap();
    EXPECT_EQ(p->m_Finished.size(), 1u);
}

// The record has data for a background and a character, and neither layer is there to call back.
// The chain must step over them to reach the line within Play.
TEST_F(PlayerTest, LayersThatAreNotAttachedAreSkipped) {
    p->SetLayers(nullptr, nullptr, nullptr, nullptr, sc, nullptr);
    VNStoryData d = Rec(1, "only the line");
    d.BG.IMAGE_NAME = "BG";
    d.CHARACTER.push_back({});
    p->SetListOfStoryData({d});
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    EXPECT_EQ(j, (std::vector<std::string>{"line:only the line"}));
}

TEST_F(PlayerTest, ACallbackOfAnOldChainDoesNothing) {
    VNStoryData d = Rec(1, "one");
    d.BG.IMAGE_NAME = "BG";
    p->SetListOfStoryData({d, Rec(2, "two")});
    bg->m_Frames = 5;
    p->Play(TestPlayer::kSCRIPT_TYPE::Script);
    // The background still holds the old chain's callback at this point. Loading a list does not
    // start playing, so neither "one" nor "other" may appear.
    p->SetListOfStoryData({Rec(1, "other")});  // a new list while the background runs
    // One frame more than the background's 5, so its direction has surely ended and its callback
    // has had its chance.
    h.StepFrames(6);
    EXPECT_TRUE(Lines().empty()) << "the old chain did not reach the dialogue box";
}

}  // namespace
