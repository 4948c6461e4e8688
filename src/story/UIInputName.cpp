#include "story/UIInputName.h"

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/PopupManager.h"
#include "app/UIToast.h"
#include "data/DataManager.h"
#include "platform/SDebug.h"
#include "platform/TextFormat.h"
#include "platform/button.h"
#include "platform/inputfield.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "story/StoryManager.h"

namespace Quillmoth {

void UIInputName::BindFields(FieldBinder& b) {
    b.Field("inputField", m_InputField);
    b.Field("labelOfName", m_LabelOfName);
    b.Field("buttonOfConfirm", m_ButtonOfConfirm);
    b.Field("labelOfConfirm", m_LabelOfConfirm);
}

InputField* UIInputName::NameField() const {
    return m_InputField.Get();
}
Button* UIInputName::ConfirmButton() const {
    return m_ButtonOfConfirm.Get();
}

void UIInputName::Awake() {
    Ref<UIInputName> self(this);
    if (InputField* field = m_InputField.Get()) {
        field->SetMaxLength(kMAX_NAME_LENGTH);
        field->AddOnSubmit([self](const std::string& text) {
            if (UIInputName* p = self.Get()) p->OnTouchSubmit(text);
        });
        if (m_LabelOfName) {
            Ref<Label> label = m_LabelOfName;
            Ref<InputField> source(field);
            field->SetOnDisplayText([label, source](const std::string& shown) {
                Label* l = label.Get();
                const InputField* f = source.Get();
                if (!l || !f) return;
                l->SetText(shown);
                const bool placeholder = f->Text().empty() && !f->IsSelected();
                l->SetAlpha(placeholder ? kPLACEHOLDER_ALPHA : 1.0f);
            });
        }
    } else {
        SDebug::LogWarning("UIInputName: the template has no input field (inputField); no name can be typed");
    }
    if (Label* caption = m_LabelOfConfirm.Get()) {
        // Without the local table (a tool, a broken install) the template's own caption stays.
        const std::string text = OverlaySupport::LocalText(PopupManager::kTEXT_CONFIRM);
        if (!text.empty()) caption->SetText(text);
    }
    if (Button* button = m_ButtonOfConfirm.Get()) {
        button->AddOnClick([self] {
            UIInputName* p = self.Get();
            if (!p) return;
            InputField* field = p->m_InputField.Get();
            p->OnTouchSubmit(field ? field->Text() : std::string());
        });
    }
}

void UIInputName::Initialization() {
    SLayer::Initialization();
    if (InputField* field = m_InputField.Get()) field->SetSelected(true);
}

void UIInputName::OnTouchSubmit(const std::string& text) {
    std::optional<std::string> name = NameRules::ValidName(text);
    if (!name) {
        OverlaySupport::PlaySound(OverlaySupport::kSFX::CANCEL);
        if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) {
            toast->Show(kTEXT_INVALID_NAME);
        } else {
            SDebug::LogWarning("UIInputName: no toast pool; the refusal of a name is not shown");
        }
        return;
    }
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    const std::string question = FormatText(OverlaySupport::LocalText(kTEXT_CONFIRM_NAME), {*name});
    Ref<UIInputName> self(this);
    PopupManager::Instance()->ShowYesNo(
        question,
        [self, accepted = *name] {
            if (UIInputName* p = self.Get()) p->OnConfirmName(accepted);
        },
        nullptr);
}

void UIInputName::OnConfirmName(const std::string& name) {
    if (StoryManager::IsResourcesMode()) {
        DataManager::Instance()->PrologueName = name;
        GameManager::Instance()->Pop(this);
        return;
    }
    // With the server the name goes out as the story request for the name (key "NAME") and the
    // popup is popped when it succeeds. Without a request layer the choice is only logged and the
    // popup stays open.
    SDebug::LogWarning("UIInputName: the name \"" + name +
                       "\" waits for the server's name request, and there is no request layer to send it");
}

}  // namespace Quillmoth
