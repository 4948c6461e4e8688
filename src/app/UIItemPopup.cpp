/*
 * Shows a private copy of a reward queue, one reward per dismissal. UpdateUI(queue) shows the
 * first, and each OnEscapeEvent, from the back key or the dismiss button, takes the next from the
 * front until none is left and the popup pops. m_IsPopping marks that end, so later input is
 * ignored.
 */
#include "app/UIItemPopup.h"

#include <string>

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "platform/TextFormat.h"
#include "platform/animation.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/sprite.h"

namespace Quillmoth {

void UIItemPopup::BindFields(FieldBinder& b) {
    b.Field("labelOfTitle", m_LabelOfTitle);
    b.Field("labelOfItem", m_LabelOfItem);
    b.Field("spriteOfIcon", m_SpriteOfIcon);
    b.Field("animation", m_Animation);
    b.Field("buttonOfDismiss", m_ButtonOfDismiss);
}

void UIItemPopup::Awake() {
    if (Button* b = m_ButtonOfDismiss.Get()) {
        Ref<UIItemPopup> self(this);
        b->AddOnClick([self] {
            // The touch obeys the same switch as the back key, so clearing IsEscapeEvent turns off
            // both.
            if (UIItemPopup* p = self.Get(); p && p->IsEscapeEvent) p->OnEscapeEvent();
        });
    }
}

void UIItemPopup::UpdateUI(const std::deque<ItemQtyData>* queue) {
    if (!queue || queue->empty()) {
        m_IsPopping = true;
        GameManager::Instance()->Pop(this);
        return;
    }
    // Copied, so the caller's queue stays unchanged and need not outlive this call.
    m_Queue = *queue;
    // Taken by value because pop_front destroys the element. With three rewards, RemainingCount is
    // 2 while the first shows.
    const ItemQtyData first = m_Queue.front();
    m_Queue.pop_front();
    UpdateUI(first);
}

void UIItemPopup::UpdateUI(const ItemQtyData& data) {
    if (Label* l = m_LabelOfItem.Get()) {
        l->SetText(FormatText(OverlaySupport::BundleText(kTEXT_ITEM_QTY),
                              {OverlaySupport::BundleText(data.ITEM_CODE), std::to_string(data.QTY)}));
    }
    OverlaySupport::UpdateItemIcon(m_SpriteOfIcon.Get(), data.ITEM_CODE, true);
    if (Animation* a = m_Animation.Get()) a->Play();
    OverlaySupport::PlaySound(OverlaySupport::kSFX::REWARD, true);
}

void UIItemPopup::OnEscapeEvent() {
    if (m_IsPopping) return;  // already on its way out
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM, true);
    if (!m_Queue.empty()) {
        const ItemQtyData next = m_Queue.front();
        m_Queue.pop_front();
        UpdateUI(next);
        return;
    }
    m_IsPopping = true;
    GameManager::Instance()->Pop(this);
}

void UIItemPopup::DisposeObject() {
    // Own state first: the lobby may push the next popup from its notification.
    m_Queue.clear();
    // Covers a disposal that did not start from this popup's own Pop: a late touch then neither
    // plays CONFIRM nor pops again.
    m_IsPopping = true;
    OverlaySupport::NotifyLobby(OverlaySupport::kLOBBY_NOTIFY::CheckEpisodeReward);
    SLayer::DisposeObject();
}

}  // namespace Quillmoth
