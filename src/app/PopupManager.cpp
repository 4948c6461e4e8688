/*
 * Turns a message and callbacks into a configured popup. Each public call resolves its text, takes
 * a pooled popup through Take, wires the buttons and shows it last. The yes/no forms share
 * FinishYesNo, while ShowConfirm wires its single button itself. Callbacks are wrapped by
 * ConfirmAction or CancelAction, which add the sound, so callers pass only their own work.
 */
#include "app/PopupManager.h"

#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/UIPopUp.h"
#include "platform/SDebug.h"

namespace Quillmoth {

PopupManager::Action PopupManager::ConfirmAction(Action confirmCallback) {
    // The callback is moved into the closure, which outlives this call. It may be empty, and the
    // button then only plays its sound.
    return [confirmCallback = std::move(confirmCallback)] {
        OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
        if (confirmCallback) confirmCallback();
    };
}

PopupManager::Action PopupManager::CancelAction(Action cancelCallback) {
    return [cancelCallback = std::move(cancelCallback)] {
        OverlaySupport::PlaySound(OverlaySupport::kSFX::CANCEL);
        if (cancelCallback) cancelCallback();
    };
}

UIPopUp* PopupManager::Take(const std::string& text) {
    // Popped without a parent, so the popup goes under the pool manager's default parent.
    UIPopUp* popup = PoolManager::Instance()->Pop<UIPopUp>();
    if (!popup) {
        SDebug::LogWarning("PopupManager: no popup pool (or its template builds no UIPopUp); the message \"" +
                           text + "\" is not shown");
        return nullptr;
    }
    // Pooled popups are reused, so the message is set on every take.
    popup->MainStringText(text);
    return popup;
}

void PopupManager::FinishYesNo(UIPopUp* popup, int confirmText, int cancelText, Action confirmCallback,
                               Action cancelCallback, bool isDontEscapeEvent) {
    Action cancel = CancelAction(std::move(cancelCallback));
    // `cancel` is passed without a move because the back key needs it again below. Button and back
    // key thus hold separate copies of the closure, including anything the caller's callback
    // captured by value.
    popup->LeftButtonLocalSetting(cancelText, kCANCEL_BUTTON, cancel);
    popup->RightButtonLocalSetting(confirmText, kCONFIRM_BUTTON, ConfirmAction(std::move(confirmCallback)));
    popup->EscapeEventSetting(std::move(cancel));  // the back key acts like the cancel button
    popup->DontEscapeEvent(isDontEscapeEvent);
    // Shown only after the buttons and the back key are set, since a popup comes out of the pool
    // hidden.
    popup->Show();
}

void PopupManager::ShowYesNo(int textCode, bool isBundle, Action confirmCallback, Action cancelCallback,
                             bool isDontEscapeEvent) {
    // `isBundle` chooses the table for the message only; the captions stay the local codes 1000
    // and 999.
    ShowYesNo(OverlaySupport::Text(textCode, isBundle), std::move(confirmCallback), std::move(cancelCallback),
              isDontEscapeEvent);
}

void PopupManager::ShowYesNo(const std::string& text, Action confirmCallback, Action cancelCallback,
                             bool isDontEscapeEvent) {
    UIPopUp* popup = Take(text);
    // Without a popup neither callback runs, so the caller gets no answer at all.
    if (!popup) return;
    FinishYesNo(popup, kTEXT_CONFIRM, kTEXT_CANCEL, std::move(confirmCallback), std::move(cancelCallback),
                isDontEscapeEvent);
}

void PopupManager::ShowYesNo(int localTextCode, int localConfirmTextCode, int localCancelTextCode,
                             Action confirmCallback, Action cancelCallback, bool isDontEscapeEvent) {
    // Unlike the form with `isBundle`, this one reads the message from the local table and lets
    // the caller choose both captions.
    UIPopUp* popup = Take(OverlaySupport::LocalText(localTextCode));
    if (!popup) return;
    FinishYesNo(popup, localConfirmTextCode, localCancelTextCode, std::move(confirmCallback),
                std::move(cancelCallback), isDontEscapeEvent);
}

void PopupManager::ShowConfirm(int textCode, bool isBundle, Action confirmCallback, bool isDontEscapeEvent) {
    ShowConfirm(OverlaySupport::Text(textCode, isBundle), std::move(confirmCallback), isDontEscapeEvent);
}

void PopupManager::ShowConfirm(const std::string& text, Action confirmCallback, bool isDontEscapeEvent) {
    UIPopUp* popup = Take(text);
    if (!popup) return;
    // The caption is fixed to local code 1000; only the message and the callback vary.
    popup->ButtonLocalSetting(kTEXT_CONFIRM, kCONFIRM_BUTTON, ConfirmAction(std::move(confirmCallback)));
    popup->DontEscapeEvent(isDontEscapeEvent);  // no escape callback: the back key only closes
    popup->Show();
}

}  // namespace Quillmoth
