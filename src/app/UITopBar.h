// UITopBar.h: the counter bar at the top of the lobby screens: tickets, hints and gems, and the
// settings button.
//
// Initialization writes the owned quantities into the three labels. A change is shown with a fly-up
// (UIAssetDirection) under the counter's label: UpdateLabel compares the label's number with the
// owned quantity, shows the difference when they differ and writes the new number; a label that does
// not hold a number is simply overwritten. The user data model notifies UpdateCash, UpdateHint or
// UpdateTicket whenever it applies a change of gems, hints or tickets; UpdateAssets refreshes all
// three. Touching a counter opens the shop on its packages; the settings button opens the settings.
// The bar takes no back key and is never the top layer.
// Thread rule: main thread only.
#pragma once

#include <cstdint>

#include "app/SLayer.h"

namespace Quillmoth {

class Button;
class Label;

class UITopBar : public SLayer {
public:
    QM_NESTED_ENUM(kNOTIFY, UpdateAssets = 0, UpdateHint = 1, UpdateTicket = 2, UpdateCash = 3)
    static constexpr int kITEM_CASH = 200;    // gems (the cash label)
    static constexpr int kITEM_HINT = 201;    // hints
    static constexpr int kITEM_TICKET = 211;  // tickets

    const char* ClassName() const override { return "UITopBar"; }
    void BindFields(FieldBinder& b) override;

    void Initialization() override;
    void Notify(Enum value) override;
    // Without direction: writes the three quantities. With direction: UpdateLabel for hints,
    // tickets and gems, in that order.
    void UpdateAssets(bool isShowDirection);
    // Shows a fly-up of the change (when the label held a different number) and writes the quantity.
    void UpdateLabel(Label* label, int itemCode);

    void OnTouchTicket();
    void OnTouchHint();
    void OnTouchCash();
    void OnTouchSetting();
    // Pushes the shop and notifies it with `noti` (a member of the shop's own kNOTIFY by name).
    void GoShop(Enum noti);

    Label* LabelOf(int itemCode) const;

protected:
    void Awake() override;

private:
    Ref<Label> m_LabelOfTicket;     // tickets owned
    Ref<Label> m_LabelOfHint;       // hints owned
    Ref<Label> m_LabelOfCash;       // gems owned
    Ref<Button> m_ButtonOfTicket;   // touch on the ticket counter
    Ref<Button> m_ButtonOfHint;     // touch on the hint counter
    Ref<Button> m_ButtonOfCash;     // touch on the gem counter
    Ref<Button> m_ButtonOfSetting;  // the settings button
};

}  // namespace Quillmoth
