#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <set>

#include "platform/texture.h"

#include "platform/log.h"

namespace Quillmoth {

namespace {
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

// Renderers that exist: a texture's copy is released only while its renderer lives (destroying a
// renderer frees its textures).
std::set<uint64_t>& LiveRenderers() {
    static std::set<uint64_t> live;
    return live;
}
uint64_t g_NextSerial = 1;

void ReleaseCopy(Texture::GpuCopy& copy) {
    if (copy.m_Handle && LiveRenderers().count(copy.m_Owner)) SDL_DestroyTexture(static_cast<SDL_Texture*>(copy.m_Handle));
    copy = {};
}

// The renderer's copy of a texture, uploaded when missing or stale.
SDL_Texture* Upload(SDL_Renderer* r, uint64_t serial, Texture& t) {
    Texture::GpuCopy& g = t.Gpu();
    if (g.m_Owner != serial) {
        ReleaseCopy(g);
        g.m_Renderer = r;
        g.m_Owner = serial;
    }
    if (!g.m_Handle) {
        SDL_Texture* h = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.Width(), t.Height());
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
        SDL_UpdateTexture(h, nullptr, t.Pixels().data(), t.Width() * 4);
        g.m_Revision = t.Revision();
    }
    return h;
}
}  // namespace

std::unique_ptr<SdlCanvas> SdlCanvas::ForWindow(SDL_Window* window) {
    std::unique_ptr<SdlCanvas> c(new SdlCanvas());
    c->m_Window = window;
    c->m_Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!c->m_Renderer) {
        Log::Message(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        c->m_Renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        c->m_Software = true;
    }
    if (!c->m_Renderer) {
        Log::Error(std::string("cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(c->m_Renderer, &info) == 0) {
        c->m_Software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_SetRenderDrawBlendMode(c->m_Renderer, SDL_BLENDMODE_BLEND);
    c->m_Serial = g_NextSerial++;
    LiveRenderers().insert(c->m_Serial);
    return c;
}

std::unique_ptr<SdlCanvas> SdlCanvas::OffScreen(int width, int height) {
    std::unique_ptr<SdlCanvas> c(new SdlCanvas());
    c->m_Surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!c->m_Surface) {
        Log::Error(std::string("cannot create an off-screen surface: ") + SDL_GetError());
        return nullptr;
    }
    c->m_Renderer = SDL_CreateSoftwareRenderer(c->m_Surface);
    if (!c->m_Renderer) {
        Log::Error(std::string("cannot create a software renderer: ") + SDL_GetError());
        return nullptr;
    }
    c->m_Software = true;
    SDL_SetRenderDrawBlendMode(c->m_Renderer, SDL_BLENDMODE_BLEND);
    c->m_Serial = g_NextSerial++;
    LiveRenderers().insert(c->m_Serial);
    return c;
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
    SDL_SetRenderDrawColor(m_Renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(m_Renderer);
}

void SdlCanvas::FillRect(Rect r, Color c) {
    const Vec2 topLeft = DesignToPixel({r.x, r.y + r.h});
    const float k = PixelsPerUnit();
    SDL_FRect px{topLeft.x, topLeft.y, r.w * k, r.h * k};
    SDL_SetRenderDrawColor(m_Renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderFillRectF(m_Renderer, &px);
}

void SdlCanvas::DrawTriangles(Texture* texture, const CanvasVertex* v, int n, const int* idx, int m) {
    if (n <= 0 || m <= 0) return;
    SDL_Texture* tex = texture ? Upload(m_Renderer, m_Serial, *texture) : nullptr;
    if (texture && !tex) return;
    m_Scratch.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        SDL_Vertex& o = m_Scratch[static_cast<size_t>(i)];
        o.position = {v[i].pixel.x, v[i].pixel.y};
        o.color = {ToByte(v[i].color.r), ToByte(v[i].color.g), ToByte(v[i].color.b), ToByte(v[i].color.a)};
        o.tex_coord = {v[i].uv.x, v[i].uv.y};
    }
    if (SDL_RenderGeometry(m_Renderer, tex, m_Scratch.data(), n, idx, m) != 0) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning(std::string("drawing triangles failed: ") + SDL_GetError());
        }
    }
}

void SdlCanvas::Present() {
    if (m_Surface) {
        SDL_RenderFlush(m_Renderer);
        return;
    }
    SDL_RenderPresent(m_Renderer);
}

bool SdlCanvas::SavePNG(const std::string& path) {
    SDL_RenderFlush(m_Renderer);
    SDL_Surface* shot = m_Surface;
    bool owned = false;
    if (!shot) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot || SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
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

bool SdlCanvas::ReadPixel(int x, int y, uint8_t rgba[4]) const {
    if (!m_Surface || x < 0 || y < 0 || x >= m_Surface->w || y >= m_Surface->h) return false;
    SDL_RenderFlush(m_Renderer);
    const auto* row = static_cast<const uint8_t*>(m_Surface->pixels) + static_cast<size_t>(y) * m_Surface->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    rgba[0] = p[0];
    rgba[1] = p[1];
    rgba[2] = p[2];
    rgba[3] = p[3];
    return true;
}

}  // namespace Quillmoth
