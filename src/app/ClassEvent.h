// ClassEvent.h: a class-wide event: listeners added and removed by id, raised in order.
//
// Raising calls a copy of the listener list, so a listener may add or remove listeners (itself
// included) while the event is raised; a listener removed during the raise is not called after its
// removal.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Quillmoth {

template <class... Args>
class ClassEvent {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener listener) {
        const int id = m_NextId++;
        m_Listeners.emplace_back(id, std::move(listener));
        return id;
    }
    void Remove(int id) {
        for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
            if (it->first == id) {
                m_Listeners.erase(it);
                return;
            }
        }
    }
    void Clear() { m_Listeners.clear(); }
    bool HasListeners() const { return !m_Listeners.empty(); }
    size_t Count() const { return m_Listeners.size(); }
    void Raise(Args... args) {
        auto copy = m_Listeners;
        for (auto& [id, fn] : copy) {
            if (IsListed(id) && fn) fn(args...);
        }
    }

private:
    bool IsListed(int id) const {
        for (const auto& [i, fn] : m_Listeners) {
            if (i == id) return true;
        }
        return false;
    }
    std::vector<std::pair<int, Listener>> m_Listeners;  // id and listener, in order of addition
    int m_NextId = 1;                                   // id of the next listener
};

}  // namespace Quillmoth
