/*
 * Carries a toast from Show to its return to the pool and keeps the class-wide counters that stack
 * toasts. Show counts and sizes the toast, then reaches Reveal directly or through Appear; the
 * animation event or CloseLater leads on to EndCallback. m_Task holds either the delay or the
 * fallback close, and m_IsCounted marks an open showing, so each showing is counted closed only
 * once.
 */
#include "app/UIToast.h"

#include <algorithm>

#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/YieldManager.h"
#include "platform/animation.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/sprite.h"

namespace Quillmoth {

void UIToast::BindFields(FieldBinder& b) {
    b.Field("labelText", m_LabelText);
    b.Field("spriteBG", m_SpriteBG);
    b.Field("rootOfPanel", m_RootOfPanel);
    b.Field("animation", m_Animation);
}

void UIToast::Awake() {
    if (Animation* a = m_Animation.Get()) {
        Ref<UIToast> self(this);
        a->AddEventListener("EndCallback", [self] {
            if (UIToast* t = self.Get()) t->EndCallback();
        });
    }
}

void UIToast::OnDestroy() {
    CountClosed();
}

void UIToast::Show(int textCode, std::function<void()> callback, float delay, bool useLocalData) {
    Show(OverlaySupport::Text(textCode, !useLocalData), std::move(callback), delay);
}

void UIToast::Show(const std::string& text, std::function<void()> callback, float delay) {
    if (!GetNode()) return;
    // Shown again before it ended: the earlier showing ends here.
    CountClosed();
    StopTask(m_Task);
    Panel* root = m_RootOfPanel.Get();
    // Hidden before the toast itself is shown, so nothing is visible during a delay; Reveal
    // switches the panel on.
    if (root) root->GetNode()->SetActive(false);
    SObject::Show();

    ++m_Count;
    m_IsCounted = true;
    // 0 means the base is not taken yet. Later toasts reuse the stored base, so their depths
    // differ only by m_Count.
    if (m_Depth == 0) {
        UpdateDepth();
        m_Depth = Depth;
    }
    if (root) root->SetDepth(m_Depth + m_Count);

    if (Label* label = m_LabelText.Get()) {
        label->SetText(text);
        label->UpdateLayout();
        if (Sprite* bg = m_SpriteBG.Get()) {
            const Vec2 printed = label->PrintedSize();
            // Text printed at 200 by 30 gives a background of 288 by 74.
            bg->SetSize({printed.x + 2.0f * kPADDING_X, printed.y + 2.0f * kPADDING_Y});
        }
    }

    if (delay > 0.0f) {
        StartTask(m_Task, Appear(delay, std::move(callback)));
    } else {
        Reveal(std::move(callback));
    }
}

// The callback is taken by value so that it lives in the coroutine across the wait.
Task UIToast::Appear(float delay, std::function<void()> callback) {
    co_await YieldManager::Instance()->GetYield(delay);
    Reveal(std::move(callback));
}

void UIToast::Reveal(std::function<void()> callback) {
    if (Panel* root = m_RootOfPanel.Get()) root->GetNode()->SetActive(true);
    // A missing animation and a Play that returns false both lead to the timed close, so the toast
    // still ends.
    if (Animation* a = m_Animation.Get(); a && a->Play()) {
        // The animation's "EndCallback" event closes the toast.
    } else {
        StartTask(m_Task, CloseLater(kDEFAULT_SHOW_TIME));
    }
    if (callback) callback();
}

Task UIToast::CloseLater(float seconds) {
    co_await YieldManager::Instance()->GetYield(seconds);
    EndCallback();
}

void UIToast::EndCallback() {
    if (!m_IsCounted) return;  // not showing (a late event of an earlier showing)
    // This clears m_IsCounted before the animation stops and the toast hides, so a further
    // EndCallback returns at the check above.
    CountClosed();
    StopTask(m_Task);
    if (Animation* a = m_Animation.Get()) a->Stop();
    SObject::Hide();
    PoolManager::Instance()->Push<UIToast>(this);
}

void UIToast::CountClosed() {
    if (!m_IsCounted) return;
    m_IsCounted = false;
    ++m_DisposeCount;
    // If one of three open toasts closes, m_Count stays 3 and the next toast draws at m_Depth + 4,
    // above those still open. Restarting only when all have closed keeps a new toast from landing
    // below an open one.
    if (m_DisposeCount >= m_Count) {
        m_Count = 0;
        m_DisposeCount = 0;
    }
}

}  // namespace Quillmoth
