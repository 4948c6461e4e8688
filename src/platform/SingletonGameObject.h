// SingletonGameObject.h: the base of every manager that is a component of the scene.
//
// SingletonGameObject<T>: a component singleton. Instance() finds the T component in the scene, or
// creates a node named after the class with a T component, marked to survive a restart.
// DisposeObject() forgets the instance and destroys its node at once; the next access makes a new
// one (the game restarts in place, and every test starts from nothing). The plain-object base is
// SingletonObject.h.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/SObject.h"
#include "platform/engine.h"

namespace Quillmoth {

// The class name without namespaces ("GameManager").
std::string SimpleClassName(const std::type_info& type);

template <class T>
class SingletonGameObject : public SObject {
public:
    static T* Instance() {
        if (T* t = m_Instance.Get()) return t;
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        Scene& scene = engine->GetScene();
        T* found = scene.FindComponent<T>(true);
        if (!found || found->IsDestroying()) {
            Node* node = scene.CreateNode(SimpleClassName(typeid(T)));
            node->SetSurviveRestart(true);
            found = node->AddComponent<T>();
        }
        m_Instance = found;
        return found;
    }
    static bool HasInstance() { return m_Instance.IsAlive(); }
    // Forgets the instance and destroys its node now.
    void DisposeObject() override {
        Node* node = GetNode();
        if (m_Instance.Get() == static_cast<T*>(this)) m_Instance.Reset();
        if (node) node->GetScene().DestroyImmediate(node);
    }
    static void DisposeInstance() {
        if (T* t = m_Instance.Get()) t->DisposeObject();
        m_Instance.Reset();
    }

private:
    static inline Ref<T> m_Instance;  // the known instance
};

}  // namespace Quillmoth
