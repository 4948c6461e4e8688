// BundleTextureInitializer.h: gives a textured widget its picture from content when created.
//
// When it wakes up: if it has a textured widget, the widget gets the picture m_TexturePath +
// m_TextureName of the bundle m_BundleName (".png"; the built-in resource in built-in-resource mode,
// through SpriteManager::LoadStoryTexture); then the component removes itself. A missing picture
// leaves the widget without one (one warning).
// Layout fields: texture (path of the widget's node), bundleName, texturePath, textureName.
// Thread rule: main thread only.
#pragma once

#include <string>

#include "platform/SObject.h"
#include "platform/sprite.h"

namespace Quillmoth {

class BundleTextureInitializer : public SObject {
public:
    const char* ClassName() const override { return "BundleTextureInitializer"; }
    void BindFields(FieldBinder& b) override;

protected:
    void Awake() override;

private:
    Ref<TexturedWidget> m_Texture;  // the widget to set up
    std::string m_BundleName;       // bundle of the picture ("Illust")
    std::string m_TextureName;      // picture name
    std::string m_TexturePath;      // folder of the picture in the bundle ("Textures/Illust/")
};

}  // namespace Quillmoth
