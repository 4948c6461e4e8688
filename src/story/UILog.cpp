#include "story/UILog.h"

#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "app/PoolManager.h"
#include "platform/SDebug.h"
#include "platform/button.h"
#include "platform/layout.h"

namespace Quillmoth {

// ==== the class-wide line store ======================================================================

void UILog::AddLog(int index, const VNScriptData& data) {
    // Adding indices 5, 7, 5 leaves two entries, since the set refuses the second 5 before the
    // list is touched.
    if (!m_IndexOfLog.insert(index).second) return;  // the first line of an index stays
    m_DicOfLog.emplace_back(index, data);
}

// Both containers must be emptied together: an index left in the set would make AddLog drop that
// line in the next episode.
void UILog::Clear() {
    m_DicOfLog.clear();
    m_IndexOfLog.clear();
}

// ==== the screen =====================================================================================

void UILog::BindFields(FieldBinder& b) {
    b.Field("scrollView", m_ScrollView);
    b.Field("buttonOfClose", m_ButtonOfClose);
}

void UILog::Awake() {
    if (Button* close = m_ButtonOfClose.Get()) {
        Ref<UILog> self(this);
        close->AddOnClick([self] {
            if (UILog* log = self.Get()) log->OnEscapeEvent();
        });
    }
}

void UILog::Initialization() {
    SLayer::Initialization();
    // The pool is prepared before BuildSlots pops from it.
    PoolManager::Instance()->Create<UILogSlot>(Constants::kPREFAB_UI_STORY_LOG_SLOT, 1);
    BuildSlots();
}

void UILog::BuildSlots() {
    ScrollView* scroll = m_ScrollView.Get();
    Node* content = scroll ? scroll->Content() : nullptr;
    if (!content) {
        SDebug::LogWarning("UILog: the layout has no scroll view content; the log shows no lines");
        return;
    }
    PoolManager* pools = PoolManager::Instance();
    float y = 0.0f;  // where the next slot's top goes, measured down from the content's top
    for (const auto& [index, data] : m_DicOfLog) {
        UILogSlot* slot = pools->Pop<UILogSlot>(content);
        if (!slot) {
            SDebug::LogWarning("UILog: no log slot could be made; the log shows " +
                               std::to_string(m_ListOfLog.size()) + " of " +
                               std::to_string(m_DicOfLog.size()) + " lines");
            break;
        }
        m_ListOfLog.emplace_back(slot);
        slot->UpdateUI(index, data);
        // The slot's top edge at y: slots whose widgets reach above their origin (a face frame)
        // and slots whose do not (narration) stack without gaps or overlaps.
        slot->GetNode()->SetLocalPosition({0.0f, -y - slot->Top(), 0.0f});
        y += slot->Height();
    }
    const float width = GameManager::Instance()->GameScreenSize.x;
    scroll->SetContentBounds(Rect{-width * 0.5f, -y, width, y});
    // The newest line is the one the player wants back: the list opens at its end.
    scroll->SetDragAmount(1.0f);
}

void UILog::OnEscapeEvent() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CANCEL);
    GameManager::Instance()->Pop(this);
}

void UILog::ReleaseSlots() {
    // Without a pool manager the slots are still disposed, just not pushed. Clearing the list
    // afterwards keeps a second call from pushing the same slots twice.
    PoolManager* pools = PoolManager::HasInstance() ? PoolManager::Instance() : nullptr;
    for (const Ref<UILogSlot>& ref : m_ListOfLog) {
        UILogSlot* slot = ref.Get();
        if (!slot) continue;
        slot->DisposeObject();
        if (pools) pools->Push<UILogSlot>(slot);
    }
    m_ListOfLog.clear();
}

void UILog::DisposeObject() {
    ReleaseSlots();
    SLayer::DisposeObject();
}

}  // namespace Quillmoth
