/*
 * Exercises a pool of UI objects keyed by class, using a small toast template that the fixture
 * writes before start-up. Create fills a pool, Pop hands out the oldest idle instance, and Push
 * moves instances back under the manager's node. Idle counts taken between these calls show what
 * is waiting. Clear drops the pool but leaves instances already handed out alone.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace {

class PoolTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        WriteLayer("T/Toast", "UIToast", 800);
        Start();
        root = MakeUIRoot();
    }
    Node* root = nullptr;
};

TEST_F(PoolTest, GrowsByOneWhenEmptyAndTakesBackWhatItGave) {
    PoolManager* pm = PoolManager::Instance();
    pm->Create<UIToast>("T/Toast", 1);
    EXPECT_EQ(pm->IdleCount<UIToast>(), 1u);
    UIToast* a = pm->Pop<UIToast>();
    // The pool held one instance, so this Pop and the next each have to make a new one. That is
    // why three are idle after the Push.
    UIToast* b = pm->Pop<UIToast>();
    UIToast* c = pm->Pop<UIToast>();
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(a->GetNode()->Parent(), root) << "the default parent";
    EXPECT_FALSE(a->GetNode()->ActiveSelf()) << "returned still hidden";
    // A nonzero position makes the reset to the origin visible when this instance comes out again.
    a->GetNode()->SetLocalPosition({5, 5, 0});
    pm->Push<UIToast>(a, b, c);
    EXPECT_EQ(pm->IdleCount<UIToast>(), 3u);
    EXPECT_EQ(a->GetNode()->Parent(), pm->GetNode());
    // The oldest idle instance comes out first, with a neutral transform.
    Node* elsewhere = m_Headless->GetScene().CreateNode("elsewhere");
    UIToast* again = pm->Pop<UIToast>(elsewhere);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->GetNode()->Parent(), elsewhere);
    EXPECT_EQ(again->GetNode()->LocalPosition(), (Vec3{0, 0, 0}));
}

TEST_F(PoolTest, CreateTwiceKeepsThePoolAndClearForgetsIt) {
    PoolManager* pm = PoolManager::Instance();
    pm->Create<UIToast>("T/Toast", 2);
    // The second Create is ignored: the count stays at 2, neither 5 nor 7.
    pm->Create<UIToast>("T/Toast", 5);
    EXPECT_EQ(pm->IdleCount<UIToast>(), 2u);
    UIToast* inUse = pm->Pop<UIToast>();
    Ref<UIToast> inUseRef(inUse);
    pm->Clear();
    EXPECT_FALSE(pm->HasKey<UIToast>());
    EXPECT_EQ(pm->Pop<UIToast>(), nullptr) << "no pool until it is created again";
    EXPECT_TRUE(inUseRef) << "instances out of the pool are not touched";
    // A class without a pool leaves pushed objects alone.
    pm->Push<UIToast>(inUse);
    EXPECT_EQ(inUse->GetNode()->Parent(), root);
}

TEST_F(PoolTest, AnEmptyPathMakesAnEmptyPoolAndATemplateMakesAPool) {
    PoolManager* pm = PoolManager::Instance();
    pm->Create<UIPopUp>("", 3);
    EXPECT_TRUE(pm->HasKey<UIPopUp>());
    EXPECT_EQ(pm->IdleCount<UIPopUp>(), 0u);
    pm->Create<UIToast>(Layout::LoadTemplate("T/Toast"), 2);
    EXPECT_EQ(pm->IdleCount<UIToast>(), 2u);
}

}  // namespace
