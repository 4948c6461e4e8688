/*
 * Runs the consent check as a task that waits one frame before it calls back.
 */
#include "meta/PrivacyManager.h"

namespace Quillmoth {

void PrivacyManager::Initialization() {
    m_Strategy = kSTRATEGY::Desktop;
}

void PrivacyManager::CheckPrivacyConsent(std::function<void()> callback) {
    if (m_Strategy == kSTRATEGY::None) Initialization();
    StartTask(m_Check, AnswerNextFrame(std::move(callback)));
}

Task PrivacyManager::AnswerNextFrame(std::function<void()> callback) {
    co_await WaitFrame();
    // Calling an empty std::function would throw.
    if (callback) callback();
}

}  // namespace Quillmoth
