// UIInputName.h: the name popup, asked before the first episode of a play-through.
//
// The player types a name into the input field and submits it with Return or the confirm button;
// both call OnTouchSubmit with the field's text. The name rules are content/NameRules.h: the text
// is trimmed at both ends and must be 1 to kMAX_NAME_LENGTH (12) code points of ASCII digits and
// Unicode upper-case, lower-case or other letters. The input field's maximum length is set to the
// same kMAX_NAME_LENGTH when the popup is built, so typing stops there; the check refuses a longer
// text that arrives another way.
//   refused:  the CANCEL sound and a toast: local text kTEXT_EMPTY_NAME (10033) when nothing but
//             spaces was typed, kTEXT_INVALID_NAME (10031) otherwise; the popup stays for another try;
//   accepted: the CONFIRM sound and a yes/no popup with local text kTEXT_CONFIRM_NAME (10032), its
//             "{0}" the trimmed name. No: the yes/no popup closes and the name popup stays. Yes: in
//             built-in-resource mode the trimmed name becomes DataManager::PrologueName and the
//             name popup is popped (its dispose callback, set by whoever pushed it, runs once);
//             with the server, the name goes out as the server's name request; without a request
//             layer the choice is logged and the popup stays.
// While typing: the field's hint (local text kTEXT_NAME_HINT, 10035) shows, faded, whenever nothing
// is typed, selected or not; when the text reaches kMAX_NAME_LENGTH a toast says that a name can
// have no more (local text kTEXT_NAME_LIMIT, 10036, "{0}" the length), once each time it gets there.
// The back key does nothing: a name is needed to go on.
// Template: Prefabs/UI/Popup/UIInputName. Layout fields: inputField (the InputField), labelOfName
// (the label that shows the field's text, caret and placeholder; the placeholder is drawn faded),
// buttonOfConfirm (the Button), labelOfConfirm (its caption, set to the confirm caption, local text
// PopupManager::kTEXT_CONFIRM).
// Thread rule: main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "app/SLayer.h"
#include "content/NameRules.h"

namespace Quillmoth {

class Button;
class InputField;
class Label;

class UIInputName : public SLayer {
public:
    static constexpr size_t kMAX_NAME_LENGTH = NameRules::kMAX_NAME_LENGTH;  // code points
    static constexpr int kTEXT_INVALID_NAME = 10031;  // local text of the refusal toast
    static constexpr int kTEXT_CONFIRM_NAME = 10032;  // local text of the yes/no question, "{0}": the name
    static constexpr int kTEXT_EMPTY_NAME = 10033;    // local text of the toast when no name was typed
    static constexpr int kTEXT_NAME_HINT = 10035;     // local text of the field's hint
    static constexpr int kTEXT_NAME_LIMIT = 10036;  // local text of the toast at the length limit, "{0}": it
    static constexpr float kPLACEHOLDER_ALPHA =
        0.55f;  // alpha of the name label while it shows the placeholder

    const char* ClassName() const override { return "UIInputName"; }
    void BindFields(FieldBinder& b) override;

    // Selects the input field, so the player can type at once.
    void Initialization() override;
    // Checks `text` as a name and asks the player to confirm it (see the top of this file).
    void OnTouchSubmit(const std::string& text);
    void OnEscapeEvent() override {}

    InputField* NameField() const;
    Button* ConfirmButton() const;

protected:
    // Wires the field's submit event and the confirm button, and sets the field's maximum length.
    void Awake() override;

private:
    // The player said yes to `name`.
    void OnConfirmName(const std::string& name);
    // The field's text changed: says so when it reaches the length limit.
    void OnNameChanged(const std::string& text);
    void Toast(const std::string& text);

    Ref<InputField> m_InputField;   // where the name is typed
    Ref<Label> m_LabelOfName;       // shows what the field shows (text and caret, or the placeholder)
    Ref<Button> m_ButtonOfConfirm;  // submits the field's text
    Ref<Label> m_LabelOfConfirm;    // the confirm button's caption
    size_t m_LastLength = 0;        // code points of the field's text at the last change
};

}  // namespace Quillmoth
