// SingletonObject.h: the base of every manager that is a plain object.
//
// SingletonObject<T>: made with its default constructor on first access; also disposable, because
// the game restarts in place and every test starts from nothing.
// Thread rule: main thread only.
#pragma once

#include <memory>

namespace Quillmoth {

template <class T>
class SingletonObject {
public:
    static T* Instance() {
        if (!m_Instance) m_Instance = std::make_unique<T>();
        return m_Instance.get();
    }
    static bool HasInstance() { return m_Instance != nullptr; }
    static void DisposeInstance() { m_Instance.reset(); }

private:
    static inline std::unique_ptr<T> m_Instance;  // made on first access
};

}  // namespace Quillmoth
