// SObject.h: the base of every component of the game.
//
// SObject adds to the engine's component what every game component shares: its node under the two
// names the game uses (CacheGameObject, CacheTransform), Show and Hide, and DisposeObject, where a
// class releases what it holds (pooled widgets give back their slots there).
// Thread rule: main thread only.
#pragma once

#include "platform/enum.h"
#include "platform/scene.h"
#include "platform/widget.h"

namespace Quillmoth {

class SObject : public Component {
public:
    const char* ClassName() const override { return "SObject"; }

    // The component's object and node (one and the same in this engine).
    Node* CacheGameObject() const { return GetNode(); }
    Node* CacheTransform() const { return GetNode(); }

    virtual void Show();
    virtual void Hide();
    // Releases what the component holds; defined by each class.
    virtual void DisposeObject() {}
};

}  // namespace Quillmoth
