// UILogSlot.h: one line of the story log: the speaker's face in its frame, the name, the line in
// its speech box, and a touch box that gives the slot its height (and lets a drag on it scroll).
//
// Placement by NAME_CODE (the speaker's name text code):
//   2 or more (another character): frame at kLEFT_FACE_POSITION, line at kLEFT_SCRIPT_POSITION with
//            its top-left pivot: the line reads from the face rightwards;
//   1 (the player) and 0 (narration): the line is placed by its top-right corner at
//            kRIGHT_SCRIPT_POSITION, and the frame at kRIGHT_FACE_POSITION; the line's pivot then
//            goes back to top-left without the line moving (its node shifts by the line's width).
// A speaker's slot shows face chip NAME_CODE (at most kFACE_CHIP_CELL_WIDTH wide), the name (content
// text NAME_CODE) and a white line; narration shows no frame, no name, and the line in
// kMONOLOGUE_TEXT_COLOR. The line is the current episode's record of that INDEX in the current
// language, with the player's name put in; a record no longer in the episode shows the stored line.
// The speech box sprite comes from SpriteManager::UpdateScriptLog and is sized around the line.
// The touch box is fitted to the slot's widgets: centred horizontally at 0, as wide as the game
// screen, kSPACE_HEIGHT taller. Released slots have a touch box of size 0.
// Template: Prefabs/UI/Story/UILogSlot. Fields: spriteOfFrame, spriteOfFace, spriteOfScriptBox
// (sprites), labelOfName, labelOfScript (labels), boxCollider (touch area), monologueTextColor,
// scriptBoxPadding ([x, y], the speech box's margin around the line).
// Thread rule: main thread only.
#pragma once

#include "data/VNStoryData.h"
#include "platform/SObject.h"
#include "platform/label.h"
#include "platform/sprite.h"
#include "platform/touch.h"

namespace Quillmoth {

class UILogSlot : public SObject {
public:
    UILogSlot();
    const char* ClassName() const override { return "UILogSlot"; }
    void BindFields(FieldBinder& b) override;

    // Shows one stored line (see the top of this file).
    void UpdateUI(int index, const VNScriptData& data);
    // The slot's height: the height of its touch box.
    float Height() const;
    // The top edge of the touch box, in the slot's own space.
    float Top() const;
    // Empties the touch box, so a released slot catches no touch.
    void DisposeObject() override;

    // Places a widget's node so that its rectangle stays where it is under another pivot.
    static void SetPivotKeepingPlace(Widget* widget, Pivot pivot);

    Vec3 kLEFT_FACE_POSITION;        // frame of another character's line
    Vec3 kRIGHT_FACE_POSITION;       // frame of the player's line
    Vec3 kLEFT_SCRIPT_POSITION;      // top-left corner of another character's line
    Vec3 kRIGHT_SCRIPT_POSITION;     // top-right corner of the player's and narration lines
    float kSPACE_HEIGHT = 10.0f;     // added to the touch box's height, design units
    int kFACE_CHIP_CELL_WIDTH = 56;  // widest face chip, design units
    Color kMONOLOGUE_TEXT_COLOR{0.78f, 0.74f, 0.88f, 1.0f};  // narration lines (layout value)

    Sprite* SpriteOfFrame() const { return m_SpriteOfFrame.Get(); }
    Sprite* SpriteOfFace() const { return m_SpriteOfFace.Get(); }
    Label* LabelOfName() const { return m_LabelOfName.Get(); }
    Label* LabelOfScript() const { return m_LabelOfScript.Get(); }
    Sprite* SpriteOfScriptBox() const { return m_SpriteOfScriptBox.Get(); }
    TouchArea* BoxCollider() const { return m_BoxCollider.Get(); }

private:
    // The line as the log shows it.
    static std::string LineText(int index, const VNScriptData& data);
    void FitScriptBox();
    void FitBoxCollider();

    Ref<Sprite> m_SpriteOfFrame;            // frame around the face
    Ref<Sprite> m_SpriteOfFace;             // the speaker's face picture
    Ref<Label> m_LabelOfName;               // the speaker's name
    Ref<Label> m_LabelOfScript;             // the line
    Ref<Sprite> m_SpriteOfScriptBox;        // the speech box behind the line
    Ref<TouchArea> m_BoxCollider;           // the touch box; also the slot's height
    Vec2 m_ScriptBoxPadding{16.0f, 12.0f};  // speech box margin around the line, design units
};

}  // namespace Quillmoth
