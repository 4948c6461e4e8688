/*
 * Keeps the registry of on-screen layers and drives the per-frame work around them. Push in the
 * header registers a layer through PushLayer and initializes it; the Pop overloads all end in the
 * one taking key and layer, which unregisters, disposes and destroys. Both paths finish with
 * CheckTopLayer, which compares the result of GetTopLayer with the remembered layer and raises an
 * event on a difference. Layers are held through Ref, so each use has to expect that the object
 * has gone.
 */
#include "app/GameManager.h"

#include <algorithm>

#include "app/CommonOverlays.h"
#include "app/PoolManager.h"
#include "app/ResourceManager.h"
#include "app/UtilManager.h"
#include "platform/SDebug.h"

namespace Quillmoth {

// ==== life cycle =================================================================================

void GameManager::Initialization(Enum rootTag, float width, float height, ScreenOrientation orientation) {
    Engine* e = Engine::Current();
    e->SetTargetFrameRate(60);
    e->SetKeepScreenAwake(true);
    InitUIRootTag(rootTag);
    InitDefaultScreenSize(width, height, orientation);
}

// Run this before pushing layers: PushLayer uses the node found here as parent whenever the caller
// names none.
void GameManager::InitUIRootTag(Enum tag) {
    Node* root = Engine::Current()->GetScene().FindWithTag(tag.Name());
    m_TransUIRoot = root;  // left empty when there is none
    if (!root) SDebug::LogWarning("GameManager: no object tagged \"" + std::string(tag.Name()) + "\"");
}

void GameManager::InitDefaultScreenSize(float width, float height, ScreenOrientation orientation) {
    m_ScreenOrientation = orientation;
    const Vec2 screen = Engine::Current()->GetDevice().ScreenSizePixels();
    DeviceScreenSize = screen;
    GameScreenSize = {width, height};
    const float wr = screen.x / width;
    const float hr = screen.y / height;
    if (orientation == ScreenOrientation::Portrait) {
        if (wr < hr) {
            // Taller than the design: width fits exactly and height stretches up to the cap. For a
            // 720x1280 design on 1080x2160, wr is 1.5 and hr 1.6875, so Ratio.y is 1.125 and
            // FixPixel.y is 1280 * 0.125 / 2 = 80 units at each end. On 1080x2400 the quotient
            // 1.25 is cut to 1.21875, which gives 140.
            Ratio = {1.0f, std::min(hr / wr, kMAXRate)};
            FixPixel = {0.0f, GameScreenSize.y * (Ratio.y - 1.0f) * 0.5f};
        } else if (wr > hr) {
            Ratio = {wr / hr, 1.0f};  // no upper bound; FixPixel stays as it was
        } else {
            Ratio = {1.0f, 1.0f};
        }
    } else {
        // Every orientation value other than Portrait takes this branch, where only a screen wider
        // than the design is stretched.
        if (wr > hr) {
            Ratio = {std::min(wr / hr, kMAXRate), 1.0f};
            FixPixel = {GameScreenSize.x * (Ratio.x - 1.0f) * 0.5f, 0.0f};
        } else {
            Ratio = {1.0f, 1.0f};
        }
    }
}

void GameManager::Update() {
    Engine* e = Engine::Current();
    m_Tick += e->Time().deltaTime;
    const Input& in = e->GetInput();
    if (m_TouchParticleType && in.TouchCount() > 0) {
        for (const Touch& t : in.Touches()) {
            if (t.phase == TouchPhase::Ended) OnScreenTouchEvent(t.position);
        }
    }
    if (in.BackKeyDown() && !IsActive<UINetworkProgress>()) {
        SLayer* target = nullptr;
        // The oldest popup that asked for the back key (peeked); entries whose popup is gone are
        // skipped.
        while (!m_EscapePopupQueue.empty() && !m_EscapePopupQueue.front())
            m_EscapePopupQueue.pop_front();
        // The popup is only peeked at, so it keeps receiving the key until RemovePopup or Clear
        // takes its entry out.
        if (!m_EscapePopupQueue.empty())
            target = m_EscapePopupQueue.front().Get();
        else
            target = GetTopLayer();
        // A target that does not want the key still absorbs it; no lower layer is tried.
        if (target && target->IsEscapeEvent) target->OnEscapeEvent();
    }
}

void GameManager::OnScreenTouchEvent(Vec2 position) {
    if (!m_TouchParticleType) return;
    UtilManager* util = UtilManager::Instance();
    const Vec3 p = util->ClampPositionWithScreenSize(util->ScreenToWorldPoint(position));
    SObject* spark = PoolManager::Instance()->Pop(*m_TouchParticleType, nullptr);
    if (!spark) return;
    // Depth is forced to 0, and the spark is placed before Show so that it starts at the touch
    // point.
    spark->GetNode()->SetLocalPosition({p.x, p.y, 0.0f});
    spark->Show();
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    const double now = Engine::Current()->Time().realTime;
    if (!hasFocus) {
        m_PauseTime = now;
    } else {
        // Focus lost at real time 100 and regained at 130 adds 30 seconds. This happens before the
        // event is raised, so listeners already read the corrected tick.
        m_Tick += static_cast<float>(now - m_PauseTime);
    }
    if (OnApplicationFocusEvent.HasListeners()) OnApplicationFocusEvent.Raise(hasFocus);
}

void GameManager::DisposeObject() {
    // The events are static and would outlive this instance, keeping its listeners. OnDestroy
    // clears them as well, for a destruction that does not come through here.
    OnApplicationFocusEvent.Clear();
    OnChangeTopLayer.Clear();
    SingletonGameObject<GameManager>::DisposeObject();
}

void GameManager::OnDestroy() {
    OnApplicationFocusEvent.Clear();
    OnChangeTopLayer.Clear();
}

// ==== registry ===================================================================================

SLayer* GameManager::Find(std::type_index key) const {
    for (const Entry& e : m_Layers) {
        // A layer that has been destroyed reads as null here, the same answer as for a key that
        // was never registered.
        if (e.key == key) return e.layer.Get();
    }
    return nullptr;
}

SLayer* GameManager::PushLayer(std::type_index key, const std::string& path, Node* parent) {
    Node* under = parent ? parent : m_TransUIRoot.Get();
    Node* node = ResourceManager::Instance()->InstantiatePrefab(path, under);
    if (!node) return nullptr;
    SLayer* layer = node->GetComponent<SLayer>();
    if (!layer) {
        SDebug::LogWarning("GameManager: template \"" + path + "\" has no layer; nothing is registered");
        node->GetScene().Destroy(node);
        return nullptr;
    }
    // Registration precedes the Initialization call made by Push, so a layer can already be found
    // by its key while it initializes. Duplicate keys are not checked here; Push does that first.
    m_Layers.push_back({key, Ref<SLayer>(layer)});
    return layer;
}

void GameManager::PopKey(std::optional<std::type_index> key) {
    if (!key) return;
    if (SLayer* l = Find(*key)) Pop(*key, l);
}

void GameManager::Pop(SLayer* layer) {
    if (!layer) return;
    for (const Entry& e : m_Layers) {
        if (e.layer.Get() == layer) {
            const std::type_index key = e.key;
            Pop(key, layer);
            // Leave at once: the erase inside Pop has invalidated this loop's iterators.
            return;
        }
    }
}

void GameManager::Pop(std::type_index key, SLayer* layer) {
    // 1. remove the entry; 2. dispose; 3. top-layer check; 4. destroy at the end of the frame;
    // 5. unload what nothing uses. The layer's dispose callback may push or pop other layers.
    auto it = std::find_if(m_Layers.begin(), m_Layers.end(),
                           [&](const Entry& e) { return e.key == key && e.layer.Get() == layer; });
    if (it == m_Layers.end()) return;
    // Erasing before the dispose means a callback that pops the same layer again finds no entry
    // and returns, and one that pushes the same class is not turned away as a duplicate.
    m_Layers.erase(it);
    Ref<SLayer> guard(layer);
    layer->DisposeObject();
    CheckTopLayer();
    // The dispose or a top-layer listener may already have destroyed the layer, so it is read
    // again through the guard instead of the raw pointer.
    if (SLayer* l = guard.Get()) {
        if (l->GetNode()) l->GetNode()->Destroy();
    }
    Engine::Current()->RequestUnloadUnused();
}

SLayer* GameManager::GetTopLayer() const {
    SLayer* best = nullptr;
    for (const Entry& e : m_Layers) {
        SLayer* l = e.layer.Get();
        if (!l || !l->IsTopCheckable || !l->GetNode() || !l->GetNode()->ActiveInHierarchy()) continue;
        if (l->GetNode()->IsDestroying()) continue;
        if (!best || l->Depth > best->Depth) best = l;  // equal depth: the earlier one stays
    }
    return best;
}

void GameManager::CheckTopLayer() {
    if (!OnChangeTopLayer.HasListeners()) return;
    SLayer* top = GetTopLayer();
    if (top == m_TopLayer.Get()) return;
    // Stored before raising, so a listener that triggers another check with the same top layer
    // does not cause a second event.
    m_TopLayer = top;
    OnChangeTopLayer.Raise(top);
}

void GameManager::Clear(std::function<void()> callback) {
    std::vector<Entry> layers;
    // The loop walks a private copy because dispose callbacks may push or pop; they see an emptied
    // registry and cannot disturb the iteration.
    layers.swap(m_Layers);
    for (Entry& e : layers) {
        if (SLayer* l = e.layer.Get()) {
            l->DisposeObject();
            if (SLayer* still = e.layer.Get(); still && still->GetNode()) still->GetNode()->Destroy();
        }
    }
    m_TopLayer.Reset();
    // Open popups go too: the common popup lives in a pool, not in the registry, and would stay on
    // screen over whatever comes next. Their callbacks belong to what is being torn down, so they are
    // destroyed without closing them.
    std::deque<Ref<SLayer>> popups;
    popups.swap(m_EscapePopupQueue);
    for (const Ref<SLayer>& p : popups) {
        if (SLayer* popup = p.Get(); popup && popup->GetNode()) popup->GetNode()->Destroy();
    }
    Engine::Current()->RequestUnloadUnused();
    // Runs last, so layers pushed from the callback enter the registry after the teardown and are
    // not swept up by it.
    if (callback) callback();
}

}  // namespace Quillmoth
