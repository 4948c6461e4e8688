// NetworkCallback.h: the completion of a server request, optionally held for a screen.
//
// A request's answer is merged into the player's state whatever became of the screen that asked
// (the state stays true), but its completion belongs to that screen. A callback made with an owner
// keeps only a weak handle to it and runs only while the owner still exists:
//
//     NetworkManager::Instance()->ReqUseHint({this, [this] { ShowHint(); }});
//
// A callback made from a bare function always runs (for completions that touch no screen). An
// empty callback runs nothing.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/scene.h"

namespace Quillmoth {

template <class... Args>
class NetworkCallback {
public:
    NetworkCallback() = default;
    NetworkCallback(std::nullptr_t) {}  // NOLINT: implicit, like an empty function
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, NetworkCallback> &&
                                                std::is_invocable_v<F&, Args...>>>
    NetworkCallback(F fn) : m_Fn(std::move(fn)) {}  // NOLINT: implicit, so a lambda can be passed
    // Runs `fn` only while `owner` exists.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    NetworkCallback(const Object* owner, F fn) : m_Owner(owner), m_HasOwner(true), m_Fn(std::move(fn)) {}

    explicit operator bool() const { return static_cast<bool>(m_Fn); }
    // The owner was given and is gone: the callback will not run.
    bool IsOrphaned() const { return m_HasOwner && !m_Owner; }

    // Runs the function unless it is empty or its owner is gone; true when it ran.
    bool Run(Args... args) const {
        if (!m_Fn || IsOrphaned()) return false;
        m_Fn(std::forward<Args>(args)...);
        return true;
    }

private:
    Ref<const Object> m_Owner;          // the screen the completion belongs to, weakly
    bool m_HasOwner = false;            // an owner was given
    std::function<void(Args...)> m_Fn;  // the completion
};

}  // namespace Quillmoth
