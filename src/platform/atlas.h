// atlas.h: sprite atlases: one picture with named rectangles.
//
// The format is ours: a JSON file beside a picture, at a resource path without extension:
//
//     { "image": "Story.png",                       // beside the JSON (default: same name .png)
//       "sprites": {
//         "button_blue": { "x": 0, "y": 0, "w": 120, "h": 60, "border": [20, 20, 20, 20] },
//         "imagefont_0": { "x": 120, "y": 0, "w": 40, "h": 56 } } }
//
// x and y are the sprite's top-left corner in the picture's pixels (top row 0); "border" is left,
// bottom, right, top in pixels and makes the sprite sliceable (nine parts). A missing picture, a
// sprite outside the picture or a wrong-typed field gives a warning naming the file and sprite, and
// the rest of the atlas still loads.
// Thread rule: main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/texture.h"

namespace Quillmoth {

struct SpriteData {
    std::string name;                                                      // the sprite's name in its atlas
    int x = 0;                                                             // left, pixels
    int y = 0;                                                             // top, pixels (top row 0)
    int w = 0;                                                             // width, pixels
    int h = 0;                                                             // height, pixels
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;  // slice borders, pixels
    bool HasBorder() const { return borderLeft || borderBottom || borderRight || borderTop; }
};

class Atlas {
public:
    // Reads an atlas from its JSON text; the picture is loaded through `textures` from `folder`.
    static std::shared_ptr<Atlas> Parse(const std::string& jsonText, const std::string& path,
                                        TextureCache& textures);
    // An atlas over an existing texture (made in code or by a tool).
    Atlas(std::string name, TexturePtr texture) : m_Name(std::move(name)), m_Texture(std::move(texture)) {}

    const std::string& Name() const { return m_Name; }
    const TexturePtr& GetTexture() const { return m_Texture; }
    const SpriteData* Find(const std::string& spriteName) const;
    void Add(SpriteData sprite) { m_Sprites[sprite.name] = std::move(sprite); }
    std::vector<std::string> SpriteNames() const;

    // Texture coordinates (u0, v0 at the top, width, height) of a pixel rectangle of the picture.
    Rect UV(int x, int y, int w, int h) const;

private:
    std::string m_Name;                           // resource path of the atlas
    TexturePtr m_Texture;                         // the picture
    std::map<std::string, SpriteData> m_Sprites;  // by name
};

using AtlasPtr = std::shared_ptr<Atlas>;

// Atlases by resource path, loaded once (a missing one is remembered and warned about once).
class AtlasCache {
public:
    AtlasCache(Resources& resources, TextureCache& textures) : m_Resources(resources), m_Textures(textures) {}
    AtlasPtr Load(const std::string& path);
    void Put(const std::string& path, AtlasPtr atlas) { m_Atlases[path] = std::move(atlas); }
    void Clear() { m_Atlases.clear(); }

private:
    Resources& m_Resources;                     // where the JSON is read
    TextureCache& m_Textures;                   // where the pictures are loaded
    std::map<std::string, AtlasPtr> m_Atlases;  // by path; none for a missing one
};

}  // namespace Quillmoth
