/*
 * Shows an item icon with an amount for a moment, then puts the object back into its pool.
 * UpdateUI starts the display, and either the animation's "End" event or a timed task finishes it;
 * both finish in DisposeObject.
 */
#include "app/UIAssetDirection.h"

#include <string>

#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/YieldManager.h"
#include "platform/animation.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/sprite.h"

namespace Quillmoth {

void UIAssetDirection::BindFields(FieldBinder& b) {
    b.Field("spriteOfItem", m_SpriteOfItem);
    b.Field("labelOfQty", m_LabelOfQty);
    b.Field("animation", m_Animation);
}

void UIAssetDirection::Awake() {
    if (Animation* a = m_Animation.Get()) {
        Ref<UIAssetDirection> self(this);
        // Registered once in Awake, so reuse from the pool does not stack up listeners.
        a->AddEventListener("End", [self] {
            if (UIAssetDirection* d = self.Get()) d->DisposeObject();
        });
    }
}

void UIAssetDirection::UpdateUI(int itemCode, int qty) {
    OverlaySupport::UpdateItemIcon(m_SpriteOfItem.Get(), itemCode, true);
    if (Label* l = m_LabelOfQty.Get()) l->SetText(std::to_string(qty));
    Show();
    // The timer is started only when there is no animation or Play reports failure; otherwise
    // "End" does the return.
    if (Animation* a = m_Animation.Get(); a && a->Play()) return;
    StartTask(m_Return, ReturnLater());
}

Task UIAssetDirection::ReturnLater() {
    co_await YieldManager::Instance()->GetYield(kDEFAULT_DURATION);
    DisposeObject();
}

void UIAssetDirection::DisposeObject() {
    // A fallback still pending would otherwise fire during the object's next use and cut it short.
    StopTask(m_Return);
    if (Animation* a = m_Animation.Get()) a->Stop();
    Hide();
    PoolManager::Instance()->Push<UIAssetDirection>(this);
}

}  // namespace Quillmoth
