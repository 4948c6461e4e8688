// input.h: touches, the primary pointer, keys, and text from the input method.
//
// Backends queue raw events (a finger down, moved or up in pixels; a key; text) at any time between
// frames; the engine applies them at the start of each frame ("read input"), so every query below is
// stable for the whole frame. Screen positions are in pixels with the origin at the lower-left corner
// of the screen and y up (the orientation of the design space).
//
// Touch phases across frames: Began in the frame the finger went down, Moved or Stationary while it
// stays, Ended (or Canceled) in the frame it went up; the touch is gone the frame after. A finger that
// goes down and up between two frames is reported once, as Began-and-Ended: phase Ended, with
// PointerDown and PointerUp both true in that frame. On the desktop the mouse is the primary pointer
// and touch 0.
//
// The primary pointer is the touch that went down while no other touch was down; it is what the game
// reads as "the" pointer (down, held, up in this frame, position).
//
// Text editing: typed text and Backspace presses (each first press and each key repeat of a held
// Backspace) become this frame's edits, in the order they came, so a field applies "delete, then
// type" as the player did it. A key repeat counts as a press only for editing: GetKeyDown reports
// the first press alone. The mouse wheel adds up over a frame, in notches (positive: away from the
// player, towards the start of a list), with the pointer position where it was turned.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace Quillmoth {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;                      // stable while the finger is down
    TouchPhase phase = TouchPhase::Began;  // see the phase rule above
    Vec2 position;                         // pixels, lower-left origin
    Vec2 deltaPosition;                    // pixels moved since the previous frame
    bool beganThisFrame = false;           // went down in this frame (also when it already ended)
};

// Keys the game and its tools read. Back is Escape on the desktop (the phone's back button).
enum class Key : int {
    Back,
    Space,
    Return,
    Tab,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// One edit of a text field (see "Text editing" above).
struct TextEdit {
    enum class Kind { Insert, Erase };
    Kind kind = Kind::Insert;  // Insert: `text` was typed; Erase: one Backspace press or repeat
    std::string text;          // UTF-8, for Insert
};

class Input {
public:
    // ---- queued by backends and by the headless engine's scripts
    void QueueTouchDown(int fingerId, Vec2 pixels);
    void QueueTouchMove(int fingerId, Vec2 pixels);
    void QueueTouchUp(int fingerId, Vec2 pixels);
    void QueueTouchCancel(int fingerId);
    void QueueKey(Key key, bool down);
    // The system's repeat of a held key.
    void QueueKeyRepeat(Key key);
    void QueueText(std::string utf8);
    // The wheel turned by `notches` with the pointer at `pixels`.
    void QueueWheel(Vec2 pixels, float notches);

    // Whether events wait for the next frame.
    bool HasQueued() const { return !m_Queue.empty(); }
    // Applies the queued events: the "read input" phase of the frame.
    void BeginFrame();
    // Forgets this frame's downs, ups and text, and every queued event (after a screen change, so a
    // tap that closed one screen does not also reach the next).
    void ResetPending();

    // ---- touches
    int TouchCount() const { return static_cast<int>(m_Touches.size()); }
    const Touch& GetTouch(int index) const { return m_Touches[static_cast<size_t>(index)]; }
    const std::vector<Touch>& Touches() const { return m_Touches; }

    // ---- primary pointer
    bool PointerDown() const { return m_PointerDown; }  // went down in this frame
    bool PointerHeld() const { return m_PointerHeld; }  // is down now
    bool PointerUp() const { return m_PointerUp; }      // went up in this frame
    Vec2 PointerPosition() const { return m_PointerPosition; }
    int PointerFingerId() const { return m_PointerFinger; }

    // ---- keys and text
    bool GetKeyDown(Key k) const { return m_KeyDown[Index(k)]; }
    bool GetKey(Key k) const { return m_KeyHeld[Index(k)]; }
    bool GetKeyUp(Key k) const { return m_KeyUp[Index(k)]; }
    bool BackKeyDown() const { return GetKeyDown(Key::Back); }
    const std::string& TextThisFrame() const { return m_Text; }
    const std::vector<TextEdit>& EditsThisFrame() const { return m_Edits; }

    // ---- wheel
    float WheelThisFrame() const { return m_Wheel; }
    Vec2 WheelPosition() const { return m_WheelPosition; }

private:
    enum class EventKind { Down, Move, Up, Cancel, KeyDown, KeyUp, KeyRepeat, Text, Wheel };
    struct Event {
        EventKind kind = EventKind::Down;
        int finger = 0;
        Vec2 position;
        Key key = Key::Back;
        std::string text;
        float notches = 0.0f;  // Wheel
    };
    void AddErase();
    static Event MakeEvent(EventKind kind, int finger, Vec2 position);
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    Touch* FindTouch(int fingerId);
    bool Apply(const Event& e);  // false: the event must wait for the next frame

    std::deque<Event> m_Queue;     // raw events not yet applied
    std::vector<Touch> m_Touches;  // touches of this frame
    int m_PointerFinger = -1;      // finger of the primary pointer; -1 when none is down
    bool m_PointerDown = false;    // primary pointer went down in this frame
    bool m_PointerHeld = false;    // primary pointer is down
    bool m_PointerUp = false;      // primary pointer went up in this frame
    Vec2 m_PointerPosition;        // last known primary pointer position, pixels
    bool m_KeyDown[static_cast<size_t>(Key::Count)] = {};  // went down in this frame
    bool m_KeyHeld[static_cast<size_t>(Key::Count)] = {};  // is down
    bool m_KeyUp[static_cast<size_t>(Key::Count)] = {};    // went up in this frame
    std::string m_Text;                                    // input-method text of this frame, UTF-8
    std::vector<TextEdit> m_Edits;  // text and Backspace presses of this frame, in order
    float m_Wheel = 0.0f;           // wheel notches of this frame
    Vec2 m_WheelPosition;           // pointer position at the last wheel turn, pixels
};

}  // namespace Quillmoth
