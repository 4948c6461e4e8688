/*
 * Turns the JSON description of a picture's named rectangles into an Atlas and keeps loaded
 * atlases by path. AtlasCache::Load fetches the text and passes it to Atlas::Parse, which reads it
 * into plain records, finds the picture through the texture cache and copies over the sprites that
 * pass its checks. Trouble with a picture or a sprite is logged and costs no more than that part,
 * while text that is not a JSON object gives no atlas. Find and UV then serve lookups from the
 * finished atlas.
 */
#include "platform/atlas.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/log.h"
#include "platform/record.h"

namespace Quillmoth {

namespace {

// The JSON form of one sprite; read by the shared record reader, which keeps each field inside an
// int and reports wrong-typed and out-of-range values.
struct AtlasSpriteRecord {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::vector<int> border;  // left, bottom, right, top
    QM_RECORD(AtlasSpriteRecord, x, y, w, h, border)
};

// The whole file.
struct AtlasRecord {
    std::string image;                                 // "" for the atlas's own name
    std::map<std::string, AtlasSpriteRecord> sprites;  // by sprite name
    QM_RECORD(AtlasRecord, image, sprites)
};

// Whether a w x h rectangle at (x, y) lies inside a picture of that size (in 64 bits: the sums of
// two ints may not fit one).
bool Inside(int64_t x, int64_t y, int64_t w, int64_t h, int64_t width, int64_t height) {
    // The far edges may touch the picture's edge: in a picture 128 wide, x 88 with w 40 ends at
    // 128 and passes, x 89 does not.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height;
}

}  // namespace

std::shared_ptr<Atlas> Atlas::Parse(const std::string& text, const std::string& path,
                                    TextureCache& textures) {
    const Json doc = ParseJson(text);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("atlas \"" + path + "\" is not a JSON object");
        return nullptr;
    }
    AtlasRecord record;
    RecordIssues issues;
    ReadRecord(record, doc, issues);
    LogRecordIssues("atlas \"" + path + "\"", "atlas", issues);

    // The folder keeps its slash and is empty for a path without one: "ui/Story" gives "ui/" and,
    // with no image named, "Story".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string image =
        record.image.empty() ? path.substr(slash == std::string::npos ? 0 : slash + 1) : record.image;
    // The picture's path without extension, like every resource path.
    if (const size_t dot = image.rfind('.'); dot != std::string::npos) image = image.substr(0, dot);
    // A missing picture does not end the parse: the atlas is built with no texture and its sprites
    // are still read.
    TexturePtr tex = textures.Load(folder + image);
    if (!tex) Log::Warning("atlas \"" + path + "\": its picture \"" + folder + image + "\" is missing");
    auto atlas = std::make_shared<Atlas>(path, tex);
    // This looks at the document because record.sprites is empty both for a missing object and for
    // an empty one, and an empty one is allowed without a warning.
    if (auto sprites = doc.find("sprites"); sprites == doc.end() || !sprites->is_object()) {
        Log::Warning("atlas \"" + path + "\" has no \"sprites\" object");
        return atlas;
    }
    for (auto& [name, r] : record.sprites) {
        const std::string where = "atlas \"" + path + "\", sprite \"" + name + "\"";
        SpriteData s;
        s.name = name;
        s.x = r.x;
        s.y = r.y;
        s.w = r.w;
        s.h = r.h;
        if (!r.border.empty()) {
            // The size test comes first and guards the indexing after it. For w 120, a left and
            // right of 20 each pass (40), 70 each do not (140). A sprite whose border is refused
            // is still added, without slice borders.
            const bool fits = r.border.size() == 4 &&
                              std::all_of(r.border.begin(), r.border.end(), [](int b) { return b >= 0; }) &&
                              int64_t{r.border[0]} + r.border[2] <= r.w &&
                              int64_t{r.border[1]} + r.border[3] <= r.h;
            if (fits) {
                s.borderLeft = r.border[0];
                s.borderBottom = r.border[1];
                s.borderRight = r.border[2];
                s.borderTop = r.border[3];
            } else {
                Log::Warning(where +
                             ": \"border\" must be four numbers (left, bottom, right, top), none below 0, "
                             "together within the sprite");
            }
        }
        // Without a picture the bounds are larger than any sum of two ints, so just a negative
        // corner or an empty size is refused.
        const int64_t width = tex ? tex->Width() : INT64_MAX / 2,
                      height = tex ? tex->Height() : INT64_MAX / 2;
        if (!Inside(s.x, s.y, s.w, s.h, width, height)) {
            Log::Warning(where + " lies outside its picture or has no size");
            continue;
        }
        atlas->Add(std::move(s));
    }
    return atlas;
}

// The pointer leads into the atlas's own map: adding other sprites leaves it valid, but it must
// not outlive the atlas.
const SpriteData* Atlas::Find(const std::string& name) const {
    auto it = m_Sprites.find(name);
    return it == m_Sprites.end() ? nullptr : &it->second;
}

std::vector<std::string> Atlas::SpriteNames() const {
    std::vector<std::string> names;
    names.reserve(m_Sprites.size());
    for (const auto& [n, s] : m_Sprites)
        names.push_back(n);
    return names;
}

// A 256 x 128 picture turns (64, 32, 128, 64) into (0.25, 0.25, 0.5, 0.5). Without a texture, or
// with an empty one, the answer is the whole picture, which also avoids dividing by zero.
Rect Atlas::UV(int x, int y, int w, int h) const {
    if (!m_Texture || m_Texture->Width() == 0 || m_Texture->Height() == 0) return {0, 0, 1, 1};
    const float tw = static_cast<float>(m_Texture->Width()), th = static_cast<float>(m_Texture->Height());
    return {x / tw, y / th, w / tw, h / th};
}

AtlasPtr AtlasCache::Load(const std::string& path) {
    auto it = m_Atlases.find(path);
    if (it != m_Atlases.end()) return it->second;
    auto text = m_Resources.LoadText(path);
    AtlasPtr atlas;
    if (!text) {
        Log::Warning("atlas \"" + path + "\" is missing");
    } else {
        atlas = Atlas::Parse(*text, path, m_Textures);
    }
    // A null result is stored too, whether the text was missing or would not parse, so the path is
    // not read again until Clear drops it or Put replaces it.
    m_Atlases[path] = atlas;
    return atlas;
}

}  // namespace Quillmoth
