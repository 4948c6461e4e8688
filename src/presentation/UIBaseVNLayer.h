// UIBaseVNLayer.h: the base of every layer that presents part of a story step.
//
// A layer's timed presentation work for one story step is its direction. The protocol:
//  1. UpdateUI stores the end callback and the record, sets the direction flag, shows the layer and
//     starts the effect routine as a task kept in m_Coroutine. A step with nothing to do ends at
//     once: the callback runs before UpdateUI returns. A direction that is one effect routine runs
//     through RunEffectDirection.
//  2. When the routine ends it clears the flag and the task, then calls ExecuteEndCallback.
//  3. FinishDirection does nothing unless the flag is set; otherwise it stops the routine, puts what
//     the effect animates into its end state, clears the flag and calls ExecuteEndCallback.
//  4. The end callback runs exactly once per UpdateUI. It may start the whole next step at once, so
//     a layer finishes its own state change before calling it (ExecuteEndCallback forgets the
//     callback before calling it).
// Story layers never take the back key and never count as the top screen.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "app/SLayer.h"
#include "platform/task.h"

namespace Quillmoth {

class UIBaseVNLayer : public SLayer {
public:
    const char* ClassName() const override { return "UIBaseVNLayer"; }

    void Initialization() override;
    // Completes the running direction at once (see the protocol above).
    virtual void FinishDirection() {}

    bool EnableDirection() const { return m_IsEnableDirection; }
    void SetEnableDirection(bool enable) { m_IsEnableDirection = enable; }
    // True only while a direction runs and the layer is shown.
    bool IsEnableDirection() const;
    void StopVNCoroutine();
    void UpdateEndCallback(std::function<void()> callback) { m_EndCallback = std::move(callback); }
    // Calls the end callback if one is set, after forgetting it: at most once per callback.
    void ExecuteEndCallback();

protected:
    // Ends the direction by itself: flag and task cleared, then the callback.
    void EndDirection();
    // The runner of a direction that is one effect routine: starts `effect` as the direction's task
    // (m_Coroutine); when it has run, CompleteEffectDirection.
    void RunEffectDirection(Task effect);
    // The record is forgotten (ForgetRecord), then the direction ends (EndDirection): the end of an
    // effect that ran out, or of a step that shows its end state at once.
    void CompleteEffectDirection();
    // Forgets the record of the current direction (nothing by default).
    virtual void ForgetRecord() {}

    TaskHandle m_Coroutine;               // the effect routine of the current direction
    std::function<void()> m_EndCallback;  // called once when the current direction ends
    bool m_IsEnableDirection = false;     // a direction runs

private:
    Task EffectRoutine(Task effect);
};

}  // namespace Quillmoth
