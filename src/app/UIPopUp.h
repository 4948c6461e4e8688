// UIPopUp.h: the common message popup: a message and one or two buttons.
//
// A popup is pooled: a screen (or PopupManager) takes one from the pool, sets the message, adds its
// buttons at the one-button or two-button positions of the layout, installs its callbacks and calls
// Show(). Show registers it with the back-key popup queue of GameManager; the back key then reaches
// OnEscapeEvent, which is ignored while the don't-escape flag is set, and otherwise runs the escape
// callback (once) and closes the popup.
//
// Closing (DisposeObject) ends the use completely before anything else is called: the popup leaves
// the back-key queue, its buttons return to their pool, every per-use setting (buttons, callbacks,
// don't-escape and exit flags) is reset and the popup returns to its own pool. Only then do the
// callbacks of that use run, in this order: the escape callback (when closed by the back key), the
// dispose callback, the exit callback. A callback may therefore open a new popup, which may be this
// same pooled instance, or close another one, and nothing of the old use touches the new one.
// Closing it a second time (a stale close action, a stray call) changes nothing more.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/SLayer.h"

namespace Quillmoth {

class Label;
class UIPopUpButton;

class UIPopUp : public SLayer {
public:
    using Action = std::function<void()>;

    const char* ClassName() const override { return "UIPopUp"; }
    void BindFields(FieldBinder& b) override;

    // ---- message
    void MainStringText(const std::string& text);
    void MainLocalText(int localText);
    void MainBundleText(int bundleText);

    // ---- buttons
    // Adds a button at `pos` with a caption, a style and the caller's action.
    void ButtonSetting(Vec3 pos, const std::string& buttonText, int spriteIndex, Action callback);
    // One centred button.
    void ButtonStringSetting(const std::string& text, int spriteIndex, Action callback);
    void ButtonLocalSetting(int localText, int spriteIndex, Action callback);
    void ButtonBundleSetting(int bundleText, int spriteIndex, Action callback);
    // The left one of two buttons.
    void LeftButtonStringSetting(const std::string& text, int spriteIndex, Action callback);
    void LeftButtonLocalSetting(int localText, int spriteIndex, Action callback);
    void LeftButtonBundleSetting(int bundleText, int spriteIndex, Action callback);
    // The right one of two buttons.
    void RightButtonStringSetting(const std::string& text, int spriteIndex, Action callback);
    void RightButtonLocalSetting(int localText, int spriteIndex, Action callback);
    void RightButtonBundleSetting(int bundleText, int spriteIndex, Action callback);
    // A button from the button pool (built from the layout's button template when there is none),
    // under the button parent.
    UIPopUpButton* ButtonCreate();

    // ---- callbacks and flags of this use
    void EscapeEventSetting(Action callback) { m_EscapeCallback = std::move(callback); }
    void DisposeEventSetting(Action callback) { m_DisposeCallback = std::move(callback); }
    void ExitEventSetting(Action callback);
    void DontEscapeEvent(bool isDontEscape) { m_IsDontEscapeEvent = isDontEscape; }

    // ---- layer
    // Registers with the back-key queue, runs the layer initialisation and shows the popup.
    void Show() override;
    void OnEscapeEvent() override;
    void DisposeObject() override;

    bool IsInUse() const { return m_IsInUse; }
    Label* MessageLabel() const { return m_LabelText.Get(); }
    const std::vector<Ref<UIPopUpButton>>& Buttons() const { return m_ButtonList; }

    bool m_IsDontEscapeEvent = false;  // the back key does not close the popup (reset when it closes)

private:
    // The callbacks of a use that has ended, run after the popup is back in its pool.
    struct Closing {
        Action dispose;  // the dispose callback
        Action exit;     // the exit callback, when one was set through ExitEventSetting
        void Run();
    };
    // Ends the current use (queue, buttons, flags, pool) and hands back its closing callbacks.
    Closing EndUse();
    // The button's close action: closes this popup while it is still in the use it was made for.
    Action MakeCloseAction();

    std::string m_ButtonPrefab = "Prefabs/UI/Popup/UIPopUpButton";  // button template, for a first pool
    Ref<Node> m_ButtonParent;         // where buttons go; the popup's own node when empty
    Ref<Label> m_LabelText;           // the message
    Vec3 m_OneButtonPos{0, -110, 0};  // the single button, local position
    std::vector<Vec3> m_TwoButtonPos{{-125, -110, 0}, {125, -110, 0}};  // [0] left, [1] right
    std::vector<Ref<UIPopUpButton>> m_ButtonList;  // buttons of this use, in the order added
    bool m_IsOneButtonEdit = false;                // layout editing aid (not read at run time)
    bool m_IsTwoButtonEdit = false;                // layout editing aid (not read at run time)
    bool m_IsExitEvent = false;                    // an exit callback was set for this use
    Action m_ExitCallback;                         // runs after the popup is back in its pool
    Action m_EscapeCallback;                       // runs when the back key closes the popup
    bool m_IsInUse = false;                        // shown and not yet closed
    int m_UseSerial = 0;                           // grows with every close; ties close actions to a use
};

}  // namespace Quillmoth
