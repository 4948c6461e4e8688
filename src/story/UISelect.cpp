/*
 * Runs a choice from display to answer. UpdateUI either answers at once in a replay or fills the
 * buttons through the base class and then decides about the hint button and the tip. The timer
 * pushed by ShowTimeLimit is a separate layer that reports back through Notify, the same path that
 * brings ShowHint. Outside a replay this layer only picks a button, and the button's OnTouch
 * carries the choice out. Hide and DisposeObject share one cleanup, so neither the tip task nor
 * the timer outlives the choice.
 */
#include "story/UISelect.h"

#include <algorithm>

#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "story/SelectSupport.h"
#include "story/StoryManager.h"
#include "story/UISelectSlot.h"
#include "story/UISelectTimer.h"

namespace Quillmoth {

namespace {

bool HasRewards(const UIBaseSelectSlot* slot) {
    return !slot->GetData().REWARD.empty();
}
// A button without rewards counts as 0, which also keeps front() off an empty list. Later rewards
// are ignored: quantities 5 and 100 on one option count as 5.
int FirstRewardQty(const UIBaseSelectSlot* slot) {
    return HasRewards(slot) ? slot->GetData().REWARD.front().QTY : 0;
}

}  // namespace

void UISelect::BindFields(FieldBinder& b) {
    UIBaseSelect::BindFields(b);
    b.Field("rootOfHint", m_RootOfHint);
    b.Field("objectTip", m_ObjectTip);
    b.Field("tipDisableTime", m_TipDisableTime);
}

void UISelect::Initialization() {
    UIBaseSelect::Initialization();
    if (Node* hint = m_RootOfHint.Get()) {
        if (Button* button = hint->GetComponent<Button>()) {
            // The handler keeps a Ref and looks it up on each click, so a click that arrives after
            // the layer is gone does nothing.
            Ref<UISelect> self(this);
            button->AddOnClick([self] {
                if (UISelect* s = self.Get()) s->OnTouchHint();
            });
        }
    }
    if (Node* tip = m_ObjectTip.Get()) tip->SetActive(false);
}

// Each part is checked before it is touched, so running this from Hide and again from
// DisposeObject does no harm. It can also run inside the timer's own TimeOut notification, when
// the option taken hides the choice; UISelectTimer::FixedStep expects to be popped there.
void UISelect::StopTipAndTimer() {
    if (m_TipTask) m_TipTask.Stop();
    m_TipTask.Reset();
    if (Node* tip = m_ObjectTip.Get()) tip->SetActive(false);
    if (GameManager::HasInstance() && GameManager::Instance()->HasKey<UISelectTimer>()) {
        GameManager::Instance()->Pop<UISelectTimer>();
    }
}

void UISelect::Hide() {
    StopTipAndTimer();
    UIBaseSelect::Hide();
}

void UISelect::DisposeObject() {
    StopTipAndTimer();
    UIBaseSelect::DisposeObject();
}

void UISelect::Notify(Enum value) {
    const auto message = ParseMessage<kNOTIFY>(value, "UISelect");
    if (!message) return;
    switch (*message) {
        case kNOTIFY::TimeOut:
            TimeOut();
            break;
        case kNOTIFY::ShowHint:
            ShowHint();
            break;
    }
}

void UISelect::ShowTimeLimit(float timeLimit) {
    // The test is negated so that NaN, for which every comparison is false, returns here too.
    if (!(timeLimit > 0.0f)) return;  // 0: no limit (a negative or broken value neither)
    GameManager* gm = GameManager::Instance();
    gm->Push<UISelectTimer>(Constants::kPREFAB_UI_STORY_SELECT_TIMER);
    if (UISelectTimer* timer = gm->GetObject<UISelectTimer>()) timer->UpdateUI(timeLimit);
}

void UISelect::UpdateUI(const std::vector<VNSelectData>& list, float timeLimit) {
    StoryManager* story = StoryManager::Instance();
    if (story->IsReplay()) {
        for (const VNSelectData& option : list) {
            if (!SelectSupport::IsSelectedIndex(option.SELECT_INDEX)) continue;
            // Copied before Hide, so nothing is read from the list afterwards. The + 1 matches
            // UISelectSlot::MoveToSelect: BUTTON_INDEX 40 continues at 41.
            const int next = option.BUTTON_INDEX + 1;
            Hide();
            story->MoveToSelect(story->GetCurrentIndex(), next);
            return;
        }
    }
    UIBaseSelect::UpdateUI(list, timeLimit);
    Node* hint = m_RootOfHint.Get();
    const bool priced =
        std::any_of(list.begin(), list.end(), [](const VNSelectData& o) { return o.PAY.NEED_QTY != 0; });
    if (priced) {
        if (hint) hint->SetActive(false);
        return;
    }
    const bool rewarded =
        std::any_of(list.begin(), list.end(), [](const VNSelectData& o) { return !o.REWARD.empty(); });
    if (hint) hint->SetActive(rewarded);
    // A task left from an earlier choice would hide the new tip too early, so it is stopped before
    // a fresh one starts.
    if (m_TipTask) m_TipTask.Stop();
    StartTask(m_TipTask, TipTask());
}

Task UISelect::TipTask() {
    if (Node* tip = m_ObjectTip.Get()) tip->SetActive(true);
    float shown = 0.0f;
    // Time is added after each wait, so the tip stays for whole frames and may overrun slightly:
    // with 3 seconds and frames of 0.4 it hides after the eighth frame, at 3.2. The tip node is
    // looked up again afterwards because it may have gone during the waits.
    while (shown < m_TipDisableTime) {
        co_await WaitFrame();
        shown += Engine::Current()->Time().deltaTime;
    }
    if (Node* tip = m_ObjectTip.Get()) tip->SetActive(false);
}

void UISelect::TimeOut() {
    const std::vector<UIBaseSelectSlot*> buttons = Buttons();
    if (buttons.empty()) return;
    // The first button is the fallback and stays the target when no option has rewards or their
    // first quantities are all equal.
    UIBaseSelectSlot* target = buttons.front();
    std::vector<UIBaseSelectSlot*> rewarded;
    for (UIBaseSelectSlot* b : buttons) {
        if (HasRewards(b)) rewarded.push_back(b);
    }
    if (!rewarded.empty()) {
        int least = FirstRewardQty(rewarded.front());
        for (UIBaseSelectSlot* b : rewarded)
            least = std::min(least, FirstRewardQty(b));
        // A single rewarded option always counts as a tie, so the first button is taken even if
        // the reward is on another. With quantities 5, 3 and 3 there is no tie, and the first
        // button with 3 is taken.
        const bool tie = std::all_of(rewarded.begin(), rewarded.end(),
                                     [least](auto* b) { return FirstRewardQty(b) == least; });
        if (!tie) {
            target = *std::find_if(rewarded.begin(), rewarded.end(),
                                   [least](auto* b) { return FirstRewardQty(b) == least; });
        }
    }
    target->OnTouch();  // exactly a tap: a priced option still asks for its price
}

void UISelect::ShowHint() {
    const std::vector<UIBaseSelectSlot*> buttons = Buttons();
    if (!buttons.empty()) {
        // Buttons without rewards enter as 0, so quantities none, 10 and 30 give a best of 30.
        // HasRewards is tested again below, because a button without rewards would otherwise match
        // a best of 0.
        int best = FirstRewardQty(buttons.front());
        for (UIBaseSelectSlot* b : buttons)
            best = std::max(best, FirstRewardQty(b));
        for (UIBaseSelectSlot* b : buttons) {
            if (!HasRewards(b) || FirstRewardQty(b) != best) continue;
            if (auto* slot = dynamic_cast<UISelectSlot*>(b)) slot->ShowHintMark();
            break;
        }
    }
    if (Node* hint = m_RootOfHint.Get()) hint->SetActive(false);
}

void UISelect::OnTouchHint() {
    // Without the route the tap is refused before any sound, and the hint button stays for another
    // try.
    if (!SelectSupport::HasRoute(SelectSupport::kROUTE::UseHint)) {
        SelectSupport::Refuse(SelectSupport::kROUTE::UseHint, 0);
        return;
    }
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM, true);
    Ref<UISelect> self(this);
    SelectSupport::Send(SelectSupport::kROUTE::UseHint, VNSelectData{}, [self] {
        // Only while a choice is still on screen.
        UISelect* s = self.Get();
        if (s && s->GetNode() && s->GetNode()->ActiveInHierarchy() && !s->Buttons().empty()) s->ShowHint();
    });
}

bool UISelect::IsHintButtonShown() const {
    const Node* hint = m_RootOfHint.Get();
    // ActiveInHierarchy also turns false when a parent node is hidden, so this tells what is on
    // screen and not just the node's own switch.
    return hint && hint->ActiveInHierarchy();
}

bool UISelect::IsTipShown() const {
    const Node* tip = m_ObjectTip.Get();
    return tip && tip->ActiveInHierarchy();
}

}  // namespace Quillmoth
