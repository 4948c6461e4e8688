#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "platform/sdl/SoftwareTriangles.h"
#include "platform/texture.h"

#include "platform/log.h"

namespace Quillmoth {

namespace {
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// Renderers that exist: a texture's copy is released only while its renderer lives (destroying a
// renderer frees its textures).
std::set<uint64_t>& LiveRenderers() {
    static std::set<uint64_t> live;
    return live;
}
uint64_t g_NextSerial = 1;

void ReleaseTinted(Texture::GpuCopy& copy) {
    const bool live = LiveRenderers().count(copy.m_Owner) != 0;
    for (auto& part : copy.m_Tinted) {
        if (part.handle && live) SDL_DestroyTexture(static_cast<SDL_Texture*>(part.handle));
    }
    copy.m_Tinted.clear();
}

// Drops the tinted parts that overlap a changed rectangle of their picture.
void ReleaseTintedOver(Texture::GpuCopy& copy, const Texture::Region& r) {
    const bool live = LiveRenderers().count(copy.m_Owner) != 0;
    std::erase_if(copy.m_Tinted, [&](const Texture::GpuCopy::TintedPart& part) {
        const bool over =
            part.x < r.x + r.w && r.x < part.x + part.w && part.y < r.y + r.h && r.y < part.y + part.h;
        if (over && part.handle && live) SDL_DestroyTexture(static_cast<SDL_Texture*>(part.handle));
        return over;
    });
}

void ReleaseCopy(Texture::GpuCopy& copy) {
    ReleaseTinted(copy);
    if (copy.m_Handle && LiveRenderers().count(copy.m_Owner))
        SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.m_Handle));
    copy = {};
}

// Large pictures with transparency (characters, illustrations) are classified tile by tile, so a
// copy can pass over the empty parts and copy the opaque ones without blending. Small pictures and
// atlases of small sprites are not worth it: one copy each.
constexpr int kMinCoverPixels = 128 * 128;

// Classifies the tiles of rows [tileRow0, tileRow1) and columns [tileCol0, tileCol1).
void ClassifyTiles(Texture::GpuCopy& g, const std::vector<uint8_t>& px, int w, int h, int tileCol0,
                   int tileCol1, int tileRow0, int tileRow1) {
    const int T = Texture::kCOVER_TILE;
    for (int row = tileRow0; row < tileRow1; ++row) {
        for (int col = tileCol0; col < tileCol1; ++col) {
            bool anyOpaque = false, anyClear = false, anyPartial = false;
            const int x1 = std::min(w, (col + 1) * T), y1 = std::min(h, (row + 1) * T);
            for (int y = row * T; y < y1 && !anyPartial; ++y) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + static_cast<size_t>(col) * T) * 4 + 3];
                for (int x = col * T; x < x1; ++x, p += 4) {
                    if (*p == 255)
                        anyOpaque = true;
                    else if (*p == 0)
                        anyClear = true;
                    else
                        anyPartial = true;
                }
            }
            uint8_t& kind = g.m_Cover[static_cast<size_t>(row) * g.m_CoverColumns + col];
            if (anyPartial || (anyOpaque && anyClear))
                kind = Texture::kCoverMixed;
            else
                kind = anyOpaque ? Texture::kCoverOpaque : Texture::kCoverEmpty;
        }
    }
}

void ClassifyCover(Texture::GpuCopy& g, const std::vector<uint8_t>& px, int w, int h) {
    g.m_Cover.clear();
    g.m_CoverColumns = g.m_CoverRows = 0;
    if (g.m_Opaque || w * h < kMinCoverPixels) return;
    const int T = Texture::kCOVER_TILE;
    g.m_CoverColumns = (w + T - 1) / T;
    g.m_CoverRows = (h + T - 1) / T;
    g.m_Cover.assign(static_cast<size_t>(g.m_CoverColumns) * g.m_CoverRows, Texture::kCoverEmpty);
    ClassifyTiles(g, px, w, h, 0, g.m_CoverColumns, 0, g.m_CoverRows);
}

// RGBA bytes of a rectangle to ARGB8888 words (SDL's software blitters have their fast paths for
// ARGB8888); false when a pixel of it is not opaque.
bool ToArgbWords(const std::vector<uint8_t>& px, int w, const Texture::Region& r,
                 std::vector<uint32_t>& words) {
    words.resize(static_cast<size_t>(r.w) * r.h);
    bool opaque = true;
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* p = &px[(static_cast<size_t>(r.y + y) * w + r.x) * 4];
        uint32_t* out = &words[static_cast<size_t>(y) * r.w];
        for (int x = 0; x < r.w; ++x, p += 4) {
            out[x] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
            opaque = opaque && p[3] == 255;
        }
    }
    return opaque;
}

// Whether every pixel of a rectangle of RGBA bytes is opaque.
bool AllOpaque(const std::vector<uint8_t>& px, int w, const Texture::Region& r) {
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* p = &px[(static_cast<size_t>(r.y + y) * w + r.x) * 4 + 3];
        for (int x = 0; x < r.w; ++x, p += 4) {
            if (*p != 255) return false;
        }
    }
    return true;
}

// The renderer's copy of a texture, uploaded when missing or stale.
constexpr size_t kKeptScratchWords = 256 * 256;  // conversion scratch kept between uploads
uint64_t g_Uploads = 0;  // pixel uploads since start-up (tests and benchmarks read it)

// `cpuDraws`: the canvas also draws from the CPU pixels (the software target), so they stay; on a
// GPU a texture that allows it gives its CPU copy up once uploaded whole.
SDL_Texture* Upload(SDL_Renderer* r, uint64_t serial, Texture& t, bool cpuDraws) {
    Texture::GpuCopy& g = t.Gpu();
    const bool fresh = g.m_Owner == serial && g.m_Handle && g.m_Revision == t.Revision();
    if (!fresh && t.Pixels().size() < t.MemoryBytes()) {
        // Its CPU copy was given up after an upload to another renderer (or never matched its
        // size): nothing to send.
        static std::set<std::string> warned;
        if (warned.insert(t.Name()).second)
            Log::Warning("texture \"" + t.Name() + "\" cannot be drawn here: " +
                         (t.HasPixels()
                              ? std::string("it holds fewer pixels than its size")
                              : std::string("its pixels were freed after an upload to another renderer")));
        return nullptr;
    }
    if (g.m_Owner != serial) {
        ReleaseCopy(g);
        g.m_Renderer = r;
        g.m_Owner = serial;
    }
    if (!g.m_Handle) {
        // ARGB8888 is the format SDL's software blitters have their fast paths for; a GPU takes the
        // pixels as they are (RGBA bytes).
        const Uint32 format = cpuDraws ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
        SDL_Texture* h = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, t.Width(), t.Height());
        if (!h) {
            Log::Warning("texture \"" + t.Name() + "\" cannot be uploaded: " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(h, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(h, SDL_ScaleModeLinear);
        g.m_Handle = h;
        g.m_Revision = 0;
        t.m_ReleaseGpu = &ReleaseCopy;
    }
    auto* h = static_cast<SDL_Texture*>(g.m_Handle);
    if (g.m_Revision != t.Revision()) {
        static std::vector<uint32_t> words;
        const std::vector<uint8_t>& px = t.Pixels();
        Texture::Region r;
        if (!cpuDraws) {
            // On a GPU the pixels go as they are, and only their opacity is kept (the tiles and the
            // tinted parts serve the software target).
            const bool region = t.ChangedRegionSince(g.m_Revision, r);
            if (!region) r = {0, 0, t.Width(), t.Height()};
            const bool opaque = AllOpaque(px, t.Width(), r);
            const SDL_Rect rect{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(h, &rect, &px[(static_cast<size_t>(r.y) * t.Width() + r.x) * 4], t.Width() * 4);
            g.m_Opaque = region ? g.m_Opaque && opaque : opaque;
        } else if (t.ChangedRegionSince(g.m_Revision, r)) {
            // Only a rectangle changed since this copy was made (a glyph added to a font atlas):
            // that rectangle is sent, its tiles classified again, and the tinted parts over it
            // dropped.
            const bool opaque = ToArgbWords(px, t.Width(), r, words);
            const SDL_Rect rect{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(h, &rect, words.data(), r.w * 4);
            g.m_Opaque = g.m_Opaque && opaque;
            if (!g.m_Opaque && g.m_Cover.empty()) {
                ClassifyCover(g, px, t.Width(), t.Height());
            } else if (!g.m_Cover.empty()) {
                const int T = Texture::kCOVER_TILE;
                ClassifyTiles(g, px, t.Width(), t.Height(), r.x / T, (r.x + r.w + T - 1) / T, r.y / T,
                              (r.y + r.h + T - 1) / T);
            }
            ReleaseTintedOver(g, r);
        } else {
            const bool opaque = ToArgbWords(px, t.Width(), {0, 0, t.Width(), t.Height()}, words);
            SDL_UpdateTexture(h, nullptr, words.data(), t.Width() * 4);
            g.m_Opaque = opaque;
            ClassifyCover(g, px, t.Width(), t.Height());
            ReleaseTinted(g);
        }
        ++g_Uploads;
        g.m_Revision = t.Revision();
        t.TakeRegion();
        // The scratch words of a large picture are not kept for the next upload.
        if (words.capacity() > kKeptScratchWords) std::vector<uint32_t>().swap(words);
        if (!cpuDraws && t.DropAfterUpload()) t.DropPixels();
    }
    return h;
}
}  // namespace

std::unique_ptr<SdlCanvas> SdlCanvas::ForWindow(SDL_Window* window) {
    std::unique_ptr<SdlCanvas> c(new SdlCanvas());
    c->m_Window = window;
    c->m_Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (c->m_Renderer && SDL_GetRendererInfo(c->m_Renderer, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        SDL_DestroyRenderer(c->m_Renderer);
        c->m_Renderer = nullptr;
    }
    if (c->m_Renderer) {
        SDL_SetRenderDrawBlendMode(c->m_Renderer, SDL_BLENDMODE_BLEND);
        c->m_Serial = g_NextSerial++;
        LiveRenderers().insert(c->m_Serial);
        return c;
    }
    // Without a GPU the window shows a software target of its size, drawn exactly as the headless
    // engine draws, and copied to the window at each Present.
    Log::Message(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (!c->MakeSoftwareTarget(std::max(w, 1), std::max(h, 1))) return nullptr;
    return c;
}

std::unique_ptr<SdlCanvas> SdlCanvas::OffScreen(int width, int height) {
    std::unique_ptr<SdlCanvas> c(new SdlCanvas());
    if (!c->MakeSoftwareTarget(width, height)) return nullptr;
    return c;
}

std::unique_ptr<SdlCanvas> SdlCanvas::OffScreenAsGpu(int width, int height) {
    std::unique_ptr<SdlCanvas> c = OffScreen(width, height);
    if (c) c->m_Software = false;
    return c;
}

bool SdlCanvas::MakeSoftwareTarget(int width, int height) {
    if (m_Renderer) {
        LiveRenderers().erase(m_Serial);
        SDL_DestroyRenderer(m_Renderer);
        m_Renderer = nullptr;
    }
    if (m_Surface) SDL_FreeSurface(m_Surface);
    m_Surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_Surface) {
        Log::Error(std::string("cannot create a software drawing target: ") + SDL_GetError());
        return false;
    }
    m_Renderer = SDL_CreateSoftwareRenderer(m_Surface);
    if (!m_Renderer) {
        Log::Error(std::string("cannot create a software renderer: ") + SDL_GetError());
        return false;
    }
    m_Software = true;
    SDL_SetSurfaceBlendMode(m_Surface, SDL_BLENDMODE_NONE);  // shown in the window as it is
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    m_Serial = g_NextSerial++;  // pictures uploaded to the previous renderer are uploaded again
    LiveRenderers().insert(m_Serial);
    return true;
}

SdlCanvas::~SdlCanvas() {
    if (m_Renderer) {
        LiveRenderers().erase(m_Serial);
        SDL_DestroyRenderer(m_Renderer);
    }
    if (m_Surface) SDL_FreeSurface(m_Surface);
}

Vec2 SdlCanvas::SizePixels() const {
    int w = 0, h = 0;
    if (m_Surface) {
        w = m_Surface->w;
        h = m_Surface->h;
    } else if (m_Renderer) {
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlCanvas::Clear(Color c) {
    if (m_Window && m_Surface) {
        // A software window target follows the window's size (read at the start of each frame).
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        if (w > 0 && h > 0 && (w != m_Surface->w || h != m_Surface->h)) MakeSoftwareTarget(w, h);
    }
    // Held until the first drawing: a frame that starts with an opaque picture over the whole
    // target (a story background) never needs it.
    m_PendingClear = c;
    m_HasPendingClear = true;
}

void SdlCanvas::ResolveClear() const {
    if (!m_HasPendingClear) return;
    m_HasPendingClear = false;
    const Color& c = m_PendingClear;
    SDL_SetRenderDrawColor(m_Renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(m_Renderer);
}

void SdlCanvas::FillRect(Rect r, Color c) {
    ResolveClear();
    const Vec2 topLeft = DesignToPixel({r.x, r.y + r.h});
    const float k = PixelsPerUnit();
    SDL_FRect px{topLeft.x, topLeft.y, r.w * k, r.h * k};
    FillPixels(px, c);
}

namespace {
// A rectangle of fractional pixels as whole pixels, each edge rounded on its own: rectangles that
// share an edge share its pixel column, so they neither overlap nor leave a gap. (SDL's software
// renderer truncates the position and the size separately, which leaves one-pixel seams between
// the parts of a sliced sprite at most scales.)
SDL_Rect RoundEdges(const SDL_FRect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

void SdlCanvas::FillPixels(const SDL_FRect& r, Color c) {
    ResolveClear();
    if (!m_Software) {
        SDL_SetRenderDrawColor(m_Renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        SDL_RenderFillRectF(m_Renderer, &r);
        return;
    }
    const SDL_Rect whole = RoundEdges(r);
    if (whole.w <= 0 || whole.h <= 0) return;
    SDL_RenderFlush(m_Renderer);
    if (!m_Surface || SDL_MUSTLOCK(m_Surface)) return;
    const RasterTarget target{static_cast<uint32_t*>(m_Surface->pixels), m_Surface->pitch / 4, m_Surface->w,
                              m_Surface->h};
    DrawSoftwareFill(target, whole.x, whole.y, whole.w, whole.h, c);
}

void SdlCanvas::CopyTexture(SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst, int flip) {
    const auto how = static_cast<SDL_RendererFlip>(flip);
    if (!m_Software) {
        if (flip == 0)
            SDL_RenderCopyF(m_Renderer, tex, src, &dst);
        else
            SDL_RenderCopyExF(m_Renderer, tex, src, &dst, 0.0, nullptr, how);
        return;
    }
    const SDL_Rect whole = RoundEdges(dst);
    if (whole.w <= 0 || whole.h <= 0) return;
    if (flip == 0)
        SDL_RenderCopy(m_Renderer, tex, src, &whole);
    else
        SDL_RenderCopyEx(m_Renderer, tex, src, &whole, 0.0, nullptr, how);
}

namespace {

bool Near(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}
bool SameColor(const Color& a, const Color& b) {
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

// Cuts a copy of `src` onto `dst` (pixels) down to the source pixels whose image falls on the
// target, widened to whole source pixels, with `dst` moved to where exactly those pixels land.
// False when nothing of the copy is on the target.
bool ClipCopyToTarget(SDL_Rect& src, SDL_FRect& dst, bool flipX, bool flipY, Vec2 target) {
    auto axis = [](int& s0, int& sw, float& d0, float& dw, bool flip, float limit) {
        const float v0 = std::max(d0, 0.0f), v1 = std::min(d0 + dw, limit);
        if (v1 <= v0) return false;
        if (d0 >= 0.0f && d0 + dw <= limit) return true;  // wholly on the target
        const float scale = dw / static_cast<float>(sw);
        // Source coordinate of a target coordinate, and back.
        auto toSource = [&](float d) { return flip ? s0 + sw - (d - d0) / scale : s0 + (d - d0) / scale; };
        float a = toSource(v0), b = toSource(v1);
        if (a > b) std::swap(a, b);
        const int lo = std::max(s0, static_cast<int>(std::floor(a))),
                  hi = std::min(s0 + sw, static_cast<int>(std::ceil(b)));
        if (hi <= lo) return false;
        const float p = flip ? d0 + (s0 + sw - hi) * scale : d0 + (lo - s0) * scale;
        s0 = lo;
        sw = hi - lo;
        d0 = p;
        dw = sw * scale;
        return true;
    };
    return axis(src.x, src.w, dst.x, dst.w, flipX, target.x) &&
           axis(src.y, src.h, dst.y, dst.h, flipY, target.y);
}

// Whether indices i..i+5 draw the quad (a, b, c, a, c, d) with corners bottom-left, top-left,
// top-right, bottom-right of an axis-aligned pixel rectangle, one colour, and UVs that follow the
// corners: such a quad is drawn as a texture copy, which the software renderer blits far faster
// than it rasterises triangles.
bool IsCopyQuad(const CanvasVertex* v, const int* idx, int i, int m, int quad[4]) {
    if (i + 6 > m) return false;
    const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (idx[i + 3] != a || idx[i + 4] != c) return false;
    const int d = idx[i + 5];
    const CanvasVertex &bl = v[a], &tl = v[b], &tr = v[c], &br = v[d];
    if (!Near(bl.pixel.x, tl.pixel.x) || !Near(tr.pixel.x, br.pixel.x) || !Near(tl.pixel.y, tr.pixel.y) ||
        !Near(bl.pixel.y, br.pixel.y)) {
        return false;
    }
    if (!Near(bl.uv.x, tl.uv.x) || !Near(tr.uv.x, br.uv.x) || !Near(tl.uv.y, tr.uv.y) ||
        !Near(bl.uv.y, br.uv.y)) {
        return false;
    }
    if (!SameColor(bl.color, tl.color) || !SameColor(bl.color, tr.color) || !SameColor(bl.color, br.color))
        return false;
    quad[0] = a;
    quad[1] = b;
    quad[2] = c;
    quad[3] = d;
    return true;
}

}  // namespace

void SdlCanvas::AddPendingVertex(const CanvasVertex& v) {
    SDL_Vertex o;
    o.position = {v.pixel.x, v.pixel.y};
    o.color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
    // Texture coordinates stay on the picture: the software rasteriser reads outside it otherwise.
    o.tex_coord = {Clamp01(v.uv.x), Clamp01(v.uv.y)};
    m_PendingIndices.push_back(static_cast<int>(m_Scratch.size()));
    m_Scratch.push_back(o);
}

void SdlCanvas::FlushGeometry(SDL_Texture* tex) {
    if (m_PendingIndices.empty()) return;
    ResolveClear();
    if (tex) {
        // Vertex colours tint the triangles; the texture's own modulation must be neutral.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
    if (SDL_RenderGeometry(m_Renderer, tex, m_Scratch.data(), static_cast<int>(m_Scratch.size()),
                           m_PendingIndices.data(), static_cast<int>(m_PendingIndices.size())) != 0) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning(std::string("drawing triangles failed: ") + SDL_GetError());
        }
    }
    m_Scratch.clear();
    m_PendingIndices.clear();
    ++m_PendingGeneration;  // every mapping of the flushed run is forgotten at once
}

void SdlCanvas::DrawOnCpu(Texture* texture, const CanvasVertex* v, int n, const int* idx, int m) {
    ResolveClear();
    SDL_RenderFlush(m_Renderer);  // what SDL has queued lands first
    if (!m_Surface || SDL_MUSTLOCK(m_Surface)) return;
    RasterPicture picture;
    if (texture) {
        const std::vector<uint8_t>& px = texture->Pixels();
        if (px.size() < static_cast<size_t>(texture->Width()) * texture->Height() * 4) return;
        picture = {px.data(), texture->Width(), texture->Height(), texture->Gpu().m_Opaque};
    }
    const RasterTarget target{static_cast<uint32_t*>(m_Surface->pixels), m_Surface->pitch / 4, m_Surface->w,
                              m_Surface->h};
    DrawSoftwareTriangles(target, texture ? &picture : nullptr, v, n, idx, m);
}

void SdlCanvas::CopyOnCpu(Texture& texture, const SDL_Rect& src, int x, int y, bool flipX, bool flipY,
                          Color tint) {
    ResolveClear();
    SDL_RenderFlush(m_Renderer);
    const std::vector<uint8_t>& px = texture.Pixels();
    if (!m_Surface || SDL_MUSTLOCK(m_Surface) ||
        px.size() < static_cast<size_t>(texture.Width()) * texture.Height() * 4)
        return;
    const RasterPicture picture{px.data(), texture.Width(), texture.Height(), texture.Gpu().m_Opaque};
    const RasterTarget target{static_cast<uint32_t*>(m_Surface->pixels), m_Surface->pitch / 4, m_Surface->w,
                              m_Surface->h};
    DrawSoftwareCopy(target, picture, src.x, src.y, src.w, src.h, x, y, flipX, flipY, tint);
}

void SdlCanvas::DrawTriangles(Texture* texture, const CanvasVertex* v, int n, const int* idx, int m) {
    if (n <= 0 || m <= 0) return;
    SDL_Texture* tex = texture ? Upload(m_Renderer, m_Serial, *texture, m_Software) : nullptr;
    if (texture && !tex) return;
    const float tw = texture ? static_cast<float>(texture->Width()) : 1.0f;
    const float th = texture ? static_cast<float>(texture->Height()) : 1.0f;
    if (m_PendingMap.size() < static_cast<size_t>(n)) m_PendingMap.resize(static_cast<size_t>(n), {0, 0});
    ++m_PendingGeneration;
    for (int i = 0; i + 2 < m;) {
        int q[4];
        if (IsCopyQuad(v, idx, i, m, q)) {
            FlushGeometry(tex);
            const CanvasVertex &bl = v[q[0]], &tl = v[q[1]], &tr = v[q[2]];
            const Color& c = bl.color;
            const float x0 = std::min(tl.pixel.x, tr.pixel.x), x1 = std::max(tl.pixel.x, tr.pixel.x);
            const float y0 = std::min(tl.pixel.y, bl.pixel.y), y1 = std::max(tl.pixel.y, bl.pixel.y);
            SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            if (!tex) {
                FillPixels(dst, c);
            } else {
                // Mirroring shows as UVs that run against the corners.
                const bool flipX = (tr.uv.x < tl.uv.x) != (tr.pixel.x < tl.pixel.x);
                const bool flipY = (bl.uv.y < tl.uv.y) != (bl.pixel.y < tl.pixel.y);
                const float u0 = std::min(tl.uv.x, tr.uv.x) * tw, u1 = std::max(tl.uv.x, tr.uv.x) * tw;
                const float v0 = std::min(tl.uv.y, bl.uv.y) * th, v1 = std::max(tl.uv.y, bl.uv.y) * th;
                SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                             static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
                if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) {
                    i += 6;
                    continue;
                }
                // A zoomed picture reaches far past the target: only the part on it is copied (the
                // software renderer would otherwise scale the whole picture into a temporary surface).
                if (!ClipCopyToTarget(src, dst, flipX, flipY, SizePixels())) {
                    i += 6;
                    continue;
                }
                SDL_SetTextureColorMod(tex, ToByte(c.r), ToByte(c.g), ToByte(c.b));
                SDL_SetTextureAlphaMod(tex, ToByte(c.a));
                const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
                const uint32_t tint = (uint32_t(ToByte(c.r)) << 24) | (uint32_t(ToByte(c.g)) << 16) |
                                      (uint32_t(ToByte(c.b)) << 8) | ToByte(c.a);
                Color uniform;
                if (m_Software && src.w * src.h <= kMaxTintedPartPixels &&
                    UniformPart(*texture, src, uniform)) {
                    // A part of one colour (a plain sprite stretched over the screen by a fade) is a
                    // fill: far cheaper than stretching and blending a picture.
                    FillPixels(dst, {uniform.r * c.r, uniform.g * c.g, uniform.b * c.b, uniform.a * c.a});
                    i += 6;
                    continue;
                }
                if (m_Software && tint != 0xFFFFFFFFu && src.w * src.h > kMaxTintedPartPixels) {
                    // A large picture with a tint or a fade (a cross-fading background, a fading
                    // character or overlay) is blended on the CPU: SDL's blitters take their slow
                    // generic path when a colour or alpha is multiplied in.
                    const SDL_Rect whole = RoundEdges(dst);
                    if (whole.w == src.w && whole.h == src.h)
                        CopyOnCpu(*texture, src, whole.x, whole.y, flipX, flipY, c);
                    else
                        DrawOnCpu(texture, v, n, idx + i, 6);
                    i += 6;
                    continue;
                }
                SDL_Texture* tinted = nullptr;
                if (m_Software && tint != 0xFFFFFFFFu) tinted = TintedPart(*texture, src, tint);
                if (tinted) {
                    ResolveClear();
                    CopyTexture(tinted, nullptr, dst, flip);
                } else if (m_Software && !texture->Gpu().m_Cover.empty() &&
                           src.w * src.h >= kMinCoverPixels) {
                    CopyByCover(tex, *texture, src, dst, flipX, flipY, ToByte(c.a) == 255);
                } else {
                    // An opaque picture drawn at full alpha needs no blending: a plain copy.
                    const bool plain = texture->Gpu().m_Opaque && ToByte(c.a) == 255;
                    if (m_HasPendingClear) {
                        const Vec2 size = SizePixels();
                        const bool covers = plain && dst.x <= 0.0f && dst.y <= 0.0f &&
                                            dst.x + dst.w >= size.x && dst.y + dst.h >= size.y &&
                                            !SDL_RenderIsClipEnabled(m_Renderer);
                        if (covers)
                            m_HasPendingClear = false;
                        else
                            ResolveClear();
                    }
                    SDL_SetTextureBlendMode(tex, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    CopyTexture(tex, &src, dst, flip);
                }
            }
            i += 6;
            continue;
        }
        if (m_Software) {
            // The run of triangles up to the next copy is drawn by the CPU rasteriser.
            int end = i + 3;
            while (end + 2 < m && !IsCopyQuad(v, idx, end, m, q))
                end += 3;
            DrawOnCpu(texture, v, n, idx + i, end - i);
            i = end;
            continue;
        }
        const bool valid = idx[i] >= 0 && idx[i] < n && idx[i + 1] >= 0 && idx[i + 1] < n &&
                           idx[i + 2] >= 0 && idx[i + 2] < n;
        for (int k = 0; valid && k < 3; ++k) {
            const int src = idx[i + k];
            auto& entry = m_PendingMap[static_cast<size_t>(src)];
            if (entry.first != m_PendingGeneration) {
                entry = {m_PendingGeneration, static_cast<int>(m_Scratch.size())};
                AddPendingVertex(v[src]);
                m_PendingIndices.pop_back();
            }
            m_PendingIndices.push_back(entry.second);
        }
        i += 3;
    }
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    FlushGeometry(tex);
}

void SdlCanvas::CopyByCover(SDL_Texture* tex, Texture& texture, const SDL_Rect& src, const SDL_FRect& dst,
                            bool flipX, bool flipY, bool fullAlpha) {
    ResolveClear();
    const Texture::GpuCopy& g = texture.Gpu();
    const int T = Texture::kCOVER_TILE;
    const float sx = dst.w / static_cast<float>(src.w), sy = dst.h / static_cast<float>(src.h);
    // Target edges of a source column or row. Neighbouring spans share the same rounded edge, so
    // they neither overlap nor leave a gap.
    auto edgeX = [&](int u) {
        const float off = flipX ? static_cast<float>(src.x + src.w - u) : static_cast<float>(u - src.x);
        return static_cast<int>(std::lround(dst.x + off * sx));
    };
    auto edgeY = [&](int v) {
        const float off = flipY ? static_cast<float>(src.y + src.h - v) : static_cast<float>(v - src.y);
        return static_cast<int>(std::lround(dst.y + off * sy));
    };
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_BlendMode current = SDL_BLENDMODE_INVALID;
    const int row0 = src.y / T, row1 = std::min(g.m_CoverRows - 1, (src.y + src.h - 1) / T);
    const int col0 = src.x / T, col1 = std::min(g.m_CoverColumns - 1, (src.x + src.w - 1) / T);
    for (int row = row0; row <= row1; ++row) {
        const int v0 = std::max(src.y, row * T), v1 = std::min(src.y + src.h, (row + 1) * T);
        const uint8_t* cover = &g.m_Cover[static_cast<size_t>(row) * g.m_CoverColumns];
        for (int col = col0; col <= col1;) {
            const uint8_t kind = cover[col];
            int end = col + 1;
            while (end <= col1 && cover[end] == kind)
                ++end;
            if (kind != Texture::kCoverEmpty) {
                const int u0 = std::max(src.x, col * T), u1 = std::min(src.x + src.w, end * T);
                const int ax = edgeX(u0), bx = edgeX(u1), ay = edgeY(v0), by = edgeY(v1);
                SDL_Rect part{u0, v0, u1 - u0, v1 - v0};
                SDL_Rect to{std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay)};
                if (to.w > 0 && to.h > 0) {
                    const SDL_BlendMode mode =
                        kind == Texture::kCoverOpaque && fullAlpha ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
                    if (mode != current) {
                        SDL_SetTextureBlendMode(tex, mode);
                        current = mode;
                    }
                    if (flip == 0)
                        SDL_RenderCopy(m_Renderer, tex, &part, &to);
                    else
                        SDL_RenderCopyEx(m_Renderer, tex, &part, &to, 0.0, nullptr,
                                         static_cast<SDL_RendererFlip>(flip));
                }
            }
            col = end;
        }
    }
}

bool SdlCanvas::UniformPart(const Texture& texture, const SDL_Rect& src, Color& color) {
    const std::vector<uint8_t>& px = texture.Pixels();
    if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > texture.Width() ||
        src.y + src.h > texture.Height() ||
        px.size() < static_cast<size_t>(texture.Width()) * texture.Height() * 4) {
        return false;
    }
    const size_t stride = static_cast<size_t>(texture.Width()) * 4;
    const uint8_t* first = &px[static_cast<size_t>(src.y) * stride + static_cast<size_t>(src.x) * 4];
    for (int y = 0; y < src.h; ++y) {
        const uint8_t* row = first + static_cast<size_t>(y) * stride;
        for (int x = 0; x < src.w; ++x) {
            if (std::memcmp(row + static_cast<size_t>(x) * 4, first, 4) != 0) return false;
        }
    }
    color = {first[0] / 255.0f, first[1] / 255.0f, first[2] / 255.0f, first[3] / 255.0f};
    return true;
}

SDL_Texture* SdlCanvas::TintedPart(Texture& texture, const SDL_Rect& src, uint32_t tint) {
    Texture::GpuCopy& g = texture.Gpu();
    ++m_TintUses;
    for (auto& part : g.m_Tinted) {
        if (part.x == src.x && part.y == src.y && part.w == src.w && part.h == src.h && part.rgba == tint) {
            part.lastUse = m_TintUses;
            return static_cast<SDL_Texture*>(part.handle);
        }
    }
    const std::vector<uint8_t>& px = texture.Pixels();
    if (src.x < 0 || src.y < 0 || src.x + src.w > texture.Width() || src.y + src.h > texture.Height() ||
        px.size() < static_cast<size_t>(texture.Width()) * texture.Height() * 4) {
        return nullptr;
    }
    // A part fades or changes colour often: the least recently used of a texture's parts goes first.
    if (g.m_Tinted.size() >= kMaxTintedParts) {
        auto oldest = std::min_element(g.m_Tinted.begin(), g.m_Tinted.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(static_cast<SDL_Texture*>(oldest->handle));
        g.m_Tinted.erase(oldest);
    }
    SDL_Texture* h =
        SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, src.w, src.h);
    if (!h) return nullptr;
    const uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF, ta = tint & 0xFF;
    auto mul = [](uint32_t a, uint32_t b) { return (a * b + 127) / 255; };
    m_TintScratch.resize(static_cast<size_t>(src.w) * src.h);
    for (int y = 0; y < src.h; ++y) {
        const uint8_t* row = &px[(static_cast<size_t>(src.y + y) * texture.Width() + src.x) * 4];
        uint32_t* out = &m_TintScratch[static_cast<size_t>(y) * src.w];
        for (int x = 0; x < src.w; ++x) {
            const uint8_t* p = row + x * 4;
            out[x] = (mul(p[3], ta) << 24) | (mul(p[0], tr) << 16) | (mul(p[1], tg) << 8) | mul(p[2], tb);
        }
    }
    SDL_UpdateTexture(h, nullptr, m_TintScratch.data(), src.w * 4);
    SDL_SetTextureBlendMode(h, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(h, SDL_ScaleModeLinear);
    g.m_Tinted.push_back({src.x, src.y, src.w, src.h, tint, h, m_TintUses});
    return h;
}

void SdlCanvas::Present() {
    ResolveClear();
    if (!m_Surface) {
        SDL_RenderPresent(m_Renderer);
        return;
    }
    SDL_RenderFlush(m_Renderer);
    if (!m_Window) return;  // off-screen: kept for reading back
    SDL_Surface* shown = SDL_GetWindowSurface(m_Window);
    if (!shown || SDL_BlitSurface(m_Surface, nullptr, shown, nullptr) != 0 ||
        SDL_UpdateWindowSurface(m_Window) != 0) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning(std::string("cannot show the frame in the window: ") + SDL_GetError());
        }
    }
}

bool SdlCanvas::SavePNG(const std::string& path) {
    ResolveClear();
    SDL_RenderFlush(m_Renderer);
    SDL_Surface* shot = m_Surface;
    bool owned = false;
    if (!shot) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot || SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                          shot->pitch) != 0) {
            Log::Warning(std::string("cannot read the frame back: ") + SDL_GetError());
            if (shot) SDL_FreeSurface(shot);
            return false;
        }
        owned = true;
    }
    const bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log::Warning("cannot save the frame to " + path + ": " + SDL_GetError());
    if (owned) SDL_FreeSurface(shot);
    return ok;
}

uint64_t SdlCanvas::UploadCount() {
    return g_Uploads;
}

bool SdlCanvas::ReadPixel(int x, int y, uint8_t rgba[4]) const {
    if (!m_Surface || x < 0 || y < 0 || x >= m_Surface->w || y >= m_Surface->h) return false;
    ResolveClear();
    SDL_RenderFlush(m_Renderer);
    const auto* row =
        static_cast<const uint8_t*>(m_Surface->pixels) + static_cast<size_t>(y) * m_Surface->pitch;
    uint32_t word;
    std::memcpy(&word, row + static_cast<size_t>(x) * 4, 4);
    rgba[0] = static_cast<uint8_t>(word >> 16);
    rgba[1] = static_cast<uint8_t>(word >> 8);
    rgba[2] = static_cast<uint8_t>(word);
    rgba[3] = static_cast<uint8_t>(word >> 24);
    return true;
}

}  // namespace Quillmoth
