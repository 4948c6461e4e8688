/*
 * Builds sprite atlases from JSON text and keeps them by path. AtlasCache::Load reads the text
 * once and hands it to Parse, which loads the picture first because each sprite rectangle is
 * checked against its size. Bad sprites are dropped one by one, and only text that is not a JSON
 * object gives no atlas.
 */
#include "platform/atlas.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace Quillmoth {

namespace {
using Json = nlohmann::json;

// A missing field takes the fallback silently, while one of the wrong type also warns. A fraction
// is cut off, so 12.7 becomes 12.
int IntField(const Json& o, const char* key, const std::string& where, int fallback = 0) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number()) {
        Log::Warning(where + ": field \"" + key + "\" is not a number");
        return fallback;
    }
    return it->get<int>();
}
}  // namespace

std::shared_ptr<Atlas> Atlas::Parse(const std::string& text, const std::string& path, TextureCache& textures) {
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("atlas \"" + path + "\" is not a JSON object");
        return nullptr;
    }
    // "ui/Story" splits into the folder "ui/" and the default image "Story". Without a slash the
    // folder is empty and the whole path is the image name.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string image = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (auto it = doc.find("image"); it != doc.end()) {
        if (it->is_string()) {
            image = it->get<std::string>();
        } else {
            Log::Warning("atlas \"" + path + "\": \"image\" is not a text");
        }
    }
    // The picture's path without extension, like every resource path.
    if (const size_t dot = image.rfind('.'); dot != std::string::npos) image = image.substr(0, dot);
    TexturePtr tex = textures.Load(folder + image);
    if (!tex) Log::Warning("atlas \"" + path + "\": its picture \"" + folder + image + "\" is missing");
    // The atlas is made even without a picture. Its sprites then skip the check against the
    // picture's size.
    auto atlas = std::make_shared<Atlas>(path, tex);
    auto sprites = doc.find("sprites");
    if (sprites == doc.end() || !sprites->is_object()) {
        Log::Warning("atlas \"" + path + "\" has no \"sprites\" object");
        return atlas;
    }
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        const std::string where = "atlas \"" + path + "\", sprite \"" + it.key() + "\"";
        if (!it->is_object()) {
            Log::Warning(where + " is not an object");
            continue;
        }
        SpriteData s;
        s.name = it.key();
        s.x = IntField(*it, "x", where);
        s.y = IntField(*it, "y", where);
        s.w = IntField(*it, "w", where);
        s.h = IntField(*it, "h", where);
        if (auto b = it->find("border"); b != it->end()) {
            if (b->is_array() && b->size() == 4 && std::all_of(b->begin(), b->end(), [](const Json& v) { return v.is_number(); })) {
                s.borderLeft = (*b)[0].get<int>();
                s.borderBottom = (*b)[1].get<int>();
                s.borderRight = (*b)[2].get<int>();
                s.borderTop = (*b)[3].get<int>();
            } else {
                Log::Warning(where + ": \"border\" must be four numbers (left, bottom, right, top)");
            }
        }
        // In a picture 256 wide, x 200 with w 56 just fits and w 57 is dropped. A missing "w" or
        // "h" reads as 0 and ends here too.
        if (s.w <= 0 || s.h <= 0 || s.x < 0 || s.y < 0 ||
            (tex && (s.x + s.w > tex->Width() || s.y + s.h > tex->Height()))) {
            Log::Warning(where + " lies outside its picture or has no size");
            continue;
        }
        atlas->Add(std::move(s));
    }
    return atlas;
}

// The pointer leads into the map, so it stays valid when other sprites are added but not beyond
// the atlas's life.
const SpriteData* Atlas::Find(const std::string& name) const {
    auto it = m_Sprites.find(name);
    return it == m_Sprites.end() ? nullptr : &it->second;
}

std::vector<std::string> Atlas::SpriteNames() const {
    std::vector<std::string> names;
    names.reserve(m_Sprites.size());
    for (const auto& [n, s] : m_Sprites) names.push_back(n);
    return names;
}

Rect Atlas::UV(int x, int y, int w, int h) const {
    // Without a usable size the whole picture is returned, which avoids dividing by zero.
    if (!m_Texture || m_Texture->Width() == 0 || m_Texture->Height() == 0) return {0, 0, 1, 1};
    const float tw = static_cast<float>(m_Texture->Width()), th = static_cast<float>(m_Texture->Height());
    // In a 256 by 128 picture, the rectangle 64, 32, 128, 64 gives 0.25, 0.25, 0.5, 0.5.
    return {x / tw, y / th, w / tw, h / th};
}

AtlasPtr AtlasCache::Load(const std::string& path) {
    auto it = m_Atlases.find(path);
    // Tests for the entry, not its pointer, so a failed load is returned as null without another
    // read until Clear or Put.
    if (it != m_Atlases.end()) return it->second;
    auto text = m_Resources.LoadText(path);
    AtlasPtr atlas;
    if (!text) {
        Log::Warning("atlas \"" + path + "\" is missing");
    } else {
        atlas = Atlas::Parse(*text, path, m_Textures);
    }
    m_Atlases[path] = atlas;
    return atlas;
}

}  // namespace Quillmoth
