// BM_BusyStoryStep: the game-logic cost (no drawing) of one frame of a busy story step: the
// background zooming, two characters blinking and talking while a line types, an illustration
// fading in, and the screen shaking. The layers are the game's own, built from their templates.
#include <benchmark/benchmark.h>

#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/PoolManager.h"
#include "game/GameComponents.h"
#include "game/Initialization.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/log.h"
#include "presentation/CharacterPictures.h"
#include "presentation/SpriteManager.h"
#include "presentation/UIBackground.h"
#include "presentation/UICharacter.h"
#include "presentation/UIIllust.h"
#include "presentation/UIScreenEffect.h"
#include "story/StoryManager.h"

using namespace Quillmoth;

namespace {

// A dialogue box that is always typing, so the characters' mouths move.
class TypingScript : public UIBaseScript {
public:
    // Does nothing and never calls the callback, so this layer never reports that its line has
    // ended.
    void UpdateUI(VNScriptData&, bool, std::function<void()>) override {}
    bool GetIsScriptDirection() const override { return true; }
};

// Makes an opaque picture of a single colour, so no image file is needed. The buffer holds four
// bytes per pixel in RGBA order: 720 by 1280 takes 3,686,400 bytes.
TexturePtr Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // The cast comes first so that the whole product is computed as size_t, not int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return Texture::FromRGBA(w, h, px.data());
}

// The library calls this function several times, for its trial runs and for the repetitions, each
// time with a new engine. All the setup must therefore bear being repeated.
void BM_BusyStoryStep(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    HeadlessEngine h;
    RegisterGameComponents();
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    Node* ui = h.GetScene().CreateNode("UIRoot");
    ui->SetTag("UIRoot");
    Node* cameraNode = ui->CreateChild("MainCamera");
    cameraNode->SetTag("MainCamera");
    cameraNode->AddComponent<Camera>();
    GameManager::Instance()->InitUIRootTag(kTAG::UIRoot);
    PoolManager::Instance()->Initialization(kTAG::UIRoot);

    // The codes and faces put here, 2 with 1 and 3 with 1, must match CODE and FACE in the
    // character records below. The vector holds the textures until the function returns.
    std::vector<TexturePtr> held = Testing::PutCharacter(2, 1, {});
    for (auto& t : Testing::PutCharacter(
             3, 1, {{0.92f, 0.78f, 0.70f, 1}, {0.80f, 0.36f, 0.46f, 1}, {0.1f, 0.1f, 0.2f, 1}}))
        held.push_back(t);
    Testing::PutEmotionAtlas();
    TexturePtr bgPicture = Flat(720, 1280, 90, 70, 120);
    TexturePtr illustPicture = Flat(600, 800, 200, 180, 150);
    // Stored under the path built from the same name that the record's IMAGE_NAME carries, and
    // before UpdateUI asks for the picture.
    h.GetEngine().GetTextures().Put(SpriteManager::BackgroundPath("BG_BENCH"), bgPicture);
    h.GetEngine().GetTextures().Put(SpriteManager::IllustPath("IL_BENCH"), illustPicture);

    StoryManager* sm = StoryManager::Instance();
    sm->OnBackgroundEvent<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
    sm->OnCharacterEvent<UICharacter>(Constants::kPREFAB_UI_STORY_CHARACTER);
    sm->OnScreenEffectEvent<UIScreenEffect>(Constants::kPREFAB_UI_STORY_SCREEN_EFFECT);
    sm->OnIllustEvent<UIIllust>(Constants::kPREFAB_UI_STORY_ILLUST);
    auto* script = ui->CreateChild("Script")->AddComponent<TypingScript>();
    auto* bg = GameManager::Instance()->GetObject<UIBackground>();
    auto* ch = GameManager::Instance()->GetObject<UICharacter>();
    auto* fx = GameManager::Instance()->GetObject<UIScreenEffect>();
    auto* il = GameManager::Instance()->GetObject<UIIllust>();
    // SkipWithError only marks the run as failed, so the return is needed to keep the null
    // pointers from being used.
    if (!bg || !ch || !fx || !il) {
        state.SkipWithError("a story layer template did not build");
        return;
    }
    // The last place is the choice layer, left null because this step offers no choices.
    sm->SetLayers(bg, ch, fx, il, script, nullptr);

    VNBackgroundData zoom;
    zoom.IMAGE_NAME = "BG_BENCH";
    zoom.EFFECT = VNBackgroundData::kEFFECT::ZoomIn;
    zoom.DURATION = 100000.0f;  // still zooming for the whole measurement
    bg->UpdateUI(zoom, [] {});
    std::vector<VNCharacterData> two(2);
    two[0].CODE = 2;
    two[0].FACE = 1;
    two[0].POSITION = VNCharacterData::kPOSITION::Left;
    two[1].CODE = 3;
    two[1].FACE = 1;
    two[1].POSITION = VNCharacterData::kPOSITION::Right;
    ch->UpdateUI(two, 2, [] {});
    std::vector<VNIllustData> fade(1);
    fade[0].IMAGE_NAME = "IL_BENCH";
    fade[0].EFFECT = VNIllustData::kEFFECT::FadeIn;
    // As long as the zoom, so that the fade does not finish during the timed loop.
    fade[0].DURATION = 100000.0f;
    il->UpdateUI(fade, [] {});
    VNScreenData shake;
    shake.EFFECT = VNScreenData::kEFFECT::Shaking;
    shake.DURATION = -1.0f;  // until a tap
    fx->UpdateUI(shake);
    h.StepFrames(120);  // warm up: pictures painted, blinks under way

    // A fixed time step makes the animation advance equally per iteration, however fast the
    // machine is.
    for (auto _ : state)
        h.Step(1.0 / 60.0);
    // Read once after the timed loop, these counters show whether the step was still busy at the
    // end; a scene gone idle would otherwise pass for a fast one.
    state.counters["directing"] = sm->IsEnableDirection() ? 1 : 0;
    state.counters["tasks"] = static_cast<double>(h.GetScene().Tasks().RunningCount());
    state.counters["zoom"] = cameraNode->GetComponent<Camera>()->OrthographicSize();
    state.counters["shakeX"] = cameraNode->GetComponent<Camera>()->ViewPosition().x;
}
BENCHMARK(BM_BusyStoryStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
