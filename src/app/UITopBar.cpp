/*
 * Keeps three counter labels in step with the owned quantities and sends touches on to the shop or
 * the settings. The bar stores no quantities: the number in a label is the previous value that
 * UpdateLabel compares with the current one. Initialization therefore fills the labels first,
 * without fly-ups, and later calls to Notify find numbers to compare against. Awake connects the
 * buttons to the OnTouch methods.
 */
#include "app/UITopBar.h"

#include <charconv>
#include <string>

#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "app/UIAssetDirection.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/layout.h"

namespace Quillmoth {

namespace {

// The whole text as a whole number (an optional minus sign and digits), or false.
bool ParseWhole(const std::string& text, int64_t& out) {
    // from_chars accepts no leading space or plus sign and stops at the first character that does
    // not fit, so the end check turns down "1,234" after reading 1. Empty text and numbers beyond
    // 64 bits fail too. On false, out may hold such a partial number, so use it only after true.
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last && first != last;
}

}  // namespace

void UITopBar::BindFields(FieldBinder& b) {
    b.Field("labelOfTicket", m_LabelOfTicket);
    b.Field("labelOfHint", m_LabelOfHint);
    b.Field("labelOfCash", m_LabelOfCash);
    b.Field("buttonOfTicket", m_ButtonOfTicket);
    b.Field("buttonOfHint", m_ButtonOfHint);
    b.Field("buttonOfCash", m_ButtonOfCash);
    b.Field("buttonOfSetting", m_ButtonOfSetting);
}

void UITopBar::Awake() {
    Ref<UITopBar> self(this);
    // The wire lambda borrows self by reference because it runs only inside Awake, while each
    // click handler keeps its own copy. A button absent from the layout is skipped.
    auto wire = [&self](const Ref<Button>& button, void (UITopBar::*touch)()) {
        if (Button* b = button.Get()) {
            b->AddOnClick([self, touch] {
                if (UITopBar* bar = self.Get()) (bar->*touch)();
            });
        }
    };
    wire(m_ButtonOfTicket, &UITopBar::OnTouchTicket);
    wire(m_ButtonOfHint, &UITopBar::OnTouchHint);
    wire(m_ButtonOfCash, &UITopBar::OnTouchCash);
    wire(m_ButtonOfSetting, &UITopBar::OnTouchSetting);
}

void UITopBar::Initialization() {
    SLayer::Initialization();
    // Set after the base initialisation, so these values stand whatever the base does with them.
    IsEscapeEvent = false;
    IsTopCheckable = false;
    UpdateAssets(false);
}

Label* UITopBar::LabelOf(int itemCode) const {
    switch (itemCode) {
        case kITEM_TICKET:
            return m_LabelOfTicket.Get();
        case kITEM_HINT:
            return m_LabelOfHint.Get();
        case kITEM_CASH:
            return m_LabelOfCash.Get();
        default:
            // Callers must expect null, both for an unknown code and for a label the layout does
            // not provide.
            return nullptr;
    }
}

void UITopBar::UpdateAssets(bool isShowDirection) {
    // The direct writes below replace the text without comparing, so they show no fly-up even when
    // a number changes.
    if (isShowDirection) {
        UpdateLabel(m_LabelOfHint.Get(), kITEM_HINT);
        UpdateLabel(m_LabelOfTicket.Get(), kITEM_TICKET);
        UpdateLabel(m_LabelOfCash.Get(), kITEM_CASH);
        return;
    }
    for (int code : {kITEM_TICKET, kITEM_HINT, kITEM_CASH}) {
        if (Label* l = LabelOf(code)) l->SetText(std::to_string(OverlaySupport::GetItemQty(code)));
    }
}

void UITopBar::UpdateLabel(Label* label, int itemCode) {
    if (!label) return;
    const int64_t qty = OverlaySupport::GetItemQty(itemCode);
    int64_t shown = 0;
    if (ParseWhole(label->Text(), shown)) {
        // A repeated notification ends here, because the first one already wrote the new number.
        if (shown == qty) return;
        if (UIAssetDirection* flyUp = PoolManager::Instance()->Pop<UIAssetDirection>(label->GetNode())) {
            // The difference is signed: a label at 50 with 35 owned gives -15, and one at 120 with
            // 150 owned gives 30.
            flyUp->UpdateUI(itemCode, static_cast<int>(qty - shown));
        }
    }
    // Written even when the pool yields no fly-up or the old text was not a number, so the next
    // change has a number to compare with.
    label->SetText(std::to_string(qty));
}

void UITopBar::Notify(Enum value) {
    auto notify = ParseMessage<kNOTIFY>(value, "UITopBar");
    // A value that does not parse as one of the bar's own notifications is dropped without
    // touching the labels.
    if (!notify) return;
    switch (*notify) {
        case kNOTIFY::UpdateAssets:
            UpdateAssets(true);
            break;
        case kNOTIFY::UpdateHint:
            UpdateLabel(m_LabelOfHint.Get(), kITEM_HINT);
            break;
        case kNOTIFY::UpdateTicket:
            UpdateLabel(m_LabelOfTicket.Get(), kITEM_TICKET);
            break;
        case kNOTIFY::UpdateCash:
            UpdateLabel(m_LabelOfCash.Get(), kITEM_CASH);
            break;
    }
}

void UITopBar::OnTouchTicket() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    GoShop(OverlaySupport::kSHOP_NOTIFY::ShowPackage);
}

void UITopBar::OnTouchHint() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    GoShop(OverlaySupport::kSHOP_NOTIFY::ShowPackage);
}

void UITopBar::OnTouchCash() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    GoShop(OverlaySupport::kSHOP_NOTIFY::ShowPackage);
}

void UITopBar::OnTouchSetting() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    OverlaySupport::OpenSetting();
}

void UITopBar::GoShop(Enum noti) {
    // The notification passes through unchanged; it comes from the shop's set, not from the
    // kNOTIFY values that Notify handles.
    OverlaySupport::OpenShop(noti);
}

}  // namespace Quillmoth
