/*
 * Accepts a finish request only while a chat line is running; outside one, FinishDirection returns
 * before touching the stored callback.
 */
#include "story/UIBaseChatting.h"

namespace Quillmoth {

void UIBaseChatting::UpdateUI(VNScriptData& /*data*/, std::function<void()> endCallback) {
    UpdateEndCallback(std::move(endCallback));
    m_IsEnableDirection = true;
    Show();
}

void UIBaseChatting::FinishDirection() {
    if (!m_IsEnableDirection) return;
    StopVNCoroutine();
    EndDirection();
}

}  // namespace Quillmoth
