// animation.h: keyframed animation clips and the Animation component that plays them.
//
// An AnimationClip has a name, a length in seconds, a wrap (Once: stop at the end; Loop: start over)
// and three kinds of content:
//  - curve tracks: a Curve over clip time (seconds) driving one property of a node. The node is
//    named by a path relative to the animated node ("" is the animated node itself, "Child/Grand"
//    a descendant). Properties: local position, scale and Euler rotation (degrees) per axis; alpha
//    (the Widget on the node, or else its Panel); active (a step: the value of the last key at or
//    before the time, active when >= 0.5)
//  - sprite frame tracks: a step track of frame names; the Widget at the path shows each through
//    Widget::SetSpriteFrame. A frame is set when it differs from the one this track set last.
//  - events: names at times. The Animation component calls the listeners registered for a name
//    when playback reaches the event's time: an event at 0 fires in the first frame after Play, one
//    at the length in the frame the clip ends (or wraps). Each event fires once per pass; a Loop clip
//    fires them again on every pass. Events after the length never fire.
//
// The Animation component plays one clip at a time, by game time times its speed (or real time).
// Play samples the clip's start at once; events only fire in the frame step. Listeners may stop the
// animation, play another clip or destroy the node: the events left in that frame are then dropped.
// Disabling the component pauses the clip; enabling it resumes, or, with play-automatically set,
// plays the default clip from its start. JumpToEnd shows the end state and fires no events.
// Targets are looked up when a clip is played (or sampled), not every frame.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curve.h"
#include "platform/enum.h"
#include "platform/scene.h"

namespace Quillmoth {

class Widget;
class Panel;

QM_ENUM(AnimProperty, PositionX, PositionY, PositionZ, ScaleX, ScaleY, ScaleZ, RotationX, RotationY,
        RotationZ, Alpha, Active);
QM_ENUM(ClipWrap, Once, Loop);

struct AnimationTrack {
    std::string path;                                 // node path from the animated node; "" itself
    AnimProperty property = AnimProperty::PositionX;  // what the curve drives
    Curve curve;                                      // value over clip time in seconds
};

struct SpriteFrameKey {
    float time = 0.0f;  // seconds into the clip
    std::string frame;  // sprite frame name shown from this time on
};

struct SpriteFrameTrack {
    std::string path;                  // path of the node whose Widget shows the frames
    std::vector<SpriteFrameKey> keys;  // sorted by time
};

struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string name;   // listeners registered under this name are called
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {}, float length = 0.0f, ClipWrap wrap = ClipWrap::Once)
        : m_Name(std::move(name)), m_Length(length > 0.0f ? length : 0.0f), m_Wrap(wrap) {}

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // Seconds; a Loop clip of length 0 plays like a Once clip.
    float Length() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds > 0.0f ? seconds : 0.0f; }
    ClipWrap Wrap() const { return m_Wrap; }
    void SetWrap(ClipWrap wrap) { m_Wrap = wrap; }

    void AddTrack(std::string path, AnimProperty property, Curve curve);
    // Adds a frame key to the sprite track of `path` (made on first use), in time order.
    void AddSpriteFrame(const std::string& path, float time, std::string frame);
    // Adds an event, in time order (after events of the same time).
    void AddEvent(float time, std::string name);

    const std::vector<AnimationTrack>& Tracks() const { return m_Tracks; }
    const std::vector<SpriteFrameTrack>& SpriteTracks() const { return m_SpriteTracks; }
    const std::vector<AnimationEvent>& Events() const { return m_Events; }

private:
    std::string m_Name;                            // the name Animation::Play finds it by
    float m_Length;                                // seconds
    ClipWrap m_Wrap;                               // once or loop
    std::vector<AnimationTrack> m_Tracks;          // curve tracks
    std::vector<SpriteFrameTrack> m_SpriteTracks;  // one per path
    std::vector<AnimationEvent> m_Events;          // sorted by time
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

class Animation : public Component {
public:
    Animation() = default;
    // Copies the clips and settings; listeners and playback stay with the original.
    Animation(const Animation& o);
    const char* ClassName() const override { return "Animation"; }
    QM_CLONEABLE(Animation)

    // ---- clips (a clip with the name of one already held replaces it)
    void AddClip(AnimationClip clip);
    void AddClip(AnimationClipPtr clip);
    const AnimationClip* GetClip(std::string_view name) const;
    size_t ClipCount() const { return m_Clips.size(); }
    // The clip at a position in the order the clips were added (0 first), or none.
    const AnimationClip* ClipAt(size_t index) const {
        return index < m_Clips.size() ? m_Clips[index].get() : nullptr;
    }

    // ---- settings
    float Speed() const { return m_Speed; }
    // Clip seconds per second of time; negative values count as 0.
    void SetSpeed(float speed) { m_Speed = speed > 0.0f ? speed : 0.0f; }
    bool IgnoreTimeScale() const { return m_IgnoreTimeScale; }
    void SetIgnoreTimeScale(bool ignore) { m_IgnoreTimeScale = ignore; }
    const std::string& DefaultClip() const { return m_DefaultClip; }
    void SetDefaultClip(std::string name) { m_DefaultClip = std::move(name); }
    bool PlayAutomatically() const { return m_PlayAutomatically; }
    // Plays the default clip from its start each time the component is enabled.
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }

    // ---- playback
    // Plays a clip from its start (again, when it is already playing); false, with a warning, when
    // there is no clip of that name.
    bool Play(std::string_view name);
    // Plays the default clip.
    bool Play() { return Play(m_DefaultClip); }
    // Stops where it is (the pose stays).
    void Stop();
    // A clip was played and has not ended or been stopped (a paused, disabled one counts).
    bool IsPlaying() const { return m_Playing; }
    bool IsPlaying(std::string_view name) const;
    // Shows the end of the current clip and stops. Fires no events: the ones not fired yet are
    // dropped (a skip, such as a tap to skip an intro, should not run their side effects).
    void JumpToEnd();
    // Shows a clip at a time (clamped to 0..length) without changing playback; false when unknown.
    bool Sample(std::string_view name, float time);
    // Seconds into the current clip.
    float Time() const { return m_Time; }
    // The clip last played, or none.
    const AnimationClip* CurrentClip() const { return m_Clip.get(); }

    // ---- events
    // Registers a listener for events of this name; returns an id for RemoveEventListener.
    int AddEventListener(std::string eventName, std::function<void()> listener);
    void RemoveEventListener(int id);

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct TrackBinding {
        Ref<Node> node;      // the node at the track's path
        Ref<Widget> widget;  // its widget (alpha tracks)
        Ref<Panel> panel;    // its panel (alpha tracks without a widget)
    };
    struct SpriteBinding {
        Ref<Widget> widget;   // the widget that shows the frames
        int lastKey = -1;     // index of the key whose frame was set last; -1: none yet
        bool warned = false;  // the "no frames" warning was given
    };
    struct Listener {
        int id = 0;                                 // 0 once removed
        std::string event;                          // event name
        std::shared_ptr<std::function<void()>> fn;  // shared so a call survives removal
    };

    AnimationClipPtr FindClip(std::string_view name) const;
    void Bind(const AnimationClipPtr& clip);
    // Applies every track at time t; false when a target's hook re-bound or replaced the playback.
    bool SampleAt(const AnimationClip& clip, float t);
    // Fires the events from the cursor up to time `limit`; false when a listener ended this pass.
    bool FireEventsUpTo(const AnimationClip& clip, float limit, const Ref<Animation>& self, int playId);
    void Dispatch(const std::string& eventName);
    bool PassStillCurrent(const Ref<Animation>& self, int playId) const;

    std::vector<AnimationClipPtr> m_Clips;  // by name (few per component)
    float m_Speed = 1.0f;                   // clip seconds per second
    bool m_IgnoreTimeScale = false;         // advance by real time
    std::string m_DefaultClip;              // played by Play() and on enable
    bool m_PlayAutomatically = false;       // play the default clip on enable

    AnimationClipPtr m_Clip;   // current clip
    float m_Time = 0.0f;       // seconds into m_Clip
    bool m_Playing = false;    // advancing (while enabled)
    size_t m_EventCursor = 0;  // index of the next event of m_Clip to fire
    int m_PlayId = 0;          // grows with every Play, Stop and JumpToEnd

    AnimationClipPtr m_BoundClip;                 // the clip m_Bindings were made for
    int m_BindSerial = 0;                         // grows with every Bind
    std::vector<TrackBinding> m_Bindings;         // parallel to m_BoundClip's tracks
    std::vector<SpriteBinding> m_SpriteBindings;  // parallel to its sprite tracks

    std::vector<Listener> m_Listeners;  // in registration order
    int m_NextListenerId = 1;           // id of the next listener
    int m_Dispatching = 0;              // nested Dispatch calls running
};

}  // namespace Quillmoth
