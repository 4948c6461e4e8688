// bench_engine: the cost of the engine's own frame.
//
// BM_FrameStep: one whole frame (input, frame step, tasks, late step, destruction; no drawing) over
// 2,000 active nodes, each with a component whose frame step does a trivial amount of work, plus 500
// running tasks that wait one frame at a time.
#include <benchmark/benchmark.h>

#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"

using namespace Quillmoth;

namespace {

class Spinner : public Component {
public:
    float m_Angle = 0.0f;  // degrees turned so far
protected:
    void Update() override { m_Angle += 1.0f; }
};

class Ticker : public Component {
public:
    long m_Ticks = 0;  // frames the task has seen
protected:
    void OnEnable() override { StartTask(Run()); }
    Task Run() {
        for (;;) {
            ++m_Ticks;
            co_await WaitFrame();
        }
    }
};

void BM_FrameStep(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    HeadlessEngine h;
    Scene& scene = h.GetScene();
    Node* root = scene.CreateNode("root");
    for (int i = 0; i < 2000; ++i)
        root->CreateChild("n")->AddComponent<Spinner>();
    for (int i = 0; i < 500; ++i)
        root->Child(static_cast<size_t>(i))->AddComponent<Ticker>();
    h.Step();
    for (auto _ : state) {
        h.Step(1.0 / 60.0);
    }
    state.counters["nodes"] = 2000;
    state.counters["tasks"] = static_cast<double>(scene.Tasks().RunningCount());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
