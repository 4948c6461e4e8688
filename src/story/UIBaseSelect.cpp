/*
 * Fills the choice layer with pooled buttons and remembers them in m_List. UpdateUI, Hide and
 * DisposeObject all go through ReleaseButtons, where each button returns itself to the pool.
 * Initialization has to create that pool before the first choice is shown.
 */
#include "story/UIBaseSelect.h"

#include "app/PoolManager.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace Quillmoth {

void UIBaseSelect::BindFields(FieldBinder& b) {
    b.Field("selectPrefab", m_SelectPrefab);
    b.Field("startPositionX", kSTART_POSITION_X);
    b.Field("startPositionY", kSTART_POSITION_Y);
    b.Field("cellWidth", kCELL_WIDTH);
    b.Field("cellHeight", kCELL_HEIGHT);
}

void UIBaseSelect::Initialization() {
    UIBaseVNLayer::Initialization();
    // Without a template there is no pool; showing an option then says so (UpdateUI).
    if (!m_SelectPrefab.empty()) PoolManager::Instance()->Create<UIBaseSelectSlot>(m_SelectPrefab, 3);
}

void UIBaseSelect::ReleaseButtons() {
    // The list is emptied first: a button's release must not find itself listed again.
    std::vector<Ref<UIBaseSelectSlot>> list;
    list.swap(m_List);
    for (Ref<UIBaseSelectSlot>& slot : list) {
        if (UIBaseSelectSlot* s = slot.Get()) s->DisposeObject();
    }
}

void UIBaseSelect::Hide() {
    ReleaseButtons();
    m_IsEnableDirection = false;
    UIBaseVNLayer::Hide();
}

void UIBaseSelect::DisposeObject() {
    ReleaseButtons();
    UIBaseVNLayer::DisposeObject();
}

void UIBaseSelect::UpdateUI(const std::vector<VNSelectData>& list, float timeLimit) {
    ReleaseButtons();
    m_IsEnableDirection = true;
    PoolManager* pool = PoolManager::Instance();
    for (size_t i = 0; i < list.size(); ++i) {
        UIBaseSelectSlot* slot = pool->Pop<UIBaseSelectSlot>(CacheTransform());
        if (!slot) {
            Log::Warning(std::string(ClassName()) + ": no option button for option " +
                         std::to_string(list[i].SELECT_INDEX) + " (template \"" + m_SelectPrefab + "\")");
            // The index still advances, so the remaining options keep their own places and a gap
            // marks the missing one.
            continue;
        }
        // The owner is set before UpdateUI so that an overriding button can already reach its
        // layer there.
        slot->SetOwner(this);
        slot->UpdateUI(list[i]);
        const float k = static_cast<float>(i);
        // With the default values, option 2 stands at x = 30 + 70 * 2 = 170 and y = -100 - 80 * 2
        // = -260.
        slot->CacheTransform()->SetLocalPosition(
            {kSTART_POSITION_X + kCELL_WIDTH * k, kSTART_POSITION_Y - kCELL_HEIGHT * k, 0.0f});
        m_List.emplace_back(slot);
    }
    ShowTimeLimit(timeLimit);
    Show();
}

std::vector<UIBaseSelectSlot*> UIBaseSelect::Buttons() const {
    std::vector<UIBaseSelectSlot*> out;
    for (const Ref<UIBaseSelectSlot>& slot : m_List) {
        // References that no longer resolve are skipped, so a position in the result may differ
        // from the option's index.
        if (UIBaseSelectSlot* s = slot.Get()) out.push_back(s);
    }
    return out;
}

}  // namespace Quillmoth
