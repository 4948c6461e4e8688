// UITweenAlpha.h: a simple alpha animation of one widget: once, looping, or back and forth.
//
// Each frame while enabled: the play time grows by the frame time; a pending start delay holds the
// animation until the time passes it (then the time restarts at 0). Progress p = time / During,
// clamped to 0..1. Once and Loop show From + p (To - From); Loop starts over when p reaches 1.
// PingPong runs forwards, then backwards from To to From, flipping each time p reaches 1. Once
// switches the component off when the time reaches During. A duration of 0 or less counts as
// finished at once (p = 1). A new tween has no pending delay; ResetToPlay() makes it pending.
// Layout fields: from, to, tweenType (Once, Loop, PingPong), during, startDelay, widget (a path;
// the node's own widget when absent).
// Thread rule: main thread only.
#pragma once

#include "platform/SObject.h"
#include "platform/enum.h"
#include "platform/widget.h"

namespace Quillmoth {

class UITweenAlpha : public SObject {
public:
    const char* ClassName() const override { return "UITweenAlpha"; }
    QM_NESTED_ENUM(kTYPE, Once = 0, Loop = 1, PingPong = 2)
    void BindFields(FieldBinder& b) override;

    float From() const { return m_From; }
    void SetFrom(float from) { m_From = from; }
    float To() const { return m_To; }
    void SetTo(float to) { m_To = to; }
    float During() const { return m_During; }
    void SetDuring(float seconds) { m_During = seconds; }
    float StartDelay() const { return m_StartDelay; }
    void SetStartDelay(float seconds) { m_StartDelay = seconds; }
    kTYPE Type() const { return m_Type; }
    void SetType(kTYPE type) { m_Type = type; }
    Widget* GetWidget() const { return m_Widget.Get(); }
    void SetWidget(Widget* widget) { m_Widget = widget; }
    float PlayTime() const { return m_PlayTime; }
    bool IsReverse() const { return m_IsReverse; }
    bool IsStartDelayPending() const { return m_IsEndStartDelay; }

    // Plays again from the start: time 0, forwards, with the start delay pending.
    void ResetToPlay();
    // Forgets the widget.
    void DisposeObject() override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Apply(float p, bool backwards);

    float m_To = 1.0f;               // alpha at the end
    float m_From = 0.0f;             // alpha at the start
    kTYPE m_Type = kTYPE::Once;      // how it repeats
    float m_During = 1.0f;           // seconds of one run
    float m_StartDelay = 0.0f;       // seconds held before a run that was reset
    Ref<Widget> m_Widget;            // the widget animated (its own node's widget when not set)
    float m_PlayTime = 0.0f;         // seconds into the current run (or the delay)
    bool m_IsReverse = false;        // PingPong: running backwards
    bool m_IsEndStartDelay = false;  // a start delay is pending
};

}  // namespace Quillmoth
