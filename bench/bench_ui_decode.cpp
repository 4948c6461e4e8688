// BM_DecodePicture: decoding a full-screen background (a sample PNG, 720 by 1280) into a texture,
// as a story does when a record shows a new picture; and BM_FirstDraw: the first drawing of such a
// picture on the software target (its upload), which comes in the frame after.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sprite.h"

using namespace Quillmoth;

namespace {

ByteBuffer SamplePicture() {
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/Textures/BG/bg_shop_night.png",
                     std::ios::binary);
    return ByteBuffer(std::istreambuf_iterator<char>(in), {});
}

void BM_DecodePicture(benchmark::State& state) {
    const ByteBuffer bytes = SamplePicture();
    if (bytes.empty()) {
        state.SkipWithError("the sample background is missing");
        return;
    }
    for (auto _ : state) {
        TexturePtr t = Texture::Decode(bytes, "bg");
        benchmark::DoNotOptimize(t);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FirstDraw(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    const ByteBuffer bytes = SamplePicture();
    HeadlessEngine h;
    h.EnableDrawing();
    Node* root = h.GetScene().CreateNode("UIRoot");
    root->AddComponent<Panel>();
    auto* w = root->CreateChild("bg")->AddComponent<TexturedWidget>();
    w->SetSize({720, 1280});
    h.Step();
    for (auto _ : state) {
        state.PauseTiming();
        w->SetTexture(Texture::Decode(bytes, "bg"));  // a picture the renderer has not seen
        state.ResumeTiming();
        h.Step();
    }
}
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
