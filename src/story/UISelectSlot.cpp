/*
 * Turns one choice option into a button: it derives a state from the option's price, advertisement
 * flag and the player's holdings, shows the matching mark, and carries a tap through to the
 * branch. GetState is worked out again for each display and each tap, so a changed holding counts
 * at once. A tap passes through OnTouch, then where needed Send, which waits for a route's answer,
 * and ContinueToSelect for rewards; MoveToSelect ends it by hiding the choice and moving the
 * story. UpdateUI must have stored an option in m_Data before the other steps read it.
 */
#include "story/UISelectSlot.h"

#include <algorithm>

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "platform/layout.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UIBaseSelect.h"
#include "story/UISelect.h"

namespace Quillmoth {

void UISelectSlot::BindFields(FieldBinder& b) {
    UIBaseSelectSlot::BindFields(b);
    b.Field("rootOfPaid", m_RootOfPaid);
    b.Field("rootOfHint", m_RootOfHint);
    b.Field("rootOfAd", m_RootOfAd);
    b.Field("rootOfObject", m_RootOfObject);
    b.Field("spriteOfObject", m_SpriteOfObject);
    b.Field("spriteOfObjectState", m_SpriteOfObjectState);
    b.Field("labelOfObjectState", m_LabelOfObjectState);
    b.Field("spriteOfPayBG", m_SpriteOfPayBG);
    b.Field("button", m_Button);
}

void UISelectSlot::Awake() {
    Wire();
}

// Both Awake and UpdateUI call this, so it works whichever comes first; the flag keeps a second
// call from adding a second click handler. It must run before the first UpdateState, which
// overwrites the atlas and background name saved here.
void UISelectSlot::Wire() {
    if (m_IsWired) return;
    m_IsWired = true;
    if (Button* button = m_Button.Get()) {
        // The handler holds a Ref instead of a bare pointer, so a click that comes after the slot
        // is gone finds null and does nothing.
        Ref<UISelectSlot> self(this);
        button->AddOnClick([self] {
            if (UISelectSlot* s = self.Get()) s->OnTouch();
        });
    }
    if (Sprite* icon = m_SpriteOfPayIcon.Get()) m_PayIconAtlas = icon->GetAtlas();
    if (Sprite* bg = m_SpriteOfPayBG.Get()) m_PayBGName = bg->SpriteName();
}

void UISelectSlot::SetActive(const Ref<Node>& node, bool active) {
    if (Node* n = node.Get()) n->SetActive(active);
}

// ==== state =========================================================================================

UISelectSlot::kSTATE UISelectSlot::GetState(const VNSelectData& data) {
    // Tested first, so an option already bought shows neither price nor advertisement again and
    // goes straight on when tapped.
    if (SelectSupport::HasPurchaseSelect(data.SELECT_INDEX)) return kSTATE::Purchased;
    if (data.AD) return kSTATE::NeedAd;
    // Both fields must be 0: an option with NEED_INDEX 200 and NEED_QTY 0 is not Normal and goes
    // on to the item tests.
    if (data.PAY.NEED_INDEX == 0 && data.PAY.NEED_QTY == 0) return kSTATE::Normal;
    if (!SelectSupport::IsObjectItem(data.PAY.NEED_INDEX)) return kSTATE::NeedPurchase;
    if (SelectSupport::GetItemQty(data.PAY.NEED_INDEX) >= 1) return kSTATE::PurcaseObject;
    return kSTATE::NeedObject;
}

void UISelectSlot::UpdateUI(const VNSelectData& data) {
    Wire();
    UIBaseSelectSlot::UpdateUI(data);
    UpdateState();
    if (Label* label = m_LabelOfText.Get()) {
        label->SetText(StoryManager::Instance()->GetText(m_Data.BUTTON_INDEX));
    }
}

// Every mark goes off first, because the same button may have shown another option or another
// state before. This includes the hint mark, so a refresh after the object popup also removes a
// hint shown by ShowHintMark.
void UISelectSlot::UpdateState() {
    SetActive(m_RootOfHint, false);
    SetActive(m_RootOfAd, false);
    SetActive(m_RootOfPay, false);
    SetActive(m_RootOfPaid, false);
    SetActive(m_RootOfObject, false);
    switch (GetState()) {
        case kSTATE::Purchased:
            SetActive(m_RootOfPaid, true);
            break;
        case kSTATE::NeedPurchase: {
            SetActive(m_RootOfPay, true);
            const int item = m_Data.PAY.NEED_INDEX;
            Sprite* icon = m_SpriteOfPayIcon.Get();
            Sprite* bg = m_SpriteOfPayBG.Get();
            if (item == kGEM_ITEM_CODE || item == kTICKET_ITEM_CODE) {
                const bool gem = item == kGEM_ITEM_CODE;
                if (icon) {
                    // An item icon of an earlier option switched the atlas: the fixed names are the
                    // template's.
                    if (m_PayIconAtlas && icon->GetAtlas() != m_PayIconAtlas) icon->SetAtlas(m_PayIconAtlas);
                    icon->SetSpriteName(gem ? kPAY_GEM_NAME : kPAY_TICKET_NAME);
                }
                if (bg) bg->SetSpriteName(gem ? kPAY_GEM_BG_NAME : kPAY_TICKET_BG_NAME);
            } else {
                OverlaySupport::UpdateItemIcon(icon, item, false);
                // An earlier gem or ticket option may have changed the background, so the
                // template's name is put back; an empty name means Wire found none to restore.
                if (bg && !m_PayBGName.empty()) bg->SetSpriteName(m_PayBGName);
            }
            if (Label* price = m_LabelOfPay.Get()) price->SetText(std::to_string(m_Data.PAY.NEED_QTY));
            break;
        }
        case kSTATE::NeedAd:
            SetActive(m_RootOfAd, true);
            break;
        case kSTATE::NeedObject:
            ShowObject(false);
            break;
        case kSTATE::PurcaseObject:
            ShowObject(true);
            break;
        case kSTATE::Normal:
        case kSTATE::Unknown:
            break;
    }
}

void UISelectSlot::ShowObject(bool owned) {
    SetActive(m_RootOfObject, true);
    if (Sprite* icon = m_SpriteOfObject.Get()) {
        OverlaySupport::UpdateItemIcon(icon, m_Data.PAY.NEED_INDEX, true);
        // Measured after UpdateItemIcon has set the size anew, so repeated refreshes do not shrink
        // the icon further each time. For a 120 by 90 icon the side is 120, 120 x 0.84 is 100.8,
        // and the cast cuts the box to 100. A box of 0, from an icon without size, is skipped.
        const float side = std::max(icon->Width(), icon->Height());
        const int box = static_cast<int>(side * kSPRITE_OF_OBJECT_FIXED_RATIO);
        if (box > 0) SpriteManager::UpdateMaxSize(icon, box);
    }
    if (Sprite* state = m_SpriteOfObjectState.Get()) state->SetEnabled(owned);
    if (Label* label = m_LabelOfObjectState.Get()) {
        label->SetText(SelectSupport::ContentText(owned ? kTEXT_PURCHASE_OBJECT : kTEXT_NEED_OBJECT));
    }
}

void UISelectSlot::ShowHintMark() {
    SetActive(m_RootOfHint, true);
}

// ==== taking the option ============================================================================

std::optional<SelectSupport::kROUTE> UISelectSlot::RouteOf(kSTATE state) const {
    // A route demanded by the state wins over the reward route. A priced option with rewards
    // therefore yields BuySelect here, and its RewardSelect route is looked at later, in
    // ContinueToSelect.
    switch (state) {
        case kSTATE::NeedPurchase:
            return SelectSupport::kROUTE::BuySelect;
        case kSTATE::NeedObject:
            return SelectSupport::kROUTE::ObjectPopup;
        case kSTATE::NeedAd:
            return SelectSupport::kROUTE::RewardedAd;
        case kSTATE::Normal:
        case kSTATE::Purchased:
        case kSTATE::PurcaseObject:
        case kSTATE::Unknown:
            break;
    }
    if (!m_Data.REWARD.empty()) return SelectSupport::kROUTE::RewardSelect;
    return std::nullopt;
}

// Only NEED_INDEX decides, not the state, so an option bought earlier that names an item still
// plays PURCHASE.
void UISelectSlot::PlayTouchSound() const {
    OverlaySupport::PlaySound(
        m_Data.PAY.NEED_INDEX != 0 ? OverlaySupport::kSFX::PURCHASE : OverlaySupport::kSFX::CHOICE, true);
}

void UISelectSlot::OnTouch() {
    if (!IsInUse()) return;  // a released button takes nothing
    if (m_SpecialTouchCallback) {
        PlayTouchSound();
        std::function<void()> callback = m_SpecialTouchCallback;  // it may release this button
        callback();
        return;
    }
    // Read once, so the route check and the switch below act on the same state.
    const kSTATE state = GetState();
    if (const auto route = RouteOf(state); route && !SelectSupport::HasRoute(*route)) {
        SelectSupport::Refuse(*route, m_Data.SELECT_INDEX);
        return;
    }
    PlayTouchSound();
    switch (state) {
        case kSTATE::NeedPurchase:
            Send(SelectSupport::kROUTE::BuySelect, &UISelectSlot::ContinueToSelect);
            break;
        case kSTATE::NeedObject:
            // Closing the popup only redraws the marks; the option is not taken until the player
            // taps again, when the state is worked out afresh.
            Send(SelectSupport::kROUTE::ObjectPopup, &UISelectSlot::UpdateState);
            break;
        case kSTATE::NeedAd:
            Send(SelectSupport::kROUTE::RewardedAd, &UISelectSlot::MoveToSelect);
            break;
        case kSTATE::Normal:
        case kSTATE::Purchased:
        case kSTATE::PurcaseObject:
        case kSTATE::Unknown:
            ContinueToSelect();
            break;
    }
}

void UISelectSlot::Send(SelectSupport::kROUTE route, void (UISelectSlot::*next)()) {
    Ref<UISelectSlot> self(this);
    // Copied now because m_Data may change before the answer arrives. If option 12 was sent and
    // the button meanwhile shows option 15, the comparison fails and `next` does not run.
    const int selectIndex = m_Data.SELECT_INDEX;
    SelectSupport::Send(route, m_Data, [self, selectIndex, next] {
        // Only while this button still shows the option the path was taken for.
        UISelectSlot* slot = self.Get();
        if (!slot || !slot->IsInUse() || slot->m_Data.SELECT_INDEX != selectIndex) return;
        (slot->*next)();
    });
}

void UISelectSlot::ContinueToSelect() {
    if (m_Data.REWARD.empty()) {
        MoveToSelect();
        return;
    }
    // After a purchase OnTouch has checked only BuySelect, so the reward route is checked here for
    // the first time.
    if (!SelectSupport::HasRoute(SelectSupport::kROUTE::RewardSelect)) {
        SelectSupport::Refuse(SelectSupport::kROUTE::RewardSelect, m_Data.SELECT_INDEX);
        return;
    }
    Send(SelectSupport::kROUTE::RewardSelect, &UISelectSlot::MoveToSelect);
}

void UISelectSlot::MoveToSelect() {
    // Hiding the choice releases this button and forgets its option: read what is needed first.
    const int selectIndex = m_Data.SELECT_INDEX;
    const int buttonIndex = m_Data.BUTTON_INDEX;
    UIBaseSelect* owner = Owner();
    StoryManager* story = StoryManager::Instance();
    if (!story->IsReplay()) story->AddSelectIndex(selectIndex);
    if (owner) {
        owner->Hide();
    } else {
        // Without an owner to ask, the choice layer is found by its type.
        GameManager::Instance()->Hide<UISelect>();
    }
    // BUTTON_INDEX is the record of the caption, so the branch starts one record later: caption 40
    // enters at 41.
    story->MoveToSelect(story->GetCurrentIndex(), buttonIndex + 1);
}

// Clears what belongs to one use of the button, so a later use starts with neither an old special
// callback nor a hint mark.
void UISelectSlot::DisposeObject() {
    m_SpecialTouchCallback = nullptr;
    SetActive(m_RootOfHint, false);
    UIBaseSelectSlot::DisposeObject();
}

}  // namespace Quillmoth
