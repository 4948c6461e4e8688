/*
 * Shifts a node once by the screen margin, either on enabling, after a delay, or when called
 * directly. The automatic paths set m_IsDone, move the node and then destroy the component, so a
 * later enable does not repeat the move.
 */
#include "presentation/FixedPosition.h"

#include "app/GameManager.h"
#include "platform/layout.h"

namespace Quillmoth {

void FixedPosition::BindFields(FieldBinder& b) {
    b.Field("startDelay", m_StartDelay);
    b.Field("isAutoStart", m_IsAutoStart);
    b.Field("isUpdateNotch", m_IsUpdateNotch);
    b.Field("positionType", m_Type);
}

void FixedPosition::OnEnable() {
    if (!m_IsAutoStart || m_IsDone) return;
    if (m_StartDelay <= 0.0f) {
        m_IsDone = true;
        UpdateFixedPosition();
        return;
    }
    // A delay interrupted by deactivation starts over on the next activation.
    if (!m_Delay.IsRunning()) StartTask(m_Delay, RunAfterDelay());
}

Task FixedPosition::RunAfterDelay() {
    co_await WaitSeconds(m_StartDelay);
    // Set only after the wait, so a delay cut short leaves it false and OnEnable can start again.
    m_IsDone = true;
    UpdateFixedPosition();
}

void FixedPosition::UpdateFixedPosition() {
    // The component is destroyed even if this finds no node or GameManager and moves nothing.
    UpdatePosition();
    Destroy();
}

void FixedPosition::UpdatePosition(kTYPE type) {
    m_Type = type;
    UpdatePosition();
}

// The margin is added to the current position, so each further call moves the node again. With
// FixPixel.y at 40, HalfBottom lowers y by 20.
void FixedPosition::UpdatePosition() {
    Node* node = GetNode();
    GameManager* gm = GameManager::Instance();
    if (!node || !gm) return;
    const ScreenOrientation o = gm->GetScreenOrientation();
    const bool portrait = o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
    Vec3 move;
    if (portrait) {
        const float f = gm->FixPixel.y;
        switch (m_Type) {
            case kTYPE::Top:
                move.y = f;
                break;
            case kTYPE::Bottom:
                move.y = -f;
                break;
            case kTYPE::HalfTop:
                move.y = f * 0.5f;
                break;
            case kTYPE::HalfBottom:
                move.y = -f * 0.5f;
                break;
            default:
                return;
        }
    } else {
        const float f = gm->FixPixel.x;
        switch (m_Type) {
            case kTYPE::Left:
                move.x = -f;
                break;
            case kTYPE::Right:
                move.x = f;
                break;
            default:
                // A type that belongs to the other orientation leaves the node where it is.
                return;
        }
    }
    const Vec3 p = node->LocalPosition();
    node->SetLocalPosition({p.x + move.x, p.y + move.y, p.z});
}

}  // namespace Quillmoth
