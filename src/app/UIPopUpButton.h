// UIPopUpButton.h: one button of the common message popup, and its styles.
//
// A button is taken from its own pool by the popup (UIPopUp::ButtonCreate), placed and captioned by
// UpdateUI, and styled by a style index into its list of UIPopUpSpriteButtonData (set in the layout:
// 0 cancel, 1 confirm): the background sprite, the caption's x offset, colour and effect colour.
//
// Touching it closes the popup first and then runs the caller's action: the popup, its buttons and
// their actions are back in their pools before the action runs, so the action may open a new popup
// (even on the same pooled instance) or close one without being undone by this touch's cleanup.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/SLayer.h"

namespace Quillmoth {

class Button;
class Label;
class Sprite;

// One button style.
struct UIPopUpSpriteButtonData {
    bool m_IsSpriteMode = true;           // the style uses a sprite (not read at run time)
    std::string m_ButtonSpriteData;       // the sprite as the layout editor saw it (not read at run time)
    std::string m_ButtonSpriteName;       // background sprite name of the style
    int m_SpriteIndex = 0;                // editor index (the style is chosen by its place in the list)
    std::string m_Explain;                // editor note
    float m_PosX = 0.0f;                  // caption x offset, design units
    Color m_FontColor;                    // caption colour
    Color m_FontEffectColor{0, 0, 0, 1};  // caption outline or shadow colour
    static void Bind(FieldBinder& b, UIPopUpSpriteButtonData& d);
};

class UIPopUpButton : public SLayer {
public:
    // Where a button pool is built from when a button is returned and no pool exists.
    static constexpr const char* kPREFAB_PATH = "Prefabs/UI/Popup/UIPopUpButton";

    const char* ClassName() const override { return "UIPopUpButton"; }
    void BindFields(FieldBinder& b) override;

    // Places and captions the button, keeps the caller's action and the popup's close action, and
    // applies the style at `spriteIndex` (caption at the origin when the button has no styles).
    void UpdateUI(Vec3 pos, const std::string& buttonText, int spriteIndex, std::function<void()> callback,
                  std::function<void()> popUpExit);
    // Bound to the touch target: closes the popup, then runs the caller's action.
    void OnTouchButton();
    // Forgets both actions and returns the button to its pool.
    void DisposeObject() override;

    Label* CaptionLabel() const { return m_ButtonLabelText.Get(); }
    Sprite* BackgroundSprite() const { return m_ButtonSprite.Get(); }
    Button* TouchTarget() const { return m_Button.Get(); }

protected:
    void Awake() override;

private:
    Ref<Button> m_Button;                                     // the touch target
    Ref<Label> m_ButtonLabelText;                             // caption
    Ref<Sprite> m_ButtonSprite;                               // background
    std::function<void()> m_PopUpExit;                        // closes the owning popup
    std::function<void()> m_Callback;                         // the caller's action
    std::vector<UIPopUpSpriteButtonData> m_ButtonSpriteList;  // styles, by style index
};

}  // namespace Quillmoth
