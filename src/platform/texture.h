// texture.h: 2D textures with CPU access to their pixels, and a texture cache with a memory budget.
//
// A Texture keeps its pixels on the CPU as 8-bit RGBA, straight alpha, top row first; the renderer
// uploads them to its GPU (or software) texture when first drawn and again after Apply(). Pictures
// are decoded from PNG (and the other formats SDL2_image reads) or made from an RGBA buffer.
//
// TextureCache: textures by resource path, each loaded once and shared. It keeps the bytes of the
// pixels it holds under a budget: when a load would go over it, the least recently used textures
// that nothing else holds are released first. A texture in use is never released, so the budget can
// be exceeded while the screen really needs more; the cache then logs it once per load.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/resources.h"

namespace Quillmoth {

class Texture {
public:
    Texture(int width, int height, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A texture from RGBA bytes (width * height * 4, top row first); none for a wrong size.
    static std::shared_ptr<Texture> FromRGBA(int width, int height, const uint8_t* rgba, std::string name = {});
    // Decodes an image file's bytes (PNG and what SDL2_image reads); none, with a warning, when the
    // bytes are not a picture.
    static std::shared_ptr<Texture> Decode(const ByteBuffer& bytes, std::string name);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Vec2 Size() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Pixels: RGBA, straight alpha, top row first. After changing them, call Apply().
    std::vector<uint8_t>& Pixels() { return m_Pixels; }
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    // Pixel (x, y) from the top-left corner; transparent black outside.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Marks the pixels changed: the renderer uploads them before the next draw.
    void Apply() { ++m_Revision; }
    uint64_t Revision() const { return m_Revision; }
    size_t MemoryBytes() const { return m_Pixels.size(); }

    // Whether the texture repeats (UV outside 0 to 1 wraps) or clamps; set by the widget that scrolls.
    bool Repeat() const { return m_Repeat; }
    void SetRepeat(bool repeat) { m_Repeat = repeat; }

    // The renderer's copy (opaque to game code).
    struct GpuCopy {
        void* m_Renderer = nullptr;  // the renderer that owns the copy
        void* m_Handle = nullptr;    // its texture
        uint64_t m_Revision = 0;     // pixel revision it holds
        uint64_t m_Owner = 0;        // serial of the canvas that made it (renderer addresses can repeat)
        bool m_Opaque = false;       // every pixel of the uploaded revision is opaque
        // For large pictures with transparency: one class per kCOVER_TILE square of the uploaded
        // revision (row by row), so a copy can pass over empty tiles and copy opaque ones unblended.
        std::vector<uint8_t> m_Cover;
        int m_CoverColumns = 0;
        int m_CoverRows = 0;
        // Small parts of the uploaded revision with a tint already multiplied in (the software
        // renderer blends an untinted copy far faster than it tints while blending).
        struct TintedPart {
            int x = 0, y = 0, w = 0, h = 0;  // the part, pixels
            uint32_t rgba = 0;               // the tint, 8 bits per channel
            void* handle = nullptr;          // its texture
            uint64_t lastUse = 0;            // the drawing counter at its last use
        };
        std::vector<TintedPart> m_Tinted;
    };
    static constexpr int kCOVER_TILE = 32;  // pixels
    enum CoverClass : uint8_t { kCoverEmpty = 0, kCoverOpaque = 1, kCoverMixed = 2 };
    GpuCopy& Gpu() { return m_Gpu; }
    // Releases the renderer's copy (set by the renderer that made it).
    void (*m_ReleaseGpu)(GpuCopy&) = nullptr;

private:
    int m_Width;                   // pixels
    int m_Height;                  // pixels
    std::string m_Name;            // resource path or a given name
    std::vector<uint8_t> m_Pixels;  // RGBA, straight alpha, top row first
    uint64_t m_Revision = 1;       // grows with every Apply
    bool m_Repeat = false;         // wrap mode
    GpuCopy m_Gpu;                 // the renderer's copy
};

using TexturePtr = std::shared_ptr<Texture>;

class TextureCache {
public:
    explicit TextureCache(Resources& resources, size_t budgetBytes = 96u * 1024u * 1024u);

    // The texture at a resource path (extensions ".png", ".jpg"), loaded once; none when missing.
    // A missing picture is remembered, so asking again costs nothing and warns once.
    TexturePtr Load(const std::string& path);
    // Adds a texture made in code under a name, so Load(name) finds it.
    void Put(const std::string& name, TexturePtr texture);
    // Releases the textures that nothing else holds.
    void ReleaseUnused();
    void Clear();

    size_t BudgetBytes() const { return m_Budget; }
    void SetBudgetBytes(size_t bytes) { m_Budget = bytes; }
    size_t UsedBytes() const { return m_Used; }
    size_t Count() const { return m_Entries.size(); }
    bool IsCached(const std::string& path) const { return m_Entries.count(path) != 0; }

private:
    void Touch(const std::string& path);
    void MakeRoom(size_t bytes);

    Resources& m_Resources;                        // where pictures are read from
    size_t m_Budget;                               // bytes of pixels to stay under
    size_t m_Used = 0;                             // bytes of pixels held
    std::map<std::string, TexturePtr> m_Entries;   // by path
    std::list<std::string> m_Lru;                  // least recently used first
    std::map<std::string, std::list<std::string>::iterator> m_LruPos;  // path -> place in m_Lru
    std::map<std::string, bool> m_Missing;         // paths known to be missing
};

}  // namespace Quillmoth
