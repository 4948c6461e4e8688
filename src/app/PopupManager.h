// PopupManager.h: the ready-made message popups: yes/no and confirm.
//
// Each operation takes a UIPopUp from the pool, sets the message (a string, or a text code of the
// local or the bundle table), adds the buttons and shows the popup at once:
//   yes/no:  left the cancel button (style kCANCEL_BUTTON), right the confirm button (style
//            kCONFIRM_BUTTON); the back key acts like the cancel button (unless isDontEscapeEvent);
//   confirm: one centred confirm button; the back key (unless isDontEscapeEvent) closes the popup
//            without a sound or a callback.
// The confirm action plays the CONFIRM sound and then calls confirmCallback; the cancel action plays
// CANCEL and then calls cancelCallback. Both run after the popup has closed (see UIPopUp.h), so
// either may open the next popup.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/SingletonObject.h"

namespace Quillmoth {

class UIPopUp;

class PopupManager : public SingletonObject<PopupManager> {
public:
    using Action = std::function<void()>;

    static constexpr int kCANCEL_BUTTON = 0;    // style index of a cancel button
    static constexpr int kCONFIRM_BUTTON = 1;   // style index of a confirm button
    static constexpr int kTEXT_CANCEL = 999;    // local text code of the cancel caption
    static constexpr int kTEXT_CONFIRM = 1000;  // local text code of the confirm caption

    void ShowYesNo(int textCode, bool isBundle, Action confirmCallback, Action cancelCallback,
                   bool isDontEscapeEvent = false);
    void ShowYesNo(const std::string& text, Action confirmCallback, Action cancelCallback,
                   bool isDontEscapeEvent = false);
    void ShowYesNo(int localTextCode, int localConfirmTextCode, int localCancelTextCode,
                   Action confirmCallback, Action cancelCallback, bool isDontEscapeEvent = false);
    void ShowConfirm(int textCode, bool isBundle, Action confirmCallback, bool isDontEscapeEvent = false);
    void ShowConfirm(const std::string& text, Action confirmCallback, bool isDontEscapeEvent = false);

private:
    // A popup from the pool with its message set; none (with a warning) when there is no popup pool.
    UIPopUp* Take(const std::string& text);
    void FinishYesNo(UIPopUp* popup, int confirmText, int cancelText, Action confirmCallback,
                     Action cancelCallback, bool isDontEscapeEvent);
    static Action ConfirmAction(Action confirmCallback);
    static Action CancelAction(Action cancelCallback);
};

}  // namespace Quillmoth
