/*
 * Gives each box or label a node of its own, placed relative to its parent, and hands back the
 * widget so the caller can go on changing it.
 */
#include "platform/local/LocalOverlay.h"

#include "platform/texture.h"

namespace Quillmoth::LocalOverlay {

namespace {

// The one white texel is made on the first call and shared by each box after it; the widget's size
// and colour do the rest, so a box needs no image.
TexturePtr WhitePixel() {
    static const uint8_t white[4] = {255, 255, 255, 255};
    static TexturePtr texture = Texture::FromRGBA(1, 1, white, "LocalOverlay.white");
    return texture;
}

}  // namespace

TexturedWidget* AddBox(Node* parent, const char* name, Vec2 pos, Vec2 size, Color colour, int depth) {
    Node* n = parent->GetScene().CreateNode(name, parent);
    n->SetLocalPosition(pos);
    auto* w = n->AddComponent<TexturedWidget>();
    w->SetTexture(WhitePixel());
    w->SetSize(size);
    w->SetColor(colour);
    w->SetDepth(depth);
    return w;
}

Label* AddLabel(Node* parent, const char* name, Vec2 pos, std::string_view text, int size, Color colour,
                int depth) {
    Node* n = parent->GetScene().CreateNode(name, parent);
    n->SetLocalPosition(pos);
    auto* l = n->AddComponent<Label>();
    l->SetFontSize(size);
    l->SetAlignment(TextAlignment::Center);
    l->SetColor(colour);
    l->SetDepth(depth);
    l->SetText(text);
    return l;
}

}  // namespace Quillmoth::LocalOverlay
