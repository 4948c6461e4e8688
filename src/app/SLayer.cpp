/*
 * Gives a layer its depth, has GameManager check the top layer again after each Show and Hide, and
 * runs a one-time callback at disposal.
 */
#include "app/SLayer.h"

#include "app/GameManager.h"

namespace Quillmoth {

void SLayer::Initialization() {
    IsEscapeEvent = true;
    IsTopCheckable = true;
    UpdateDepth();
}

void SLayer::UpdateDepth() {
    if (Panel* p = GetComponent<Panel>()) {
        m_Panel = p;
        Depth = p->Depth();
    }
}

void SLayer::Show() {
    SObject::Show();
    GameManager::Instance()->CheckTopLayer();
}

void SLayer::Hide() {
    SObject::Hide();
    if (GameManager::HasInstance()) GameManager::Instance()->CheckTopLayer();
}

void SLayer::DisposeObject() {
    if (!m_DisposeCallback) return;
    // Moved out and cleared before the call, so a nested DisposeObject finds no callback and
    // returns.
    auto callback = std::move(m_DisposeCallback);
    m_DisposeCallback = nullptr;
    callback();
}

}  // namespace Quillmoth
