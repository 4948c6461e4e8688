// texture.h: 2D textures with CPU access to their pixels, and a texture cache with a memory budget.
//
// A Texture keeps its pixels on the CPU as 8-bit RGBA, straight alpha, top row first; the renderer
// uploads them to its GPU (or software) texture when first drawn and again after Apply(). A picture
// that is only ever drawn may give its CPU copy up once a GPU holds it (SetDropAfterUpload): the
// texture cache marks the pictures it decodes so, and a reader of pixels that needs them kept (the
// character painter) marks them back before they are drawn. The software renderer (the headless
// engine, a window without a GPU) draws from the CPU copy and never drops it. Pictures
// are made from an RGBA buffer, or decoded from PNG and JPEG by the installed PictureDecoder: a
// platform implementation provides it (sdl/SdlPictureDecoder.h, on SDL2_image) and the program's
// start-up installs it; without one, decoding fails with a message.
//
// TextureCache: textures by resource path, each loaded once and shared. It keeps the bytes of the
// pixels it holds under a budget: when a load would go over it, the least recently used textures
// that nothing else holds are released first. A texture in use is never released, so the budget can
// be exceeded while the screen really needs more; the cache then logs it once per load.
//
// Prefetch starts decoding a picture on the cache's worker thread (made at the first prefetch), so
// that a later Load finds it ready instead of decoding it in that frame: a story asks for the
// pictures of the records ahead while the player reads. Decoded pictures join the cache at the next
// Load or Prefetch and are budgeted like any other; Load of a picture still on its way waits for it.
// A prefetch that fails is forgotten, and the Load that asks for the picture reports it as usual.
// Thread rule: main thread only (the worker is the cache's own).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/resources.h"

namespace Quillmoth {

class Texture {
public:
    Texture(int width, int height, std::string name = {});
    // With its pixels given (their size is the caller's to check): no clearing of a fresh buffer.
    Texture(int width, int height, std::vector<uint8_t> pixels, std::string name);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A texture from RGBA bytes (width * height * 4, top row first); none for a wrong size.
    static std::shared_ptr<Texture> FromRGBA(int width, int height, const uint8_t* rgba,
                                             std::string name = {});
    // A texture taking over `pixels` (width * height * 4 RGBA bytes); none for a wrong size.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> pixels,
                                               std::string name = {});
    // Pictures larger than this are refused (a phone's texture limit, and the memory of one screen).
    static constexpr int kMAX_PICTURE_SIDE = 8192;                  // pixels
    static constexpr uint64_t kMAX_PICTURE_PIXELS = 4096u * 4096u;  // width x height
    // Decodes an image file's bytes with the installed PictureDecoder; none, with a warning, when
    // the bytes are not a picture or the picture is larger than kMAX_PICTURE_SIDE or
    // kMAX_PICTURE_PIXELS.
    static std::shared_ptr<Texture> Decode(const ByteBuffer& bytes, std::string name);
    // The same without logging: the reason of a failure goes to `error` (any thread).
    static std::shared_ptr<Texture> Decode(const ByteBuffer& bytes, std::string name, std::string* error);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    Vec2 Size() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Pixels: RGBA, straight alpha, top row first (empty once dropped). After changing them, call
    // Apply().
    std::vector<uint8_t>& Pixels() { return m_Pixels; }
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    // Pixel (x, y) from the top-left corner; transparent black outside, and once dropped.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Marks the pixels changed: the renderer uploads them before the next draw.
    void Apply();

    // Whether a GPU renderer may free the CPU copy once it holds the pixels (off by default).
    bool DropAfterUpload() const { return m_DropAfterUpload; }
    void SetDropAfterUpload(bool drop) { m_DropAfterUpload = drop; }
    // False once the CPU copy was dropped: Pixels() is empty, the GPU copy is all there is.
    bool HasPixels() const { return !m_PixelsDropped; }
    // Frees the CPU copy (the renderer calls it after an upload, for a texture that allows it).
    void DropPixels();
    // Bytes of pixels held on the CPU by this texture, and by every texture alive.
    size_t CpuBytes() const { return m_Pixels.capacity(); }
    static size_t CpuBytesOfAll();
    // Marks only a rectangle of pixels changed (a glyph added to a font atlas): a renderer that
    // holds the pixels from before uploads just the bounding box of such rectangles.
    struct Region {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void ApplyRegion(Region r);
    uint64_t Revision() const { return m_Revision; }
    // Changes of pixels (Apply, ApplyRegion) of every texture so far: a front end that draws only
    // when something changed redraws after one (a video frame, glyphs added to a font atlas).
    static uint64_t ContentChanges();
    // The rectangle changed since revision `base` (none when a whole Apply came since, or the
    // renderer took it in); the renderer calls TakeRegion once it is uploaded.
    bool ChangedRegionSince(uint64_t base, Region& r) const {
        if (m_RegionBase == 0 || m_RegionBase != base) return false;
        r = m_Region;
        return true;
    }
    void TakeRegion() { m_RegionBase = 0; }
    // The picture's size in bytes (RGBA), wherever its pixels are held: the cache's budget unit.
    size_t MemoryBytes() const { return static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4u; }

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
    static void CountContentChange();
    // Brings the count of CPU bytes of every texture up to this texture's pixels.
    void RecountCpuBytes();

    int m_Width;                     // pixels
    int m_Height;                    // pixels
    std::string m_Name;              // resource path or a given name
    std::vector<uint8_t> m_Pixels;   // RGBA, straight alpha, top row first
    uint64_t m_Revision = 1;         // grows with every Apply
    uint64_t m_RegionBase = 0;       // revision m_Region is counted from (0: none)
    Region m_Region;                 // bounding box of the rectangles changed since m_RegionBase
    bool m_Repeat = false;           // wrap mode
    bool m_DropAfterUpload = false;  // a GPU renderer may free m_Pixels once uploaded
    bool m_PixelsDropped = false;    // m_Pixels was freed; the GPU copy holds the picture
    size_t m_CountedBytes = 0;       // this texture's share of the count of CPU bytes
    GpuCopy m_Gpu;                   // the renderer's copy
};

using TexturePtr = std::shared_ptr<Texture>;

// Turns the bytes of an image file into a texture. Decode may run on any thread, at once on several.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // The picture; none, with the reason in `error`, when the bytes are not a picture it reads.
    virtual TexturePtr Decode(const ByteBuffer& bytes, std::string name, std::string* error) = 0;
    // Called on the main thread before a decoding worker thread starts.
    virtual void PrepareWorker() {}
    // Called on a decoding worker thread as it ends.
    virtual void EndWorkerThread() {}
};

// Installs the decoder of every Texture::Decode (none: decoding fails). Set it before pictures load.
void SetPictureDecoder(std::shared_ptr<PictureDecoder> decoder);
std::shared_ptr<PictureDecoder> GetPictureDecoder();

class TextureCache {
public:
    explicit TextureCache(Resources& resources, size_t budgetBytes = 96u * 1024u * 1024u);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture at a resource path (extensions ".png", ".jpg"), loaded once; none when missing.
    // A missing picture is remembered, so asking again costs nothing and warns once.
    TexturePtr Load(const std::string& path);
    // Starts decoding the picture at `path` (as Load reads it) on the worker; nothing when it is
    // cached, known missing, already on its way, or not found.
    void Prefetch(const std::string& path);
    // The same for bytes the caller read (a content bundle's picture), kept under `key`.
    void Prefetch(const std::string& key, std::shared_ptr<const ByteBuffer> bytes);
    // Whether a prefetched picture is on its way (queued, decoding, or decoded and not yet taken in).
    bool IsPending(const std::string& key) const;
    // Pictures decoded or asked ahead become ordinary unused ones (the next ReleaseUnused frees
    // them): for when what they were wanted for will not come, as when a story is left.
    void DropPrefetched() { m_Prefetched.clear(); }
    // Waits for a prefetched picture on its way and takes it in (IsCached tells whether it decoded).
    void WaitFor(const std::string& key) {
        if (IsPending(key)) Collect(&key);
    }
    // Adds a texture made in code under a name, so Load(name) finds it.
    void Put(const std::string& name, TexturePtr texture);
    // Forgets which pictures were found missing, so the next Load looks again (the content the
    // paths resolve to changed).
    void ForgetMissing() { m_Missing.clear(); }
    // Releases the textures that nothing else holds, but for prefetched ones not asked for yet.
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
    // Takes the pictures the worker has decoded into the cache; with `wait`, first waits until
    // `key` is no longer on its way.
    void Collect(const std::string* wait = nullptr);

    struct Decoder;
    std::unique_ptr<Decoder> m_Decoder;  // the worker, once something was prefetched

    Resources& m_Resources;                                            // where pictures are read from
    size_t m_Budget;                                                   // bytes of pixels to stay under
    size_t m_Used = 0;                                                 // bytes of pixels held
    std::map<std::string, TexturePtr> m_Entries;                       // by path
    std::list<std::string> m_Lru;                                      // least recently used first
    std::map<std::string, std::list<std::string>::iterator> m_LruPos;  // path -> place in m_Lru
    std::map<std::string, bool> m_Missing;                             // paths known to be missing
    std::set<std::string> m_Prefetched;                                // decoded ahead and not asked for yet
};

}  // namespace Quillmoth
