// SdlCanvas.h: a Canvas on an SDL_Renderer.
//
// Two kinds: on a window's renderer (accelerated where there is a GPU, software otherwise), and
// off-screen on an RGBA surface through SDL's software renderer (the headless engine; needs no video
// driver). Both draw with the same code, so a saved headless frame shows what the window shows.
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
    ~SdlCanvas() override;

    Vec2 SizePixels() const override;
    void Clear(Color color) override;
    void FillRect(Rect designRect, Color color) override;
    void DrawTriangles(Texture* texture, const CanvasVertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void Present() override;
    bool SavePNG(const std::string& path) override;

    SDL_Renderer* Renderer() const { return m_Renderer; }
    // The off-screen pixels (ARGB8888 words, top row first); none for a window canvas.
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
    SDL_Surface* m_Surface = nullptr;    // owned, for an off-screen canvas
    bool m_Software = false;             // the renderer draws on the CPU
    uint64_t m_Serial = 0;               // identifies this canvas's renderer to the textures it uploads
    void FlushGeometry(SDL_Texture* tex);
    // Carries out a clear held back by Clear (before any drawing that does not cover the target).
    void ResolveClear() const;
    mutable bool m_HasPendingClear = false;
    Color m_PendingClear;
    // Copies a large picture with transparency span by span: empty tiles passed over, opaque tiles
    // copied unblended (at full alpha), the rest blended.
    void CopyByCover(SDL_Texture* tex, Texture& texture, const SDL_Rect& src, const SDL_FRect& dst, bool flipX,
                     bool flipY, bool fullAlpha);
    void AddPendingVertex(const CanvasVertex& v);
    void AddClippedTriangle(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c);
    // A small part of a picture with the tint multiplied in, made once and kept with the picture;
    // none when it cannot be made.
    SDL_Texture* TintedPart(Texture& texture, const SDL_Rect& src, uint32_t tint);
    static constexpr int kMaxTintedPartPixels = 64 * 64;  // larger parts are tinted while drawn
    static constexpr size_t kMaxTintedParts = 32;          // per picture
    uint64_t m_TintUses = 0;                                // counts tinted draws (their age)
    std::vector<uint32_t> m_TintScratch;                    // pixels of a part being made
    void AddSmallTriangles(const CanvasVertex& a, const CanvasVertex& b, const CanvasVertex& c, int depth);
    static constexpr float kMaxTriangleExtent = 256.0f;  // pixels; larger triangles are split
    std::vector<CanvasVertex> m_ClipA, m_ClipB;  // clipping scratch
    std::vector<SDL_Vertex> m_Scratch;   // pending triangle vertices, kept between calls
    std::vector<int> m_PendingIndices;   // pending triangle indices into m_Scratch
    std::vector<std::pair<uint32_t, int>> m_PendingMap;  // caller's vertex -> (generation, index in m_Scratch)
    uint32_t m_PendingGeneration = 1;    // entries of other generations are not mapped
};

}  // namespace Quillmoth
