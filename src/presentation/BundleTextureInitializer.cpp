/*
 * On waking, loads one picture for the bound textured widget and then destroys itself, even when
 * no widget was bound.
 */
#include "presentation/BundleTextureInitializer.h"

#include "platform/layout.h"
#include "presentation/SpriteManager.h"

namespace Quillmoth {

void BundleTextureInitializer::BindFields(FieldBinder& b) {
    b.Field("texture", m_Texture);
    b.Field("bundleName", m_BundleName);
    b.Field("textureName", m_TextureName);
    b.Field("texturePath", m_TexturePath);
}

void BundleTextureInitializer::Awake() {
    if (TexturedWidget* widget = m_Texture.Get()) {
        widget->SetTexture(
            SpriteManager::Instance()->LoadStoryTexture(m_BundleName, m_TexturePath + m_TextureName));
    }
    Destroy();
}

}  // namespace Quillmoth
