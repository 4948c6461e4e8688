// UIDebug.h: the writers' debug view: the episode file, the branch mark and the position in the
// episode, with a gauge of how far the episode has come.
//
// The game does not attach it; the writers' preview may (VNScriptManager::OnDebug). For every record
// it shows "FILE : " + the direction file, "SELECT TYPE : " + the line's branch mark, and the
// record's INDEX over the episode's greatest INDEX ("{0}/{1}"); the gauge fills to that fraction (0
// for an episode without records). In built-in-resource mode the text and gauge are hidden (there is
// no direction file to name). It has no timed work: each record's direction ends at once.
// Template: Prefabs/UI/Story/UIDebug. Fields: label (label), root (node), spriteOfGauge (filled
// sprite).
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/label.h"
#include "platform/sprite.h"
#include "story/UIBaseVNDebug.h"

namespace Quillmoth {

class UIDebug : public UIBaseVNDebug {
public:
    const char* ClassName() const override { return "UIDebug"; }
    void BindFields(FieldBinder& b) override;

    void UpdateUI(const VNStoryData& data, int length, std::function<void()> callback) override;
    void FinishDirection() override;

    // The text shown for a record of `directionFile` at position `index` of `length`.
    static std::string DebugText(const std::string& directionFile, int selectType, int index, int length);

    Label* GetLabel() const { return m_Label.Get(); }
    Node* GetRoot() const { return m_Root.Get(); }
    Sprite* SpriteOfGauge() const { return m_SpriteOfGauge.Get(); }

private:
    // The file of the episode being played ("" when none).
    static std::string DirectionFile();

    Ref<Label> m_Label;           // the three lines
    Ref<Node> m_Root;             // text and gauge
    Ref<Sprite> m_SpriteOfGauge;  // filled to index / length
};

}  // namespace Quillmoth
