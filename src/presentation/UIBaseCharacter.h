// UIBaseCharacter.h: the character layer: the characters of one story step, one pooled slot each.
//
// UpdateUI(list, nameCode, endCallback):
//  1. keeps the end callback;
//  2. an empty list hides the layer (which gives every slot back), and the callback runs before
//     UpdateUI returns;
//  3. otherwise the layer directs: the slots of the previous step go back to the pool, the layer
//     shows, and every record gets a slot from the pool under the layer's node, in record order, with
//     the draw depth of the layer's panel plus its 1-based place;
//  4. a completion check runs every frame (the first time at once): when no slot's effect is still
//     running, the direction ends and the callback runs. A step whose characters have no effect
//     therefore ends inside UpdateUI.
// FinishDirection ends every slot's effect at once in its end state, then the direction. The
// direction state is cleared before the callback runs: the callback may start the next step at once.
// nameCode (the speaker of the step) is accepted and not drawn from.
//
// Slots come from the pool of UIBaseCharacterSlot built from m_PathOfCharacterPrefab, one
// instance, when the layer is initialised (or on first use). Giving slots back asks the engine to
// release the pictures nothing shows any more at the end of the frame.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "presentation/UIBaseCharacterSlot.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseCharacter : public UIBaseVNLayer {
public:
    const char* ClassName() const override { return "UIBaseCharacter"; }
    void BindFields(FieldBinder& b) override;

    // Gives every slot back, then the layer's own disposal.
    void DisposeObject() override;
    // Hides the layer and gives every slot back.
    void Hide() override;
    // The story-layer initialisation, then the slot pool (unless one exists).
    void Initialization() override;
    void FinishDirection() override;
    // An empty list hides the layer and ends at once (see the top of this file).
    virtual void UpdateUI(std::vector<VNCharacterData>& list, int nameCode,
                          std::function<void()> endCallback);
    // Gives every slot of the current step back to the pool and asks for unused pictures to go.
    void DisposeCharacterSlot();

    // The slots of the current step, in record order.
    const std::vector<Ref<UIBaseCharacterSlot>>& Slots() const { return m_List; }

protected:
    // Builds the slot pool once.
    void CreateSlotPool();
    // Slots whose effect still runs.
    int CountInProgress() const;
    // The completion check: ends the direction in the first frame in which no slot is in progress.
    Task CheckProgress();

    Ref<Panel> m_PanelOfCharacter;                 // parent panel of the slots
    std::string m_PathOfCharacterPrefab;           // template the slot pool is made from
    std::vector<Ref<UIBaseCharacterSlot>> m_List;  // slots of the current step, in record order
};

}  // namespace Quillmoth
