// The first playable build: the game started as a player starts it (start-up, the title, a touch,
// the name popup), the sample prologue played from its first record to its end with taps, with no
// warning about a missing picture, sound or text; and each branch of its choice taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../platform/TestSupport.h"
#include "app/AppFixture.h"
#include "app/UIFade.h"
#include "app/UIPopUp.h"
#include "app/UIPopUpButton.h"
#include "data/DataManager.h"
#include "meta/UITitle.h"
#include "platform/input.h"
#include "presentation/SoundManager.h"
#include "story/StoryManager.h"
#include "story/UIBaseSelectSlot.h"
#include "story/UIInputName.h"
#include "story/UISelect.h"
#include "story/UIStoryOption.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace {

class SamplePrologueTest : public AppFixture {
protected:
    Testing::LogCapture m_Log;  // every line of the run

    void SetUp() override {
        AppFixture::SetUp();
        Start({720, 1280}, Resources::DefaultResourceFolder());
        BuildGameScene(m_Headless->GetScene());
    }
    void Frames(int n) { m_Headless->StepFrames(n); }
    void TapAt(Vec2 design) {
        m_Headless->Tap(m_Headless->DesignToScreen(design));
        Frames(2);
    }
    // Runs start-up to the title and touches it; the name popup asks first.
    void StartFromTheTitle() {
        UITitle* title = nullptr;
        for (int i = 0; i < 30 && !(title = GameManager::Instance()->GetObject<UITitle>()); ++i)
            Frames(1);
        ASSERT_NE(title, nullptr) << "start-up reaches the title";
        Frames(5);
        TapAt({0, 0});
        ASSERT_TRUE(GameManager::Instance()->HasKey<UIInputName>()) << "a first play asks the player's name";
        GameManager::Instance()->GetObject<UIInputName>()->OnTouchSubmit(" Mina ");
        // The yes/no question: "yes" is the popup's right-hand button; answered through the layer.
        Frames(2);
        ASSERT_TRUE(AnswerYes());
        for (int i = 0; i < 10 && GameManager::Instance()->HasKey<UIInputName>(); ++i)
            Frames(1);
        ASSERT_EQ(DataManager::Instance()->PrologueName, "Mina");
        ASSERT_TRUE(GameManager::Instance()->IsTop<UIStoryOption>()) << "the prologue started";
    }
    // Taps the open yes/no popup's right-hand ("yes") button.
    bool AnswerYes() {
        std::vector<UIPopUp*> popups;
        GameManager::Instance()->GetUIRoot()->GetComponentsInChildren(popups);
        for (UIPopUp* p : popups) {
            if (!p->IsInUse() || p->Buttons().size() != 2) continue;
            const Vec3 w = p->Buttons()[1]->GetNode()->WorldPosition();
            TapAt({w.x, w.y});
            return true;
        }
        return false;
    }
    // Plays to the end of the episode; at a choice, taps option `pick` (0-based). Returns the records
    // shown, in order.
    std::vector<int> PlayToTheEnd(size_t pick) {
        StoryManager* sm = StoryManager::Instance();
        std::vector<int> shown;
        for (int frame = 0; frame < 20000 && (sm->IsPlay() || GameManager::Instance()->HasKey<UIFade>());
             ++frame) {
            const int index = sm->GetCurrentIndex();
            if (sm->IsPlay() && sm->TryGetStoryData(index) && (shown.empty() || shown.back() != index)) {
                shown.push_back(index);
            }
            UISelect* choice = GameManager::Instance()->GetObject<UISelect>();
            if (choice && choice->Buttons().size() > pick && frame % 20 == 10) {
                const Vec3 w = choice->Buttons()[pick]->GetNode()->WorldPosition();
                TapAt({w.x, w.y});
                continue;
            }
            if (frame % 15 == 0 && !GameManager::Instance()->HasKey<UIFade>()) {
                TapAt({0, 250});
                continue;
            }
            Frames(1);
        }
        return shown;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> w;
        for (const auto& [level, line] : m_Log.m_Lines) {
            if (level >= LogLevel::Warning) w.push_back(line);
        }
        return w;
    }
};

TEST_F(SamplePrologueTest, PlaysFromTheTitleToItsEndWithNothingMissingAndReturnsToTheTitle) {
    StartFromTheTitle();
    const std::vector<int> shown = PlayToTheEnd(0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 1);
    EXPECT_EQ(shown.back(), 45) << "the local prologue ends at its prologue marker";
    EXPECT_GT(shown.size(), 30u);
    EXPECT_FALSE(StoryManager::Instance()->IsPlay());
    EXPECT_FALSE(GameManager::Instance()->HasKey<UIStoryOption>());
    UITitle* title = GameManager::Instance()->GetObject<UITitle>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->GetNode()->ActiveInHierarchy()) << "leaving the prologue shows the title again";
    EXPECT_EQ(SoundManager::Instance()->CurrentBGM(), "INTRO");
    EXPECT_EQ(DataManager::Instance()->PrologueLastIndex, 45);
    const auto warnings = Warnings();
    EXPECT_TRUE(warnings.empty()) << warnings.size() << " warnings, the first: " << warnings.front();
}

TEST_F(SamplePrologueTest, EachOptionOfTheChoiceLeadsThroughItsOwnBranch) {
    // The choice after record 29: option 1 reads 31-32, option 2 reads 34-36; both rejoin at 37.
    struct Case {
        size_t pick;
        std::vector<int> branch, other;
    };
    for (const Case& c : {Case{0, {31, 32}, {34, 35, 36}}, Case{1, {34, 35, 36}, {31, 32}}}) {
        SCOPED_TRACE("option " + std::to_string(c.pick + 1));
        if (c.pick > 0) {
            // Again from the title, as a player who left the prologue would.
            UITitle* title = GameManager::Instance()->GetObject<UITitle>();
            ASSERT_NE(title, nullptr);
            title->OnTouchStart();
            ASSERT_TRUE(StoryManager::Instance()->IsPlay());
        } else {
            StartFromTheTitle();
        }
        const std::vector<int> shown = PlayToTheEnd(c.pick);
        auto has = [&](int i) { return std::find(shown.begin(), shown.end(), i) != shown.end(); };
        for (int i : c.branch)
            EXPECT_TRUE(has(i)) << i;
        for (int i : c.other)
            EXPECT_FALSE(has(i)) << i;
        EXPECT_TRUE(has(37)) << "the branch rejoins the common part";
        EXPECT_FALSE(has(30) || has(33)) << "captions are not shown as lines";
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 45);
        EXPECT_EQ(StoryManager::Instance()->GetSelectIndexs().size(), 0u) << "forgotten on leaving";
    }
}

}  // namespace
