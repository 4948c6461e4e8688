/*
 * Runs a pooled message popup through repeated uses. The caller sets text, buttons and callbacks,
 * and Show registers the popup for the back key. A button's close action, the back key or
 * DisposeObject ends the use through EndUse, which resets the popup, returns it and its buttons to
 * their pools and hands back the callbacks still to run. Callbacks run last, when the popup is
 * already free for a new use. A serial number tells one use from the next.
 */
#include "app/UIPopUp.h"

#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/UIPopUpButton.h"
#include "platform/label.h"
#include "platform/layout.h"

namespace Quillmoth {

void UIPopUp::BindFields(FieldBinder& b) {
    b.Field("buttonPrefab", m_ButtonPrefab);
    b.Field("buttonParent", m_ButtonParent);
    b.Field("labelText", m_LabelText);
    b.Field("oneButtonPos", m_OneButtonPos);
    // Read into a copy, so a list of the wrong length cannot replace the default; the left and
    // right setters index entries 0 and 1 unchecked.
    std::vector<Vec3> two = m_TwoButtonPos;
    if (b.Field("twoButtonPos", two)) {
        if (two.size() == 2) {
            m_TwoButtonPos = std::move(two);
        } else {
            b.Warn("twoButtonPos", "wants exactly two positions (left, right); the default is kept");
        }
    }
    b.Field("isOneButtonEdit", m_IsOneButtonEdit);
    b.Field("isTwoButtonEdit", m_IsTwoButtonEdit);
    b.Field("isDontEscapeEvent", m_IsDontEscapeEvent);
}

// ==== message ====================================================================================

void UIPopUp::MainStringText(const std::string& text) {
    if (Label* l = m_LabelText.Get()) l->SetText(text);
}

void UIPopUp::MainLocalText(int localText) {
    MainStringText(OverlaySupport::LocalText(localText));
}

void UIPopUp::MainBundleText(int bundleText) {
    MainStringText(OverlaySupport::BundleText(bundleText));
}

// ==== buttons ====================================================================================

UIPopUpButton* UIPopUp::ButtonCreate() {
    PoolManager* pools = PoolManager::Instance();
    // The first popup to need a button creates the shared pool from its own prefab; later ones
    // find the key and reuse it.
    if (!pools->HasKey<UIPopUpButton>()) pools->Create<UIPopUpButton>(m_ButtonPrefab, 1);
    // Without a wired parent the buttons hang directly under the popup's node.
    Node* parent = m_ButtonParent.Get() ? m_ButtonParent.Get() : GetNode();
    return pools->Pop<UIPopUpButton>(parent);
}

// Binds the action to the current use. Made at serial 4, it does nothing once EndUse has moved the
// serial to 5, so an old button cannot close the popup after it was taken from the pool again.
UIPopUp::Action UIPopUp::MakeCloseAction() {
    Ref<UIPopUp> self(this);
    const int use = m_UseSerial;
    return [self, use] {
        UIPopUp* p = self.Get();
        if (p && p->m_UseSerial == use) p->DisposeObject();
    };
}

void UIPopUp::ButtonSetting(Vec3 pos, const std::string& buttonText, int spriteIndex, Action callback) {
    UIPopUpButton* button = ButtonCreate();
    if (!button) return;  // the button template built nothing (warned by the pool)
    button->UpdateUI(pos, buttonText, spriteIndex, std::move(callback), MakeCloseAction());
    button->Show();
    // Remembered so that EndUse can return the button to its pool.
    m_ButtonList.emplace_back(button);
}

void UIPopUp::ButtonStringSetting(const std::string& text, int spriteIndex, Action callback) {
    // A single button uses its own position; the left and right variants differ only in taking
    // theirs from m_TwoButtonPos.
    ButtonSetting(m_OneButtonPos, text, spriteIndex, std::move(callback));
}
void UIPopUp::ButtonLocalSetting(int localText, int spriteIndex, Action callback) {
    ButtonStringSetting(OverlaySupport::LocalText(localText), spriteIndex, std::move(callback));
}
void UIPopUp::ButtonBundleSetting(int bundleText, int spriteIndex, Action callback) {
    ButtonStringSetting(OverlaySupport::BundleText(bundleText), spriteIndex, std::move(callback));
}

void UIPopUp::LeftButtonStringSetting(const std::string& text, int spriteIndex, Action callback) {
    ButtonSetting(m_TwoButtonPos[0], text, spriteIndex, std::move(callback));
}
void UIPopUp::LeftButtonLocalSetting(int localText, int spriteIndex, Action callback) {
    LeftButtonStringSetting(OverlaySupport::LocalText(localText), spriteIndex, std::move(callback));
}
void UIPopUp::LeftButtonBundleSetting(int bundleText, int spriteIndex, Action callback) {
    LeftButtonStringSetting(OverlaySupport::BundleText(bundleText), spriteIndex, std::move(callback));
}

void UIPopUp::RightButtonStringSetting(const std::string& text, int spriteIndex, Action callback) {
    ButtonSetting(m_TwoButtonPos[1], text, spriteIndex, std::move(callback));
}
void UIPopUp::RightButtonLocalSetting(int localText, int spriteIndex, Action callback) {
    RightButtonStringSetting(OverlaySupport::LocalText(localText), spriteIndex, std::move(callback));
}
void UIPopUp::RightButtonBundleSetting(int bundleText, int spriteIndex, Action callback) {
    RightButtonStringSetting(OverlaySupport::BundleText(bundleText), spriteIndex, std::move(callback));
}

void UIPopUp::ExitEventSetting(Action callback) {
    m_ExitCallback = std::move(callback);
    // The exit callback runs only when this flag is set, and EndUse clears both, so it has to be
    // set anew for each use.
    m_IsExitEvent = true;
}

// ==== layer ======================================================================================

void UIPopUp::Show() {
    GameManager* gm = GameManager::Instance();
    if (!m_IsInUse) gm->AddPopup(this);  // once per use, however often it is shown
    m_IsInUse = true;
    // Runs on every Show, also a repeated one; only the registration above is limited to once per
    // use.
    SLayer::Initialization();
    SLayer::Show();
}

void UIPopUp::OnEscapeEvent() {
    // Ignores the back key when it is disabled for this use, and when the popup is not in use.
    if (m_IsDontEscapeEvent || !m_IsInUse) return;
    // Taken out before EndUse, which clears it. The order on the back key is escape, dispose,
    // exit; a close by button or DisposeObject skips the escape callback.
    Action escape = std::move(m_EscapeCallback);
    m_EscapeCallback = nullptr;
    Closing closing = EndUse();
    if (escape) escape();
    closing.Run();
}

void UIPopUp::DisposeObject() {
    EndUse().Run();
}

void UIPopUp::Closing::Run() {
    // Locals: the callbacks may take this very popup from the pool again.
    Action d = std::move(dispose);
    // Both are moved out before either runs, so neither call depends on the members of this
    // Closing.
    Action e = std::move(exit);
    if (d) d();
    if (e) e();
}

// Ends the current use and returns its dispose and exit callbacks without running them; the caller
// runs them once the popup is reset and pooled.
UIPopUp::Closing UIPopUp::EndUse() {
    // 1. Take this use's callbacks, so nothing below (nor a second close) can run them twice.
    Closing closing;
    closing.dispose = std::move(m_DisposeCallback);
    m_DisposeCallback = nullptr;
    // Without the flag the exit callback is dropped unrun by the next line.
    if (m_IsExitEvent) closing.exit = std::move(m_ExitCallback);
    m_ExitCallback = nullptr;
    m_IsExitEvent = false;
    // 2. Reset the flags of this use and end it: close actions made for it do nothing from now on.
    m_IsDontEscapeEvent = false;
    m_EscapeCallback = nullptr;
    m_IsInUse = false;
    // Invalidates the close actions handed out in this use, which compare their captured serial
    // with this one.
    ++m_UseSerial;
    // 3. Leave the back-key queue (this popup's own entry).
    if (GameManager::HasInstance()) GameManager::Instance()->RemovePopup(this);
    // 4. Return the buttons (the list is emptied first, so a button's disposal cannot come back here).
    std::vector<Ref<UIPopUpButton>> buttons;
    // The swap leaves m_ButtonList empty for the next use while the loop works on the local list.
    buttons.swap(m_ButtonList);
    for (const Ref<UIPopUpButton>& b : buttons) {
        if (UIPopUpButton* button = b.Get()) button->DisposeObject();
    }
    // 5. Back into the pool, hidden (hidden too when it was made outside a pool).
    SObject::Hide();
    PoolManager::Instance()->Push<UIPopUp>(this);
    // Comes last, when this popup is hidden and out of the back-key queue, so the check sees the
    // state after closing.
    if (GameManager::HasInstance()) GameManager::Instance()->CheckTopLayer();
    return closing;
}

}  // namespace Quillmoth
