// The common message popup: PopupManager's forms, the back key, pooled reuse, callbacks that open
// the next popup, the exit callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "platform/label.h"
#include "platform/sprite.h"

using namespace Quillmoth;
using Testing::OverlayFixture;

namespace {

// Helpers that read an open popup through its button list. The list runs left to right, so index 0
// is the cancel button of a yes/no form and index 1 its confirm button.
class PopupsTest : public OverlayFixture {
protected:
    PopupManager* pm() { return PopupManager::Instance(); }
    GameManager* gm() { return GameManager::Instance(); }
    static std::vector<std::string> Captions(const UIPopUp* p) {
        std::vector<std::string> out;
        for (const Ref<UIPopUpButton>& b : p->Buttons())
            out.push_back(b->CaptionLabel()->Text());
        return out;
    }
    static std::vector<std::string> SpriteNames(const UIPopUp* p) {
        std::vector<std::string> out;
        for (const Ref<UIPopUpButton>& b : p->Buttons())
            out.push_back(b->BackgroundSprite()->SpriteName());
        return out;
    }
    // Uses at(), so a missing button raises an exception instead of reading past the end of the
    // list.
    Node* ButtonNode(const UIPopUp* p, size_t i) { return p->Buttons().at(i)->GetNode(); }
};

TEST_F(PopupsTest, EachFormFillsThePopupAndTheBackKeyActsLikeItsCancel) {
    // Codes 40 and 41 exist in the loaded bundle texts, while code 5 is looked up among the local
    // ones. The bool passed to the forms chooses between the two.
    LoadTexts(false, {{40, "Buy the costume?"}, {41, "Saved."}});
    int confirms = 0, cancels = 0;
    auto confirm = [&] { ++confirms; };
    auto cancel = [&] { ++cancels; };
    // One row for each form of the call. The back key is expected to behave like the cancel button
    // where there is one, with its sound and callback, and to close a single-button popup silently
    // without running confirm.
    struct Case {
        const char* name;
        std::function<void()> show;
        std::string message;
        std::vector<std::string> captions;    // left to right
        std::vector<std::string> sprites;     // background of each button (its style)
        std::vector<std::string> backSounds;  // what the back key plays
        int backCancels;                      // cancel callbacks the back key runs
    };
    const std::vector<std::string> yesNoSprites{"button_rose", "button"};
    const Case cases[] = {
        {"yes/no, local code",
         [&] { pm()->ShowYesNo(5, false, confirm, cancel); },
         "Leave the episode?",
         {"Cancel", "OK"},
         yesNoSprites,
         {"CANCEL"},
         1},
        {"yes/no, bundle code",
         [&] { pm()->ShowYesNo(40, true, confirm, cancel); },
         "Buy the costume?",
         {"Cancel", "OK"},
         yesNoSprites,
         {"CANCEL"},
         1},
        {"yes/no, string",
         [&] { pm()->ShowYesNo(std::string("Really?"), confirm, cancel); },
         "Really?",
         {"Cancel", "OK"},
         yesNoSprites,
         {"CANCEL"},
         1},
        {"yes/no, own captions",
         [&] { pm()->ShowYesNo(5, 7, 6, confirm, cancel); },
         "Leave the episode?",
         {"Later", "Leave"},
         yesNoSprites,
         {"CANCEL"},
         1},
        {"confirm, bundle code",
         [&] { pm()->ShowConfirm(41, true, confirm); },
         "Saved.",
         {"OK"},
         {"button"},
         {},
         0},
        {"confirm, string",
         [&] { pm()->ShowConfirm(std::string("Done"), confirm); },
         "Done",
         {"OK"},
         {"button"},
         {},
         0},
    };
    UIPopUp* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callbacks capture these counters by reference and are shared by all rows, so they
        // are cleared before each one.
        confirms = cancels = 0;
        c.show();
        UIPopUp* p = OpenPopup();
        ASSERT_NE(p, nullptr);
        if (!first) first = p;
        EXPECT_EQ(p, first) << "the one pooled popup serves every use";
        EXPECT_EQ(p->MessageLabel()->Text(), c.message);
        EXPECT_EQ(Captions(p), c.captions);
        EXPECT_EQ(SpriteNames(p), c.sprites);
        EXPECT_TRUE(gm()->IsActivePopup());
        // Discards any sound made while opening, so the comparison below sees just those of the
        // back key.
        TakeSounds();
        BackKey();
        EXPECT_FALSE(p->IsInUse()) << "the back key closes it";
        EXPECT_EQ(TakeSounds(), c.backSounds);
        EXPECT_EQ(cancels, c.backCancels);
        EXPECT_EQ(confirms, 0);
        EXPECT_FALSE(gm()->IsActivePopup());
        EXPECT_EQ(PoolManager::Instance()->IdleCount<UIPopUp>(), 1u);
        // Two are idle even after a form that used one button, because the other stayed in the
        // pool throughout.
        EXPECT_EQ(PoolManager::Instance()->IdleCount<UIPopUpButton>(), 2u) << "every button went back";
    }
    // With nothing open the back key reaches no popup.
    BackKey();
    // The last row was a confirm form and left this at 0, so a stray cancel from the extra key
    // press would show.
    EXPECT_EQ(cancels, 0);
}

TEST_F(PopupsTest, YesNoButtonsSitAtTheTwoPositionsAndConfirmCallsBackAfterClosing) {
    bool closedWhenCalled = false;
    int confirms = 0;
    pm()->ShowYesNo(
        5, false,
        [&] {
            ++confirms;
            // Evaluated inside the callback, since a check made after the tap could not tell
            // whether closing came before or after the caller's action.
            closedWhenCalled = OpenPopup() == nullptr && PoolManager::Instance()->IdleCount<UIPopUp>() == 1;
        },
        nullptr);
    UIPopUp* p = OpenPopup();
    ASSERT_NE(p, nullptr);
    // The two buttons sit 125 units either side of the centre, at the same height.
    EXPECT_EQ(ButtonNode(p, 0)->LocalPosition(), (Vec3{-125, -112, 0}));
    EXPECT_EQ(ButtonNode(p, 1)->LocalPosition(), (Vec3{125, -112, 0}));
    TapOn(ButtonNode(p, 1));
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(closedWhenCalled) << "the popup is back in its pool before the caller's action runs";
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    // The left button of the next use runs the cancel action, which has no callback.
    pm()->ShowYesNo(
        std::string("Again?"), [&] { ++confirms; }, nullptr);
    p = OpenPopup();
    ASSERT_NE(p, nullptr);
    TapOn(ButtonNode(p, 0));
    // Still 1 from the first popup: the left button neither runs the confirm action nor trips over
    // the null cancel callback.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CANCEL"});
}

TEST_F(PopupsTest, DontEscapeBlocksTheBackKeyUntilAButtonClosesAndIsResetForTheNextUse) {
    int confirms = 0;
    // The final true turns the back key off for this one use. Buttons are not affected by it.
    pm()->ShowYesNo(
        5, false, [&] { ++confirms; }, nullptr, true);
    UIPopUp* p = OpenPopup();
    ASSERT_NE(p, nullptr);
    BackKey();
    EXPECT_TRUE(p->IsInUse()) << "the back key is ignored";
    EXPECT_TRUE(TakeSounds().empty());
    TapOn(ButtonNode(p, 1));
    EXPECT_EQ(confirms, 1);
    // The popup is reused from the pool, so a flag left set would block the back key for the next
    // caller, who never asked for that.
    EXPECT_FALSE(p->m_IsDontEscapeEvent) << "the flag belonged to the use that ended";
    // The next use of the same popup takes the back key again.
    pm()->ShowConfirm(std::string("Next"), nullptr);
    ASSERT_EQ(OpenPopup(), p);
    EXPECT_FALSE(p->m_IsDontEscapeEvent);
    BackKey();
    EXPECT_FALSE(p->IsInUse());
    // A screen composing its own popup may set the flag after the setters, before Show.
    UIPopUp* own = PoolManager::Instance()->Pop<UIPopUp>();
    // The same instance again, so this part also shows that a popup which has been through earlier
    // uses can be composed by hand.
    ASSERT_EQ(own, p);
    own->MainStringText("Composed");
    own->ButtonStringSetting("OK", PopupManager::kCONFIRM_BUTTON, nullptr);
    own->m_IsDontEscapeEvent = true;
    own->Show();
    BackKey();
    EXPECT_TRUE(own->IsInUse());
    TapOn(ButtonNode(own, 0));
    EXPECT_FALSE(own->IsInUse()) << "a button without a callback still closes";
}

// A popup is back in its pool before its callback runs, so the callback may be given the same
// instance for the next message. Any closing work done after the callback would then shut the new
// popup, which is what this test guards against.
TEST_F(PopupsTest, AButtonCallbackThatOpensTheNextPopupLeavesItOpen) {
    struct Case {
        const char* name;
        bool closeFirst;  // the callback closes its own popup before opening the next
    };
    for (const Case c : {Case{"opens the next", false}, Case{"closes its own, then opens the next", true}}) {
        SCOPED_TRACE(c.name);
        int secondConfirms = 0;
        // Captured by reference and filled in after ShowYesNo returns. This works because the
        // callback does not run until the tap, when the pointer is already set.
        UIPopUp* first = nullptr;
        pm()->ShowYesNo(
            5, false,
            [&] {
                // The popup is already closed by the button at this point, so this is an extra
                // close that must leave the next popup and the pool counts unharmed.
                if (c.closeFirst) first->DisposeObject();
                pm()->ShowConfirm(std::string("Purchased!"), [&] { ++secondConfirms; });
            },
            nullptr);
        first = OpenPopup();
        ASSERT_NE(first, nullptr);
        TapOn(ButtonNode(first, 1));
        UIPopUp* second = OpenPopup();
        ASSERT_NE(second, nullptr) << "the popup opened by the callback is still open";
        EXPECT_EQ(second->MessageLabel()->Text(), "Purchased!");
        EXPECT_EQ(Captions(second), std::vector<std::string>{"OK"});
        EXPECT_TRUE(gm()->IsActivePopup());
        // Both buttons of the first popup returned, then one was taken for the second: 2 - 1 = 1.
        EXPECT_EQ(PoolManager::Instance()->IdleCount<UIPopUpButton>(), 1u) << "two buttons back, one in use";
        // The new use answers its own button.
        TapOn(ButtonNode(second, 0));
        EXPECT_EQ(secondConfirms, 1);
        EXPECT_EQ(OpenPopup(), nullptr);
        EXPECT_FALSE(gm()->IsActivePopup());
    }
}

// Two popups are open together and the newer is closed by its button, not by the back key. The
// next back key must then reach the older one.
TEST_F(PopupsTest, ClosingTheNewerOfTwoPopupsLeavesTheBackKeyToTheOlder) {
    int olderCancels = 0, newerCancels = 0;
    pm()->ShowYesNo(std::string("Older"), nullptr, [&] { ++olderCancels; });
    UIPopUp* older = OpenPopup();
    pm()->ShowYesNo(std::string("Newer"), nullptr, [&] { ++newerCancels; });
    ASSERT_EQ(PoolManager::Instance()->IdleCount<UIPopUp>(), 0u) << "the pool grew to two";
    std::vector<UIPopUp*> open;
    m_Root->GetComponentsInChildren(open);
    ASSERT_EQ(open.size(), 2u);
    // The order in which the search returns the two is not assumed; the newer is whichever is not
    // the older.
    UIPopUp* newer = open[0] == older ? open[1] : open[0];
    TapOn(ButtonNode(newer, 0));  // the newer one's cancel
    EXPECT_EQ(newerCancels, 1);
    EXPECT_TRUE(older->IsInUse());
    BackKey();
    EXPECT_EQ(olderCancels, 1) << "the older popup kept its place in the back-key queue";
    EXPECT_FALSE(older->IsInUse());
}

TEST_F(PopupsTest, TheExitCallbackRunsAfterTheReturnToThePoolAndOnlyWhenSet) {
    std::vector<std::string> journal;
    UIPopUp* p = PoolManager::Instance()->Pop<UIPopUp>();
    ASSERT_NE(p, nullptr);
    p->MainLocalText(5);
    p->ButtonLocalSetting(PopupManager::kTEXT_CONFIRM, PopupManager::kCONFIRM_BUTTON,
                          [&] { journal.push_back("button"); });
    p->DisposeEventSetting([&] { journal.push_back("dispose"); });
    p->ExitEventSetting([&] {
        // Looks at both signs of a completed return, the idle count and the hidden node, at the
        // moment the exit callback runs.
        const bool pooled = PoolManager::Instance()->IdleCount<UIPopUp>() == 1 && !p->GetNode()->ActiveSelf();
        journal.push_back(pooled ? "exit in pool" : "exit outside the pool");
    });
    p->Show();
    TapOn(ButtonNode(p, 0));
    // Fixes the order of the three callbacks. The button's action comes last, so it starts with
    // the popup fully released.
    EXPECT_EQ(journal, (std::vector<std::string>{"dispose", "exit in pool", "button"}));
    // A later use without ExitEventSetting runs no exit callback.
    journal.clear();
    UIPopUp* again = PoolManager::Instance()->Pop<UIPopUp>();
    ASSERT_EQ(again, p);
    again->ButtonStringSetting("OK", PopupManager::kCONFIRM_BUTTON, nullptr);
    again->Show();
    again->DisposeObject();
    again->DisposeObject();  // a second close changes nothing
    // The journal was cleared before this use, so an empty one shows that neither the dispose nor
    // the exit callback of the earlier use was kept.
    EXPECT_TRUE(journal.empty());
    // A second return of the same instance would make this 2, and two later callers could then be
    // handed one popup.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIPopUp>(), 1u);
}

}  // namespace
