// BM_DrawStoryFrame: drawing a story-like frame at 720 by 1280 on the software renderer: a
// full-screen background, two 600 by 1200 characters, a dialogue box (sliced) with a 200-character
// label, and ten buttons with captions. Only the draw phase is measured (widgets are filled once).
// BM_DrawTurnedFrame: the same target with a tilted story: a background larger than the screen and
// two characters, all turned 5 degrees (they go through the CPU triangle rasteriser, not blits).
// BM_DrawFadingFrame: a cross-fade as a story draws it: the old background, the new one over it at
// half alpha, a character, and a half-transparent white overlay picture over everything; then, as
// an episode is left, a plain sprite stretched over the screen fading it to black.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessEngine.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sprite.h"

using namespace Quillmoth;

namespace {

TexturePtr Gradient(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool silhouette) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(r * (h - y) / h);
            p[1] = static_cast<uint8_t>(g * (y + 1) / h);
            p[2] = b;
            // A character: opaque inside an ellipse, transparent around it.
            const float dx = (x - w * 0.5f) / (w * 0.45f), dy = (y - h * 0.55f) / (h * 0.45f);
            p[3] = silhouette ? (dx * dx + dy * dy < 1.0f ? 255 : 0) : 255;
        }
    }
    return Texture::FromRGBA(w, h, px.data());
}

// A headless engine drawing on its software target, with a UI root to build the frame under.
struct DrawBench {
    HeadlessEngine h;
    Node* root = nullptr;
    DrawBench() {
        Log::SetMinimumLevel(LogLevel::Warning);
        h.EnableDrawing();
        root = h.GetScene().CreateNode("UIRoot");
        root->AddComponent<Panel>();
    }
    void Picture(const char* name, TexturePtr tex, Vec2 pos, Vec2 size, int depth, float turn = 0.0f) {
        Node* n = root->CreateChild(name);
        n->SetLocalPosition(pos);
        n->SetLocalEulerAngles({0, 0, turn});
        auto* t = n->AddComponent<TexturedWidget>();
        t->SetTexture(std::move(tex));
        t->SetSize(size);
        t->SetDepth(depth);
    }
    // Draws the frame once per iteration (the first frame, with its fills and uploads, before).
    void Measure(benchmark::State& state) {
        h.Step();
        SdlCanvas* canvas = h.GetCanvas();
        UIRenderer& renderer = h.GetRenderer();
        const uint64_t uploadsBefore = SdlCanvas::UploadCount();
        for (auto _ : state) {
            canvas->Clear({0, 0, 0, 1});
            renderer.Render(h.GetScene(), *canvas);
            canvas->Present();
        }
        state.counters["uploads"] = static_cast<double>(SdlCanvas::UploadCount() - uploadsBefore);
        state.counters["triangles"] = renderer.LastStats().triangles;
        state.counters["drawCalls"] = renderer.LastStats().drawCalls;
    }
};

void BM_DrawStoryFrame(benchmark::State& state) {
    DrawBench d;
    Node* root = d.root;
    auto textured = [&](const char* name, TexturePtr tex, Vec2 pos, Vec2 size, int depth) {
        d.Picture(name, std::move(tex), pos, size, depth);
    };
    textured("bg", Gradient(720, 1280, 200, 120, 160, false), {0, 0}, {720, 1280}, 0);
    textured("left", Gradient(600, 1200, 240, 200, 180, true), {-150, -40}, {600, 1200}, 1);
    textured("right", Gradient(600, 1200, 180, 200, 240, true), {150, -40}, {600, 1200}, 2);
    auto atlas = std::make_shared<Atlas>("ui", Gradient(64, 64, 250, 250, 250, false));
    atlas->Add({"box", 0, 0, 64, 64, 16, 16, 16, 16});
    Node* box = root->CreateChild("box");
    box->SetLocalPosition({0, -480});
    auto* frame = box->AddComponent<Sprite>();
    frame->SetAtlas(atlas);
    frame->SetSpriteName("box");
    frame->SetType(SpriteType::Sliced);
    frame->SetSize({680, 260});
    frame->SetDepth(3);
    frame->SetColor({0.1f, 0.1f, 0.2f, 0.85f});
    Node* text = box->CreateChild("text");
    auto* label = text->AddComponent<Label>();
    label->SetSize({620, 220});
    label->SetFontSize(30);
    label->SetDepth(4);
    std::string line;
    while (line.size() < 200)
        line += "She looked up at the sky. 하늘을 보았다. ";
    label->SetText(line.substr(0, 200));
    for (int i = 0; i < 10; ++i) {
        Node* b = root->CreateChild("button" + std::to_string(i));
        b->SetLocalPosition({i < 5 ? -200.0f : 200.0f, 500.0f - (i % 5) * 90.0f});
        auto* s = b->AddComponent<Sprite>();
        s->SetAtlas(atlas);
        s->SetSpriteName("box");
        s->SetType(SpriteType::Sliced);
        s->SetSize({300, 70});
        s->SetDepth(5);
        auto* caption = b->CreateChild("caption")->AddComponent<Label>();
        caption->SetText("Option " + std::to_string(i + 1));
        caption->SetFontSize(28);
        caption->SetSize({280, 60});
        caption->SetDepth(6);
    }
    d.Measure(state);
}
BENCHMARK(BM_DrawStoryFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DrawTurnedFrame(benchmark::State& state) {
    DrawBench d;
    d.Picture("bg", Gradient(720, 1280, 200, 120, 160, false), {0, 0}, {860, 1420}, 0, 5);
    d.Picture("left", Gradient(600, 1200, 240, 200, 180, true), {-150, -40}, {600, 1200}, 1, 5);
    d.Picture("right", Gradient(600, 1200, 180, 200, 240, true), {150, -40}, {600, 1200}, 2, 5);
    d.Measure(state);
}
BENCHMARK(BM_DrawTurnedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DrawFadingFrame(benchmark::State& state) {
    DrawBench d;
    d.Picture("old", Gradient(720, 1280, 200, 120, 160, false), {0, 0}, {720, 1280}, 0);
    d.Picture("new", Gradient(720, 1280, 90, 160, 220, false), {0, 0}, {720, 1280}, 1);
    d.Picture("left", Gradient(600, 1200, 240, 200, 180, true), {-150, -40}, {600, 1200}, 2);
    d.Picture("glow", Gradient(720, 1280, 255, 255, 255, false), {0, 0}, {720, 1280}, 3);
    d.root->FindChild("new")->GetComponent<TexturedWidget>()->SetAlpha(0.5f);
    d.root->FindChild("left")->GetComponent<TexturedWidget>()->SetAlpha(0.7f);
    d.root->FindChild("glow")->GetComponent<TexturedWidget>()->SetAlpha(0.4f);
    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    auto atlas = std::make_shared<Atlas>("fade", Texture::FromRGBA(8, 8, white.data()));
    atlas->Add({"white", 0, 0, 8, 8});
    auto* black = d.root->CreateChild("fade")->AddComponent<Sprite>();
    black->SetAtlas(atlas);
    black->SetSpriteName("white");
    black->SetSize({1440, 1600});
    black->SetColor({0.02f, 0.01f, 0.04f, 0.6f});
    black->SetDepth(4);
    d.Measure(state);
}
BENCHMARK(BM_DrawFadingFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
