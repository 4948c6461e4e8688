/*
 * Moves a progress factor between 0 and 1 over time and writes the matching value to a node's
 * position, scale, rotation, alpha or colour. Update uses up the start delay, Advance steps the
 * factor and handles the ends by style, and Sample eases the factor and passes the blend to the
 * subclass's ApplyValue. Playing and enabled are separate states: Play and Restart set both, and
 * Finish clears both.
 */
#include "platform/tween.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

Vec3 LerpVec3(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// The widget on `node`, through a cached handle that is re-checked on every use (a copied tween
// carries its original's handle, which names a widget on another node).
Widget* FindWidget(const Node* node, Ref<Widget>& cache) {
    if (!node) return nullptr;
    Widget* w = cache.Get();
    if (!w || w->GetNode() != node || w->IsDestroying()) {
        w = node->GetComponent<Widget>();
        cache = w;
    }
    return w;
}

}  // namespace

// ---- Tween ------------------------------------------------------------------------------------

Tween::Tween(const Tween& o)
    : Component(o),
      m_Duration(o.m_Duration),
      m_Delay(o.m_Delay),
      m_Style(o.m_Style),
      m_Curve(o.m_Curve),
      m_HasCurve(o.m_HasCurve),
      m_IgnoreTimeScale(o.m_IgnoreTimeScale),
      m_Factor(o.m_Factor),
      m_Direction(o.m_Direction),
      m_DelayLeft(o.m_DelayLeft),
      m_Playing(o.m_Playing) {}

void Tween::SetCurve(Curve curve) {
    m_Curve = std::move(curve);
    // An empty curve counts as no curve, so Sample falls back to linear progress.
    m_HasCurve = !m_Curve.Empty();
}

void Tween::ClearCurve() {
    m_Curve.Clear();
    m_HasCurve = false;
}

void Tween::SetOnFinished(std::function<void()> callback) {
    m_OnFinished = std::move(callback);
    // Counts every replacement, even by an empty callback, so Finish can tell that the running
    // callback set another one.
    ++m_CallbackSerial;
}

bool Tween::CheckBeginNode(const Node* node, const char* className) {
    if (node) return true;
    Log::Warning(std::string(className) + "::Begin: no node to tween");
    return false;
}

// Keeps m_Factor, so a turn midway starts from where the tween stands: at 0.3, Play(false) needs
// only 0.3 of the duration.
void Tween::Play(bool forward) {
    m_Direction = forward ? 1 : -1;
    m_DelayLeft = m_Delay;
    m_Playing = true;
    Sample(m_Factor);
    SetEnabled(true);
}

void Tween::ResetToBeginning() {
    m_Factor = m_Direction > 0 ? 0.0f : 1.0f;
    m_DelayLeft = m_Delay;
    Sample(m_Factor);
}

// Leaves the curve and the time-scale choice alone, so a reused tween keeps both. The from and to
// values must be set before, since the Sample here already applies them.
void Tween::Restart(float duration) {
    m_Duration = duration;
    m_Style = TweenStyle::Once;
    m_Delay = 0.0f;
    m_DelayLeft = 0.0f;
    m_Factor = 0.0f;
    m_Direction = 1;
    m_OnFinished = nullptr;
    ++m_CallbackSerial;
    m_Playing = true;
    // An instant tween shows its end value at once; it still finishes in its next frame.
    Sample(duration > 0.0f ? 0.0f : 1.0f);
    SetEnabled(true);
}

void Tween::Sample(float factor) {
    const float f = Clamp01(factor);
    ApplyValue(m_HasCurve ? m_Curve.Evaluate(f) : f);
}

void Tween::Update() {
    if (!m_Playing) return;
    const Engine* engine = Engine::Current();
    if (!engine) return;
    const FrameTime& time = engine->Time();
    float dt = m_IgnoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
    if (GetScene()) GetScene()->KeepAwake();  // a delay or a value that stands still this frame
    if (m_DelayLeft > 0.0f) {
        // With 0.05 s left and a 0.08 s frame, the delay ends and 0.03 s goes on to Advance.
        if (dt < m_DelayLeft) {
            m_DelayLeft -= dt;
            return;
        }
        dt -= m_DelayLeft;  // the part of the frame after the delay already counts
        m_DelayLeft = 0.0f;
    }
    Advance(dt);
}

void Tween::Advance(float seconds) {
    // An instant tween takes a whole step of 1, so from Restart's factor 0 it finishes in one
    // Advance.
    const float step = m_Duration > 0.0f ? seconds / m_Duration : 1.0f;
    const float f = m_Factor + step * static_cast<float>(m_Direction);
    switch (m_Style) {
        case TweenStyle::Once:
            if (m_Direction > 0 && f >= 1.0f) return Finish(1.0f);
            if (m_Direction < 0 && f <= 0.0f) return Finish(0.0f);
            m_Factor = f;
            break;
        case TweenStyle::Loop:
            // Keeps the overshoot, so the loop does not drift with the frame length: 1.2 goes on
            // at 0.2, and -0.2 in reverse at 0.8.
            m_Factor = (f >= 0.0f && f < 1.0f) ? f : WrapRepeat(f, 1.0f);
            break;
        case TweenStyle::PingPong:
            if (f >= 0.0f && f <= 1.0f) {
                m_Factor = f;
            } else {
                // A triangle wave over f: rising on [0, 1) of each period of 2, falling after.
                const float r = WrapRepeat(f, 2.0f);
                // Forwards, f = 1.2 gives r = 1.2, so the factor is 0.8 and the direction flips.
                // In reverse, -0.2 gives r = 1.8, factor 0.2 and a flip. A long step to 2.3 gives
                // r = 0.3 and keeps the direction, because its two turns cancel out.
                const bool rising = r < 1.0f;
                m_Factor = rising ? r : 2.0f - r;
                m_Direction = rising ? m_Direction : -m_Direction;
            }
            break;
    }
    Sample(m_Factor);
}

void Tween::Finish(float endFactor) {
    m_Factor = endFactor;
    Sample(endFactor);
    m_Playing = false;
    // Everything this tween does is done before the callback runs; the callback may play this
    // tween again, replace the callback or have the node destroyed.
    Ref<Tween> self(this);
    // SetOnFinished or Restart inside the callback changes the serial, which stops the old
    // callback from overwriting the new choice below.
    const int serial = m_CallbackSerial;
    std::function<void()> callback = std::move(m_OnFinished);
    m_OnFinished = nullptr;
    // Must come before the callback: disabling afterwards would pause a tween that the callback
    // had just played again.
    SetEnabled(false);
    if (callback) callback();
    // Keep the callback for the next play unless it was replaced meanwhile.
    if (self && m_CallbackSerial == serial) m_OnFinished = std::move(callback);
}

// ---- TweenPosition, TweenScale, TweenRotation -------------------------------------------------

Vec3 TweenPosition::CurrentValue() const {
    return GetNode() ? GetNode()->LocalPosition() : Vec3{};
}

void TweenPosition::ApplyValue(float blend) {
    if (Node* n = GetNode()) n->SetLocalPosition(LerpVec3(m_From, m_To, blend));
}

Vec3 TweenScale::CurrentValue() const {
    return GetNode() ? GetNode()->LocalScale() : Vec3{1.0f, 1.0f, 1.0f};
}

void TweenScale::ApplyValue(float blend) {
    if (Node* n = GetNode()) n->SetLocalScale(LerpVec3(m_From, m_To, blend));
}

Vec3 TweenRotation::CurrentValue() const {
    return GetNode() ? GetNode()->LocalEulerAngles() : Vec3{};
}

// Each axis is a plain linear blend: 350 to 10 passes 180 halfway, turning back 340 degrees rather
// than on by 20.
void TweenRotation::ApplyValue(float blend) {
    if (Node* n = GetNode()) n->SetLocalEulerAngles(LerpVec3(m_From, m_To, blend));
}

// ---- TweenAlpha -------------------------------------------------------------------------------

Widget* TweenAlpha::TargetWidget() const {
    return FindWidget(GetNode(), m_Widget);
}

// Tries widget, then panel, in the same order as ApplyValue, so Begin starts from the alpha it
// will change.
float TweenAlpha::CurrentValue() const {
    if (const Widget* w = TargetWidget()) return w->Alpha();
    if (const Panel* p = GetNode() ? GetNode()->GetComponent<Panel>() : nullptr) return p->Alpha();
    return 1.0f;
}

void TweenAlpha::ApplyValue(float blend) {
    const float a = Lerp(m_From, m_To, blend);
    if (Widget* w = TargetWidget()) {
        w->SetAlpha(a);
    } else if (Panel* p = GetNode() ? GetNode()->GetComponent<Panel>() : nullptr) {
        p->SetAlpha(a);
    } else if (!m_Warned && GetNode()) {
        m_Warned = true;
        Log::Warning("TweenAlpha on \"" + GetNode()->Name() + "\": the node has no Widget or Panel to fade");
    }
}

// ---- TweenColor -------------------------------------------------------------------------------

Widget* TweenColor::TargetWidget() const {
    return FindWidget(GetNode(), m_Widget);
}

Color TweenColor::CurrentValue() const {
    if (const Widget* w = TargetWidget()) return w->GetColor();
    return Color{};
}

// Has no panel fallback: without a widget the tween still runs its time and finishes, but changes
// nothing and warns once.
void TweenColor::ApplyValue(float blend) {
    if (Widget* w = TargetWidget()) {
        w->SetColor(LerpColor(m_From, m_To, blend));
    } else if (!m_Warned && GetNode()) {
        m_Warned = true;
        Log::Warning("TweenColor on \"" + GetNode()->Name() + "\": the node has no Widget to tint");
    }
}

}  // namespace Quillmoth
