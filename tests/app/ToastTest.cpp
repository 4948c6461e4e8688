// Toasts: stacking depths and their reset, the delayed toast, text codes, a toast destroyed while it
// shows.
#include <gtest/gtest.h>

#include <vector>

#include "OverlayFixture.h"
#include "platform/label.h"
#include "platform/sprite.h"

using namespace Quillmoth;
using Testing::OverlayFixture;

namespace {

class ToastTest : public OverlayFixture {
protected:
    // Gives null, without showing anything, when the pool has no toast to hand out, so callers
    // assert before they read a depth.
    UIToast* ShowToast(const std::string& text) {
        UIToast* t = PoolManager::Instance()->Pop<UIToast>();
        if (t) t->Show(text);
        return t;
    }
    static int RootDepth(UIToast* t) { return t->RootOfPanel()->Depth(); }
};

TEST_F(ToastTest, ToastsInARowDrawAboveEachOtherUntilAllHaveEnded) {
    UIToast* a = ShowToast("one");
    UIToast* b = ShowToast("two");
    UIToast* c = ShowToast("three");
    ASSERT_TRUE(a && b && c);
    const int base = UIToast::BaseDepth();
    EXPECT_EQ(base, 800) << "the toast panel's own depth";
    EXPECT_EQ(RootDepth(a), base + 1);
    EXPECT_EQ(RootDepth(b), base + 2);
    EXPECT_EQ(RootDepth(c), base + 3);
    // While one still shows, the next one goes on counting.
    m_Headless->RunFor(1.0);
    // Ended by hand at 1.0 s while b and c still show. One ended toast does not reset the count,
    // so the next depth is base + 4 and not base + 1.
    a->EndCallback();
    UIToast* d = ShowToast("four");
    EXPECT_EQ(d, a) << "the ended toast was back in the pool";
    EXPECT_EQ(RootDepth(d), base + 4);
    // When every one has ended (their fade ends after 2.2 s) the count starts again.
    m_Headless->RunFor(2.5);
    // The fourth toast began at 1.0 s and fades out by 3.2 s; the clock now stands at 3.5 s. Three
    // are idle, not four, because it reused the first one's object.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIToast>(), 3u);
    EXPECT_FALSE(b->GetNode()->ActiveSelf());
    UIToast* e = ShowToast("five");
    EXPECT_EQ(RootDepth(e), base + 1);
}

TEST_F(ToastTest, ADelayedToastStaysHiddenThenShowsAndCallsBack) {
    UIToast* t = PoolManager::Instance()->Pop<UIToast>();
    ASSERT_NE(t, nullptr);
    int calls = 0;
    t->Show(
        "Later", [&] { ++calls; }, 2.0f);
    EXPECT_TRUE(t->GetNode()->ActiveSelf()) << "the layer is up";
    EXPECT_FALSE(t->RootOfPanel()->GetNode()->ActiveSelf()) << "its panel waits";
    // The two runs stop at 1.9 s and 2.1 s, on either side of the 2 s delay, so rounding in the
    // summed 0.1 s steps cannot change the result.
    m_Headless->RunFor(1.9, 0.1);
    EXPECT_FALSE(t->RootOfPanel()->GetNode()->ActiveSelf());
    EXPECT_EQ(calls, 0);
    m_Headless->RunFor(0.2, 0.1);
    EXPECT_TRUE(t->RootOfPanel()->GetNode()->ActiveInHierarchy());
    EXPECT_EQ(calls, 1);
    // It then fades and goes back to the pool like any toast.
    m_Headless->RunFor(2.4, 0.1);
    // Still one: the callback belongs to the moment of showing and is not run again when the toast
    // ends.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIToast>(), 1u);
}

TEST_F(ToastTest, TextCodesComeFromTheChosenTableAndTheBackgroundFitsTheText) {
    struct Case {
        int code;
        bool useLocalData;
        const char* text;
    };
    // 424242 stands for a code without a text, which gives an empty label and not a failure.
    for (const Case& c :
         {Case{2046, false, "Not enough gems"}, Case{1000, true, "OK"}, Case{424242, true, ""}}) {
        SCOPED_TRACE(c.code);
        UIToast* t = PoolManager::Instance()->Pop<UIToast>();
        ASSERT_NE(t, nullptr);
        t->Show(c.code, nullptr, 0.0f, c.useLocalData);
        EXPECT_EQ(t->MessageLabel()->Text(), c.text);
        EXPECT_TRUE(t->RootOfPanel()->GetNode()->ActiveSelf()) << "a missing text still shows the toast";
        const Vec2 printed = t->MessageLabel()->PrintedSize();
        const Vec2 bg = t->RootOfPanel()->GetNode()->Find("Background")->GetComponent<Sprite>()->Size();
        // The padding counts once on each side, hence twice in the width.
        EXPECT_FLOAT_EQ(bg.x, printed.x + 2 * UIToast::kPADDING_X);
        // Ended by hand so that each case starts with no toast showing; the zero count after the
        // loop proves that shows and ends balance.
        t->EndCallback();
    }
    EXPECT_EQ(UIToast::ShownCount(), 0);
}

TEST_F(ToastTest, AToastDestroyedWhileItShowsStillCountsAsEnded) {
    UIToast* a = ShowToast("gone");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(UIToast::ShownCount(), 1);
    // This bypasses EndCallback. If the count stayed at 1, the next toast would open at base + 2
    // and the depths could not start again.
    m_Headless->GetScene().Destroy(a->GetNode());  // a restart clears what is on screen
    m_Headless->Step();
    EXPECT_EQ(UIToast::ShownCount(), 0);
    UIToast* b = ShowToast("next");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RootDepth(b), UIToast::BaseDepth() + 1);
}

}  // namespace
