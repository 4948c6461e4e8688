// VNParticleManager.h: pools of the background's particle objects (falling petals, snow), one pool
// per background picture name.
//
// A background layer's configuration lists which pictures come with a particle effect and which
// template builds it (VNBackgroundParticleData). Create builds a pool for one entry once; Pop takes
// an instance from the pool of a picture name, moves it under the given parent and names its node
// after the picture; Push gives an instance back to the pool whose key is its node name. Idle
// instances are hidden and kept under the manager's own node. A particle template carries a
// VNParticleObject as the first game component of its root: that is the component the pool keeps.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/PoolObjects.h"
#include "platform/SingletonGameObject.h"
#include "platform/layout.h"

namespace Quillmoth {

// One background picture that comes with a particle effect (a layer configuration record).
struct VNBackgroundParticleData {
    std::string IMAGE_NAME;    // the background picture the effect belongs to; also the pool's key
    LayoutTemplatePtr PREFAB;  // the particle template, when it is loaded already
    std::string PREFAB_PATH;   // the template's resource path, used when PREFAB is empty
};

class VNParticleManager : public SingletonGameObject<VNParticleManager> {
public:
    const char* ClassName() const override { return "VNParticleManager"; }

    // Builds the pool of data.IMAGE_NAME with `count` idle instances; nothing when the name has a
    // pool already. An entry without a name is refused with a warning; one without a template gets
    // an empty pool (with a warning), whose Pop gives none.
    void Create(const VNBackgroundParticleData& data, int count);
    bool HasKey(const std::string& name) const { return m_DicObject.count(name) != 0; }
    // An instance from the pool of `name` under `parent` (none: the top of the scene), its node
    // named `name`, still hidden; none when the name has no pool or its template builds nothing.
    SObject* Pop(const std::string& name, Node* parent);
    // Gives an instance back to the pool whose key is its node name (hidden, under this manager's
    // node). Ignored for none or a name without a pool; true when the pool took it.
    bool Push(SObject* object);
    // Destroys every idle instance of every pool, then forgets the pools. Instances in use stay.
    void Clear();
    // Clear, then forgets the instance and destroys its node.
    void DisposeObject() override;

    // Idle instances in the pool of `name` (0 without a pool).
    size_t IdleCount(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<PoolObjects>, std::less<>> m_DicObject;  // pools by picture name
};

}  // namespace Quillmoth
