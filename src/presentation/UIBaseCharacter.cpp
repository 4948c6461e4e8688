/*
 * Stages the characters of one story step and reports back when their effects are over. UpdateUI
 * gives the old slots back to the pool, pops and fills a slot for each record, and starts
 * CheckProgress, which polls them until none is running. FinishDirection cuts that wait short.
 * They share m_List, which holds the slots of the current step and is emptied before the next one
 * is built.
 */
#include "presentation/UIBaseCharacter.h"

#include "app/PoolManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace Quillmoth {

void UIBaseCharacter::BindFields(FieldBinder& b) {
    b.Field("panelOfCharacter", m_PanelOfCharacter);
    b.Field("pathOfCharacterPrefab", m_PathOfCharacterPrefab);
}

void UIBaseCharacter::Initialization() {
    UIBaseVNLayer::Initialization();
    CreateSlotPool();
}

void UIBaseCharacter::CreateSlotPool() {
    PoolManager* pools = PoolManager::Instance();
    // The pool is keyed by slot type, not by layer: when one exists already it is kept, and this
    // layer's own template path is not used.
    if (!pools || pools->HasKey<UIBaseCharacterSlot>()) return;
    if (m_PathOfCharacterPrefab.empty()) {
        Log::Warning(std::string(ClassName()) +
                     ": no character slot template (pathOfCharacterPrefab); "
                     "no character can be shown");
        return;
    }
    pools->Create<UIBaseCharacterSlot>(m_PathOfCharacterPrefab, 1);
}

void UIBaseCharacter::UpdateUI(std::vector<VNCharacterData>& list, int /*nameCode*/,
                               std::function<void()> endCallback) {
    UpdateEndCallback(std::move(endCallback));
    StopVNCoroutine();
    if (list.empty()) {
        m_IsEnableDirection = false;
        Hide();
        ExecuteEndCallback();
        return;
    }
    m_IsEnableDirection = true;
    DisposeCharacterSlot();
    Show();
    CreateSlotPool();

    const Panel* panel = m_PanelOfCharacter ? m_PanelOfCharacter.Get() : m_Panel.Get();
    const int baseDepth = panel ? panel->Depth() : Depth;
    PoolManager* pools = PoolManager::Instance();
    int place = 0;
    for (const VNCharacterData& record : list) {
        // With a base depth of 10, three records draw at 11, 12 and 13. A record that gets no slot
        // still uses up its place, so the others keep their depths.
        ++place;
        UIBaseCharacterSlot* slot = pools ? pools->Pop<UIBaseCharacterSlot>(GetNode()) : nullptr;
        if (!slot) {
            Log::Warning(std::string(ClassName()) + ": no character slot from \"" + m_PathOfCharacterPrefab +
                         "\"; character " + std::to_string(record.CODE) + " is left out");
            continue;
        }
        slot->UpdateUI(record, baseDepth + place);
        m_List.emplace_back(slot);
    }

    if (!IsActiveAndEnabled()) {
        // Under a hidden parent no frame reaches the layer: the step shows its end at once.
        for (const Ref<UIBaseCharacterSlot>& s : m_List) {
            if (UIBaseCharacterSlot* slot = s.Get()) slot->FinishDirection();
        }
        EndDirection();
        return;
    }
    // Started only once m_List is filled, because the check reads it straight away. If no slot
    // could be had, the count is 0 and the step ends instead of waiting.
    StartTask(m_Coroutine, CheckProgress());
}

int UIBaseCharacter::CountInProgress() const {
    int count = 0;
    for (const Ref<UIBaseCharacterSlot>& s : m_List) {
        if (const UIBaseCharacterSlot* slot = s.Get(); slot && slot->IsProgress()) ++count;
    }
    return count;
}

Task UIBaseCharacter::CheckProgress() {
    while (CountInProgress() > 0)
        co_await WaitFrame();
    EndDirection();
}

void UIBaseCharacter::FinishDirection() {
    if (!m_IsEnableDirection) return;
    // The check stops first, so that it cannot find the slots finished and end the direction a
    // second time.
    StopVNCoroutine();
    for (const Ref<UIBaseCharacterSlot>& s : m_List) {
        if (UIBaseCharacterSlot* slot = s.Get()) slot->FinishDirection();
    }
    m_IsEnableDirection = false;
    ExecuteEndCallback();
}

void UIBaseCharacter::DisposeCharacterSlot() {
    for (const Ref<UIBaseCharacterSlot>& s : m_List) {
        if (UIBaseCharacterSlot* slot = s.Get()) slot->DisposeObject();
    }
    // The pool may hand these slots out again; a reference kept here would let a later call
    // dispose a slot that is in use elsewhere.
    m_List.clear();
    if (Engine* engine = Engine::Current()) engine->RequestUnloadUnused();
}

void UIBaseCharacter::Hide() {
    UIBaseVNLayer::Hide();
    DisposeCharacterSlot();
}

void UIBaseCharacter::DisposeObject() {
    StopVNCoroutine();
    DisposeCharacterSlot();
    UIBaseVNLayer::DisposeObject();
}

}  // namespace Quillmoth
