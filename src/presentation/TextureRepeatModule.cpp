/*
 * Runs a picture slideshow as two looping tasks: one swaps two pairs of front and background
 * widgets, the other glides a node from one position to the next. BindFields takes the widgets,
 * picture paths and motion curve from the layout, and Initialization needs them when it loads the
 * list for the current language and starts both tasks. The swapping task draws on the loaded
 * pictures through one shared index, which moves on each time a pair is filled. Both loops end
 * once they find the module's node hidden, and DisposeObject stops them outright.
 */
#include "presentation/TextureRepeatModule.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/TextManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "presentation/VNEffectTiming.h"

namespace Quillmoth {

namespace {

// A curve from a layout: "Linear", "EaseInOut", or a list of [time, value] or
// [time, value, inTangent, outTangent] keys. False, leaving `out` alone, for anything else.
bool ReadMotionCurve(const nlohmann::json& j, Curve& out) {
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        if (name == "Linear") {
            out = Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
            return true;
        }
        if (name == "EaseInOut") {
            out = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
            return true;
        }
        return false;
    }
    if (!j.is_array() || j.empty()) return false;
    // Keys gather in a local curve, so a bad key late in the list can't leave the caller's curve
    // half replaced.
    Curve curve;
    for (const nlohmann::json& k : j) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return false;
        for (const nlohmann::json& n : k) {
            if (!n.is_number()) return false;
        }
        Keyframe key;
        key.time = k[0].get<float>();
        key.value = k[1].get<float>();
        if (k.size() == 4) {
            key.inTangent = k[2].get<float>();
            key.outTangent = k[3].get<float>();
        }
        curve.AddKey(key);
    }
    out = std::move(curve);
    return true;
}

}  // namespace

void TextureRepeatModule::BindFields(FieldBinder& b) {
    b.Field("illustMotion", m_TransOfIllustMotion);
    // The lambda holds `b` by reference, so it must not outlive this binder.
    b.Custom("illustMotionCurve", [&b, this](const nlohmann::json& j) {
        if (!ReadMotionCurve(j, m_CurveOfIllustMotion))
            b.Warn(
                "illustMotionCurve",
                "expected \"Linear\", \"EaseInOut\" or a list of [time, value(, in, out)] keys; the default "
                "is kept");
    });
    b.Field("illusts", m_TextureOfIllust);
    b.Field("illustBGs", m_TextureOfIllustBG);
    b.Field("titleIllustKO", m_TitleIllustKO);
    b.Field("titleIllustEN", m_TitleIllustEN);
}

// Can be called again: the picture list is rebuilt and running tasks are stopped before new ones
// start. Without an engine it returns before touching either.
void TextureRepeatModule::Initialization() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    const bool korean = TextManager::Instance()->LanguageName() == "Korean";
    m_TitleIllust.clear();
    for (const std::string& path : korean ? m_TitleIllustKO : m_TitleIllustEN) {
        // A missing picture is left out (the texture cache names it in a warning).
        if (TexturePtr t = engine->GetTextures().Load(path)) m_TitleIllust.push_back(std::move(t));
    }
    // A random first picture. An index outside the list, as with an empty one, is dealt with in
    // SetTitleIllust.
    m_IndexOfTitleIllust = engine->GetRandom().Range(0, static_cast<int>(m_TitleIllust.size()));
    StopTask(m_RoutineOfTitleIllust);
    StopTask(m_RoutineOfTitleIllustMotion);
    if (!IsActiveAndEnabled()) {
        Log::Warning("TextureRepeatModule: started while hidden; the slideshow does not run");
        return;
    }
    StartTask(m_RoutineOfTitleIllust, UpdateTitleIllust());
    StartTask(m_RoutineOfTitleIllustMotion, UpdateTitleIllustMotion());
}

void TextureRepeatModule::DisposeObject() {
    StopTask(m_RoutineOfTitleIllust);
    StopTask(m_RoutineOfTitleIllustMotion);
}

// A bad index gives two nulls, and a background list shorter than the front list gives a null
// background, so callers check each half separately.
std::pair<TexturedWidget*, TexturedWidget*> TextureRepeatModule::GetUITexturePair(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_TextureOfIllust.size()) return {nullptr, nullptr};
    TexturedWidget* back =
        static_cast<size_t>(index) < m_TextureOfIllustBG.size() ? m_TextureOfIllustBG[index].Get() : nullptr;
    return {m_TextureOfIllust[index].Get(), back};
}

void TextureRepeatModule::SetTitleIllust(int uiTextureIndex) {
    auto [front, back] = GetUITexturePair(uiTextureIndex);
    if (m_TitleIllust.empty()) {
        // Nothing to pick: the pair shows nothing.
        if (front) front->SetTexture(nullptr);
        if (back) back->SetTexture(nullptr);
        return;
    }
    const int count = static_cast<int>(m_TitleIllust.size());
    if (m_IndexOfTitleIllust < 0 || m_IndexOfTitleIllust >= count) m_IndexOfTitleIllust = 0;
    const TexturePtr& texture = m_TitleIllust[m_IndexOfTitleIllust];
    // Moves on for the next call, wrapping at the end: with 3 pictures, index 2 is followed by 0.
    m_IndexOfTitleIllust = (m_IndexOfTitleIllust + 1) % count;
    for (TexturedWidget* w : {front, back}) {
        if (!w) continue;
        w->SetTexture(texture);
        w->MakePixelPerfect();
    }
    // The sizes below divide by both sides of the picture.
    if (texture->Width() <= 0 || texture->Height() <= 0) return;
    const float tw = static_cast<float>(texture->Width());
    const float th = static_cast<float>(texture->Height());
    // The front keeps a fixed width and the background a fixed height, each in the picture's
    // proportions: for a 1000x500 picture the front is half as high as wide, the background twice
    // as wide as high.
    if (front) front->SetSize({std::trunc(kPOTRAIT_RATIO_W), std::trunc(kPOTRAIT_RATIO_W * th / tw)});
    if (back) back->SetSize({std::trunc(kPOTRAIT_RATIO_H * tw / th), std::trunc(kPOTRAIT_RATIO_H)});
}

void TextureRepeatModule::ShowPair(int index, bool show) {
    auto [front, back] = GetUITexturePair(index);
    for (TexturedWidget* w : {front, back}) {
        if (w) w->GetNode()->SetActive(show);
    }
}

bool TextureRepeatModule::IsShown() const {
    return GetNode() && GetNode()->ActiveInHierarchy();
}

Task TextureRepeatModule::UpdateTitleIllust() {
    int k = 0;
    // Only the pair on screen is shown; the other is prepared out of sight.
    ShowPair(k, false);
    ShowPair(k ^ kILLUST_INDEX_SWAP, false);
    SetTitleIllust(k);
    while (IsShown()) {
        ShowPair(k, true);
        const int shown = k;
        // XOR with the same value twice gives back the first index, so the two pairs take turns.
        // The next pair is filled while still hidden, before the wait.
        k ^= kILLUST_INDEX_SWAP;
        SetTitleIllust(k);
        co_await WaitSeconds(kILLUST_UPDATE_DELAY);
        ShowPair(shown, false);
    }
}

Task TextureRepeatModule::UpdateTitleIllustMotion() {
    size_t index = 0;
    while (IsShown()) {
        Node* node = m_TransOfIllustMotion.Get();
        if (!node) co_return;
        const Vec2 target = kILLUST_MOTION_POS[index];
        index = (index + 1) % kILLUST_MOTION_POS.size();
        // Each move starts from where the node is now, so it continues from the previous one
        // without a jump.
        const Vec3 start = node->LocalPosition();
        double elapsed = 0.0;  // seconds into this move
        // The first pass adds no time, so the move begins at curve time 0.
        for (bool first = true;; first = false) {
            if (!first) elapsed += VNEffectTiming::FrameSeconds();
            if (elapsed >= kILLUST_UPDATE_DELAY - VNEffectTiming::kTIME_TOLERANCE) break;
            // Fetched again after each wait, since the node may have gone in the meantime.
            node = m_TransOfIllustMotion.Get();
            if (!node) co_return;
            // The clamp keeps a curve that overshoots from carrying the node past its target. With
            // a linear curve, half the delay gives 0.5, so x going from 10 to 30 stands at 20.
            const float c =
                std::clamp(m_CurveOfIllustMotion.Evaluate(static_cast<float>(elapsed / kILLUST_UPDATE_DELAY)),
                           0.0f, 1.0f);
            node->SetLocalPosition(
                {start.x + (target.x - start.x) * c, start.y + (target.y - start.y) * c, 0.0f});
            co_await WaitFrame();
        }
    }
}

}  // namespace Quillmoth
