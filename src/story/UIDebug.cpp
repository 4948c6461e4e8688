/*
 * Shows where the story stands for each record and hands control straight back. UpdateUI gathers
 * the file name from StoryManager and the numbers from its arguments, fills whichever widgets the
 * layout supplies, then calls the callback before it returns.
 */
#include "story/UIDebug.h"

#include "platform/TextFormat.h"
#include "platform/layout.h"
#include "story/StoryManager.h"

namespace Quillmoth {

void UIDebug::BindFields(FieldBinder& b) {
    b.Field("label", m_Label);
    b.Field("root", m_Root);
    b.Field("spriteOfGauge", m_SpriteOfGauge);
}

std::string UIDebug::DirectionFile() {
    if (!StoryManager::HasInstance()) return {};
    // No current direction gives an empty name, so the FILE line is still shown.
    const DirectionData* d = StoryManager::Instance()->GetCurrentDirectionData();
    return d ? d->DIRECTION_FILE : std::string();
}

std::string UIDebug::DebugText(const std::string& directionFile, int selectType, int index, int length) {
    // For file "ep", branch 2, index 3 and length 10 the lines are "FILE : ep", "SELECT TYPE : 2"
    // and "3/10".
    return "FILE : " + directionFile + "\n" + "SELECT TYPE : " + std::to_string(selectType) + "\n" +
           FormatText("{0}/{1}", {std::to_string(index), std::to_string(length)});
}

void UIDebug::UpdateUI(const VNStoryData& data, int length, std::function<void()> callback) {
    m_IsEnableDirection = true;
    if (!StoryManager::IsResourcesMode()) {
        if (Label* l = m_Label.Get())
            l->SetText(DebugText(DirectionFile(), data.SCRIPT.SELECT_TYPE, data.INDEX, length));
        if (Sprite* g = m_SpriteOfGauge.Get()) {
            // Both values become floats first, since 3 / 12 in integers would give 0, not 0.25.
            g->SetFillAmount(length > 0 ? static_cast<float>(data.INDEX) / static_cast<float>(length) : 0.0f);
        }
        if (Node* r = m_Root.Get()) r->SetActive(true);
    } else if (Node* r = m_Root.Get()) {
        r->SetActive(false);
    }
    Show();
    // Nothing here takes time: the direction ends before the chain goes on.
    m_IsEnableDirection = false;
    if (callback) callback();
}

void UIDebug::FinishDirection() {
    m_IsEnableDirection = false;
}

}  // namespace Quillmoth
