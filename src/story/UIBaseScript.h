// UIBaseScript.h: the base of the dialogue box: the markup-aware splitter, the typewriter, the name
// plate and the talk box by box type.
//
// Showing a line (UpdateUI): the record is kept, its text (GetText) is split into units, the name
// plate and the talk box are placed, the face picture is updated (UpdateTorso) and the typing task
// starts on the next frame. An empty text hides the box and calls the end callback at once.
//
// Units: every markup symbol travels as one unit and is never cut by the typewriter; every other
// unit is one code point (UTF-8, so a Hangul syllable is one unit). Symbols: the style openers [b]
// [i] [u] [s] [c], the closers [-] [/b] [/i] [/u] [/s] [/c], and six-digit colours [RRGGBB] (the
// colours the label understands); style symbols are tested before colours, so [b] and [c] are never
// read as colours. A text that does not begin with a colour gets "[FFFFFF]" first, and plain text
// after the last closed style or colour is white again (the splitter re-opens white after it).
//
// Typing, once per frame: t += frame time x SPEED (1 when SPEED is 0 or less); when t reaches
// kTYPING_DELAY one unit is added to the label and t -= kTYPING_DELAY; at most one unit per frame.
// When the units are used up, GetIsScriptDirection() turns false; in automatic play
// (m_IsEndTypingDelay) the box waits kTYPING_END_DELAY more; then the direction ends and the end
// callback runs once. FinishDirection shows the whole line at once and ends the direction (no end
// delay), except on an AUTO line, which a tap cannot finish early.
//
// Layout fields: rootOfTalkBox, rootOfName (nodes), labelOfName, labelOfTalkBoxScript,
// labelOfNoneTalkBoxScript (labels), listOfPosition (a list of {"TYPE": box type, "POSITION": [x, y]}).
// The label gets the whole line at its start, laid out once, and per frame the typewriter raises
// how many of its code points are drawn (Label::SetVisibleCodePoints): the text never moves while
// it types (a centred line stays centred, a wrapped word starts on the line it ends on), and an idle
// or typing frame allocates nothing in this class.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/VNStoryData.h"
#include "platform/label.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class FieldBinder;

// Where the talk box stands for one box type (layout data).
struct VNScriptPosition {
    VNScriptData::kTYPE TYPE = VNScriptData::kTYPE::CenterTalkBox;  // the box type
    Vec3 POSITION;                                                  // x, y in game units (z unused)
    static void Bind(FieldBinder& b, VNScriptPosition& p);
};

class UIBaseScript : public UIBaseVNLayer {
public:
    UIBaseScript();
    const char* ClassName() const override { return "UIBaseScript"; }
    void BindFields(FieldBinder& b) override;

    // Completes the typing at once (nothing on an AUTO line or when no direction runs).
    void FinishDirection() override;
    // The text of the current line; the base shows the English one.
    virtual std::string GetText();
    // Shows a line. `isSkip` does not change the presentation.
    virtual void UpdateUI(VNScriptData& data, bool isSkip, std::function<void()> endCallback);
    // NAME_CODE 0 hides the name plate; otherwise it shows the speaker's name.
    virtual void UpdateName();
    // NoneTalkBox hides the box and uses the no-box label; any other type places the box.
    virtual void UpdateTalkBox();
    // The small face picture beside the line; nothing in the base.
    virtual void UpdateTorso(int /*faceChip*/) {}
    // The label the line is typed into: the no-box label for NoneTalkBox, else the talk-box label.
    virtual Label* GetLabelWithType();
    // Letters are being typed (the speaker's mouth moves only then).
    virtual bool GetIsScriptDirection() const { return m_IsScriptDirection; }

    // Hiding stops the typing and forgets the line's callback: a hidden box reports nothing more.
    void Hide() override;
    // Forgets the current line.
    void DisposeObject() override;

    // The splitter on its own: the units of `text`, in order.
    static std::vector<std::string> SplitUnits(std::string_view text);
    // The units still to type, in order.
    std::vector<std::string> QueuedUnits() const;
    size_t QueuedCount() const { return m_UnitEnds.size() - m_TypedUnits; }
    const VNScriptData& Data() const { return m_Data; }
    bool IsEndTypingDelay() const { return m_IsEndTypingDelay; }
    void SetIsEndTypingDelay(bool delay) { m_IsEndTypingDelay = delay; }
    // The name plate text for a code (the content text table; the built-in one in built-in-resource
    // mode).
    static std::string NameText(int nameCode);

    std::string kDEFAULT_TEXT_COLOR_HEXADECIMAL;  // colour put in front of text that has none
    float kTYPING_END_DELAY;                      // seconds after the last unit in automatic play
    float kTYPING_DELAY;                          // seconds per unit at speed 1

protected:
    // Splits `text` into the units of this line (see the top of this file).
    void SplitText(std::string_view text);
    Task Typing();
    // Shows the first `count` units in the line's label.
    void ShowTyped(size_t count);

    Ref<Node> m_RootOfTalkBox;                       // the talk box (background and label)
    Ref<Node> m_RootOfName;                          // the name plate
    Ref<Label> m_LabelOfName;                        // the speaker's name
    Ref<Label> m_LabelOfTalkBoxScript;               // the line inside the talk box
    Ref<Label> m_LabelOfNoneTalkBoxScript;           // the line when there is no box
    std::vector<VNScriptPosition> m_ListOfPosition;  // talk box position per box type
    // The queue of units: their texts one after another in m_Units, unit k ending at byte
    // m_UnitEnds[k]; the first m_TypedUnits are typed. The typed text is a prefix of m_Units.
    std::string m_Units;                // every unit of the line, concatenated
    std::vector<uint32_t> m_UnitEnds;   // end byte of each unit in m_Units
    std::vector<uint32_t> m_UnitShown;  // visible code points of units 0..k (markup shows none)
    size_t m_TypedUnits = 0;            // units shown so far
    VNScriptData m_Data;                // the current line
    bool m_IsScriptDirection = false;   // letters are being typed
    bool m_IsEndTypingDelay = false;    // wait kTYPING_END_DELAY after the last unit
    bool m_IsEnqueueColorTint = false;  // a colour opened by the splitter is still open
    int m_EnqueueBBCodeSymbol = 0;      // depth of open markup while splitting
};

}  // namespace Quillmoth
