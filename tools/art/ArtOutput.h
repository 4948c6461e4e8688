// ArtOutput.h: where the sample-art generator puts its pictures and atlases.
//
// Paths are resource paths without extension ("Textures/BG/bg_shop_day"); Save writes
// {root}/{path}.png, making folders as needed. An atlas is packed onto shelves (tallest sprites
// first, two pixels apart) and written as Atlas/{name}.png with Atlas/{name}.json in the game's
// atlas format (platform/atlas.h): one line per sprite, names sorted, so diffs stay readable.
// Thread rule: single-threaded tool.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ArtCanvas.h"

namespace Quillmoth::Art {

struct AtlasSprite {
    std::string name;             // the sprite's name in the atlas
    Image image;                  // its pixels
    std::array<int, 4> border{};  // slice borders: left, bottom, right, top (all 0: not sliced)
};

class Output {
public:
    explicit Output(std::string root) : m_Root(std::move(root)) {}

    // Writes the picture; false (and a message) when it cannot.
    bool Save(const std::string& path, const Image& image);
    // Packs the sprites into an atlas `width` pixels wide and writes Atlas/{name}.png and .json.
    bool SaveAtlas(const std::string& name, std::vector<AtlasSprite> sprites, int width);

    int Files() const { return m_Files; }
    uint64_t Bytes() const { return m_Bytes; }
    bool Ok() const { return m_Ok; }

private:
    bool WriteText(const std::string& path, const std::string& text);

    std::string m_Root;    // the resources folder
    int m_Files = 0;       // files written
    uint64_t m_Bytes = 0;  // their total size
    bool m_Ok = true;      // false after any failure
};

}  // namespace Quillmoth::Art
