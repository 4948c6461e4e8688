// PrivacyManager.h: the privacy-consent check that start-up waits for.
//
// Initialization() chooses the platform's consent strategy. On the desktop the strategy has nothing
// to ask (no consent service runs there) and answers on the next frame; the phone strategies come
// with the consent screens. Nothing else happens in start-up until the strategy calls back.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "platform/SingletonGameObject.h"
#include "platform/enum.h"

namespace Quillmoth {

class PrivacyManager : public SingletonGameObject<PrivacyManager> {
public:
    const char* ClassName() const override { return "PrivacyManager"; }

    QM_NESTED_ENUM(kSTRATEGY, None = 0, Desktop = 1)

    void Initialization();
    // Calls back once when the consent check is done (the desktop strategy: on the next frame).
    void CheckPrivacyConsent(std::function<void()> callback);
    kSTRATEGY Strategy() const { return m_Strategy; }

private:
    Task AnswerNextFrame(std::function<void()> callback);
    kSTRATEGY m_Strategy = kSTRATEGY::None;  // the strategy chosen by Initialization
    TaskHandle m_Check;                      // the running check
};

}  // namespace Quillmoth
