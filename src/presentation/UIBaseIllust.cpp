#include "presentation/UIBaseIllust.h"

#include "app/PoolManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace Quillmoth {

void UIBaseIllust::BindFields(FieldBinder& b) {
    b.Field("pathOfIllustPrefab", m_PathOfIllustPrefab);
}

void UIBaseIllust::Initialization() {
    UIBaseVNLayer::Initialization();
    CreateSlotPool();
}

void UIBaseIllust::CreateSlotPool() {
    PoolManager* pools = PoolManager::Instance();
    if (!pools || pools->HasKey<UIBaseIllustSlot>() || m_PathOfIllustPrefab.empty()) return;
    pools->Create<UIBaseIllustSlot>(m_PathOfIllustPrefab, 1);
}

UIBaseIllustSlot* UIBaseIllust::FindSlot(const std::string& imageName) const {
    for (const Ref<UIBaseIllustSlot>& s : m_List) {
        if (UIBaseIllustSlot* slot = s.Get(); slot && slot->IsSame(imageName)) return slot;
    }
    return nullptr;
}

bool UIBaseIllust::AnyVideo() const {
    for (const Ref<UIBaseIllustSlot>& s : m_List) {
        if (const UIBaseIllustSlot* slot = s.Get(); slot && slot->IsVideo()) return true;
    }
    return false;
}

int UIBaseIllust::CountInProgress() const {
    int count = 0;
    for (const Ref<UIBaseIllustSlot>& s : m_List) {
        if (const UIBaseIllustSlot* slot = s.Get(); slot && slot->IsProgress()) ++count;
    }
    return count;
}

void UIBaseIllust::UpdateUI(std::vector<VNIllustData>& list, std::function<void()> endCallback) {
    UpdateEndCallback(std::move(endCallback));
    StopVNCoroutine();
    if (list.empty()) {
        m_IsEnableDirection = false;
        Hide();
        DisposeSlots();
        ExecuteEndCallback();
        return;
    }
    // A video still listed here was cut off (the layer was hidden while it played): its step is
    // over, and a video takes every slot with it.
    if (AnyVideo()) DisposeSlots();

    m_IsEnableDirection = true;
    Show();
    CreateSlotPool();
    const int baseDepth = m_Panel ? m_Panel->Depth() : Depth;
    PoolManager* pools = PoolManager::Instance();
    for (const VNIllustData& record : list) {
        UIBaseIllustSlot* slot = FindSlot(record.IMAGE_NAME);
        if (!slot) {
            slot = pools ? pools->Pop<UIBaseIllustSlot>(GetNode()) : nullptr;
            if (!slot) {
                Log::Warning(std::string(ClassName()) + ": no illustration slot from \"" +
                             m_PathOfIllustPrefab + "\"; the picture \"" + record.IMAGE_NAME +
                             "\" is left out");
                continue;
            }
            m_List.emplace_back(slot);
            slot->SetDepth(baseDepth + static_cast<int>(m_List.size()));
        }
        slot->UpdateUI(record);
    }

    if (!IsActiveAndEnabled()) {
        // Under a hidden parent no frame reaches the layer: the step shows its end at once.
        for (const Ref<UIBaseIllustSlot>& s : m_List) {
            if (UIBaseIllustSlot* slot = s.Get()) slot->FinishDirection();
        }
        CompleteDirection();
        return;
    }
    StartTask(m_Coroutine, CheckProgress());
}

Task UIBaseIllust::CheckProgress() {
    while (CountInProgress() > 0)
        co_await WaitFrame();
    CompleteDirection();
}

void UIBaseIllust::CompleteDirection() {
    CheckVideo();
    EndDirection();  // the flag and the task are cleared before the callback
}

void UIBaseIllust::FinishDirection() {
    if (!m_IsEnableDirection) return;
    if (AnyVideo()) return;  // a video plays to its end
    StopVNCoroutine();
    for (const Ref<UIBaseIllustSlot>& s : m_List) {
        if (UIBaseIllustSlot* slot = s.Get()) slot->FinishDirection();
    }
    CompleteDirection();
}

void UIBaseIllust::CheckVideo() {
    if (!AnyVideo()) return;
    DisposeSlots();
    Hide();
}

void UIBaseIllust::DisposeSlots() {
    // Taken out first: disposing a slot may hide it, which may reach back into this layer.
    std::vector<Ref<UIBaseIllustSlot>> slots;
    slots.swap(m_List);
    for (const Ref<UIBaseIllustSlot>& s : slots) {
        if (UIBaseIllustSlot* slot = s.Get()) slot->DisposeObject();
    }
    if (!slots.empty()) {
        if (Engine* engine = Engine::Current()) engine->RequestUnloadUnused();
    }
}

void UIBaseIllust::DisposeObject() {
    StopVNCoroutine();
    m_IsEnableDirection = false;
    DisposeSlots();
    UIBaseVNLayer::DisposeObject();
}

}  // namespace Quillmoth
