// UIPermissionPopup.h: the one-time notice, at first start, of what the game asks the device for.
//
// The title screen pushes it while SettingData.IS_CHECK_PERMISSION is false, with the automatic
// sign-in as its dispose action. Touching its button (or the back key) plays CONFIRM, records that
// the notice was shown, saves the settings and pops the notice, which starts the sign-in.
// Thread rule: main thread only.
#pragma once

#include "app/SLayer.h"

namespace Quillmoth {

class Button;

class UIPermissionPopup : public SLayer {
public:
    const char* ClassName() const override { return "UIPermissionPopup"; }
    void BindFields(FieldBinder& b) override;

    void OnTouch();
    void OnEscapeEvent() override { OnTouch(); }

protected:
    void Awake() override;

private:
    Ref<Button> m_Button;   // the acknowledging button (layout wiring)
    bool m_IsDone = false;  // acknowledged; the notice is on its way out
};

}  // namespace Quillmoth
