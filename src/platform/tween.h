// tween.h: tweens: components that move one property of their node from a value to another.
//
// A Tween advances a progress factor from 0 to 1 (forwards) or from 1 to 0 (in reverse) at
// 1 / duration per second of game time (or of real time, with IgnoreTimeScale), after a start delay.
// The factor goes through the easing curve (none: linear) and the subclass applies the eased value
// between its `from` and `to` values. Styles:
//   Once      stops at the end, disables itself and then calls the finished callback
//   Loop      starts again from the beginning each time it reaches the end
//   PingPong  turns around at each end
// A tween only runs while it is enabled: disabling a running tween pauses it where it is, enabling
// it again resumes it. A tween that finished, or never played, stays still until PlayForward,
// PlayReverse or Begin. Adding a tween component does not play it.
//
// Subclasses: TweenPosition (local position), TweenScale (local scale), TweenRotation (local Euler
// angles, degree by degree per axis), TweenAlpha (the Widget on the node, or else its Panel),
// TweenColor (the Widget's colour). Each has Begin(node, duration, to): the common "tween to" call,
// which reuses the node's tween of that class (or adds one) and plays it once from the current value.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "platform/curve.h"
#include "platform/geometry.h"
#include "platform/scene.h"

namespace Quillmoth {

class Widget;
class Panel;

enum class TweenStyle { Once, Loop, PingPong };

class Tween : public Component {
public:
    Tween() = default;
    Tween(const Tween& o);  // copies settings and progress; the finished callback stays with the original
    const char* ClassName() const override { return "Tween"; }

    // ---- settings
    float Duration() const { return m_Duration; }
    // Seconds from one end to the other; 0 or less: the tween reaches its end in its next frame.
    void SetDuration(float seconds) { m_Duration = seconds; }
    float Delay() const { return m_Delay; }
    // Seconds to wait after each PlayForward, PlayReverse or ResetToBeginning before moving.
    void SetDelay(float seconds) { m_Delay = seconds > 0.0f ? seconds : 0.0f; }
    TweenStyle Style() const { return m_Style; }
    void SetStyle(TweenStyle style) { m_Style = style; }
    // Easing: maps the progress (0 to 1) to the blend between from and to (usually 0 to 1, may
    // overshoot). Without a curve the blend is the progress itself.
    void SetCurve(Curve curve);
    void ClearCurve();
    const Curve* GetCurve() const { return m_HasCurve ? &m_Curve : nullptr; }
    bool IgnoreTimeScale() const { return m_IgnoreTimeScale; }
    // Advance by real time (FrameTime::unscaledDeltaTime), for tweens that run while the game is paused.
    void SetIgnoreTimeScale(bool ignore) { m_IgnoreTimeScale = ignore; }
    // Called each time a Once tween reaches its end, after it stopped and disabled itself. The
    // callback may play this tween again, Begin another one on the node, or destroy the node.
    void SetOnFinished(std::function<void()> callback);

    // ---- playback
    // Plays towards 1 from the current progress, after the delay; applies the current value at once.
    void PlayForward() { Play(true); }
    // Plays towards 0 from the current progress, after the delay; applies the current value at once.
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Back to the start of the current direction (0 forwards, 1 in reverse), delay restarted; applies
    // that value. It does not start or stop playing.
    void ResetToBeginning();
    // Applies the value for a progress (clamped to 0..1) without changing the playback state.
    void Sample(float factor);

    // Progress, 0 (from) to 1 (to), before the easing.
    float Factor() const { return m_Factor; }
    // Progress per second of the chosen time while playing (1 / duration; 0 for an instant tween).
    float AmountPerDelta() const { return m_Duration > 0.0f ? 1.0f / m_Duration : 0.0f; }
    bool IsForward() const { return m_Direction > 0; }
    // Started and not finished (a paused, disabled tween still counts as playing).
    bool IsPlaying() const { return m_Playing; }

protected:
    void Update() override;
    // Applies the blend between from and to (0: from, 1: to; may lie outside 0..1).
    virtual void ApplyValue(float blend) = 0;
    // Sets up a fresh "tween to" for Begin: progress 0, forwards, once, no delay, no callback.
    void Restart(float duration);
    // Finds or adds the tween of class T on a node and plays it from its current value to `to`.
    template <class T, class V>
    static T* BeginOn(Node* node, float duration, const V& to, const char* className);

private:
    static bool CheckBeginNode(const Node* node, const char* className);
    void Advance(float seconds);
    void Finish(float endFactor);

    float m_Duration = 1.0f;                // seconds from one end to the other
    float m_Delay = 0.0f;                   // seconds to wait after each play request
    TweenStyle m_Style = TweenStyle::Once;  // what happens at the ends
    Curve m_Curve;                          // easing from progress to blend, when m_HasCurve
    bool m_HasCurve = false;                // whether m_Curve is used (otherwise linear)
    bool m_IgnoreTimeScale = false;         // advance by real time instead of game time
    float m_Factor = 0.0f;                  // progress 0..1
    int m_Direction = 1;                    // +1 forwards, -1 in reverse
    float m_DelayLeft = 0.0f;               // seconds of the delay still to wait
    bool m_Playing = false;                 // started and not finished
    std::function<void()> m_OnFinished;     // called at the end of a Once tween
    int m_CallbackSerial = 0;               // grows whenever m_OnFinished is replaced
};

// Moves the node's local position.
class TweenPosition : public Tween {
public:
    const char* ClassName() const override { return "TweenPosition"; }
    QM_CLONEABLE(TweenPosition)

    Vec3 From() const { return m_From; }
    Vec3 To() const { return m_To; }
    void SetFrom(Vec3 v) { m_From = v; }
    void SetTo(Vec3 v) { m_To = v; }
    Vec3 CurrentValue() const;
    static TweenPosition* Begin(Node* node, float duration, Vec3 to) {
        return BeginOn<TweenPosition>(node, duration, to, "TweenPosition");
    }

protected:
    void ApplyValue(float blend) override;

private:
    friend class Tween;
    Vec3 m_From;  // local position at progress 0, design units
    Vec3 m_To;    // local position at progress 1, design units
};

// Scales the node (local scale).
class TweenScale : public Tween {
public:
    const char* ClassName() const override { return "TweenScale"; }
    QM_CLONEABLE(TweenScale)

    Vec3 From() const { return m_From; }
    Vec3 To() const { return m_To; }
    void SetFrom(Vec3 v) { m_From = v; }
    void SetTo(Vec3 v) { m_To = v; }
    Vec3 CurrentValue() const;
    static TweenScale* Begin(Node* node, float duration, Vec3 to) {
        return BeginOn<TweenScale>(node, duration, to, "TweenScale");
    }

protected:
    void ApplyValue(float blend) override;

private:
    friend class Tween;
    Vec3 m_From{1.0f, 1.0f, 1.0f};  // local scale at progress 0
    Vec3 m_To{1.0f, 1.0f, 1.0f};    // local scale at progress 1
};

// Turns the node: local Euler angles, each axis blended on its own (no shortest-path wrapping, so
// 0 to 360 is a full turn).
class TweenRotation : public Tween {
public:
    const char* ClassName() const override { return "TweenRotation"; }
    QM_CLONEABLE(TweenRotation)

    Vec3 From() const { return m_From; }
    Vec3 To() const { return m_To; }
    void SetFrom(Vec3 degrees) { m_From = degrees; }
    void SetTo(Vec3 degrees) { m_To = degrees; }
    Vec3 CurrentValue() const;
    static TweenRotation* Begin(Node* node, float duration, Vec3 to) {
        return BeginOn<TweenRotation>(node, duration, to, "TweenRotation");
    }

protected:
    void ApplyValue(float blend) override;

private:
    friend class Tween;
    Vec3 m_From;  // degrees about x, y, z at progress 0
    Vec3 m_To;    // degrees about x, y, z at progress 1
};

// Fades the Widget on the node, or the node's Panel when it has no widget.
class TweenAlpha : public Tween {
public:
    const char* ClassName() const override { return "TweenAlpha"; }
    QM_CLONEABLE(TweenAlpha)

    float From() const { return m_From; }
    float To() const { return m_To; }
    void SetFrom(float a) { m_From = a; }
    void SetTo(float a) { m_To = a; }
    // The widget's alpha, else the panel's, else 1.
    float CurrentValue() const;
    static TweenAlpha* Begin(Node* node, float duration, float to) {
        return BeginOn<TweenAlpha>(node, duration, to, "TweenAlpha");
    }

protected:
    void ApplyValue(float blend) override;

private:
    friend class Tween;
    Widget* TargetWidget() const;
    float m_From = 1.0f;           // alpha at progress 0
    float m_To = 1.0f;             // alpha at progress 1
    mutable Ref<Widget> m_Widget;  // the widget last found on this node (re-found when gone)
    bool m_Warned = false;         // the "nothing to fade" warning was given
};

// Tints the Widget on the node (colour and alpha, channel by channel).
class TweenColor : public Tween {
public:
    const char* ClassName() const override { return "TweenColor"; }
    QM_CLONEABLE(TweenColor)

    Color From() const { return m_From; }
    Color To() const { return m_To; }
    void SetFrom(Color c) { m_From = c; }
    void SetTo(Color c) { m_To = c; }
    // The widget's colour, else white.
    Color CurrentValue() const;
    static TweenColor* Begin(Node* node, float duration, Color to) {
        return BeginOn<TweenColor>(node, duration, to, "TweenColor");
    }

protected:
    void ApplyValue(float blend) override;

private:
    friend class Tween;
    Widget* TargetWidget() const;
    Color m_From;                  // colour at progress 0
    Color m_To;                    // colour at progress 1
    mutable Ref<Widget> m_Widget;  // the widget last found on this node (re-found when gone)
    bool m_Warned = false;         // the "no widget" warning was given
};

// ---- template definitions -----------------------------------------------------------------------

template <class T, class V>
T* Tween::BeginOn(Node* node, float duration, const V& to, const char* className) {
    if (!CheckBeginNode(node, className)) return nullptr;
    T* tween = node->GetComponent<T>();
    if (!tween) tween = node->AddComponent<T>();
    tween->m_From = tween->CurrentValue();
    tween->m_To = to;
    tween->Restart(duration);
    return tween;
}

}  // namespace Quillmoth
