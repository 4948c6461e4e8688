// BackendPump.h: the frame loop's turn for the backend's transport (GameBackend.h): every frame it
// hands the answers that arrived to their completions, and while requests are in flight it keeps
// the frame loop from resting (Scene::KeepAwake), so an answer is taken up in the frame after it
// arrived even when nothing on screen moves. It sits on a node of its own that survives restarts.
// Thread rule: main thread only.
#pragma once

#include "platform/scene.h"

namespace Quillmoth {

class BackendPump : public Component {
public:
    const char* ClassName() const override { return "BackendPump"; }
    // Puts one on a node of `scene` (once).
    static BackendPump* Ensure(Scene& scene);

protected:
    void Update() override;
};

}  // namespace Quillmoth
