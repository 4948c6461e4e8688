// SdlCanvas.h: a Canvas on an SDL_Renderer.
//
// Two kinds: on a window (SDL's accelerated renderer where there is a GPU), and on a software target:
// an ARGB8888 surface drawn by SDL's software renderer for copies and by our CPU rasteriser for other
// triangles. The headless engine draws off-screen on one (it needs no video driver); a window without
// a GPU draws on one of its size and copies it to the window at each Present. Both draw with the
// same code, so a saved headless frame shows what the window shows.
//
// Backend checklist: Clear, FillRect (blended), Present, SavePNG (SDL2_image), size in pixels.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL_render.h>

#include "platform/canvas.h"
#include "platform/texture.h"

namespace Quillmoth {

class SdlCanvas : public Canvas {
public:
    // On a window: creates an accelerated renderer, or a software one when that fails.
    static std::unique_ptr<SdlCanvas> ForWindow(SDL_Window* window);
    // Off-screen, `width` by `height` pixels.
    static std::unique_ptr<SdlCanvas> OffScreen(int width, int height);
    // Off-screen, drawing only through SDL's renderer as a window on a GPU does (no CPU drawing, and
    // pictures that allow it give their CPU copy up once uploaded), on a software target that can be
    // read back: that path without a GPU.
    static std::unique_ptr<SdlCanvas> OffScreenAsGpu(int width, int height);
    ~SdlCanvas() override;

    Vec2 SizePixels() const override;
    void Clear(Color color) override;
    void FillRect(Rect designRect, Color color) override;
    void DrawTriangles(Texture* texture, const CanvasVertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void Present() override;
    bool SavePNG(const std::string& path) override;

    SDL_Renderer* Renderer() const { return m_Renderer; }
    // The software target's pixels (ARGB8888 words, top row first); none on a GPU.
    SDL_Surface* Surface() const { return m_Surface; }
    bool IsSoftware() const { return m_Software; }
    // Texture uploads (pixels sent to a renderer) since start-up, over every canvas.
    static uint64_t UploadCount();
    // Reads one pixel as 8-bit RGBA (top-left origin); false outside the target.
    bool ReadPixel(int x, int y, uint8_t rgba[4]) const;

private:
    SdlCanvas() = default;
    SDL_Window* m_Window = nullptr;      // the window, for a window canvas
    SDL_Renderer* m_Renderer = nullptr;  // owned
    SDL_Surface* m_Surface = nullptr;    // owned: the software target (off-screen, or shown in the window)
    bool m_Software = false;             // the renderer draws on the CPU
    uint64_t m_Serial = 0;               // identifies this canvas's renderer to the textures it uploads
    void FlushGeometry(SDL_Texture* tex);
    // Carries out a clear held back by Clear (before any drawing that does not cover the target).
    void ResolveClear() const;
    mutable bool m_HasPendingClear = false;
    Color m_PendingClear;
    // Copies a large picture with transparency span by span: empty tiles passed over, opaque tiles
    // copied unblended (at full alpha), the rest blended.
    void CopyByCover(SDL_Texture* tex, Texture& texture, const SDL_Rect& src, const SDL_FRect& dst,
                     bool flipX, bool flipY, bool fullAlpha);
    void AddPendingVertex(const CanvasVertex& v);
    // A copy or a fill at fractional pixels; on the software target, at whole pixels with each edge
    // rounded (see RoundEdges).
    void CopyTexture(SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst, int flip);
    void FillPixels(const SDL_FRect& r, Color c);
    // Whether every pixel of a part of a picture is the same; its colour then.
    static bool UniformPart(const Texture& texture, const SDL_Rect& src, Color& color);
    // A small part of a picture with the tint multiplied in, made once and kept with the picture;
    // none when it cannot be made.
    SDL_Texture* TintedPart(Texture& texture, const SDL_Rect& src, uint32_t tint);
    static constexpr int kMaxTintedPartPixels = 64 * 64;  // larger parts are tinted while drawn
    static constexpr size_t kMaxTintedParts = 32;         // per picture
    uint64_t m_TintUses = 0;                              // counts tinted draws (their age)
    std::vector<uint32_t> m_TintScratch;                  // pixels of a part being made
    // (Re)makes the software target: an ARGB8888 surface and SDL's software renderer on it.
    bool MakeSoftwareTarget(int width, int height);
    // A copy at one pixel per texel, tinted, blended into the software target on the CPU.
    void CopyOnCpu(Texture& texture, const SDL_Rect& src, int x, int y, bool flipX, bool flipY, Color tint);
    // Triangles drawn into the software target by the CPU rasteriser (see SoftwareTriangles.h).
    void DrawOnCpu(Texture* texture, const CanvasVertex* vertices, int vertexCount, const int* indices,
                   int indexCount);
    std::vector<SDL_Vertex> m_Scratch;  // pending triangle vertices, kept between calls
    std::vector<int> m_PendingIndices;  // pending triangle indices into m_Scratch
    std::vector<std::pair<uint32_t, int>>
        m_PendingMap;                  // caller's vertex -> (generation, index in m_Scratch)
    uint32_t m_PendingGeneration = 1;  // entries of other generations are not mapped
};

}  // namespace Quillmoth
