// GameManager.h: the screen manager: the layer registry, the back key, the frame tick, touch sparks
// and the screen-size rule.
//
// Every screen, popup and story layer is one class registered once: Push<T> instantiates its
// template under the UI root and registers it under T (the class named at the call, not the layer's
// own class), Pop<T> disposes and destroys it. Screens address each other only through this
// registry (Notify, CheckResult, SendObject, Show, Hide, IsActive, IsTop, GetObject).
//
// Once per frame: the tick grows by the frame time; every touch that ended in this frame shows a
// touch spark; the back key (Escape on the desktop) goes to the oldest popup that asked for it, or
// else to the top layer, unless the busy indicator is showing. On a focus change the tick also
// counts the time spent in the background.
// Thread rule: main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <typeindex>
#include <vector>

#include "app/ClassEvent.h"
#include "app/SLayer.h"
#include "platform/SingletonGameObject.h"
#include "platform/geometry.h"

namespace Quillmoth {

QM_ENUM(ScreenOrientation, Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3,
        LandscapeRight = 4, AutoRotation = 5)

class GameManager : public SingletonGameObject<GameManager> {
public:
    const char* ClassName() const override { return "GameManager"; }

    // ---- life cycle
    void Initialization(Enum rootTag, float width, float height, ScreenOrientation orientation);
    void InitUIRootTag(Enum tag);
    void InitDefaultScreenSize(float width, float height, ScreenOrientation orientation);
    // Shows one touch spark at a screen position in pixels (lower-left origin).
    void OnScreenTouchEvent(Vec2 position);
    // The pooled class used for touch sparks; none switches them off.
    void SetTouchEffectType(std::optional<std::type_index> type) { m_TouchParticleType = type; }
    float GetTick() const { return m_Tick; }
    void ClearTick() { m_Tick = 0.0f; }
    Node* GetUIRoot() const { return m_TransUIRoot.Get(); }
    ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    void DisposeObject() override;

    static inline ClassEvent<bool> OnApplicationFocusEvent;  // raised after every focus change
    static inline ClassEvent<SLayer*> OnChangeTopLayer;      // raised when the top layer changes

    // ---- registry
    template <class T>
    void Push(const std::string& path, std::function<void()> disposeCallback = nullptr,
              Node* parent = nullptr);
    template <class T>
    void Push(std::function<void(T*)> callback, const std::string& path);
    template <class T>
    void Pop() {
        PopKey(typeid(T));
    }
    void PopKey(std::optional<std::type_index> key);
    void Pop(SLayer* layer);
    void Pop(std::type_index key, SLayer* layer);
    template <class T>
    void Notify(Enum value) {
        if (SLayer* l = Find(typeid(T))) l->Notify(value);
    }
    template <class T>
    bool CheckResult(Enum value) {
        SLayer* l = Find(typeid(T));
        return l ? l->CheckResult(value) : false;
    }
    template <class T>
    void SendObject(Enum value, SObject* object) {
        if (SLayer* l = Find(typeid(T))) l->ReceiveObject(value, object);
    }
    template <class T>
    void Show() {
        if (SLayer* l = Find(typeid(T))) l->Show();
    }
    template <class T>
    void Hide() {
        if (SLayer* l = Find(typeid(T))) l->Hide();
    }
    template <class T>
    bool HasKey() const {
        return Find(typeid(T)) != nullptr;
    }
    template <class T>
    bool IsActive() const {
        SLayer* l = Find(typeid(T));
        return l && l->GetNode() && l->GetNode()->ActiveInHierarchy();
    }
    // The top layer's exact class is T (a subclass of T does not count).
    template <class T>
    bool IsTop() const {
        SLayer* top = GetTopLayer();
        return top && typeid(*top) == typeid(T);
    }
    template <class T>
    T* GetObject() const {
        SLayer* l = Find(typeid(T));
        return l && l->GetNode() ? l->GetNode()->template GetComponent<T>() : nullptr;
    }
    template <class T>
    bool TryGetObject(T*& out) const {
        out = GetObject<T>();
        return Find(typeid(T)) != nullptr;
    }
    SLayer* GetTopLayer() const;
    void CheckTopLayer();
    // Disposes and destroys every registered layer, empties the registry, forgets the top layer,
    // destroys the open popups of the back-key queue (without running their callbacks), unloads
    // unused resources, then runs the callback. OnChangeTopLayer is not raised.
    void Clear(std::function<void()> callback);
    template <class T>
    static void DisposeObjectList(std::vector<T*>* list) {
        if (!list) return;
        for (T* t : *list) {
            if (t) t->DisposeObject();
        }
        list->clear();
    }

    // ---- back-key popup queue
    void AddPopup(SLayer* layer) { m_EscapePopupQueue.emplace_back(layer); }
    void RemovePopup() {
        if (!m_EscapePopupQueue.empty()) m_EscapePopupQueue.pop_front();
    }
    // Removes this popup's own entry (and entries whose popup is gone), whatever its place: a popup
    // that closes while an older one stays open must not take the older one's entry.
    void RemovePopup(SLayer* layer) {
        std::erase_if(m_EscapePopupQueue, [layer](const Ref<SLayer>& r) { return !r || r.Get() == layer; });
    }
    bool IsActivePopup() const { return !m_EscapePopupQueue.empty(); }

    // ---- screen size
    static constexpr float kMAXRate = 1.21875f;  // 1560 / 1280: the tallest screen the layouts cover
    Vec2 Ratio{1.0f, 1.0f};                      // scale factors of the game screen on the device
    Vec2 FixPixel{0.0f, 0.0f};                   // game units added at each side along the stretched axis
    Vec2 DeviceScreenSize;                       // device screen in pixels
    Vec2 GameScreenSize{720.0f, 1280.0f};        // design screen in units

    size_t RegisteredCount() const { return m_Layers.size(); }

protected:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    // The class-wide events die with the manager: their listeners belong to this run.
    void OnDestroy() override;

private:
    struct Entry {
        std::type_index key;  // the class named at Push
        Ref<SLayer> layer;    // the registered layer
    };
    SLayer* Find(std::type_index key) const;
    // Instantiates a template and registers its layer under `key`; the layer, or none.
    SLayer* PushLayer(std::type_index key, const std::string& path, Node* parent);

    std::vector<Entry> m_Layers;                         // the registry, in registration order
    Ref<SLayer> m_TopLayer;                              // last computed top layer
    std::deque<Ref<SLayer>> m_EscapePopupQueue;          // popups that want the back key, oldest first
    Ref<Node> m_TransUIRoot;                             // the node tagged "UIRoot"
    float m_Tick = 0.0f;                                 // seconds since the last server clock sync
    double m_PauseTime = 0.0;                            // real time when focus was lost, seconds
    std::optional<std::type_index> m_TouchParticleType;  // pooled class of the touch spark
    ScreenOrientation m_ScreenOrientation = ScreenOrientation::Portrait;  // as passed at start-up
};

// ---- template definitions ------------------------------------------------------------------------

template <class T>
void GameManager::Push(const std::string& path, std::function<void()> disposeCallback, Node* parent) {
    if (Find(typeid(T))) return;
    SLayer* layer = PushLayer(typeid(T), path, parent);
    if (!layer) return;
    Ref<SLayer> guard(layer);
    layer->Initialization();
    if (!guard) return;
    layer->SetDisposeCallback(std::move(disposeCallback));
    CheckTopLayer();
}

template <class T>
void GameManager::Push(std::function<void(T*)> callback, const std::string& path) {
    if (Find(typeid(T))) return;
    SLayer* layer = PushLayer(typeid(T), path, nullptr);
    if (!layer) return;
    Ref<SLayer> guard(layer);
    layer->Initialization();
    if (!guard) return;
    layer->SetDisposeCallback(nullptr);
    T* typed = layer->GetNode()->template GetComponent<T>();
    if (callback && typed) callback(typed);
    CheckTopLayer();
}

}  // namespace Quillmoth
