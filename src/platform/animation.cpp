/*
 * Plays clips of curves, sprite frames and timed events on the nodes below a component. Play binds
 * a clip's tracks to nodes and shows time 0; Update then advances the time, samples the bound
 * targets and fires the events passed. Sampling and listeners can run game code that plays, stops,
 * re-binds or destroys this animation. Two counters tell a pass in progress that it is outdated:
 * m_BindSerial for the binding lists, m_PlayId for the playback. State is therefore written before
 * such calls, and checked after them.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widget.h"

namespace Quillmoth {

namespace {

// Whether the component, its node or an ancestor of the node is on its way out.
bool BeingDestroyed(const Component* c) {
    if (c->IsDestroying()) return true;
    for (const Node* n = c->GetNode(); n; n = n->Parent()) {
        if (n->IsDestroying()) return true;
    }
    return false;
}

// Changes one component and leaves the others, so separate X, Y and Z tracks can drive the same
// vector.
void SetAxis(Vec3& v, int axis, float value) {
    if (axis == 0) v.x = value;
    if (axis == 1) v.y = value;
    if (axis == 2) v.z = value;
}

// The index of the key shown at time t: the last key at or before t, the first before it.
int StepKeyIndex(const std::vector<SpriteFrameKey>& keys, float t) {
    if (keys.empty()) return -1;
    const auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const SpriteFrameKey& k) { return time < k.time; });
    // With keys at 0 and 0.5, time 0.3 gives index 0, 0.5 gives 1, and a time before the first key
    // gives 0.
    return it == keys.begin() ? 0 : static_cast<int>(it - keys.begin()) - 1;
}

}  // namespace

// ---- AnimationClip ----------------------------------------------------------------------------

void AnimationClip::AddTrack(std::string path, AnimProperty property, Curve curve) {
    m_Tracks.push_back({std::move(path), property, std::move(curve)});
}

void AnimationClip::AddSpriteFrame(const std::string& path, float time, std::string frame) {
    auto track = std::find_if(m_SpriteTracks.begin(), m_SpriteTracks.end(),
                              [&](const SpriteFrameTrack& t) { return t.path == path; });
    if (track == m_SpriteTracks.end()) {
        m_SpriteTracks.push_back({path, {}});
        track = m_SpriteTracks.end() - 1;
    }
    auto& keys = track->keys;
    // upper_bound keeps the keys sorted, as StepKeyIndex needs, and puts a key after those of
    // equal time, so the one added last is shown.
    const auto at = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const SpriteFrameKey& k) { return t < k.time; });
    keys.insert(at, SpriteFrameKey{time, std::move(frame)});
}

void AnimationClip::AddEvent(float time, std::string name) {
    // Kept sorted because FireEventsUpTo stops at the first event beyond its limit; events of
    // equal time fire in the order they were added.
    const auto at = std::upper_bound(m_Events.begin(), m_Events.end(), time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    m_Events.insert(at, AnimationEvent{time, std::move(name)});
}

// ---- Animation: clips and settings ------------------------------------------------------------

Animation::Animation(const Animation& o)
    : Component(o),
      m_Clips(o.m_Clips),
      m_Speed(o.m_Speed),
      m_IgnoreTimeScale(o.m_IgnoreTimeScale),
      m_DefaultClip(o.m_DefaultClip),
      m_PlayAutomatically(o.m_PlayAutomatically) {}

void Animation::AddClip(AnimationClip clip) {
    AddClip(std::make_shared<const AnimationClip>(std::move(clip)));
}

void Animation::AddClip(AnimationClipPtr clip) {
    if (!clip) return;
    for (auto& held : m_Clips) {
        // Clip names are unique in the list. A clip replaced while it plays goes on playing, since
        // m_Clip holds it too; the new one is found by the next Play.
        if (held->Name() == clip->Name()) {
            held = std::move(clip);
            return;
        }
    }
    m_Clips.push_back(std::move(clip));
}

AnimationClipPtr Animation::FindClip(std::string_view name) const {
    for (const auto& c : m_Clips) {
        if (c->Name() == name) return c;
    }
    return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    // The pointer does not keep the clip alive: it can dangle once AddClip replaces that clip and
    // no other holder is left.
    return FindClip(name).get();
}

bool Animation::IsPlaying(std::string_view name) const {
    return m_Playing && m_Clip && m_Clip->Name() == name;
}

// ---- Animation: binding and sampling ----------------------------------------------------------

void Animation::Bind(const AnimationClipPtr& clip) {
    // Counted up before the lists are cleared, and even when nothing gets bound, so a SampleAt
    // further up the call stack notices that its bindings are gone.
    ++m_BindSerial;
    m_BoundClip = clip;
    m_Bindings.clear();
    m_SpriteBindings.clear();
    Node* root = GetNode();
    if (!clip || !root) return;
    auto findNode = [&](const std::string& path) -> Node* {
        Node* n = root->Find(path);
        if (!n) {
            Log::Warning("Animation clip \"" + clip->Name() + "\" on \"" + root->Name() +
                         "\": no node at path \"" + path + "\"");
        }
        return n;
    };
    m_Bindings.reserve(clip->Tracks().size());
    for (const AnimationTrack& track : clip->Tracks()) {
        TrackBinding b;
        if (Node* n = findNode(track.path)) {
            b.node = n;
            if (track.property == AnimProperty::Alpha) {
                // A node with both a Widget and a Panel has its alpha driven through the Widget.
                if (Widget* w = n->GetComponent<Widget>()) {
                    b.widget = w;
                } else if (Panel* p = n->GetComponent<Panel>()) {
                    b.panel = p;
                } else {
                    Log::Warning("Animation clip \"" + clip->Name() + "\": the node at \"" + track.path +
                                 "\" has no Widget or Panel for its alpha track");
                }
            }
        }
        // Pushed even when no target was found: SampleAt pairs track i with binding i, so a
        // skipped entry would shift every later track onto the wrong node.
        m_Bindings.push_back(std::move(b));
    }
    m_SpriteBindings.reserve(clip->SpriteTracks().size());
    for (const SpriteFrameTrack& track : clip->SpriteTracks()) {
        SpriteBinding b;
        if (Node* n = findNode(track.path)) {
            b.widget = n->GetComponent<Widget>();
            if (!b.widget) {
                Log::Warning("Animation clip \"" + clip->Name() + "\": the node at \"" + track.path +
                             "\" has no Widget for its sprite frame track");
            }
        }
        // As above, an entry without a widget keeps the indexes in step.
        m_SpriteBindings.push_back(std::move(b));
    }
}

// Applies the clip at time t to the bound targets. False means that a call made from here re-bound
// the animation, so the rest of the clip was not applied and the caller must not go on with its
// own pass.
bool Animation::SampleAt(const AnimationClip& clip, float t) {
    const int serial = m_BindSerial;
    const auto& tracks = clip.Tracks();
    for (size_t i = 0; i < tracks.size() && i < m_Bindings.size(); ++i) {
        const AnimationTrack& track = tracks[i];
        const TrackBinding& b = m_Bindings[i];
        Node* n = b.node.Get();
        if (!n) continue;
        switch (track.property) {
            case AnimProperty::PositionX:
            case AnimProperty::PositionY:
            case AnimProperty::PositionZ: {
                // The current position is read back first, so axes without a track keep the value
                // they have now.
                Vec3 p = n->LocalPosition();
                // The difference gives axis 0, 1 or 2, which needs the X, Y and Z enumerators to
                // stay consecutive and in that order; scale and rotation rely on the same.
                SetAxis(p, static_cast<int>(track.property) - static_cast<int>(AnimProperty::PositionX),
                        track.curve.Evaluate(t));
                n->SetLocalPosition(p);
                break;
            }
            case AnimProperty::ScaleX:
            case AnimProperty::ScaleY:
            case AnimProperty::ScaleZ: {
                Vec3 s = n->LocalScale();
                SetAxis(s, static_cast<int>(track.property) - static_cast<int>(AnimProperty::ScaleX),
                        track.curve.Evaluate(t));
                n->SetLocalScale(s);
                break;
            }
            case AnimProperty::RotationX:
            case AnimProperty::RotationY:
            case AnimProperty::RotationZ: {
                Vec3 e = n->LocalEulerAngles();
                SetAxis(e, static_cast<int>(track.property) - static_cast<int>(AnimProperty::RotationX),
                        track.curve.Evaluate(t));
                n->SetLocalEulerAngles(e);
                break;
            }
            case AnimProperty::Alpha:
                if (Widget* w = b.widget.Get()) {
                    w->SetAlpha(track.curve.Evaluate(t));
                } else if (Panel* p = b.panel.Get()) {
                    p->SetAlpha(track.curve.Evaluate(t));
                }
                break;
            case AnimProperty::Active: {
                // Read as a step, not blended between keys: a value of 0.5 or more means active.
                const bool active = track.curve.EvaluateStep(t) >= 0.5f;
                // Calling only on a change avoids a needless SetActive on every frame.
                if (n->ActiveSelf() != active) {
                    // Hooks of the node's components run now and may play or re-bind this animation.
                    n->SetActive(active);
                    // The binding lists were rebuilt, so b no longer refers to a valid entry and
                    // the loop has to end.
                    if (m_BindSerial != serial) return false;
                }
                break;
            }
        }
    }
    const auto& sprites = clip.SpriteTracks();
    for (size_t i = 0; i < sprites.size() && i < m_SpriteBindings.size(); ++i) {
        SpriteBinding& b = m_SpriteBindings[i];
        Widget* w = b.widget.Get();
        if (!w) continue;
        const int key = StepKeyIndex(sprites[i].keys, t);
        // The frame is set only when the key changes, not on every sample.
        if (key < 0 || key == b.lastKey) continue;
        // Recorded before SetSpriteFrame, because b may be gone after it if that call re-binds.
        b.lastKey = key;
        const std::string& frame = sprites[i].keys[static_cast<size_t>(key)].frame;
        const bool shown = w->SetSpriteFrame(frame);
        // This check has to come before b is touched again.
        if (m_BindSerial != serial) return false;
        // One warning per binding; a new Bind starts afresh.
        if (!shown && !b.warned) {
            b.warned = true;
            Log::Warning("Animation clip \"" + clip.Name() + "\": the widget at \"" + sprites[i].path +
                         "\" cannot show sprite frame \"" + frame + "\"");
        }
    }
    return true;
}

// Shows a clip at a given time without playing it: the current clip, its time and its event cursor
// stay, and no events fire. If another clip is playing, the next Update binds that one again.
bool Animation::Sample(std::string_view name, float time) {
    AnimationClipPtr clip = FindClip(name);
    if (!clip) {
        Log::Warning("Animation::Sample: no clip \"" + std::string(name) + "\"");
        return false;
    }
    if (m_BoundClip != clip) Bind(clip);
    // A time outside the clip is held to its ends: 2.0 in a clip of length 1.5 samples 1.5.
    SampleAt(*clip, std::clamp(time, 0.0f, clip->Length()));
    return true;
}

// ---- Animation: playback ----------------------------------------------------------------------

bool Animation::Play(std::string_view name) {
    AnimationClipPtr clip = FindClip(name);
    if (!clip) {
        const std::string where = GetNode() ? " on \"" + GetNode()->Name() + "\"" : std::string();
        Log::Warning("Animation::Play: no clip \"" + std::string(name) + "\"" + where);
        return false;
    }
    // Makes an Update or event pass already under way give up when control returns to it.
    ++m_PlayId;
    m_Clip = clip;
    m_Time = 0.0f;
    // Events at time 0 do not fire here; the next Update fires them, because its limit takes in
    // everything from the cursor on.
    m_EventCursor = 0;
    // The playback state is complete before SampleAt, whose hooks may call Stop or Play; set
    // afterwards, it would overwrite their effect.
    m_Playing = true;
    Bind(clip);  // again on every play: targets may have been made or replaced since
    SampleAt(*clip, 0.0f);
    return true;
}

// Leaves the targets as they are and keeps m_Clip, so JumpToEnd still works after a stop.
void Animation::Stop() {
    ++m_PlayId;
    m_Playing = false;
}

void Animation::JumpToEnd() {
    // A local copy keeps the clip alive if a hook run by SampleAt plays another one.
    AnimationClipPtr clip = m_Clip;
    if (!clip) return;
    ++m_PlayId;
    m_Playing = false;
    m_Time = clip->Length();
    // The events not yet reached are skipped, not fired.
    m_EventCursor = clip->Events().size();
    if (m_BoundClip != clip) Bind(clip);
    SampleAt(*clip, m_Time);
}

void Animation::OnEnable() {
    if (m_PlayAutomatically && !m_DefaultClip.empty()) Play(m_DefaultClip);
}

bool Animation::PassStillCurrent(const Ref<Animation>& self, int playId) const {
    // The order matters: self is tested first, since the members may not be read once the object
    // is gone.
    return self && m_PlayId == playId && !BeingDestroyed(this);
}

void Animation::Update() {
    if (!m_Playing || !m_Clip) return;
    const Engine* engine = Engine::Current();
    if (!engine) return;
    const FrameTime& ft = engine->Time();
    // The speed scales the step, so at speed 2 a frame of 0.1 advances the clip by 0.2.
    const float dt = (m_IgnoreTimeScale ? ft.unscaledDeltaTime : ft.deltaTime) * m_Speed;
    if (GetScene()) GetScene()->KeepAwake();  // a stretch of the clip where nothing moves

    // The clip is held here: a listener may play another clip, which would release this one.
    const AnimationClipPtr clip = m_Clip;
    const Ref<Animation> self(this);
    const int playId = m_PlayId;
    const float length = clip->Length();
    // A looping clip of length 0 is handled as a single pass, which keeps the division by length
    // below from dividing by zero.
    const bool loop = clip->Wrap() == ClipWrap::Loop && length > 0.0f;

    float next = m_Time + dt;
    int wraps = 0;  // passes completed in this frame
    bool ended = false;
    if (loop) {
        if (next >= length) {
            // With length 2 and next 5, floor(2.5) gives 2 completed passes.
            const float passes = std::floor(next / length);
            // The cap keeps the conversion to int in range after an extreme step.
            wraps = static_cast<int>(std::min(passes, 1000.0f));
            next = WrapRepeat(next, length);
        }
    } else if (next >= length) {
        next = length;
        ended = true;
    }

    m_Time = next;
    if (ended) m_Playing = false;  // before anything is called: a listener may play again
    // Sample may have bound a different clip since the last frame.
    if (m_BoundClip != clip) Bind(clip);
    // Targets are moved before events fire, so listeners see the pose of the new time.
    if (!SampleAt(*clip, next) || !PassStillCurrent(self, playId)) return;

    // Events: the rest of the current pass, each whole pass of a long frame (at most a few, so a
    // huge frame cannot flood the listeners), then the new pass up to the current time.
    constexpr int kMaxPassesFired = 4;
    for (int i = 0; i < wraps; ++i) {
        // With 6 wraps, passes 0 to 3 fire their events and the last two only reset the cursor.
        // The first call fires just the rest of the current pass, as the cursor still stands where
        // the last frame left it.
        if (i < kMaxPassesFired && !FireEventsUpTo(*clip, length, self, playId)) return;
        m_EventCursor = 0;
    }
    FireEventsUpTo(*clip, next, self, playId);
}

bool Animation::FireEventsUpTo(const AnimationClip& clip, float limit, const Ref<Animation>& self,
                               int playId) {
    const auto& events = clip.Events();
    // The limit is inclusive, so an event at the very end of the clip fires too; the cursor keeps
    // one already fired from firing again in the same pass.
    while (m_EventCursor < events.size() && events[m_EventCursor].time <= limit) {
        const std::string& name = events[m_EventCursor].name;  // the clip outlives this call
        // Moved on before the listeners run: one that calls Play sets the cursor to 0, and
        // counting up afterwards would skip the new clip's first event.
        ++m_EventCursor;
        Dispatch(name);
        if (!PassStillCurrent(self, playId)) return false;
    }
    return true;
}

// ---- Animation: listeners ---------------------------------------------------------------------

int Animation::AddEventListener(std::string eventName, std::function<void()> listener) {
    const int id = m_NextListenerId++;
    // The function sits behind a shared pointer so that Dispatch can hold it while it runs, even
    // if the listener removes itself.
    m_Listeners.push_back(
        {id, std::move(eventName), std::make_shared<std::function<void()>>(std::move(listener))});
    return id;
}

void Animation::RemoveEventListener(int id) {
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
        // Id 0 marks a blanked entry, so a request to remove 0 must match nothing.
        if (it->id != id || id == 0) continue;
        if (m_Dispatching > 0) {
            // Blanked, not erased: a dispatch is walking the list by index.
            it->id = 0;
            it->fn.reset();
        } else {
            m_Listeners.erase(it);
        }
        return;
    }
}

void Animation::Dispatch(const std::string& eventName) {
    const Ref<Animation> self(this);
    // Counts nested dispatches, as a listener may cause another event to fire on this animation.
    ++m_Dispatching;
    // Listeners added by a listener wait for the next event.
    const size_t count = m_Listeners.size();
    // Walked by index, because a listener that adds another may make the vector reallocate, which
    // would break iterators.
    for (size_t i = 0; i < count; ++i) {
        if (m_Listeners[i].id == 0 || m_Listeners[i].event != eventName) continue;
        // A copy, not a reference: RemoveEventListener may reset the entry's pointer during the
        // call.
        const std::shared_ptr<std::function<void()>> fn = m_Listeners[i].fn;
        if (fn && *fn) (*fn)();
        // The animation was destroyed by the listener, so not even m_Dispatching may be touched.
        if (!self) return;
    }
    // Blanked entries are erased only when the outermost dispatch ends, since an outer loop still
    // counts on its indexes.
    if (--m_Dispatching == 0) std::erase_if(m_Listeners, [](const Listener& l) { return l.id == 0; });
}

}  // namespace Quillmoth
