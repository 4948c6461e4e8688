/*
 * Closes the notice on the first touch and stores that it was acknowledged; the button and the
 * back key share OnTouch.
 */
#include "app/UIPermissionPopup.h"

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "data/DataManager.h"
#include "platform/button.h"
#include "platform/layout.h"

namespace Quillmoth {

void UIPermissionPopup::BindFields(FieldBinder& b) {
    b.Field("button", m_Button);
}

void UIPermissionPopup::Awake() {
    if (Button* b = m_Button.Get()) {
        Ref<UIPermissionPopup> self(this);
        b->AddOnClick([self] {
            if (UIPermissionPopup* p = self.Get()) p->OnTouch();
        });
    }
}

void UIPermissionPopup::OnTouch() {
    if (m_IsDone) return;  // a second touch in the frame it closes
    m_IsDone = true;
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    DataManager* data = DataManager::Instance();
    // Recorded and saved before the pop, because popping runs the dispose action, which should
    // find the acknowledgement already stored.
    data->GetSettingData().IS_CHECK_PERMISSION = true;
    data->SaveSettingData();
    GameManager::Instance()->Pop(this);
}

}  // namespace Quillmoth
