/*
 * Stretches a node a single time: OnEnable scales at once or starts a delayed task, and both ways
 * mark the work done, call UpdateRatio and destroy the component. UpdateRatio multiplies the
 * present scale, so a second run would compound the factors.
 */
#include "presentation/FixedRatio.h"

#include <algorithm>

#include "app/GameManager.h"
#include "platform/layout.h"

namespace Quillmoth {

void FixedRatio::BindFields(FieldBinder& b) {
    b.Field("ratioType", m_Type);
}

Vec2 FixedRatio::ScaleFor(kTYPE type, Vec2 r) {
    switch (type) {
        case kTYPE::FitToRatio:
            return r;
        case kTYPE::FitToPortrait:
            return {r.y, r.y};
        case kTYPE::FitToHorizontal:
            return {r.x, r.x};
        case kTYPE::FitToTablet:
            // A ratio of (1.2, 0.9) gives (0.9, 0.9), while (0.8, 1.1) stays as it is.
            return {std::min(r.x, r.y), r.y};
    }
    return {1.0f, 1.0f};
}

void FixedRatio::OnEnable() {
    if (m_IsDone) return;
    if (kSTART_DELAY <= 0.0f) {
        m_IsDone = true;
        UpdateRatio();
        Destroy();
        return;
    }
    if (!m_Delay.IsRunning()) StartTask(m_Delay, RunAfterDelay());
}

Task FixedRatio::RunAfterDelay() {
    co_await WaitSeconds(kSTART_DELAY);
    m_IsDone = true;
    UpdateRatio();
    Destroy();
}

void FixedRatio::UpdateRatio() {
    Node* node = GetNode();
    GameManager* gm = GameManager::Instance();
    if (!node || !gm) return;
    const Vec2 k = ScaleFor(m_Type, gm->Ratio);
    const Vec3 s = node->LocalScale();
    node->SetLocalScale({s.x * k.x, s.y * k.y, s.z});
}

}  // namespace Quillmoth
