// UIItemPopup.h: the reward popup that shows received items one after another.
//
// Pushed by the mission, choice and mail screens, whose creation callback hands it the queue of
// rewards (UpdateUI(queue)). Each reward is revealed with the popup's animation and the REWARD
// sound; the back key, or the touch that dismisses the popup, plays CONFIRM and shows the next reward,
// or pops the popup after the last. Closing tells the lobby CheckEpisodeReward (an episode reward
// may be waiting behind the items). No queue, or an empty one, pops the popup at once.
// Thread rule: main thread only.
#pragma once

#include <deque>

#include "app/SLayer.h"
#include "data/ItemQtyData.h"

namespace Quillmoth {

class Animation;
class Button;
class Label;
class Sprite;

class UIItemPopup : public SLayer {
public:
    static constexpr int kTEXT_ITEM_QTY = 1586;  // bundle text "{0} x{1}": item name and quantity

    const char* ClassName() const override { return "UIItemPopup"; }
    void BindFields(FieldBinder& b) override;

    // Keeps the queue and shows its first reward; none (or an empty queue) pops the popup.
    void UpdateUI(const std::deque<ItemQtyData>* queue);
    // Shows one reward: its name and quantity, its icon, the reveal and the REWARD sound.
    void UpdateUI(const ItemQtyData& data);
    // The next reward, or the popup pops after the last.
    void OnEscapeEvent() override;
    void DisposeObject() override;

    size_t RemainingCount() const { return m_Queue.size(); }
    Label* ItemLabel() const { return m_LabelOfItem.Get(); }
    Sprite* IconSprite() const { return m_SpriteOfIcon.Get(); }

protected:
    void Awake() override;

private:
    Ref<Label> m_LabelOfTitle;        // the popup's title
    Ref<Label> m_LabelOfItem;         // name and quantity of the reward shown
    Ref<Sprite> m_SpriteOfIcon;       // icon of the reward shown
    Ref<Animation> m_Animation;       // the reveal
    Ref<Button> m_ButtonOfDismiss;    // the full-screen touch that dismisses (routed to OnEscapeEvent)
    std::deque<ItemQtyData> m_Queue;  // rewards still to show
    bool m_IsPopping = false;         // the popup asked to be popped
};

}  // namespace Quillmoth
