// BM_PlayerIdleFrame: one frame of the story manager with every layer attached and idle (a record
// shown, its line typed out, nothing touched). Measured as a whole headless frame, so it also
// holds the engine's own frame cost (a few microseconds, see BM_FrameStep).
#include <benchmark/benchmark.h>

#include "app/CommonOverlays.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "story/StoryManager.h"

using namespace Quillmoth;

namespace {

// Layers that present nothing and end at once.
class IdleBackground : public UIBaseBackground {
public:
    void UpdateUI(VNBackgroundData&, std::function<void()> cb) override { cb(); }
};
class IdleCharacter : public UIBaseCharacter {
public:
    void UpdateUI(std::vector<VNCharacterData>&, int, std::function<void()> cb) override { cb(); }
};
class IdleEffect : public UIBaseScreenEffect {
public:
    void UpdateUI(VNScreenData&) override {}
};
class IdleIllust : public UIBaseIllust {
public:
    void UpdateUI(std::vector<VNIllustData>&, std::function<void()> cb) override { cb(); }
};
class IdleScript : public UIBaseScript {
public:
    void UpdateUI(VNScriptData&, bool, std::function<void()> cb) override { cb(); }
};
class IdleSelect : public UIBaseSelect {
public:
    void UpdateUI(const std::vector<VNSelectData>&, float) override {}
};

void BM_PlayerIdleFrame(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    HeadlessEngine h;
    RegisterGameComponents();
    Node* root = h.GetScene().CreateNode("UIRoot");
    root->SetTag("UIRoot");
    StoryManager* sm = StoryManager::Instance();
    auto* bg = root->CreateChild("bg")->AddComponent<IdleBackground>();
    auto* ch = root->CreateChild("ch")->AddComponent<IdleCharacter>();
    auto* fx = root->CreateChild("fx")->AddComponent<IdleEffect>();
    auto* il = root->CreateChild("il")->AddComponent<IdleIllust>();
    auto* sc = root->CreateChild("sc")->AddComponent<IdleScript>();
    auto* se = root->CreateChild("se")->AddComponent<IdleSelect>();
    sm->SetLayers(bg, ch, fx, il, sc, se);
    std::vector<VNStoryData> list(200);
    for (int i = 0; i < 200; ++i) {
        list[i].INDEX = i + 1;
        list[i].SCRIPT.ENGLISH = "A line of the episode.";
    }
    sm->SetListOfStoryData(std::move(list));
    sm->Play(StoryManager::kSCRIPT_TYPE::Script);
    h.Step();
    for (auto _ : state)
        h.Step();
    state.counters["index"] = sm->GetCurrentIndex();
}
BENCHMARK(BM_PlayerIdleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
