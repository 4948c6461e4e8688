/*
 * Turns raw events into state that holds still for one frame. The Queue functions only append;
 * BeginFrame clears what belonged to the last frame, then passes events to Apply in arrival order.
 * Apply returns false for an event that would hide an end or release already recorded in this
 * frame, and that event and those behind it stay queued. Held keys and the held pointer carry over
 * between frames, and ResetPending leaves them and the touch list alone.
 */
#include "platform/input.h"

#include <algorithm>

namespace Quillmoth {

Input::Event Input::MakeEvent(EventKind kind, int finger, Vec2 position) {
    Event e;
    e.kind = kind;
    e.finger = finger;
    e.position = position;
    return e;
}

void Input::QueueTouchDown(int f, Vec2 p) {
    m_Queue.push_back(MakeEvent(EventKind::Down, f, p));
}
void Input::QueueTouchMove(int f, Vec2 p) {
    m_Queue.push_back(MakeEvent(EventKind::Move, f, p));
}
void Input::QueueTouchUp(int f, Vec2 p) {
    m_Queue.push_back(MakeEvent(EventKind::Up, f, p));
}
void Input::QueueTouchCancel(int f) {
    m_Queue.push_back(MakeEvent(EventKind::Cancel, f, {}));
}
void Input::QueueKey(Key key, bool down) {
    Event e = MakeEvent(down ? EventKind::KeyDown : EventKind::KeyUp, 0, {});
    e.key = key;
    m_Queue.push_back(std::move(e));
}
void Input::QueueKeyRepeat(Key key) {
    Event e = MakeEvent(EventKind::KeyRepeat, 0, {});
    e.key = key;
    m_Queue.push_back(std::move(e));
}
void Input::QueueWheel(Vec2 pixels, float notches) {
    Event e = MakeEvent(EventKind::Wheel, 0, pixels);
    e.notches = notches;
    m_Queue.push_back(std::move(e));
}
void Input::QueueText(std::string utf8) {
    Event e = MakeEvent(EventKind::Text, 0, {});
    e.text = std::move(utf8);
    m_Queue.push_back(std::move(e));
}

Touch* Input::FindTouch(int fingerId) {
    for (auto& t : m_Touches) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

void Input::AddErase() {
    m_Edits.push_back({TextEdit::Kind::Erase, {}});
}

bool Input::Apply(const Event& e) {
    switch (e.kind) {
        case EventKind::Down: {
            Touch* t = FindTouch(e.finger);
            // An ended touch keeps its entry until the next BeginFrame, so a new press of that
            // finger waits. Down, up, down, up queued together gives one complete tap in each of
            // two frames.
            if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) return false;
            if (t) {  // a second down for a finger that is down: read as a move
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                return true;
            }
            Touch n;
            n.fingerId = e.finger;
            n.phase = TouchPhase::Began;
            n.position = e.position;
            n.beganThisFrame = true;
            m_Touches.push_back(n);
            // Only a new press takes the free pointer role; a finger already down is not promoted
            // when the primary one lifts.
            if (m_PointerFinger < 0) {
                m_PointerFinger = e.finger;
                m_PointerDown = true;
                m_PointerHeld = true;
                m_PointerPosition = e.position;
            }
            return true;
        }
        case EventKind::Move: {
            Touch* t = FindTouch(e.finger);
            if (!t) return true;  // a move without a down is dropped
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
            // Several moves in one frame add up: x from 10 to 14 to 20 gives 4 + 6 = 10.
            t->deltaPosition = t->deltaPosition + (e.position - t->position);
            t->position = e.position;
            // Began outranks Moved, so a finger that lands and moves in the same frame still
            // reports its start.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            if (e.finger == m_PointerFinger) m_PointerPosition = e.position;
            return true;
        }
        case EventKind::Up:
        case EventKind::Cancel: {
            Touch* t = FindTouch(e.finger);
            if (!t) return true;
            // A second end for the same touch waits too; by the next frame the touch is gone and
            // the event is dropped above.
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
            // A cancel is queued without a real position, so the touch stays where it was last
            // seen.
            if (e.kind == EventKind::Up) {
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
            }
            t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            if (e.finger == m_PointerFinger) {
                m_PointerUp = true;
                m_PointerHeld = false;
                m_PointerPosition = t->position;
                m_PointerFinger = -1;
            }
            return true;
        }
        case EventKind::KeyDown: {
            const size_t k = Index(e.key);
            if (m_KeyUp[k]) return false;  // down after up in one frame: next frame
            // A further down for a held key is no new press: no GetKeyDown and no extra erase.
            if (!m_KeyHeld[k]) {
                m_KeyDown[k] = true;
                if (e.key == Key::Backspace) AddErase();
            }
            m_KeyHeld[k] = true;
            return true;
        }
        case EventKind::KeyRepeat:
            // Repeats matter only for Backspace, and only while it is held; other keys ignore
            // them.
            if (m_KeyHeld[Index(e.key)] && e.key == Key::Backspace) AddErase();
            return true;
        case EventKind::Wheel:
            m_Wheel += e.notches;
            m_WheelPosition = e.position;
            return true;
        case EventKind::KeyUp: {
            const size_t k = Index(e.key);
            // A release without a recorded press is ignored, so GetKeyUp always follows a press.
            if (!m_KeyHeld[k]) return true;
            m_KeyHeld[k] = false;
            m_KeyUp[k] = true;
            return true;
        }
        case EventKind::Text:
            m_Text += e.text;
            // Neighbouring text joins one Insert, while an Erase starts a new one: "ab",
            // Backspace, "c" gives Insert "ab", Erase, Insert "c", with m_Text "abc".
            if (!m_Edits.empty() && m_Edits.back().kind == TextEdit::Kind::Insert) {
                m_Edits.back().text += e.text;
            } else {
                m_Edits.push_back({TextEdit::Kind::Insert, e.text});
            }
            return true;
    }
    return true;
}

void Input::BeginFrame() {
    // Touches that ended last frame are gone; the rest start this frame at rest.
    std::erase_if(m_Touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : m_Touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.beganThisFrame = false;
    }
    m_PointerDown = false;
    m_PointerUp = false;
    std::fill(std::begin(m_KeyDown), std::end(m_KeyDown), false);
    std::fill(std::begin(m_KeyUp), std::end(m_KeyUp), false);
    m_Text.clear();
    m_Edits.clear();
    m_Wheel = 0.0f;
    // The ended touches and m_KeyUp flags were cleared above, so the first event is always
    // accepted and the queue cannot stall.
    while (!m_Queue.empty()) {
        if (!Apply(m_Queue.front())) break;  // the rest waits for the next frame, in order
        m_Queue.pop_front();
    }
}

void Input::ResetPending() {
    m_Queue.clear();
    // Emptying the queue is not enough: events already applied live in these flags, which later
    // queries in this frame would still read.
    m_PointerDown = false;
    m_PointerUp = false;
    std::fill(std::begin(m_KeyDown), std::end(m_KeyDown), false);
    std::fill(std::begin(m_KeyUp), std::end(m_KeyUp), false);
    m_Text.clear();
    m_Edits.clear();
    m_Wheel = 0.0f;
}

}  // namespace Quillmoth
