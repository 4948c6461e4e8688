// UIToast.h: the short message that fades in, stays a moment and fades out by itself.
//
// A toast is pooled: a screen takes one from the pool and calls Show. The visible part is an inner
// panel (m_RootOfPanel) with a background and the label; its layout animation plays when the panel
// is shown (fade in, hold, fade out) and its "EndCallback" event closes the toast. Without such an
// animation the toast closes itself after kDEFAULT_SHOW_TIME seconds.
//
// Toasts shown one after another draw above each other: every shown toast counts in the class-wide
// m_Count and draws at m_Depth + m_Count, where m_Depth is the base depth (the toast panel's own,
// taken from the first toast shown). When every counted toast has closed (m_DisposeCount reaches
// m_Count) both counters start again from 0. A toast destroyed while it shows (a restart) counts as
// closed, so the counters never stay out of balance.
// With a delay, the toast's panel stays hidden for that many seconds (one cached wait per distinct
// delay, YieldManager) before it shows and the callback runs.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/SLayer.h"

namespace Quillmoth {

class Animation;
class Label;
class Sprite;

class UIToast : public SLayer {
public:
    static constexpr float kDEFAULT_SHOW_TIME = 2.0f;  // seconds a toast without an animation shows
    static constexpr float kPADDING_X = 44.0f;         // background beyond the text, each side, units
    static constexpr float kPADDING_Y = 22.0f;         // background beyond the text, top and bottom

    const char* ClassName() const override { return "UIToast"; }
    void BindFields(FieldBinder& b) override;

    // Shows `text`; after `delay` seconds (0: now) the toast appears and `callback` runs.
    void Show(const std::string& text, std::function<void()> callback = nullptr, float delay = 0.0f);
    // The same with a text code: the local table when useLocalData, else the bundle table.
    void Show(int textCode, std::function<void()> callback = nullptr, float delay = 0.0f,
              bool useLocalData = true);
    // Called by the toast's animation when it ends: closes the toast and returns it to the pool.
    void EndCallback();

    bool IsShowing() const { return m_IsCounted; }
    Label* MessageLabel() const { return m_LabelText.Get(); }
    Panel* RootOfPanel() const { return m_RootOfPanel.Get(); }
    static int BaseDepth() { return m_Depth; }
    static int ShownCount() { return m_Count; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    using SLayer::Show;
    Task Appear(float delay, std::function<void()> callback);
    Task CloseLater(float seconds);
    void Reveal(std::function<void()> callback);
    // Counts this toast as closed (once per show).
    void CountClosed();

    Ref<Label> m_LabelText;      // the message
    Ref<Sprite> m_SpriteBG;      // background, sized to the message
    Ref<Panel> m_RootOfPanel;    // the visible toast; hidden until its delay has passed
    Ref<Animation> m_Animation;  // fade in, hold and fade out, ending with "EndCallback"
    TaskHandle m_Task;           // the delay or the fallback close
    bool m_IsCounted = false;    // shown and counted, not yet closed

    static inline int m_Depth = 0;         // base depth; 0 until the first toast shows
    static inline int m_Count = 0;         // toasts shown since the counters were reset
    static inline int m_DisposeCount = 0;  // toasts closed since then
};

}  // namespace Quillmoth
