/*
 * Takes a typed name from the input field to the stored prologue name. Awake wires the callbacks:
 * text changes go to OnNameChanged for the length notice, while the field's submit and the button
 * click meet in OnTouchSubmit. That method checks the text, asks the player, and passes the
 * trimmed name to OnConfirmName on a yes. Template parts may be absent, so each is tested before
 * it is wired or used.
 */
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
#include "platform/utf8.h"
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
    // The callbacks below hold this handle, not a bare this, and do nothing when Get() yields
    // null.
    Ref<UIInputName> self(this);
    if (InputField* field = m_InputField.Get()) {
        field->SetMaxLength(kMAX_NAME_LENGTH);
        // The hint in the player's language (the template's own stays without the local table).
        if (const std::string hint = OverlaySupport::LocalText(kTEXT_NAME_HINT); !hint.empty())
            field->SetDefaultText(hint);
        field->AddOnChange([self](const std::string& text) {
            if (UIInputName* p = self.Get()) p->OnNameChanged(text);
        });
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
                // While nothing is typed the hint shows, faded, whether or not the field is selected.
                const bool placeholder = f->Text().empty();
                // The choice rests on the field's own text, because the shown string can hold the
                // caret even when nothing is typed.
                l->SetText(placeholder ? f->DefaultText() : shown);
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
            // The text is read at the click, not at wiring time. Without a field an empty string
            // goes through the same check as typed text.
            p->OnTouchSubmit(field ? field->Text() : std::string());
        });
    }
}

void UIInputName::Initialization() {
    SLayer::Initialization();
    if (InputField* field = m_InputField.Get()) field->SetSelected(true);
}

void UIInputName::Toast(const std::string& text) {
    // Pop can yield null; the message then goes to the log and the caller carries on.
    if (UIToast* toast = PoolManager::Instance()->Pop<UIToast>()) {
        toast->Show(text);
    } else {
        SDebug::LogWarning("UIInputName: no toast pool; \"" + text + "\" is not shown");
    }
}

void UIInputName::OnNameChanged(const std::string& text) {
    const size_t length = Utf8::Count(text);
    // Only the step up to the limit raises the toast. With a limit of 12, going from 11 to 12
    // shows it, another change at 12 does not, and deleting back to 11 arms it again.
    if (length >= kMAX_NAME_LENGTH && m_LastLength < kMAX_NAME_LENGTH) {
        Toast(FormatText(OverlaySupport::LocalText(kTEXT_NAME_LIMIT), {std::to_string(kMAX_NAME_LENGTH)}));
    }
    // Stored after the test, which needs the previous length.
    m_LastLength = length;
}

void UIInputName::OnTouchSubmit(const std::string& text) {
    std::optional<std::string> name = NameRules::ValidName(text);
    if (!name) {
        OverlaySupport::PlaySound(OverlaySupport::kSFX::CANCEL);
        // The unchanged input picks the message, since name holds nothing after a refusal.
        Toast(OverlaySupport::LocalText(NameRules::IsBlank(text) ? kTEXT_EMPTY_NAME : kTEXT_INVALID_NAME));
        return;
    }
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    const std::string question = FormatText(OverlaySupport::LocalText(kTEXT_CONFIRM_NAME), {*name});
    Ref<UIInputName> self(this);
    // The answer comes later, so the yes callback carries its own copy of the name: what gets
    // stored is the name the question showed, whatever the field holds by then.
    PopupManager::Instance()->ShowYesNo(
        question,
        [self, accepted = *name] {
            if (UIInputName* p = self.Get()) p->OnConfirmName(accepted);
        },
        nullptr);
}

void UIInputName::OnConfirmName(const std::string& name) {
    if (StoryManager::IsResourcesMode()) {
        // Stored before the pop, so that code run by the closing popup already finds the new name.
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
