// BundleSpriteInitializer.h: gives a sprite its atlas and sprite name from content when created.
//
// When it wakes up: if it has a sprite, the sprite gets the atlas asset m_Path + m_AtlasName of the
// bundle m_BundleName (through SpriteManager::LoadAtlasAsset: the bundle asset with ".asset", or the
// built-in resource in built-in-resource mode) and the sprite name m_SpriteName; then the component
// removes itself. A missing atlas leaves the sprite without one (one warning).
// Layout fields: sprite (path of the sprite's node), bundleName, path, atlasName, spriteName.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/SObject.h"
#include "platform/sprite.h"

namespace Quillmoth {

class BundleSpriteInitializer : public SObject {
public:
    const char* ClassName() const override { return "BundleSpriteInitializer"; }
    void BindFields(FieldBinder& b) override;

protected:
    void Awake() override;

private:
    Ref<Sprite> m_Sprite;      // the sprite to set up
    std::string m_BundleName;  // bundle of the atlas ("Atlas")
    std::string m_Path;        // folder of the atlas in the bundle ("Atlas/")
    std::string m_AtlasName;   // atlas name ("Common32")
    std::string m_SpriteName;  // sprite shown
};

}  // namespace Quillmoth
