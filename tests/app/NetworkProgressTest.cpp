// The busy indicator: blocking and the spinner's delay, one busy flag per source and a count for
// the request layer, unsubscribing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "platform/button.h"

using namespace Quillmoth;
using Testing::OverlayFixture;

namespace {

// A screen with one button in the middle, below the indicator.
class TestButtonScreen : public SLayer {
public:
    const char* ClassName() const override { return "TestButtonScreen"; }
};

class NetworkProgressTest : public OverlayFixture {
protected:
    using kSOURCE = UIBaseNetworkProgress::kSOURCE;

    void SetUp() override {
        OverlayFixture::SetUp();
        // A static local runs its initializer once, so the class is registered a single time
        // however many tests use the fixture.
        static const bool registered =
            ComponentRegistry::Instance().Register<TestButtonScreen>("TestButtonScreen");
        (void)registered;
        // Written after the base SetUp, which empties the folder. "Go" has no position and so sits
        // in the centre, and its touch area follows the 200x80 sprite, which is what lets
        // TapCentre hit it.
        Write("T/ButtonScreen.json", R"({"name": "ButtonScreen",
            "components": [{"type": "Panel", "depth": 10}, {"type": "TestButtonScreen"}],
            "children": [{"name": "Go", "components": [
                {"type": "Sprite", "atlas": "Atlas/Sample", "sprite": "button", "size": [200, 80]},
                {"type": "TouchArea", "fitToWidget": true}, {"type": "Button"}]}]})");
        gm()->Push<UINetworkProgress>(Constants::kPREFAB_UI_COMMON_NETWORK_PROGRESS);
        // Borrowed from the GameManager: the pointer must not be used once the indicator is
        // popped.
        busy = gm()->GetObject<UINetworkProgress>();
    }
    GameManager* gm() { return GameManager::Instance(); }
    bool Visible() { return gm()->IsActive<UINetworkProgress>(); }
    // Pushes the button screen; the returned counter counts its clicks.
    int* PushButtonScreen() {
        gm()->Push<TestButtonScreen>("T/ButtonScreen");
        Button* b = gm()->GetObject<TestButtonScreen>()->GetNode()->Find("Go")->GetComponent<Button>();
        b->AddOnClick([this] { ++clicks; });
        return &clicks;
    }
    // Design position {0, 0} is the centre of the screen. The tap needs two frames, one for the
    // touch going down and one for it going up, and tests that measure time must count them.
    void TapCentre() {
        m_Headless->Tap(m_Headless->DesignToScreen({0, 0}));
        m_Headless->Step();
        m_Headless->Step();
    }

    UINetworkProgress* busy = nullptr;       // the pushed indicator
    int clicks = 0;                          // clicks on the button screen
    ClassEvent<bool> download, signIn, ads;  // stand-ins for the sources' events (outlive the engine)
};

TEST_F(NetworkProgressTest, StartsHiddenAndIsNeverTheTopLayer) {
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(busy->IsTopCheckable);
    EXPECT_FALSE(busy->IsEscapeEvent);
    PushButtonScreen();
    gm()->Show<UINetworkProgress>();
    // The button screen stays on top although the indicator is showing, because the indicator
    // takes no part in that choice.
    EXPECT_TRUE(gm()->IsTop<TestButtonScreen>());
}

TEST_F(NetworkProgressTest, AShortRequestBlocksWithoutTheSpinnerALongOneShowsItAfter015s) {
    int* clicksOnScreen = PushButtonScreen();
    // 0.1 s: touches are swallowed, the spinner never shows.
    gm()->Show<UINetworkProgress>();
    EXPECT_TRUE(Visible());
    EXPECT_FALSE(busy->IsSpinnerShown());
    TapCentre();  // two frames of 1/60 s
    EXPECT_EQ(*clicksOnScreen, 0) << "the indicator blocks the screen at once";
    // The tap has already used 2/60 s, so this runs the remaining 0.067 s and ends the wait at 0.1
    // s, short of the 0.15 s delay.
    m_Headless->RunFor(0.1 - 2.0 / 60.0, 1.0 / 60.0);
    EXPECT_FALSE(busy->IsSpinnerShown());
    gm()->Hide<UINetworkProgress>();
    EXPECT_FALSE(Visible());
    TapCentre();
    EXPECT_EQ(*clicksOnScreen, 1) << "released when the request ended";
    // 1 s: the spinner shows from 0.15 s on.
    gm()->Show<UINetworkProgress>();
    m_Headless->Step(0.14);
    EXPECT_FALSE(busy->IsSpinnerShown());
    // The two steps lie on either side of the delay: 0.14 s is still too early, and 0.14 + 0.02 =
    // 0.16 s is past it.
    m_Headless->Step(0.02);
    EXPECT_TRUE(busy->IsSpinnerShown());
    // Brings the wait to 0.16 + 0.84 = 1 s, to see that the spinner stays once shown.
    m_Headless->RunFor(0.84, 0.02);
    EXPECT_TRUE(busy->IsSpinnerShown());
    gm()->Hide<UINetworkProgress>();
    EXPECT_FALSE(Visible());
    // The next wait starts its own clock.
    gm()->Show<UINetworkProgress>();
    // Had the clock gone on from the earlier wait of 1 s, the spinner would show at once; 0.1 s
    // from a fresh start is too short.
    m_Headless->Step(0.1);
    EXPECT_FALSE(busy->IsSpinnerShown());
    gm()->Hide<UINetworkProgress>();
}

TEST_F(NetworkProgressTest, EachSourceKeepsItsOwnFlagAndTheRequestLayerCounts) {
    busy->Subscribe(kSOURCE::Download, download);
    busy->Subscribe(kSOURCE::SignIn, signIn);
    busy->Subscribe(kSOURCE::Ads, ads);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool visible;
    };
    // A source's flag is on or off, so two download packets are ended by one false, while requests
    // are counted and need one Hide per Show. The indicator is visible while a flag is on or the
    // count is above 0. After the stray end the count stays at 0, so the next request brings it to
    // 1; at -1 that request would reach 0 and stay hidden.
    const Step steps[] = {
        {"download: first packet", [&] { download.Raise(true); }, true},
        {"download: second packet", [&] { download.Raise(true); }, true},
        {"ads: a background load fails", [&] { ads.Raise(false); }, true},
        {"request begins", [&] { gm()->Show<UINetworkProgress>(); }, true},
        {"download: queue empty", [&] { download.Raise(false); }, true},
        {"request ends", [&] { gm()->Hide<UINetworkProgress>(); }, false},
        {"sign-in step begins", [&] { signIn.Raise(true); }, true},
        {"two requests begin", [&] { gm()->Show<UINetworkProgress>(), gm()->Show<UINetworkProgress>(); },
         true},
        {"one request ends", [&] { gm()->Hide<UINetworkProgress>(); }, true},
        {"sign-in step ends", [&] { signIn.Raise(false); }, true},
        {"the other request ends", [&] { gm()->Hide<UINetworkProgress>(); }, false},
        {"a stray end", [&] { gm()->Hide<UINetworkProgress>(); }, false},
        {"a request after it", [&] { gm()->Show<UINetworkProgress>(); }, true},
        {"its end", [&] { gm()->Hide<UINetworkProgress>(); }, false},
        {"ads: waiting for a video", [&] { ads.Raise(true); }, true},
        {"ads: the video shows", [&] { ads.Raise(false); }, false},
    };
    // The order matters, since each row starts from the state the rows before it left behind.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Visible(), s.visible) << s.what;
    }
    EXPECT_EQ(busy->RequestCount(), 0) << "a stray end does not go below 0";
}

TEST_F(NetworkProgressTest, UnsubscribingDropsASourceAndDisposalLeavesNoListener) {
    busy->Subscribe(kSOURCE::Download, download);
    busy->Subscribe(kSOURCE::Ads, ads);
    download.Raise(true);
    ASSERT_TRUE(Visible());
    // Has to clear the flag as well as drop the listener: the download's closing false can no
    // longer arrive, and the indicator would block the screen for good.
    busy->Notify(UIBaseNetworkProgress::kNOTIFY::DisconnectDownloadProgress);
    EXPECT_FALSE(Visible()) << "a source no longer listened to cannot stay busy";
    EXPECT_FALSE(download.HasListeners());
    download.Raise(true);
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(ads.HasListeners());
    gm()->Pop<UINetworkProgress>();
    // Checked before the next frame, so the listener must go during the Pop itself. The event
    // belongs to the fixture and outlives the layer, and a listener left behind would call into a
    // destroyed object.
    EXPECT_FALSE(ads.HasListeners());
    ads.Raise(true);  // after the indicator is gone: nothing to call
    m_Headless->Step();
}

}  // namespace
