// inputfield.h: a single-line text input field, fed by the input method's text.
//
// A click on the field's TouchArea selects it (gives it focus); a touch that goes down anywhere
// else (on no touch area, or on one outside the field's node) deselects it, and so does Return,
// which submits. While selected, each frame applies Input::EditsThisFrame() in order: typed UTF-8
// from the input method is appended (control characters are dropped, the validator may drop any
// code point), each Backspace press or key repeat removes the last code point, and the text never
// grows past MaxLength code points (0: no limit).
// Change callbacks run once per frame in which the text changed; submit callbacks run after the
// field has been deselected, so one may select it again.
// Showing the text: the field computes what to show (the text, followed by the caret while
// selected; the default text when empty and not selected) and hands it, whenever it changes, to
// the target widget when that widget implements TextDisplay, and to the OnDisplayText callback.
// A label class implements TextDisplay (or the caller sets the callback) to show it.
// Select and deselect callbacks let the caller show or hide the on-screen keyboard.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/touch.h"

namespace Quillmoth {

class Widget;

// Something that shows a line of text (implemented by text widgets).
class TextDisplay {
public:
    virtual ~TextDisplay() = default;
    virtual void SetDisplayText(const std::string& utf8) = 0;
};

class InputField : public Component, public TouchHandler {
public:
    const char* ClassName() const override { return "InputField"; }

    const std::string& Text() const { return m_Text; }
    // Sets the text (malformed bytes become U+FFFD, cut to MaxLength); notify runs the callbacks.
    void SetText(std::string utf8, bool notify = true);
    size_t MaxLength() const { return m_MaxLength; }
    void SetMaxLength(size_t codePoints);
    const std::string& DefaultText() const { return m_DefaultText; }
    void SetDefaultText(std::string utf8);
    // Shown after the text while selected ("" : none).
    void SetCaret(std::string utf8);
    // Code points it refuses are not typed (a digits-only field, a name without spaces).
    void SetValidator(std::function<bool(char32_t)> accept) { m_Validator = std::move(accept); }

    // Where the shown text goes (see the top of this file).
    void SetTarget(Widget* widget);
    void SetOnDisplayText(std::function<void(const std::string&)> callback);
    // What is shown right now.
    const std::string& DisplayText() const { return m_Display; }

    void AddOnChange(std::function<void(const std::string&)> callback);
    void AddOnSubmit(std::function<void(const std::string&)> callback);
    void SetOnSelect(std::function<void(bool)> callback) { m_OnSelect = std::move(callback); }

    bool IsSelected() const { return m_Selected; }
    void SetSelected(bool selected);
    // Deselects the field and runs the submit callbacks.
    void Submit();

    // ---- TouchHandler
    void OnClick() override { SetSelected(true); }

protected:
    void Update() override;
    void LateUpdate() override;
    void OnEnable() override { ShowText(); }
    void OnDisable() override { SetSelected(false); }

private:
    bool Type(const std::string& utf8);  // true when something was typed
    void ShowText();
    void NotifyChange();

    std::string m_Text;                                       // UTF-8
    size_t m_Count = 0;                                       // code points in m_Text
    size_t m_MaxLength = 0;                                   // code points; 0: no limit
    std::string m_DefaultText;                                // shown when empty and not selected
    std::string m_Caret;                                      // shown after the text while selected
    std::function<bool(char32_t)> m_Validator;                // accepts typed code points
    Ref<Widget> m_Target;                                     // shows the text when it is a TextDisplay
    std::function<void(const std::string&)> m_OnDisplayText;  // shows the text
    std::string m_Display;                                    // last shown text
    bool m_DisplayValid = false;                              // m_Display was handed to the targets
    std::vector<std::function<void(const std::string&)>> m_OnChange;  // change callbacks
    std::vector<std::function<void(const std::string&)>> m_OnSubmit;  // submit callbacks
    std::function<void(bool)> m_OnSelect;                             // selected or deselected
    Ref<UIEventSystem> m_EventSystem;                                 // where the last touch landed
    bool m_Selected = false;                                          // has focus
};

}  // namespace Quillmoth
