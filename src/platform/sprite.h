// sprite.h: widgets that show a sprite of an atlas (simple, sliced, filled) or a whole texture.
//
// Sprite: a named sprite of an atlas. Simple stretches it over the widget; Sliced keeps its borders
// at their pixel size and stretches the middle (nine parts); Filled shows part of it by a fill amount
// 0 to 1: horizontal (from the left, or from the right when inverted), vertical (from the bottom, or
// the top), or radial (clockwise from the top, around the centre). Mirroring flips the picture.
// Switching the atlas or the sprite name at run time redraws it; a name the atlas lacks draws
// nothing and warns once per name.
//
// TexturedWidget: a whole texture with a UV rectangle (scrolling and repeat: UVs beyond 0 to 1
// wrap, drawn as pieces), a tint colour separate from the alpha, and an aspect mode. Nothing is
// culled, so a node turned about the vertical axis past 90 degrees shows the picture mirrored.
// Thread rule: main thread only.
#pragma once

#include <set>
#include <string>

#include "platform/atlas.h"
#include "platform/widget.h"

namespace Quillmoth {

enum class SpriteType { Simple, Sliced, Filled };
enum class FillDirection { Horizontal, Vertical, Radial360 };
enum class Flip { Nothing, Horizontally, Vertically, Both };

class Sprite : public Widget {
public:
    const char* ClassName() const override { return "Sprite"; }
    void BindFields(FieldBinder& b) override;  // layout fields (layout.cpp)
    QM_CLONEABLE(Sprite)

    const AtlasPtr& GetAtlas() const { return m_Atlas; }
    void SetAtlas(AtlasPtr atlas);
    const std::string& SpriteName() const { return m_SpriteName; }
    void SetSpriteName(const std::string& name);
    bool SetSpriteFrame(const std::string& name) override;
    // The sprite shown, or none (no atlas, or a name it lacks).
    const SpriteData* GetSpriteData() const;

    SpriteType Type() const { return m_Type; }
    void SetType(SpriteType t);
    FillDirection GetFillDirection() const { return m_FillDirection; }
    void SetFillDirection(FillDirection d);
    float FillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    bool FillInvert() const { return m_FillInvert; }
    void SetFillInvert(bool invert);
    Flip GetFlip() const { return m_Flip; }
    void SetFlip(Flip f);

    // The sprite's pixel size (1 pixel = 1 design unit).
    void MakePixelPerfect() override;
    void OnFill(Geometry& out) override;

private:
    Rect SpriteUV(const SpriteData& s) const;

    AtlasPtr m_Atlas;                                           // where the sprite comes from
    std::string m_SpriteName;                                   // the sprite shown
    SpriteType m_Type = SpriteType::Simple;                     // how it covers the widget
    FillDirection m_FillDirection = FillDirection::Horizontal;  // for Filled
    float m_FillAmount = 1.0f;                                  // 0 to 1, for Filled
    bool m_FillInvert = false;                                  // fill from the other side
    Flip m_Flip = Flip::Nothing;                                // mirroring
    mutable std::set<std::string> m_WarnedNames;                // names already warned about
};

enum class AspectMode { Free, WidthFollowsHeight, HeightFollowsWidth };

class TexturedWidget : public Widget {
public:
    const char* ClassName() const override { return "TexturedWidget"; }
    void BindFields(FieldBinder& b) override;  // layout fields (layout.cpp)
    QM_CLONEABLE(TexturedWidget)

    const TexturePtr& GetTexture() const { return m_Texture; }
    void SetTexture(TexturePtr texture);
    // The texture's name, or "" when there is none.
    std::string TextureName() const { return m_Texture ? m_Texture->Name() : std::string(); }
    // Tint colour without touching the alpha.
    void SetTint(Color rgb);
    Rect UVRect() const { return m_UVRect; }
    void SetUVRect(Rect uv);
    AspectMode Aspect() const { return m_Aspect; }
    // Keeps the texture's aspect ratio: the width from the height, or the height from the width.
    void SetAspect(AspectMode mode);

    void MakePixelPerfect() override;
    void OnFill(Geometry& out) override;

private:
    void ApplyAspect();

    TexturePtr m_Texture;                    // the picture
    Rect m_UVRect{0, 0, 1, 1};               // part of the picture shown (u0, v0 top, width, height)
    AspectMode m_Aspect = AspectMode::Free;  // size rule
};

}  // namespace Quillmoth
