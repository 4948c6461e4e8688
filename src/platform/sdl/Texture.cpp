// Texture and TextureCache; pictures are decoded with SDL2_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/log.h"
#include "platform/texture.h"

namespace Quillmoth {

// A negative size becomes 0, so the buffer is then empty. The pixels start as zeros, which is
// transparent black. m_Pixels is sized from the corrected members, so m_Width and m_Height must be
// declared before it in the class.
Texture::Texture(int width, int height, std::string name)
    : m_Width(width > 0 ? width : 0),
      m_Height(height > 0 ? height : 0),
      m_Name(std::move(name)),
      m_Pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u, 0) {}

Texture::~Texture() {
    if (m_ReleaseGpu) m_ReleaseGpu(m_Gpu);
}

// `rgba` must hold width * height * 4 bytes with no padding between rows, since they are copied in
// one block.
std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, const uint8_t* rgba, std::string name) {
    if (width <= 0 || height <= 0 || !rgba) {
        Log::Warning("texture \"" + name + "\": no pixels for a " + std::to_string(width) + " by " +
                     std::to_string(height) + " texture");
        return nullptr;
    }
    auto t = std::make_shared<Texture>(width, height, std::move(name));
    std::memcpy(t->m_Pixels.data(), rgba, t->m_Pixels.size());
    return t;
}

std::shared_ptr<Texture> Texture::Decode(const ByteBuffer& bytes, std::string name) {
    if (bytes.empty()) {
        Log::Warning("picture \"" + name + "\" is empty");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close `rw` itself, on failure too. The stream reads straight from
    // `bytes` without a copy, which is enough because the loaded surface has its own pixels.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        Log::Warning("picture \"" + name + "\" cannot be decoded: " + IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory on any byte order, the layout GetPixel and
    // SetPixel index.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning("picture \"" + name + "\" cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    auto t = std::make_shared<Texture>(rgba->w, rgba->h, std::move(name));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because a surface's pitch may be larger than width * 4, while m_Pixels
        // has no padding.
        std::memcpy(t->m_Pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
    const uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    uint8_t* p = &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128, and 1.0 gives 255.5, cut to 255.
    auto b = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    p[3] = b(c.a);
}

// ---- TextureCache -------------------------------------------------------------------------------

TextureCache::TextureCache(Resources& resources, size_t budgetBytes) : m_Resources(resources), m_Budget(budgetBytes) {}

// Moves `path` to the back of m_Lru, the most recently used end. m_LruPos can keep list iterators
// because they stay valid while other elements come and go.
void TextureCache::Touch(const std::string& path) {
    auto it = m_LruPos.find(path);
    if (it != m_LruPos.end()) m_Lru.erase(it->second);
    m_Lru.push_back(path);
    m_LruPos[path] = std::prev(m_Lru.end());
}

void TextureCache::MakeRoom(size_t bytes) {
    // Oldest first; a texture that someone still holds stays.
    for (auto it = m_Lru.begin(); it != m_Lru.end() && m_Used + bytes > m_Budget;) {
        auto e = m_Entries.find(*it);
        // A count of 1 means the reference in m_Entries is the last one, so erasing the entry
        // really frees the pixels.
        if (e != m_Entries.end() && e->second.use_count() == 1) {
            m_Used -= e->second->MemoryBytes();
            m_Entries.erase(e);
            // Must come before the list erase, which destroys the string `*it` refers to.
            m_LruPos.erase(*it);
            it = m_Lru.erase(it);
        } else {
            ++it;
        }
    }
    // Held textures can keep the total over the budget; this only warns, and Load still adds the
    // new one.
    if (m_Used + bytes > m_Budget) {
        Log::Warning("texture cache over its budget: " + std::to_string((m_Used + bytes) >> 20) + " MB in use of " +
                     std::to_string(m_Budget >> 20) + " MB");
    }
}

TexturePtr TextureCache::Load(const std::string& path) {
    auto it = m_Entries.find(path);
    if (it != m_Entries.end()) {
        Touch(path);
        return it->second;
    }
    // A path that failed once, missing or undecodable, is not tried again until Put supplies it or
    // Clear forgets it.
    if (m_Missing.count(path)) return nullptr;
    auto bytes = m_Resources.LoadBytes(path, {"", ".png", ".jpg", ".jpeg"});
    TexturePtr t = bytes ? Texture::Decode(*bytes, path) : nullptr;
    if (!t) {
        // Decode has already logged its own failure.
        if (!bytes) Log::Warning("picture \"" + path + "\" is missing");
        m_Missing[path] = true;
        return nullptr;
    }
    // Runs before Put, while m_Used does not yet count the new texture.
    MakeRoom(t->MemoryBytes());
    Put(path, t);
    return t;
}

void TextureCache::Put(const std::string& name, TexturePtr texture) {
    if (!texture) return;
    auto it = m_Entries.find(name);
    // Replacing a name takes the old size off first: 4 MB replaced by 1 MB lowers m_Used by 3 MB.
    if (it != m_Entries.end()) m_Used -= it->second->MemoryBytes();
    m_Used += texture->MemoryBytes();
    m_Entries[name] = std::move(texture);
    m_Missing.erase(name);
    Touch(name);
}

// Drops every texture held by the cache alone, whatever the budget.
void TextureCache::ReleaseUnused() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        if (it->second.use_count() == 1) {
            m_Used -= it->second->MemoryBytes();
            auto pos = m_LruPos.find(it->first);
            if (pos != m_LruPos.end()) {
                m_Lru.erase(pos->second);
                m_LruPos.erase(pos);
            }
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Textures still held elsewhere live on through their shared pointers, but are no longer counted.
void TextureCache::Clear() {
    m_Entries.clear();
    m_Lru.clear();
    m_LruPos.clear();
    m_Missing.clear();
    m_Used = 0;
}

}  // namespace Quillmoth
