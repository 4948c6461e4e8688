// UIBaseSelect.h: the base of the choice layer: one pooled button per option of a choice.
//
// Showing a choice (UpdateUI): the direction is marked running (it stays running while the layer is
// shown, so the script player's automatic step waits for the choice); option i (0-based, in table
// order) gets a button from the pool under the layer, placed at
// (kSTART_POSITION_X + kCELL_WIDTH * i, kSTART_POSITION_Y - kCELL_HEIGHT * i, 0); then the time
// limit (ShowTimeLimit) and the layer is shown. Buttons still out from an earlier choice are
// released first. Hiding releases the buttons (each back to its pool), then hides the layer.
// The four placement values default to the constructor values and may be overridden by the layout.
// Layout fields: selectPrefab (the button template path), startPositionX, startPositionY, cellWidth,
// cellHeight.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "presentation/UIBaseVNLayer.h"
#include "story/UIBaseSelectSlot.h"

namespace Quillmoth {

class UIBaseSelect : public UIBaseVNLayer {
public:
    UIBaseSelect()
        : kSTART_POSITION_X(30.0f), kSTART_POSITION_Y(-100.0f), kCELL_WIDTH(70.0f), kCELL_HEIGHT(80.0f) {}
    const char* ClassName() const override { return "UIBaseSelect"; }
    void BindFields(FieldBinder& b) override;

    // The layer initialisation, then the button pool (3 buttons) from m_SelectPrefab.
    void Initialization() override;
    // Releases the buttons, then hides the layer.
    void Hide() override;
    // Releases the buttons (and runs the layer's dispose callback).
    void DisposeObject() override;
    // A choice has nothing to complete early.
    void FinishDirection() override {}
    // The time limit of a choice, in seconds (0: none); the base shows none.
    virtual void ShowTimeLimit(float /*timeLimit*/) {}
    // Shows the options of one choice; the layer later calls the player's MoveToSelect.
    virtual void UpdateUI(const std::vector<VNSelectData>& list, float timeLimit);

    // The buttons shown, in option order (released buttons are not listed).
    std::vector<UIBaseSelectSlot*> Buttons() const;

    float kSTART_POSITION_X;  // game units: the first button's x
    float kSTART_POSITION_Y;  // game units: the first button's y
    float kCELL_WIDTH;        // game units added to x per option
    float kCELL_HEIGHT;       // game units taken from y per option

protected:
    // Returns every button shown to its pool.
    void ReleaseButtons();

    std::string m_SelectPrefab;                 // the option button template
    std::vector<Ref<UIBaseSelectSlot>> m_List;  // the buttons shown, in option order
};

}  // namespace Quillmoth
