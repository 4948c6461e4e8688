// Choices: the option buttons and their states, taking an option (branch, refused paths, late
// continuations), the time-out rule, the hint, and the time limit, on the game's own templates and
// the story manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedSelectServices.h"
#include "app/OverlayFixture.h"
#include "app/UINetworkProgress.h"
#include "game/GameSeams.h"
#include "platform/Seam.h"
#include "story/SelectSupport.h"
#include "story/StoryManager.h"
#include "story/UISelect.h"
#include "story/UISelectSlot.h"
#include "story/UISelectTimer.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kSTATE = UISelectSlot::kSTATE;
using kROUTE = SelectSupport::kROUTE;

// An option of choice group 1 whose caption record is `button`.
VNSelectData Option(int selectIndex, int button, std::vector<int> rewards = {}, VNSelectPayData pay = {},
                    bool ad = false) {
    VNSelectData o;
    o.GROUP_CODE = 1;
    o.SELECT_INDEX = selectIndex;
    o.BUTTON_INDEX = button;
    o.AD = ad;
    o.PAY = pay;
    // Each amount becomes one reward that differs only in its quantity. An empty list leaves the
    // option without rewards, which the time-out, the hint and the routes treat differently from a
    // rewarded one.
    for (int qty : rewards)
        o.REWARD.push_back({1, 300, qty});
    return o;
}

// The mark ties a caption and its branch to one option of a choice, and 0 leaves the record in the
// common part.
VNStoryData Record(int index, std::string line, int mark = 0) {
    VNStoryData d;
    d.INDEX = index;
    d.SCRIPT.ENGLISH = std::move(line);
    d.SCRIPT.SELECT_TYPE = mark;
    return d;
}

// Drives the real story manager and choice UI, and replaces only the services behind them. A test
// plays a choice, taps or times out, then looks at two outcomes: a refusal collected in refused,
// or an option entered in the story manager's list.
class ChoiceTest : public OverlayFixture {
protected:
    StoryManager* sm = nullptr;
    UISelect* select = nullptr;
    std::vector<std::pair<kROUTE, int>> refused;  // refused paths with the option's SELECT_INDEX
    // Owned by the seam once installed, so it must not be used after TearDown.
    ScriptedSelectServices* m_Select = nullptr;   // the answers and routes of the test

    void SetUp() override {
        OverlayFixture::SetUp();
        // SelectSupport keeps its state between tests, so it is reset both here and in TearDown.
        // The handler added below captures this and must not outlive the fixture.
        SelectSupport::Reset();
        auto services = std::make_unique<ScriptedSelectServices>();
        m_Select = services.get();
        Seam<SelectServices>::Install(std::move(services));
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
        SelectSupport::OnRefused.Add([this](kROUTE r, int index) { refused.emplace_back(r, index); });
        sm = StoryManager::Instance();
        // Raising the event with no options brings the choice UI into being, so the next line can
        // fetch it before any story is played.
        sm->OnSelectEvent<UISelect>(Constants::kPREFAB_UI_STORY_SELECT, {});
        select = GameManager::Instance()->GetObject<UISelect>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use select without checking it.
        ASSERT_NE(select, nullptr);
    }
    void TearDown() override {
        SelectSupport::Reset();
        AppFixture::TearDown();
        GameSeams::Reinstall();
    }

    // Record 1 asks choice group 1 (with a time limit); records 2 to 9 are captions and branches of
    // the common part, so any option's branch has a record to start at.
    void PlayChoice(std::vector<VNSelectData> options, float timeLimit = 0) {
        std::vector<VNStoryData> records;
        VNStoryData ask = Record(1, "Which way?");
        ask.SELECT.GROUP_CODE = 1;
        ask.SELECT.TIME_LIMIT = timeLimit;
        records.push_back(ask);
        for (int i = 2; i <= 9; ++i)
            records.push_back(Record(i, "line " + std::to_string(i)));
        sm->SetListOfStoryData(records);
        // The options must be in place before Play, because record 1 opens the choice as soon as
        // it plays. They are matched by group code 1, which Option gives to each of them.
        sm->SetSelectData(std::move(options));
        sm->Play(StoryManager::kSCRIPT_TYPE::Script);
        // Drops the sounds made by opening the choice, so a test's next TakeSounds holds only what
        // its own tap caused.
        TakeSounds();
    }
    std::vector<UIBaseSelectSlot*> Buttons() const { return select->Buttons(); }
    // Null if the button is of another slot type; an index past the end throws.
    UISelectSlot* Slot(size_t i) const { return dynamic_cast<UISelectSlot*>(Buttons().at(i)); }
    bool Shown() const { return select->GetNode()->ActiveInHierarchy(); }
    // A path that does not exist counts as not shown. Only the node's own flag is read, so the
    // answer does not depend on whether the choice around it is visible.
    bool MarkShown(size_t i, const char* path) const {
        const Node* n = Buttons().at(i)->GetNode()->Find(path);
        return n && n->ActiveSelf();
    }
    // The option taken by the last step: the refused path's option, else the last option entered.
    std::optional<int> Taken() const {
        // Refusals come first because the story manager's list keeps its entries when another
        // choice is played. A test that runs several cases has to clear refused before each one,
        // or an old refusal hides the new result.
        if (!refused.empty()) return refused.back().second;
        if (!sm->GetSelectIndexs().empty()) return sm->GetSelectIndexs().back();
        return std::nullopt;
    }
};

// ==== option states and their display ===============================================================

TEST_F(ChoiceTest, StatesAreCheckedInOrderAndEachShowsItsOwnMark) {
    ScriptedSelectServices::Questions q;
    q.HasPurchaseSelect = [](int index) { return index == 7; };
    // Two objects, one for each side of the ownership check: the player holds one of 501 and none
    // of 500.
    q.IsObjectItem = [](int item) { return item == 500 || item == 501; };
    q.GetItemQty = [](int item) -> int64_t { return item == 501 ? 1 : 0; };
    m_Select->SetQuestions(q);
    // The two state texts of an object option: 1020 appears on the owned one and 1021 on the
    // other, as checked at the end of this test.
    LoadTexts(true, {{1020, "Use it"}, {1021, "Not owned"}});
    struct Case {
        const char* what;
        VNSelectData option;
        kSTATE state;
        const char* mark;  // the only mark shown; "" for none
    };
    // The order matters where an option meets several conditions. Option 7 is bought, has an
    // advertisement and costs 10, yet is Purchased; option 2 has an advertisement and costs 5, yet
    // is NeedAd. The price is looked at only after both.
    const std::vector<Case> cases = {
        {"free", Option(1, 2), kSTATE::Normal, ""},
        {"bought before wins over an advertisement and a price", Option(7, 3, {}, {200, 10}, true),
         kSTATE::Purchased, "Frame/Paid"},
        {"an advertisement option even with a price", Option(2, 4, {}, {200, 5}, true), kSTATE::NeedAd,
         "Frame/Ad"},
        {"gems", Option(3, 5, {}, {200, 5}), kSTATE::NeedPurchase, "Frame/Pay"},
        {"tickets", Option(4, 6, {}, {211, 2}), kSTATE::NeedPurchase, "Frame/Pay"},
        {"an amount without an item is still a price", Option(5, 7, {}, {0, 3}), kSTATE::NeedPurchase,
         "Frame/Pay"},
        {"an object not owned", Option(6, 8, {}, {500, 1}), kSTATE::NeedObject, "Frame/Object"},
        {"an owned object", Option(8, 9, {}, {501, 1}), kSTATE::PurcaseObject, "Frame/Object"},
    };
    std::vector<VNSelectData> options;
    for (const Case& c : cases) {
        // The state is first checked from the data alone, then through the buttons below, so a
        // failure tells a wrong rule from a wrong display.
        EXPECT_EQ(UISelectSlot::GetState(c.option), c.state) << c.what;
        options.push_back(c.option);
    }
    PlayChoice(options);
    ASSERT_EQ(Buttons().size(), cases.size()) << "the pool grows past its three buttons";
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const char* mark : {"Frame/Paid", "Frame/Ad", "Frame/Pay", "Frame/Object", "Hint"}) {
            // Both directions are checked: the expected mark is on and the other four are off. An
            // empty expected mark equals none of the paths, so a free option must show nothing.
            // The std::string makes this a comparison of text and not of pointers.
            EXPECT_EQ(MarkShown(i, mark), std::string(mark) == cases[i].mark)
                << cases[i].what << ": " << mark;
        }
    }
    auto sprite = [&](size_t i, const char* path) {
        return Buttons()[i]->GetNode()->Find(path)->GetComponent<Sprite>();
    };
    auto label = [&](size_t i, const char* path) {
        return Buttons()[i]->GetNode()->Find(path)->GetComponent<Label>()->Text();
    };
    // The icon and the background follow the pay item: button 3 costs 5 of item 200, button 4
    // costs 2 of item 211.
    EXPECT_EQ(sprite(3, "Frame/Pay/Icon")->SpriteName(), "episode_jem");
    EXPECT_EQ(sprite(3, "Frame/Pay/Back")->SpriteName(), "select_jem");
    EXPECT_EQ(label(3, "Frame/Pay/Price"), "5");
    EXPECT_EQ(sprite(4, "Frame/Pay/Icon")->SpriteName(), "episode_ticket");
    EXPECT_EQ(sprite(4, "Frame/Pay/Back")->SpriteName(), "select_hint");
    EXPECT_EQ(label(4, "Frame/Pay/Price"), "2");
    // Both object buttons show the same frame, so ownership is told by this sprite and the text
    // beside it.
    EXPECT_FALSE(sprite(6, "Frame/Object/State")->Enabled());
    EXPECT_EQ(label(6, "Frame/Object/StateText"), "Not owned");
    EXPECT_TRUE(sprite(7, "Frame/Object/State")->Enabled());
    EXPECT_EQ(label(7, "Frame/Object/StateText"), "Use it");
    // The caption record's line is the button text.
    EXPECT_EQ(label(0, "Frame/Text"), "line 2");
    EXPECT_EQ(label(7, "Frame/Text"), "line 9");
}

// ==== taking an option ===============================================================================

TEST_F(ChoiceTest, AFreeOptionTappedEntersItsBranchAndGivesTheButtonsBack) {
    // Record 1 asks; option 41's caption is 2 (branch 3, mark 1); option 42's caption is 4 (branch 5,
    // mark 2); the common part goes on at 6.
    std::vector<VNStoryData> records{Record(1, "Which way?"),    Record(2, "Left", 1),
                                     Record(3, "left path", 1),  Record(4, "Right", 2),
                                     Record(5, "right path", 2), Record(6, "together")};
    // Only record 1 gets a group code, so the story stops there and asks.
    records[0].SELECT.GROUP_CODE = 1;
    sm->SetListOfStoryData(records);
    sm->SetSelectData({Option(41, 2), Option(42, 4)});
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    ASSERT_TRUE(Shown());
    ASSERT_EQ(Buttons().size(), 2u);
    EXPECT_EQ(sm->State(), StoryManager::kSTATE::Select);
    EXPECT_TRUE(select->IsEnableDirection()) << "the choice holds the story while it shows";
    TakeSounds();

    // The option's values are read before hiding the choice forgets them: the branch after caption 4
    // and option 42, never the cleared button's 0 and 1.
    TapOn(Buttons()[1]->GetNode());
    // The branch starts at the record after the caption: 4 + 1 = 5.
    EXPECT_EQ(sm->GetCurrentIndex(), 5);
    EXPECT_EQ(sm->State(), StoryManager::kSTATE::SelectTalk);
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{42});
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CHOICE@SFX"});
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(Buttons().empty());
    // The pool starts with three buttons and this choice used two, so three idle ones mean that
    // none was lost.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIBaseSelectSlot>(), 3u) << "both buttons are back";
    EXPECT_TRUE(refused.empty());
}

TEST_F(ChoiceTest, AnOptionWhoseObjectIsOwnedGoesOnLikeAFreeOne) {
    // The object is the player's: nothing is spent and no route is asked, the option's own branch
    // comes at once (with the pay item's sound).
    ScriptedSelectServices::Questions q;
    q.IsObjectItem = [](int item) { return item >= 500; };
    // Three of item 501 are held and the option needs one.
    q.GetItemQty = [](int item) -> int64_t { return item == 501 ? 3 : 0; };
    m_Select->SetQuestions(q);
    PlayChoice({Option(14, 4, {}, {501, 1}), Option(99, 6)});
    ASSERT_EQ(Slot(0)->GetState(), kSTATE::PurcaseObject);
    TapOn(Buttons()[0]->GetNode());
    EXPECT_TRUE(refused.empty());
    // The sound follows the presence of a pay item, not a payment: a free option plays CHOICE
    // instead.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"PURCHASE@SFX"});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sm->GetCurrentIndex(), 5) << "the branch after caption 4";
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{14});
}

TEST_F(ChoiceTest, PathsWithoutARouteAreRefusedAndTheChoiceStays) {
    struct Case {
        const char* what;
        VNSelectData option;
        kROUTE route;
    };
    ScriptedSelectServices::Questions q;
    // No route is set in this test, so each option that needs one is refused, and the refusal
    // names the route it asked for.
    q.IsObjectItem = [](int item) { return item >= 500; };
    q.GetItemQty = [](int item) -> int64_t { return item == 501 ? 3 : 0; };
    m_Select->SetQuestions(q);
    // The last two cases show that rewards need a route of their own, even when the option is free
    // or its object is owned. Without rewards, both kinds enter their branch at once in the tests
    // above.
    const std::vector<Case> cases = {
        {"gems", Option(11, 2, {}, {200, 10}), kROUTE::BuySelect},
        {"an advertisement", Option(12, 2, {}, {}, true), kROUTE::RewardedAd},
        {"an object not owned", Option(13, 2, {}, {500, 1}), kROUTE::ObjectPopup},
        {"a free option with rewards", Option(15, 2, {5}), kROUTE::RewardSelect},
        {"an owned object with rewards", Option(16, 2, {5}, {501, 1}), kROUTE::RewardSelect},
    };
    for (const Case& c : cases) {
        refused.clear();
        // A refused choice stays open, so from the second case on this plays over the one still
        // showing. The second option is never tapped.
        PlayChoice({c.option, Option(99, 3)});
        TapOn(Buttons()[0]->GetNode());
        ASSERT_EQ(refused.size(), 1u) << c.what;
        EXPECT_EQ(refused[0], std::make_pair(c.route, c.option.SELECT_INDEX)) << c.what;
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"LOCKED@SFX"}) << c.what;
        EXPECT_TRUE(Shown()) << c.what;
        EXPECT_EQ(Buttons().size(), 2u) << c.what;
        EXPECT_EQ(sm->State(), StoryManager::kSTATE::Select) << c.what;
        // Empty through the whole loop, since the list would still hold an option entered in an
        // earlier case.
        EXPECT_TRUE(sm->GetSelectIndexs().empty()) << c.what;
    }
}

TEST_F(ChoiceTest, AnInstalledRouteGoesOnOnlyWhileTheButtonStillShowsItsOption) {
    std::vector<std::function<void()>> pending;  // continuations the route was handed
    std::vector<int> asked;                      // the options they were handed for
    // The route keeps the continuation and does not call it, so the test decides when the purchase
    // is answered, or whether the answer comes too late.
    m_Select->SetRoute(kROUTE::BuySelect, [&](const VNSelectData& o, std::function<void()> onSuccess) {
        asked.push_back(o.SELECT_INDEX);
        pending.push_back(std::move(onSuccess));
    });
    PlayChoice({Option(21, 4, {}, {200, 10}), Option(22, 6)});
    TapOn(Buttons()[0]->GetNode());
    ASSERT_EQ(pending.size(), 1u);
    // With a route installed the tap is accepted and plays the purchase sound at once, before any
    // answer; a refused tap plays LOCKED.
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"PURCHASE@SFX"});
    EXPECT_TRUE(Shown()) << "nothing happens before the purchase is answered";
    pending[0]();
    EXPECT_EQ(sm->GetCurrentIndex(), 5) << "bought, no rewards: the branch after caption 4";
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{21});

    // An answer that comes after the choice was hidden, and its button reused, does nothing.
    PlayChoice({Option(23, 4, {}, {200, 10})});
    TapOn(Buttons()[0]->GetNode());
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(asked, (std::vector<int>{21, 23}));
    // Hiding gives the button back to the pool, and the next choice takes it for option 24.
    select->Hide();
    PlayChoice({Option(24, 6)});
    pending[1]();
    // Still at the record that asks. Had the late answer for option 23 been accepted, the story
    // would have moved on through a button that now stands for option 24.
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{21});
}

// ==== the time-out ===================================================================================

TEST_F(ChoiceTest, TimeOutTakesTheFirstOptionWithTheSmallestFirstRewardUnlessAllTie) {
    struct Case {
        const char* what;
        std::vector<std::optional<int>> rewards;  // first-reward amount per option; none: no rewards
        size_t taken;
    };
    // Options without rewards take no part in the comparison: in none, 5, 1 the smallest amount is
    // 1, at the third. When all the rewarded amounts are equal nothing decides, and the first
    // option of the whole choice is taken, even if it has no reward, as in none, 2, 2.
    const std::vector<Case> cases = {
        {"3, 1, 1: the second", {3, 1, 1}, 1},
        {"2, 2, 2: a tie takes the first", {2, 2, 2}, 0},
        {"none, 2, 2: the rewarded tie, so the unrewarded first", {std::nullopt, 2, 2}, 0},
        {"none, 5, 1: the third", {std::nullopt, 5, 1}, 2},
        {"no rewards at all: the first", {std::nullopt, std::nullopt}, 0},
    };
    // Each case gets its own range of option numbers, so an entry left in the story manager's list
    // by an earlier case can never pass for this one's result.
    int base = 100;
    for (const Case& c : cases) {
        refused.clear();
        std::vector<VNSelectData> options;
        for (size_t i = 0; i < c.rewards.size(); ++i) {
            std::vector<int> r;
            if (c.rewards[i]) r.push_back(*c.rewards[i]);
            // Captions start at record 2, so the third option uses record 4 and its branch would
            // begin at 5, all within the nine records.
            options.push_back(Option(base + static_cast<int>(i), 2 + static_cast<int>(i), r));
        }
        PlayChoice(options);
        // Sent by notification, the way that goes through the game manager; the next test calls
        // TimeOut directly.
        GameManager::Instance()->Notify<UISelect>(UISelect::kNOTIFY::TimeOut);
        // Rewarded options are refused (their rewards have no route yet); an unrewarded one enters.
        EXPECT_EQ(Taken(), base + static_cast<int>(c.taken)) << c.what;
        // Tells the two outcomes apart: Taken reports the same number whether the option was
        // refused or entered.
        EXPECT_EQ(refused.size(), c.rewards[c.taken] ? 1u : 0u) << c.what;
        // A refused choice would otherwise stay open into the next case.
        select->Hide();
        base += 100;
    }
}

TEST_F(ChoiceTest, TimeOutOnAPricedOptionStillAsksForThePrice) {
    // Neither option has a reward, so the time-out falls to the first one, which costs 3 of item
    // 200.
    PlayChoice({Option(31, 2, {}, {200, 3}), Option(32, 3)});
    select->TimeOut();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], std::make_pair(kROUTE::BuySelect, 31));
    // Running out of time does not waive the price, and the refusal leaves the choice open.
    EXPECT_TRUE(Shown());
}

// ==== the hint =======================================================================================

TEST_F(ChoiceTest, TheHintButtonShowsOnlyForFreeChoicesWithSomeReward) {
    struct Case {
        const char* what;
        std::vector<VNSelectData> options;
        bool shown;
    };
    // Two conditions must both hold: no option has a price, and at least one has a reward. The
    // third case has rewards on both options and still fails on the price of one.
    const std::vector<Case> cases = {
        {"free, one rewarded", {Option(1, 2), Option(2, 3, {4})}, true},
        {"free, none rewarded", {Option(1, 2), Option(2, 3)}, false},
        {"a price hides it whatever the rewards", {Option(1, 2, {4}, {200, 5}), Option(2, 3, {6})}, false},
        {"a price without rewards", {Option(1, 2, {}, {211, 1}), Option(2, 3)}, false},
    };
    for (const Case& c : cases) {
        PlayChoice(c.options);
        EXPECT_EQ(select->IsHintButtonShown(), c.shown) << c.what;
        select->Hide();
    }
}

TEST_F(ChoiceTest, TheTipShowsForItsTimeAndTheHintMarksTheFirstBestOption) {
    // The first rewards are 1, 4, 4 and none. The largest is 4, held by the second and third
    // options, so the hint belongs on button 1.
    PlayChoice({Option(1, 2, {1}), Option(2, 3, {4}), Option(3, 4, {4}), Option(4, 5)});
    ASSERT_TRUE(select->IsHintButtonShown());
    EXPECT_TRUE(select->IsTipShown());
    m_Headless->RunFor(2.5);
    EXPECT_TRUE(select->IsTipShown());
    // 3.1 seconds in all, just past the limit; the check before it stood at 2.5.
    m_Headless->RunFor(0.6);
    EXPECT_FALSE(select->IsTipShown()) << "hidden after the layout's 3 seconds";

    // Without a hint route the hint button is refused.
    TapOn(select->GetNode()->Find("Hint"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].first, kROUTE::UseHint);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"LOCKED@SFX"});
    // A refused hint is not used up, so the player can still press the button.
    EXPECT_TRUE(select->IsHintButtonShown());

    // This route answers inside the tap, so the mark can be checked without running a frame.
    m_Select->SetRoute(kROUTE::UseHint,
                       [](const VNSelectData&, std::function<void()> onSuccess) { onSuccess(); });
    TapOn(select->GetNode()->Find("Hint"));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM@SFX"});
    EXPECT_FALSE(select->IsHintButtonShown());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(MarkShown(i, "Hint"), i == 1) << "button " << i;

    // Released buttons forget the mark.
    select->Hide();
    // Four options again, so the buttons just released are used once more, including the one that
    // was marked. None has a reward, so a mark seen now could only be left over from before.
    PlayChoice({Option(5, 2), Option(6, 3), Option(7, 4), Option(8, 5)});
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(MarkShown(i, "Hint")) << "button " << i;
}

// ==== the time limit =================================================================================

TEST_F(ChoiceTest, TheTimerStandsStillWhileHeldAndTimesOutOnce) {
    GameManager* gm = GameManager::Instance();
    // Pushed once for the whole test, so the first hold has an object to show and hide.
    gm->Push<UINetworkProgress>(Constants::kPREFAB_UI_COMMON_NETWORK_PROGRESS);
    bool characterPopup = false;
    ScriptedSelectServices::Questions q;
    // Captured by reference, so the timer's question sees each change the third hold makes to the
    // flag.
    q.IsCharacterPopupActive = [&] { return characterPopup; };
    m_Select->SetQuestions(q);
    struct Hold {
        const char* what;
        std::function<void(bool)> set;
    };
    // Three independent reasons for the timer to stand still. Each is switched on and off by the
    // same kind of function, so one loop can put all of them through the same times.
    const std::vector<Hold> holds = {
        {"the busy indicator",
         [&](bool on) { on ? gm->Show<UINetworkProgress>() : gm->Hide<UINetworkProgress>(); }},
        {"a pause",
         [&](bool on) {
             gm->Notify<UISelectTimer>(on ? UISelectTimer::kNOTIFY::Pause : UISelectTimer::kNOTIFY::Resume);
         }},
        {"the character popup", [&](bool on) { characterPopup = on; }},
    };
    int base = 10;
    for (const Hold& hold : holds) {
        refused.clear();
        // Rewarded options: the time-out's tap is refused, so the choice stays and a second
        // time-out would show as a second refusal.
        PlayChoice({Option(base, 2, {1}), Option(base + 1, 3, {2})}, 1.0f);
        // Fetched anew for each hold, because the timer is removed when it runs out.
        UISelectTimer* timer = gm->GetObject<UISelectTimer>();
        ASSERT_NE(timer, nullptr) << hold.what;
        EXPECT_FALSE(timer->IsEscapeEvent);
        EXPECT_FALSE(timer->IsTopCheckable);
        Sprite* fill = timer->GetNode()->Find("Bar/Fill")->GetComponent<Sprite>();
        // Set before the first frame runs, so the full second must still be there afterwards.
        hold.set(true);
        // Twice the limit: a timer that ignored the hold would have run out.
        m_Headless->RunFor(2.0, 0.016);
        EXPECT_FLOAT_EQ(timer->RemainTime(), 1.0f) << hold.what;
        EXPECT_TRUE(refused.empty()) << hold.what;
        hold.set(false);
        m_Headless->RunFor(0.5, 0.016);
        // Half of the limit has been used since the release. The tolerance is nearly two frames of
        // 0.016 s, as the run does not end exactly on the half second.
        EXPECT_NEAR(timer->RemainTime(), 0.5f, 0.03f) << hold.what;
        // The bar shows the remaining share of the limit, here divided by the 1 second given to
        // PlayChoice.
        EXPECT_NEAR(fill->FillAmount(), timer->RemainTime() / 1.0f, 1e-6f) << hold.what;
        // 1.1 seconds since the release, so the limit has passed and the timer is gone.
        m_Headless->RunFor(0.6, 0.016);
        EXPECT_FALSE(gm->HasKey<UISelectTimer>()) << hold.what;
        m_Headless->RunFor(2.0, 0.016);
        // Two more seconds have passed with the choice still open, the state in which a timer
        // firing again would add a second refusal.
        ASSERT_EQ(refused.size(), 1u) << hold.what << ": one time-out";
        // The first rewards are 1 and 2, so the time-out takes the option with 1, numbered base.
        EXPECT_EQ(refused[0].second, base) << hold.what;
        EXPECT_TRUE(Shown()) << hold.what;
        select->Hide();
        base += 10;
    }
}

TEST_F(ChoiceTest, ATimeOutWhoseBranchAsksANewTimedChoiceKeepsTheNewTimer) {
    // Record 1 asks choice 1 with 0.5 seconds; its option's branch (record 3) asks choice 2 with 5.
    std::vector<VNStoryData> records{Record(1, "Quick!"), Record(2, "Run", 1), Record(3, "Again?", 1),
                                     Record(4, "Yes", 1), Record(5, "end")};
    records[0].SELECT.GROUP_CODE = 1;
    records[0].SELECT.TIME_LIMIT = 0.5f;
    records[2].SELECT.GROUP_CODE = 2;
    records[2].SELECT.TIME_LIMIT = 5.0f;
    VNSelectData second = Option(62, 4);
    // Moves the option out of the group that Option assigns, so it appears only when record 3
    // asks.
    second.GROUP_CODE = 2;
    sm->SetListOfStoryData(records);
    sm->SetSelectData({Option(61, 2), second});
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    GameManager* gm = GameManager::Instance();
    // A Ref reads as null once its object is destroyed, so the old timer can still be asked about
    // after the time-out, which a raw pointer would not allow.
    Ref<UISelectTimer> first(gm->GetObject<UISelectTimer>());
    ASSERT_NE(first.Get(), nullptr);

    m_Headless->RunFor(0.6, 0.016);
    // Option 61 has no price and no reward, so the time-out enters it at once: caption 2, then
    // record 3, which asks the second choice within the same time-out.
    EXPECT_EQ(sm->GetCurrentIndex(), 3);
    EXPECT_EQ(sm->GetSelectIndexs(), std::vector<int>{61});
    ASSERT_TRUE(Shown());
    ASSERT_EQ(Buttons().size(), 1u);
    EXPECT_EQ(Buttons()[0]->GetData().SELECT_INDEX, 62);
    UISelectTimer* now = gm->GetObject<UISelectTimer>();
    // The new timer is created while the old one is still handling its time-out. If the old one
    // then removed whichever timer is current, the second choice would be left without a limit.
    ASSERT_NE(now, nullptr) << "the old timer must not pop the new one";
    EXPECT_EQ(first.Get(), nullptr) << "the old timer is gone";
    EXPECT_FLOAT_EQ(now->Duration(), 5.0f);
    // Part of the 0.6 s run already went to the new timer, so the check below measures a
    // difference and does not assume a start at exactly 5.
    const float before = now->RemainTime();
    m_Headless->RunFor(1.0, 0.016);
    EXPECT_NEAR(before - now->RemainTime(), 1.0f, 0.03f) << "the new timer counts down";
}

}  // namespace
