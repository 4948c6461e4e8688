/*
 * Runs GameBackend::Pump once per frame from a component that Ensure finds or creates; with no
 * current backend, a frame does nothing.
 */
#include "game/BackendPump.h"

#include "game/GameBackend.h"

namespace Quillmoth {

BackendPump* BackendPump::Ensure(Scene& scene) {
    if (BackendPump* pump = scene.FindComponent<BackendPump>(true)) return pump;
    Node* node = scene.CreateNode("BackendPump");
    node->SetSurviveRestart(true);
    return node->AddComponent<BackendPump>();
}

void BackendPump::Update() {
    GameBackend* backend = GameBackend::Current();
    if (!backend) return;
    // True means requests remain in flight after this pump.
    if (backend->Pump()) {
        if (Scene* scene = GetScene()) scene->KeepAwake();
    }
}

}  // namespace Quillmoth
