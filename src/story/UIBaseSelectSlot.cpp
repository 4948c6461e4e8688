/*
 * Carries one option from SetOwner and UpdateUI until DisposeObject clears it; the record is
 * copied, so the caller's list may go away meanwhile.
 */
#include "story/UIBaseSelectSlot.h"

#include "app/PoolManager.h"
#include "platform/layout.h"
#include "story/UIBaseSelect.h"

namespace Quillmoth {

void UIBaseSelectSlot::BindFields(FieldBinder& b) {
    b.Field("labelOfText", m_LabelOfText);
    b.Field("rootOfPay", m_RootOfPay);
    b.Field("spriteOfPayIcon", m_SpriteOfPayIcon);
    b.Field("labelOfPay", m_LabelOfPay);
}

void UIBaseSelectSlot::UpdateUI(const VNSelectData& data) {
    m_Data = data;
    m_IsInUse = true;
    Show();
}

void UIBaseSelectSlot::SetOwner(UIBaseSelect* owner) {
    m_Owner = owner;
}

UIBaseSelect* UIBaseSelectSlot::Owner() const {
    return m_Owner.Get();
}

void UIBaseSelectSlot::DisposeObject() {
    m_Data = VNSelectData{};
    m_Owner.Reset();
    m_IsInUse = false;
    Hide();  // also when there is no pool to take it back
    // Pushed last, so the pool receives a button already cleared and hidden, ready for its next
    // user.
    if (PoolManager::HasInstance()) PoolManager::Instance()->Push<UIBaseSelectSlot>(this);
}

}  // namespace Quillmoth
