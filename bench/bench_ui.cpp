// bench_ui: the cost of the UI toolkit's widgets.
//
// BM_TypewriterLabel: one typewriter frame of a story label: a 300-code-point text (Korean and
// English, with a colour symbol) wrapped at 640 units, size 28, with a shadow, whose visible text
// grows by one code point per iteration (starting over after the whole text). Each iteration is
// SetText with the next prefix plus OnFill into a geometry, as the renderer does it. The glyph atlas
// is warmed first, so the figure is the steady state of a scene being typed out.
// Target: at most 0.1 ms per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless/HeadlessEngine.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/markup.h"

using namespace Quillmoth;

namespace {

constexpr int kTypewriterCodePoints = 300;

// 300 visible code points of mixed Korean and English with a colour symbol.
std::string TypewriterText() {
    const std::string sentence =
        "[ffcc66]소녀[-]는 조용히 숲으로 걸어 들어갔다. The forest was quiet, and the moths were waiting. ";
    std::string text;
    while (CountVisibleCodePoints(text) < kTypewriterCodePoints)
        text += sentence;
    return text.substr(0, VisiblePrefixBytes(text, kTypewriterCodePoints));
}

void BM_TypewriterLabel(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    HeadlessEngine h;
    Label* label = h.GetScene().CreateNode("story")->AddComponent<Label>();
    label->SetFontSize(28);
    label->SetOverflow(TextOverflow::ResizeHeight);
    label->SetSize({640.0f, 0.0f});
    label->SetEffect(TextEffect::Shadow);
    const std::string text = TypewriterText();
    std::vector<size_t> cuts;
    for (int n = 0; n <= kTypewriterCodePoints; ++n)
        cuts.push_back(VisiblePrefixBytes(text, n));

    Geometry geometry;
    label->SetText(text);  // rasterises every glyph once
    label->OnFill(geometry);
    size_t quads = 0;
    int shown = 0;
    for (auto _ : state) {
        shown = shown % kTypewriterCodePoints + 1;
        label->SetText(std::string_view(text).substr(0, cuts[static_cast<size_t>(shown)]));
        geometry.Clear();
        label->OnFill(geometry);
        quads += label->Layout().quads.size();
        benchmark::DoNotOptimize(geometry);
    }
    state.counters["codepoints"] = kTypewriterCodePoints;
    state.counters["glyphs/frame"] =
        benchmark::Counter(static_cast<double>(quads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypewriterLabel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
