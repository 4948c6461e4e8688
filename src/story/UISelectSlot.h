// UISelectSlot.h: the option button of the game's choices.
//
// State of an option (GetState, checked in this order): Purchased when the player bought it in an
// earlier play; NeedAd when the option is opened by an advertisement (even when it also has a
// price); Normal when it has no price (PAY 0 and 0); NeedPurchase when the price is not an object
// item; PurcaseObject when it is an object the player owns; NeedObject when the player does not.
// Unknown is never returned. The answers about the player come from SelectSupport.
//
// State display (UpdateState): the hint, advertisement, price, paid and object marks are hidden,
// then: Purchased shows the paid mark; NeedPurchase the price mark (gems: "episode_jem" on
// "select_jem"; tickets: "episode_ticket" on "select_hint"; any other item its item icon on the
// template's own background) with the amount; NeedAd the advertisement mark; NeedObject and
// PurcaseObject the object mark with the item's icon at its pixel size, then fitted into a square of
// kSPRITE_OF_OBJECT_FIXED_RATIO x its larger side, the state sprite off (NeedObject) or on
// (PurcaseObject) and the state label (content texts 1021 and 1020). The gem and ticket sprites are
// names of the icon's own template atlas, which is given back after an item icon changed it.
//
// A tap (OnTouch): a special-selector button runs its own callback after the touch sound. Otherwise
// by state: NeedPurchase buys the option (route BuySelect), then goes on; NeedObject opens the object
// popup (route ObjectPopup) and refreshes the display when it closes; NeedAd shows an advertisement
// (route RewardedAd) and enters the branch when it grants the reward; Normal, Purchased and
// PurcaseObject (the object is owned: nothing is spent) go on. Going on: an option with rewards asks
// for them (route RewardSelect), then enters the branch; one without enters at once. A path whose
// route is missing is refused (SelectSupport::Refuse) before any touch sound and leaves the choice
// on screen; a taken path plays kSFX::PURCHASE when the option names a pay item, else kSFX::CHOICE.
// A continuation that arrives after the button was released or given another option does nothing.
//
// Entering the branch (MoveToSelect): the option's SELECT_INDEX and BUTTON_INDEX are read first,
// because hiding the choice releases this button and forgets its option; then the option is added
// to the story manager's taken options (not in a replay), the choice layer is hidden and the
// player's MoveToSelect(current index, BUTTON_INDEX + 1) enters the branch.
// Layout fields beyond the base's: rootOfPaid, rootOfHint, rootOfAd, rootOfObject (nodes),
// spriteOfObject, spriteOfObjectState, spriteOfPayBG (sprites), labelOfObjectState (label), button
// (the Button whose click is OnTouch).
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/button.h"
#include "story/SelectSupport.h"
#include "story/UIBaseSelectSlot.h"

namespace Quillmoth {

class UISelectSlot : public UIBaseSelectSlot {
public:
    QM_NESTED_ENUM(kSTATE, Unknown = 0, Normal = 1, Purchased = 2, NeedPurchase = 3, NeedAd = 4,
                   NeedObject = 5, PurcaseObject = 6)
    static constexpr int kGEM_ITEM_CODE = 200;          // the gem item
    static constexpr int kTICKET_ITEM_CODE = 211;       // the ticket item
    static constexpr int kTEXT_NEED_OBJECT = 1021;      // content text: the object is not owned
    static constexpr int kTEXT_PURCHASE_OBJECT = 1020;  // content text: the owned object opens it

    UISelectSlot()
        : kSPRITE_OF_OBJECT_FIXED_RATIO(0.84f),
          kPAY_GEM_NAME("episode_jem"),
          kPAY_GEM_BG_NAME("select_jem"),
          kPAY_TICKET_NAME("episode_ticket"),
          kPAY_TICKET_BG_NAME("select_hint") {}
    const char* ClassName() const override { return "UISelectSlot"; }
    void BindFields(FieldBinder& b) override;

    // The state of an option, by the rule above.
    static kSTATE GetState(const VNSelectData& data);
    kSTATE GetState() const { return GetState(m_Data); }

    // Keeps the option, shows the button, its state display and its text (the caption record's line
    // in the current language).
    void UpdateUI(const VNSelectData& data) override;
    void UpdateState();
    void OnTouch() override;
    // Shows the hint mark (the option with the best reward).
    void ShowHintMark();
    // The callback of a special-selector button (none: an option of a choice).
    void SetSpecialTouchCallback(std::function<void()> callback) {
        m_SpecialTouchCallback = std::move(callback);
    }
    void DisposeObject() override;

    const float kSPRITE_OF_OBJECT_FIXED_RATIO;  // the object icon fits in this share of its larger side
    const std::string kPAY_GEM_NAME;            // price icon for gems
    const std::string kPAY_GEM_BG_NAME;         // price background for gems
    const std::string kPAY_TICKET_NAME;         // price icon for tickets
    const std::string kPAY_TICKET_BG_NAME;      // price background for tickets

protected:
    void Awake() override;

private:
    void ContinueToSelect();
    void MoveToSelect();
    // Plays the touch sound of a taken path.
    void PlayTouchSound() const;
    // Connects the button and keeps the template values (once).
    void Wire();
    // The route this tap needs in the option's state (none: the option goes on at once).
    std::optional<SelectSupport::kROUTE> RouteOf(kSTATE state) const;
    // Sends the option along a route; `next` runs on success while this button still shows it.
    void Send(SelectSupport::kROUTE route, void (UISelectSlot::*next)());
    void ShowObject(bool owned);
    static void SetActive(const Ref<Node>& node, bool active);

    Ref<Node> m_RootOfPaid;                        // the paid mark
    Ref<Node> m_RootOfHint;                        // the hint mark
    Ref<Node> m_RootOfAd;                          // the advertisement mark
    Ref<Node> m_RootOfObject;                      // the object mark
    Ref<Sprite> m_SpriteOfObject;                  // the object's item icon
    Ref<Sprite> m_SpriteOfObjectState;             // lit when the object is owned
    Ref<Label> m_LabelOfObjectState;               // what the object does for the option
    Ref<Sprite> m_SpriteOfPayBG;                   // the price background
    Ref<Button> m_Button;                          // the button whose click is OnTouch
    std::function<void()> m_SpecialTouchCallback;  // a special-selector button's own action

    AtlasPtr m_PayIconAtlas;  // the price icon's template atlas (gem and ticket names)
    std::string m_PayBGName;  // the price background's template sprite
    bool m_IsWired = false;   // Wire ran
};

}  // namespace Quillmoth
