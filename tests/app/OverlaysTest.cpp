// The counter bar and its fly-ups, the reward popup, the fade, the touch blocker, the touch spark,
// the permission notice, and the overlay templates themselves.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "OverlayFixture.h"
#include "data/DataManager.h"
#include "platform/PreferenceManager.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/particles.h"
#include "platform/sprite.h"

using namespace Quillmoth;
using Testing::OverlayFixture;

namespace {

class OverlaysTest : public OverlayFixture {
protected:
    GameManager* gm() { return GameManager::Instance(); }
    // Owned quantities the overlays read.
    std::map<int, int64_t> m_Owned{
        {UITopBar::kITEM_TICKET, 5}, {UITopBar::kITEM_HINT, 3}, {UITopBar::kITEM_CASH, 120}};

    void SetUp() override {
        OverlayFixture::SetUp();
        // The services exist only once the base SetUp has installed them, hence the order. The
        // lambda reads m_Owned at each call, so a test changes what the player owns by writing to
        // the map; a code not listed there reads as 0.
        m_Services->itemQty = [this](int code) { return m_Owned[code]; };
    }
    UITopBar* PushTopBar() {
        gm()->Push<UITopBar>(Constants::kPREFAB_UI_COMMON_TOP_BAR);
        return gm()->GetObject<UITopBar>();
    }
    // A fly-up is attached below the label whose count changed, so searching under one label tells
    // which counter it belongs to. One that has gone back to the pool is no longer found there.
    static std::vector<UIAssetDirection*> FlyUpsUnder(const Label* label) {
        std::vector<UIAssetDirection*> out;
        label->GetNode()->GetComponentsInChildren(out);
        return out;
    }
};

// ==== counter bar ================================================================================

TEST_F(OverlaysTest, TopBarShowsTheOwnedCountsAndTakesNoBackKey) {
    UITopBar* bar = PushTopBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->LabelOf(UITopBar::kITEM_TICKET)->Text(), "5");
    EXPECT_EQ(bar->LabelOf(UITopBar::kITEM_HINT)->Text(), "3");
    EXPECT_EQ(bar->LabelOf(UITopBar::kITEM_CASH)->Text(), "120");
    EXPECT_TRUE(FlyUpsUnder(bar->LabelOf(UITopBar::kITEM_CASH)).empty()) << "no fly-up at first";
    EXPECT_FALSE(bar->IsEscapeEvent);
    // The bar is the only layer pushed here, and still there is no top layer.
    EXPECT_EQ(gm()->GetTopLayer(), nullptr) << "never the top layer";
}

TEST_F(OverlaysTest, TopBarFliesUpTheDifferenceUnderTheChangedLabel) {
    struct Case {
        const char* shown;  // the gem label's text before the change
        int64_t owned;      // gems owned after it
        const char* flyUp;  // the fly-up's amount, or none
    };
    // The amount is the owned count minus the number in the label: 150 - 120 gives "30", 150 - 200
    // gives "-50". A text that does not parse as a number, such as "1,250" with its comma or an
    // empty one, leaves nothing to subtract from, so only the text changes.
    const Case cases[] = {
        {"120", 150, "30"},      {"200", 150, "-50"}, {"150", 150, nullptr},  // equal: nothing to show
        {"1,250", 150, nullptr},  // not a number: overwritten without a fly-up
        {"", 150, nullptr},
    };
    UITopBar* bar = PushTopBar();
    Label* gems = bar->LabelOf(UITopBar::kITEM_CASH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The label's own text serves as the previous count, so writing it here sets the starting
        // point of the case.
        gems->SetText(c.shown);
        m_Owned[UITopBar::kITEM_CASH] = c.owned;
        gm()->Notify<UITopBar>(UITopBar::kNOTIFY::UpdateCash);
        // Holds in all five cases, with or without a fly-up: the label takes the new count at once
        // and does not wait for the animation.
        EXPECT_EQ(gems->Text(), std::to_string(c.owned));
        const auto flyUps = FlyUpsUnder(gems);
        if (c.flyUp) {
            ASSERT_EQ(flyUps.size(), 1u);
            EXPECT_EQ(flyUps[0]->QtyLabel()->Text(), c.flyUp);
            EXPECT_EQ(flyUps[0]->ItemSprite()->SpriteName(), "gem_small")
                << "the sample icon: no item atlas here";
        } else {
            EXPECT_TRUE(flyUps.empty());
        }
        // The fly-up rises, fades and goes back to its pool.
        m_Headless->RunFor(1.1, 0.05);
        // The next case counts fly-ups under the same label, so the one from this case must be
        // gone by then.
        EXPECT_TRUE(FlyUpsUnder(gems).empty());
        // The single pooled fly-up is reused from case to case; a second one would show up here as
        // a count of 2.
        EXPECT_EQ(PoolManager::Instance()->IdleCount<UIAssetDirection>(), 1u);
    }
}

TEST_F(OverlaysTest, TopBarUpdateAssetsChangesOnlyTheCountersThatChanged) {
    UITopBar* bar = PushTopBar();
    // Hint goes from 3 to 4, ticket stays at 5 and cash falls from 120 to 100, so one notification
    // has to give a rise, nothing and a fall of 20.
    m_Owned[UITopBar::kITEM_HINT] = 4;
    m_Owned[UITopBar::kITEM_TICKET] = 5;
    m_Owned[UITopBar::kITEM_CASH] = 100;
    gm()->Notify<UITopBar>(UITopBar::kNOTIFY::UpdateAssets);
    EXPECT_EQ(FlyUpsUnder(bar->LabelOf(UITopBar::kITEM_HINT)).size(), 1u);
    EXPECT_TRUE(FlyUpsUnder(bar->LabelOf(UITopBar::kITEM_TICKET)).empty());
    ASSERT_EQ(FlyUpsUnder(bar->LabelOf(UITopBar::kITEM_CASH)).size(), 1u);
    EXPECT_EQ(FlyUpsUnder(bar->LabelOf(UITopBar::kITEM_CASH))[0]->QtyLabel()->Text(), "-20");
    // Two fly-ups are out at the same time although the fixture's pool was created with one. The
    // pool makes the second on demand, and none is idle while both play.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIAssetDirection>(), 0u) << "the pool grew by one";
}

TEST_F(OverlaysTest, TopBarTouchesOpenTheShopOnItsPackagesAndTheSettings) {
    std::vector<std::string> opened;
    m_Services->shopOpener = ([&](Enum n) { opened.push_back("shop:" + std::string(n.Name())); });
    m_Services->settingOpener = ([&] { opened.push_back("settings"); });
    UITopBar* bar = PushTopBar();
    // The names are those of child nodes in the bar's template; renaming one there breaks this
    // lookup.
    for (const char* counter : {"Ticket", "Hint", "Cash", "Setting"})
        TapOn(bar->GetNode()->Find(counter));
    EXPECT_EQ(opened, (std::vector<std::string>{"shop:ShowPackage", "shop:ShowPackage", "shop:ShowPackage",
                                                "settings"}));
    // Four taps, four sounds, none marked "@SFX": the bar's confirm sound is not asked for from
    // the SFX bundle, unlike the reward popup's.
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>(4, "CONFIRM")));
}

// ==== reward popup ===============================================================================

TEST_F(OverlaysTest, RewardPopupRevealsAQueueOfThreeThenTellsTheLobby) {
    std::vector<std::string> lobby;
    m_Services->lobbyNotifier = ([&](Enum n) { lobby.push_back(std::string(n.Name())); });
    // Each entry starts with an item code and a quantity. The name comes from the fixture's text
    // table and the line from its "{0} x{1}" pattern, so {200, 30, 0} reads "Gem x30".
    const std::deque<ItemQtyData> queue{{200, 30, 0}, {201, 2, 0}, {211, 1, 0}};
    // UpdateUI runs inside the push callback, so the first reward is already showing when Push
    // returns.
    gm()->Push<UIItemPopup>([&](UIItemPopup* p) { p->UpdateUI(&queue); },
                            Constants::kPREFAB_UI_COMMON_ITEM_POPUP);
    UIItemPopup* popup = gm()->GetObject<UIItemPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ItemLabel()->Text(), "Gem x30");
    EXPECT_EQ(popup->IconSprite()->SpriteName(), "gem_small");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"REWARD@SFX"});
    BackKey();  // the back key
    EXPECT_EQ(popup->ItemLabel()->Text(), "Hint x2");
    // TakeSounds empties the journal as it reads, so each check covers only the step since the
    // last one: a confirm for the dismissed reward, then the reveal of the next.
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"CONFIRM@SFX", "REWARD@SFX"}));
    EXPECT_EQ(popup->IconSprite()->SpriteName(), "disc");
    TapOn(popup->GetNode()->Find("Dim"));  // the dismissing touch
    EXPECT_EQ(popup->ItemLabel()->Text(), "Ticket x1");
    EXPECT_EQ(popup->IconSprite()->SpriteName(), "heart");
    EXPECT_TRUE(lobby.empty()) << "not before the last reward was dismissed";
    TapOn(popup->GetNode()->Find("Dim"));
    EXPECT_FALSE(gm()->HasKey<UIItemPopup>());
    // Covers the last two taps. The first confirms and reveals the ticket; the second confirms
    // only, since no reward is left to reveal.
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"CONFIRM@SFX", "REWARD@SFX", "CONFIRM@SFX"}));
    // Told once for the whole queue, not once for each reward.
    EXPECT_EQ(lobby, std::vector<std::string>{"CheckEpisodeReward"});
}

TEST_F(OverlaysTest, RewardPopupWithoutRewardsClosesAtOnce) {
    const std::deque<ItemQtyData> empty;
    // The cast gives both entries the same pointer type; a bare nullptr beside &empty would leave
    // the list without a common type and not compile.
    for (const std::deque<ItemQtyData>* q : {static_cast<const std::deque<ItemQtyData>*>(nullptr), &empty}) {
        int lobby = 0;
        m_Services->lobbyNotifier = ([&](Enum) { ++lobby; });
        // With nothing to show, the popup closes from within its own push callback, so Push has to
        // cope with a layer that is gone from the registry before it returns.
        gm()->Push<UIItemPopup>([&](UIItemPopup* p) { p->UpdateUI(q); },
                                Constants::kPREFAB_UI_COMMON_ITEM_POPUP);
        EXPECT_FALSE(gm()->HasKey<UIItemPopup>());
        // The lobby is told even when there was no reward, so a flow that waits for this notice
        // goes on.
        EXPECT_EQ(lobby, 1);
        // Lets the frame end, so the closed popup is destroyed before the second round pushes
        // another.
        m_Headless->Step();
    }
}

// ==== fade, blocker, spark, permission ===========================================================

TEST_F(OverlaysTest, FadeDarkensLinearlyAndPopsItselfRunningTheSwitch) {
    int switches = 0;
    // The callback given to Push runs when the layer is disposed, so the screen switch happens as
    // the fade pops itself.
    gm()->Push<UIFade>(Constants::kPREFAB_UI_COMMON_FADE, [&] { ++switches; });
    UIFade* fade = gm()->GetObject<UIFade>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->Background()->Alpha(), 0.0f);
    m_Headless->RunFor(0.75, 0.05);
    // Half dark after 0.75 s puts full dark at 1.5 s, which is where the second run ends and the
    // switch is expected.
    EXPECT_NEAR(fade->Background()->Alpha(), 0.5f, 1e-4);
    EXPECT_TRUE(gm()->IsTop<UIFade>());
    EXPECT_EQ(switches, 0);
    m_Headless->RunFor(0.75, 0.05);
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(gm()->HasKey<UIFade>());
    // Runs on past the end to show that neither the switch nor the pop happens a second time.
    m_Headless->RunFor(0.5, 0.05);
    EXPECT_EQ(switches, 1);
}

TEST_F(OverlaysTest, TouchBlockerSwallowsTouchesForItsDurationThenPopsItself) {
    Write("T/Button.json", R"({"name": "Button", "components": [{"type": "Panel", "depth": 10}],
        "children": [{"name": "Go", "components": [
            {"type": "Sprite", "atlas": "Atlas/Sample", "sprite": "button", "size": [200, 80]},
            {"type": "TouchArea", "fitToWidget": true}, {"type": "Button"}]}]})");
    // The button is a plain node under the UI root, not a pushed layer, so it stays in place while
    // the blocker comes and goes.
    Node* screen = Layout::Instantiate("T/Button", m_Root);
    int clicks = 0;
    screen->Find("Go")->GetComponent<Button>()->AddOnClick([&] { ++clicks; });
    gm()->Push<UITouchIgnore>([](UITouchIgnore* t) { t->UpdateUI(0.5f); },
                              Constants::kPREFAB_UI_COMMON_TOUCH_IGNORE);
    ASSERT_TRUE(gm()->HasKey<UITouchIgnore>());
    TapOn(screen->Find("Go"));
    EXPECT_EQ(clicks, 0);
    // The tap above has already used some frames, so a further 0.5 s is sure to cover the
    // blocker's whole duration.
    m_Headless->RunFor(0.5, 0.05);
    EXPECT_FALSE(gm()->HasKey<UITouchIgnore>());
    // The same tap on the same spot now counts, which proves that the button could be touched all
    // along and that the blocker was what held the first tap back.
    TapOn(screen->Find("Go"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(OverlaysTest, TouchSparkPlaysItsParticlesWhereTheFingerLeftAndReturnsToItsPool) {
    // Names the pooled class to show at a lifted finger; the pool for it was created in the
    // fixture's SetUp.
    gm()->SetTouchEffectType(std::type_index(typeid(UITouchEffect)));
    m_Headless->Tap(m_Headless->DesignToScreen({100, -200}));
    m_Headless->Step();
    m_Headless->Step();  // the touch ends: the spark shows
    std::vector<UITouchEffect*> sparks;
    m_Root->GetComponentsInChildren(sparks);
    ASSERT_EQ(sparks.size(), 1u);
    // The spark's local position equals the tapped design point, because it sits under the UI root
    // and the tap was converted from the same coordinates.
    EXPECT_NEAR(sparks[0]->GetNode()->LocalPosition().x, 100, 1e-3);
    EXPECT_NEAR(sparks[0]->GetNode()->LocalPosition().y, -200, 1e-3);
    // The particles are counted only after one more frame, which gives the system time to emit.
    m_Headless->Step();
    ASSERT_NE(sparks[0]->Particle(), nullptr);
    EXPECT_GT(sparks[0]->Particle()->GetParticleCount(), 0);
    m_Headless->RunFor(0.5);
    sparks.clear();
    m_Root->GetComponentsInChildren(sparks);
    EXPECT_TRUE(sparks.empty());
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UITouchEffect>(), 1u);
}

TEST_F(OverlaysTest, PermissionNoticeIsRememberedAndItsCloseStartsTheSignIn) {
    // Loads the default settings first, so the check below starts from a flag known to be unset.
    DataManager::Instance()->LoadDefaultResources();
    ASSERT_FALSE(DataManager::Instance()->GetSettingData().IS_CHECK_PERMISSION);
    int signIns = 0;
    // The sign-in hangs on the notice's dispose callback, so it starts when the notice closes.
    gm()->Push<UIPermissionPopup>(Constants::kPREFAB_UI_COMMON_PERMISSION_POPUP, [&] { ++signIns; });
    UIPermissionPopup* notice = gm()->GetObject<UIPermissionPopup>();
    ASSERT_NE(notice, nullptr);
    TapOn(notice->GetNode()->Find("Window/Confirm"));
    EXPECT_FALSE(gm()->HasKey<UIPermissionPopup>());
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    // Read back from the preference store and not from DataManager, whose copy in memory would
    // show the flag even if nothing had been saved.
    const SettingData stored =
        PreferenceManager::Instance()->Load<SettingData>(PreferenceManager::kTYPE::None);
    EXPECT_TRUE(stored.IS_CHECK_PERMISSION) << "saved, so the notice shows once";
}

// ==== the templates ==============================================================================

TEST_F(OverlaysTest, EveryOverlayTemplateBuildsCleanlyWithItsComponent) {
    struct Case {
        const char* path;
        std::function<bool(Node*)> has;
    };
    // Turns a typed null pointer into a check for that component. The pointer only carries the
    // type and is never dereferenced, which lets the table below name a class in each row.
    auto with = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](Node* n) { return n->GetComponent<T>() != nullptr; };
    };
    const Case cases[] = {
        {Constants::kPREFAB_UI_POPUP, with((UIPopUp*)nullptr)},
        {UIPopUpButton::kPREFAB_PATH, with((UIPopUpButton*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_TOAST, with((UIToast*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_NETWORK_PROGRESS, with((UINetworkProgress*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_TOP_BAR, with((UITopBar*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_ASSET_DIRECTION, with((UIAssetDirection*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_ITEM_POPUP, with((UIItemPopup*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_FADE, with((UIFade*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_TOUCH_IGNORE, with((UITouchIgnore*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_TOUCH_EFFECT, with((UITouchEffect*)nullptr)},
        {Constants::kPREFAB_UI_COMMON_PERMISSION_POPUP, with((UIPermissionPopup*)nullptr)},
    };
    // Makes the loader report template fields it does not know, so that the check for zero
    // warnings can catch a misspelt one as well.
    LayoutLoader::SetReportUnknownFields(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each template keeps a warning from being blamed on the next one.
        Testing::LogCapture log;
        Node* n = Layout::Instantiate(c.path, m_Root);
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(c.has(n));
        // The message quotes the first warning; the empty() test keeps it from indexing an empty
        // list when there is none.
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
        // Removed at once and not at the end of a frame: no Step runs in this loop, and the next
        // template should not be built beside this one.
        m_Headless->GetScene().DestroyImmediate(n);
    }
    // The setting is static and outlives this test, so it is switched off again for those that
    // follow.
    LayoutLoader::SetReportUnknownFields(false);
}

}  // namespace
