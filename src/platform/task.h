// task.h: frame-stepped tasks, written as C++20 coroutines and owned by a component.
//
// A task is a function returning Task that waits with co_await:
//
//     Task UIToast::Run(float seconds) {
//         co_await WaitSeconds(seconds);          // game seconds (scaled)
//         co_await WaitUntil([this] { return m_Done; });
//         co_await FadeOut();                     // another Task, run as a nested step
//         Hide();
//     }
//     m_Handle = StartTask(Run(2.0f));             // or StartTask(m_Handle, Run(2.0f))
//
// Rules the scheduler keeps (each has a test):
//  - StartTask runs the body at once, up to its first wait; a body that ends before any wait never
//    enters the scheduler and its handle reads as finished.
//  - StartTask(slot, task) writes the handle into `slot` before the body first runs, so a callback
//    inside the body that stores another task's handle in the same slot is not overwritten.
//  - A wait that began in frame N ends in frame N+1 at the earliest. WaitSeconds ends in the first
//    frame whose game time has reached the start time plus the duration; WaitRealSeconds the same in
//    real time; WaitUntil in the first later frame whose condition holds.
//  - Waiting tasks are resumed once per frame, after the frame step of the components and before the
//    late frame step, in the order they were started.
//  - Stopping a task from outside destroys its frames at once. Stopping it from its own body (or from
//    anything that body calls) lets the body run on to its next wait, where it ends.
//  - A task stops when its component is destroyed or disabled, or the component's node leaves the
//    active hierarchy.
// Thread rule: main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/frametime.h"

namespace Quillmoth {

class Component;
class TaskScheduler;
struct TaskState;

class Task {
public:
    struct promise_type {
        TaskState* m_State = nullptr;            // the running task this frame belongs to
        std::coroutine_handle<> m_Continuation;  // the awaiting parent, for a nested task

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().m_Continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = nullptr; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool IsValid() const { return static_cast<bool>(m_Handle); }

    // Awaiting a Task from another task runs it as a nested step of the same task.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class TaskScheduler;
    explicit Task(Handle h) : m_Handle(h) {}
    Handle Release() {
        Handle h = m_Handle;
        m_Handle = nullptr;
        return h;
    }
    Handle m_Handle;  // the coroutine frame, owned until handed to the scheduler or a parent
};

// What a suspended task waits for.
enum class TaskWait { None, Frames, GameSeconds, RealSeconds, Until };

// One running task (internal to the scheduler; held by TaskHandle weakly).
struct TaskState {
    Task::Handle m_Root;                   // outermost coroutine frame, owned
    std::coroutine_handle<> m_Current;     // innermost frame to resume
    TaskScheduler* m_Scheduler = nullptr;  // the scheduler that runs it
    Component* m_Owner = nullptr;          // owning component; cleared when the owner is gone
    TaskWait m_Wait = TaskWait::None;      // what the current wait is
    int64_t m_WaitFrame = 0;               // frame in which the current wait began
    int m_FramesLeft = 0;                  // frames still to wait (Frames)
    double m_Until = 0.0;                  // clock value that ends the wait (seconds)
    std::function<bool()> m_Condition;     // condition that ends the wait (Until)
    bool m_Running = false;                // the body is executing right now
    bool m_StopRequested = false;          // stop at the next wait (stopped from its own body)
    bool m_Finished = false;               // ended, stopped or destroyed; frames released
};

// A weak handle to a running task: reads as not running once it ends or stops.
class TaskHandle {
public:
    TaskHandle() = default;
    bool IsRunning() const;
    // Stops the task (see the stopping rule above). Safe on an empty or finished handle.
    void Stop();
    void Reset() { m_State.reset(); }
    explicit operator bool() const { return IsRunning(); }

private:
    friend class TaskScheduler;
    explicit TaskHandle(std::weak_ptr<TaskState> s) : m_State(std::move(s)) {}
    std::weak_ptr<TaskState> m_State;  // the running task, if it still exists
};

// ---- awaitables -------------------------------------------------------------------------------

struct TaskWaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Waits `frames` frames (1: until the next frame).
struct WaitFrames : TaskWaitBase {
    explicit WaitFrames(int frames = 1) : m_Frames(frames < 1 ? 1 : frames) {}
    void await_suspend(Task::Handle h) const noexcept;
    int m_Frames;
};
inline WaitFrames WaitFrame() {
    return WaitFrames(1);
}

// Waits seconds of scaled game time.
struct WaitSeconds : TaskWaitBase {
    explicit WaitSeconds(double seconds) : m_Seconds(seconds) {}
    void await_suspend(Task::Handle h) const noexcept;
    double m_Seconds;
};

// Waits seconds of real time (not scaled, not paused by a zero time scale).
struct WaitRealSeconds : TaskWaitBase {
    explicit WaitRealSeconds(double seconds) : m_Seconds(seconds) {}
    void await_suspend(Task::Handle h) const noexcept;
    double m_Seconds;
};

// Waits until the condition holds, checked once per frame from the next frame on.
struct WaitUntil : TaskWaitBase {
    explicit WaitUntil(std::function<bool()> condition) : m_Condition(std::move(condition)) {}
    void await_suspend(Task::Handle h) noexcept;
    std::function<bool()> m_Condition;
};

// ---- scheduler --------------------------------------------------------------------------------

// Runs the tasks of one scene. The scene owns one; components start tasks through it.
class TaskScheduler {
public:
    explicit TaskScheduler(const FrameTime* clock) : m_Clock(clock) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts `task` for `owner` (see the rules at the top). `slot`, when given, receives the handle
    // before the body first runs. An invalid task gives an empty handle.
    TaskHandle Start(Component* owner, Task task, TaskHandle* slot = nullptr);
    // Resumes every task whose wait is over; called once per frame by the scene.
    void ResumeDue();
    // Stops every task of `owner` (the component is being disabled or destroyed).
    void StopOwnedBy(Component* owner);
    void Stop(const std::shared_ptr<TaskState>& state);
    size_t RunningCount() const;
    // Real seconds from now until the first waiting task is due: 0 when one waits for frames or a
    // condition (checked every frame), infinity when none waits (or game time stands still for all).
    double RealSecondsToNextDue() const;
    const FrameTime& Clock() const { return *m_Clock; }

private:
    void Resume(const std::shared_ptr<TaskState>& state);
    void Release(TaskState& state);
    bool IsDue(TaskState& state) const;

    const FrameTime* m_Clock;                         // the scene's clock
    std::vector<std::shared_ptr<TaskState>> m_Tasks;  // running tasks in start order
    bool m_Resuming = false;                          // inside ResumeDue
};

}  // namespace Quillmoth
