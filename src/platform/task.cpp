/*
 * Runs coroutines as tasks that advance with the frames of a scene clock. Start gives a coroutine
 * a TaskState and runs it to its first wait; each wait records in that state which frame to resume
 * and what ends the wait, and ResumeDue later checks the record and resumes it. Nested tasks share
 * the state of the outermost one, so the scheduler sees a single task however deep it goes. Every
 * ending goes through Release, which frees the coroutine frames, while the finished state stays
 * listed until ResumeDue sweeps it out.
 */
#include "platform/task.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace Quillmoth {

// The coroutine still reaches its final suspend after this, so a parent awaiting it continues as
// if the nested step had ended normally.
void Task::promise_type::unhandled_exception() {
    // Game logic uses no exceptions; one that escapes a task body ends that task, with a log line.
    try {
        // Rethrows the exception in flight so that the handlers can tell its type.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("task ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("task ended by an unknown exception");
    }
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (m_Handle) m_Handle.destroy();
        m_Handle = o.m_Handle;
        o.m_Handle = nullptr;
    }
    return *this;
}

Task::~Task() {
    // A nested Task lives inside its parent's frame, so destroying the root frame runs this
    // destructor down the whole chain.
    if (m_Handle) m_Handle.destroy();
}

// Lends the child the parent's state and remembers the parent, which FinalAwaiter resumes when the
// child ends. Returning the child's handle starts it at once, within the same frame step. The
// awaited Task object keeps owning the child frame.
std::coroutine_handle<> Task::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    m_Handle.promise().m_State = parent.promise().m_State;
    m_Handle.promise().m_Continuation = parent;
    return m_Handle;
}

// ---- waits --------------------------------------------------------------------------------------

namespace {
// Notes the innermost frame as the one to resume, so a wait deep in nested tasks wakes there and
// not at the root. Without a state the coroutine just stays suspended, as no scheduler knows it.
TaskState* BeginWait(Task::Handle h, TaskWait kind) {
    TaskState* s = h.promise().m_State;
    if (!s) return nullptr;
    s->m_Current = h;
    s->m_Wait = kind;
    s->m_WaitFrame = s->m_Scheduler->Clock().frameCount;
    return s;
}
}  // namespace

void WaitFrames::await_suspend(Task::Handle h) const noexcept {
    if (TaskState* s = BeginWait(h, TaskWait::Frames)) s->m_FramesLeft = m_Frames;
}

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
    if (TaskState* s = BeginWait(h, TaskWait::GameSeconds))
        s->m_Until = s->m_Scheduler->Clock().time + m_Seconds;
}

void WaitRealSeconds::await_suspend(Task::Handle h) const noexcept {
    if (TaskState* s = BeginWait(h, TaskWait::RealSeconds))
        s->m_Until = s->m_Scheduler->Clock().realTime + m_Seconds;
}

void WaitUntil::await_suspend(Task::Handle h) noexcept {
    if (TaskState* s = BeginWait(h, TaskWait::Until)) s->m_Condition = std::move(m_Condition);
}

// ---- handle -------------------------------------------------------------------------------------

bool TaskHandle::IsRunning() const {
    auto s = m_State.lock();
    return s && !s->m_Finished;
}

void TaskHandle::Stop() {
    auto s = m_State.lock();
    if (s && !s->m_Finished && s->m_Scheduler) s->m_Scheduler->Stop(s);
}

// ---- scheduler ----------------------------------------------------------------------------------

TaskScheduler::~TaskScheduler() {
    // Release in reverse start order; a frame's destructors may not start new tasks here.
    for (auto it = m_Tasks.rbegin(); it != m_Tasks.rend(); ++it) {
        if (!(*it)->m_Finished) Release(**it);
    }
    m_Tasks.clear();
}

TaskHandle TaskScheduler::Start(Component* owner, Task task, TaskHandle* slot) {
    // An invalid task still clears the slot, so it cannot go on naming an earlier task.
    if (!task.IsValid()) {
        if (slot) *slot = TaskHandle();
        return TaskHandle();
    }
    auto state = std::make_shared<TaskState>();
    state->m_Root = task.Release();
    // Must be set before the first resume, since BeginWait and nested tasks read it from the
    // promise.
    state->m_Root.promise().m_State = state.get();
    state->m_Current = state->m_Root;
    state->m_Scheduler = this;
    state->m_Owner = owner;
    // Balanced by Release; StopOwnedBy relies on this count to finish early.
    if (owner) ++owner->m_TaskCount;
    TaskHandle handle{std::weak_ptr<TaskState>(state)};
    if (slot) *slot = handle;  // written before the body first runs
    // Listed before the first run, so StopOwnedBy finds the task even while its body is executing.
    m_Tasks.push_back(state);
    Resume(state);
    return handle;
}

void TaskScheduler::Resume(const std::shared_ptr<TaskState>& state) {
    std::shared_ptr<TaskState> keep = state;  // the body may stop and forget it while running
    // The old wait is cleared first because the body records its next one during resume.
    keep->m_Wait = TaskWait::None;
    keep->m_Condition = nullptr;
    keep->m_Running = true;
    keep->m_Current.resume();
    keep->m_Running = false;
    // Tests the root, not the resumed frame: a nested task that ends hands over to its parent
    // inside the same resume call.
    if (!keep->m_Finished && (keep->m_Root.done() || keep->m_StopRequested)) Release(*keep);
}

void TaskScheduler::Release(TaskState& state) {
    if (state.m_Finished) return;
    state.m_Finished = true;  // set first: the frame's destructors may try to stop it again
    if (state.m_Owner) {
        --state.m_Owner->m_TaskCount;
        state.m_Owner = nullptr;
    }
    state.m_Condition = nullptr;
    // The handles are cleared before the frame is destroyed, so code run by its destructors finds
    // no frame to resume or destroy twice.
    Task::Handle root = state.m_Root;
    state.m_Root = nullptr;
    state.m_Current = nullptr;
    if (root) root.destroy();
}

void TaskScheduler::Stop(const std::shared_ptr<TaskState>& state) {
    if (!state || state->m_Finished) return;
    // A coroutine that is executing cannot have its frame destroyed, so the request waits until
    // Resume gets control back.
    if (state->m_Running) {
        state->m_StopRequested = true;
        return;
    }
    Release(*state);
}

void TaskScheduler::StopOwnedBy(Component* owner) {
    if (!owner || owner->m_TaskCount == 0) return;
    // Indexing, not iterators: releasing a frame may start tasks of other components.
    for (size_t i = 0; i < m_Tasks.size() && owner->m_TaskCount > 0; ++i) {
        // The copied pointer keeps the state alive even if a new task makes the vector reallocate.
        std::shared_ptr<TaskState> s = m_Tasks[i];
        if (s->m_Owner == owner) Stop(s);
    }
}

// Counts down frame waits as a side effect, so it must run once per frame and task. WaitFrames(2)
// begun in frame 10 is refused in 10, drops to 1 in 11 and is due in 12.
bool TaskScheduler::IsDue(TaskState& s) const {
    const FrameTime& c = *m_Clock;
    if (c.frameCount <= s.m_WaitFrame) return false;
    switch (s.m_Wait) {
        case TaskWait::None:
            return true;
        case TaskWait::Frames:
            return --s.m_FramesLeft <= 0;
        case TaskWait::GameSeconds:
            // The small slack absorbs rounding in the clock, which could otherwise delay the wait
            // by a frame.
            return c.time >= s.m_Until - 1e-6;
        case TaskWait::RealSeconds:
            return c.realTime >= s.m_Until - 1e-6;
        case TaskWait::Until:
            return !s.m_Condition || s.m_Condition();
    }
    return true;
}

void TaskScheduler::ResumeDue() {
    // A nested call would erase entries while the outer loop is still indexing them.
    if (m_Resuming) return;
    m_Resuming = true;
    // Tasks started while resuming ran their first part already; they are due from the next frame.
    const size_t count = m_Tasks.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TaskState> s = m_Tasks[i];
        if (s->m_Finished || s->m_Running) continue;
        if (IsDue(*s)) Resume(s);
    }
    // Finished tasks are removed only after the loop, which keeps its indices and count valid.
    std::erase_if(m_Tasks, [](const std::shared_ptr<TaskState>& s) { return s->m_Finished; });
    m_Resuming = false;
}

double TaskScheduler::RealSecondsToNextDue() const {
    const FrameTime& c = *m_Clock;
    double seconds = std::numeric_limits<double>::infinity();
    for (const std::shared_ptr<TaskState>& s : m_Tasks) {
        if (s->m_Finished) continue;
        switch (s->m_Wait) {
            case TaskWait::GameSeconds:
                // Converts game time to real time: 2 game seconds left at a scale of 0.5 are 4
                // real seconds. At scale 0 the wait is passed over, as it cannot end.
                if (c.timeScale > 0.0f) seconds = std::min(seconds, (s->m_Until - c.time) / c.timeScale);
                break;
            case TaskWait::RealSeconds:
                seconds = std::min(seconds, s->m_Until - c.realTime);
                break;
            case TaskWait::None:
            case TaskWait::Frames:
            case TaskWait::Until:
                return 0.0;
        }
    }
    // A wait already overdue gives a negative value, reported as 0.
    return std::max(0.0, seconds);
}

size_t TaskScheduler::RunningCount() const {
    // Finished tasks can still be listed until the next sweep, so the flag is counted and not the
    // list size.
    return static_cast<size_t>(std::count_if(
        m_Tasks.begin(), m_Tasks.end(), [](const std::shared_ptr<TaskState>& s) { return !s->m_Finished; }));
}

}  // namespace Quillmoth
