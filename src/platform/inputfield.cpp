/*
 * Keeps a UTF-8 string, its code point count and the string on display in step while the player
 * types. Update applies the frame's edits to m_Text, then ShowText works out what to show and
 * NotifyChange tells the listeners; Submit ends the editing. LateUpdate gives up the selection
 * when a touch lands outside the field's node. Setters that affect the display go through ShowText
 * as well, which passes a string on only if it differs from the last one.
 */
#include "platform/inputfield.h"

#include "platform/engine.h"
#include "platform/utf8.h"
#include "platform/widget.h"

namespace Quillmoth {

void InputField::SetText(std::string utf8, bool notify) {
    std::string clean = Utf8::Sanitize(utf8);
    // The limit counts code points but resize takes bytes, so Truncate supplies the byte length of
    // the allowed part: with a limit of 2, "aéb" is cut to 3 bytes, since é takes two.
    if (m_MaxLength > 0) clean.resize(Utf8::Truncate(clean, m_MaxLength).size());
    if (clean == m_Text) return;
    m_Text = std::move(clean);
    m_Count = Utf8::Count(m_Text);
    ShowText();
    if (notify) NotifyChange();
}

void InputField::SetMaxLength(size_t codePoints) {
    m_MaxLength = codePoints;
    // SetText takes its argument by value, so it cuts a copy of m_Text. A shortened text counts as
    // a change and runs the change callbacks.
    if (m_MaxLength > 0 && m_Count > m_MaxLength) SetText(m_Text);
}

void InputField::SetDefaultText(std::string utf8) {
    m_DefaultText = std::move(utf8);
    ShowText();
}

void InputField::SetCaret(std::string utf8) {
    m_Caret = std::move(utf8);
    ShowText();
}

void InputField::SetTarget(Widget* widget) {
    m_Target = widget;
    // The new target has not received the current string yet; clearing the flag makes ShowText
    // hand it over even when it equals m_Display.
    m_DisplayValid = false;
    ShowText();
}

void InputField::SetOnDisplayText(std::function<void(const std::string&)> callback) {
    m_OnDisplayText = std::move(callback);
    m_DisplayValid = false;
    ShowText();
}

void InputField::AddOnChange(std::function<void(const std::string&)> callback) {
    if (callback) m_OnChange.push_back(std::move(callback));
}

void InputField::AddOnSubmit(std::function<void(const std::string&)> callback) {
    if (callback) m_OnSubmit.push_back(std::move(callback));
}

void InputField::SetSelected(bool selected) {
    if (m_Selected == selected) return;
    m_Selected = selected;
    ShowText();
    if (m_OnSelect) {
        // Runs a copy, since the callback may itself call SetOnSelect and replace the function
        // that is running.
        std::function<void(bool)> callback = m_OnSelect;
        callback(selected);
    }
}

void InputField::Submit() {
    Ref<InputField> self(this);
    SetSelected(false);
    const std::string text = m_Text;
    for (size_t i = 0; self && i < m_OnSubmit.size(); ++i) {
        std::function<void(const std::string&)> callback = m_OnSubmit[i];  // may destroy the field
        callback(text);
    }
}

bool InputField::Type(const std::string& utf8) {
    bool typed = false;
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = Utf8::DecodeNext(utf8, i);
        if (cp < 0x20 || cp == 0x7F) continue;  // one line: no control characters
        if (m_Validator && !m_Validator(cp)) continue;
        // With a limit of 5 and four code points stored, typing "ab" appends a, stops at b and
        // returns true.
        if (m_MaxLength > 0 && m_Count >= m_MaxLength) return typed;
        Utf8::Append(m_Text, cp);
        ++m_Count;
        typed = true;
    }
    return typed;
}

void InputField::Update() {
    if (!m_Selected) return;
    Engine* engine = Engine::Current();
    if (!engine) return;
    const Input& input = engine->GetInput();
    const bool submit = input.GetKeyDown(Key::Return);
    if (input.EditsThisFrame().empty() && !submit) return;
    // In the order the player made them: "delete, delete, type" is not "type, delete".
    bool changed = false;
    for (const TextEdit& edit : input.EditsThisFrame()) {
        if (edit.kind == TextEdit::Kind::Insert) {
            // Type stands left of || so that it runs even when changed is already true; the other
            // way round, later inserts of the frame would be lost.
            changed = Type(edit.text) || changed;
        } else if (Utf8::PopBack(m_Text)) {
            --m_Count;
            changed = true;
        }
    }
    Ref<InputField> self(this);
    if (changed) {
        ShowText();
        NotifyChange();
    }
    if (self && submit) Submit();
}

void InputField::LateUpdate() {
    if (!m_Selected) return;
    Engine* engine = Engine::Current();
    if (!engine) return;
    bool began = false;
    for (const Touch& t : engine->GetInput().Touches())
        began = began || t.beganThisFrame;
    if (!began) return;
    if (!m_EventSystem && GetScene()) m_EventSystem = GetScene()->FindComponent<UIEventSystem>();
    const UIEventSystem* events = m_EventSystem.Get();
    if (!events) return;
    const TouchArea* hit = events->LastHit();
    const Node* hitNode = hit ? hit->GetNode() : nullptr;
    if (hitNode && (hitNode == GetNode() || hitNode->IsChildOf(GetNode()))) return;
    SetSelected(false);
}

void InputField::ShowText() {
    std::string shown;
    if (m_Selected) {
        shown.reserve(m_Text.size() + m_Caret.size());
        shown = m_Text;
        shown += m_Caret;
    } else {
        shown = m_Text.empty() ? m_DefaultText : m_Text;
    }
    // Without m_DisplayValid a first empty text would equal the initial m_Display and never reach
    // the target.
    if (m_DisplayValid && shown == m_Display) return;
    m_Display = std::move(shown);
    m_DisplayValid = true;
    Ref<InputField> self(this);
    if (auto* display = dynamic_cast<TextDisplay*>(m_Target.Get())) display->SetDisplayText(m_Display);
    if (self && m_OnDisplayText) {
        std::function<void(const std::string&)> callback = m_OnDisplayText;
        callback(m_Display);
    }
}

void InputField::NotifyChange() {
    Ref<InputField> self(this);
    // Every listener gets this copy, even when an earlier one calls SetText.
    const std::string text = m_Text;
    for (size_t i = 0; self && i < m_OnChange.size(); ++i) {
        std::function<void(const std::string&)> callback = m_OnChange[i];  // may destroy the field
        callback(text);
    }
}

}  // namespace Quillmoth
