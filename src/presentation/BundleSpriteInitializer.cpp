/*
 * On waking, hands the bound sprite its atlas and then its sprite name, and destroys itself
 * whether or not a sprite was bound.
 */
#include "presentation/BundleSpriteInitializer.h"

#include "platform/layout.h"
#include "presentation/SpriteManager.h"

namespace Quillmoth {

void BundleSpriteInitializer::BindFields(FieldBinder& b) {
    b.Field("sprite", m_Sprite);
    b.Field("bundleName", m_BundleName);
    b.Field("path", m_Path);
    b.Field("atlasName", m_AtlasName);
    b.Field("spriteName", m_SpriteName);
}

void BundleSpriteInitializer::Awake() {
    if (Sprite* sprite = m_Sprite.Get()) {
        // No separator is added, so m_Path must end with one.
        sprite->SetAtlas(SpriteManager::Instance()->LoadAtlasAsset(m_BundleName, m_Path + m_AtlasName));
        sprite->SetSpriteName(m_SpriteName);
    }
    Destroy();
}

}  // namespace Quillmoth
