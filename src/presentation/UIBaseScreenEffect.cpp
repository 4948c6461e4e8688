/*
 * Presents one screen-effect record at a time on an overlay widget, a flash animation or the story
 * camera. UpdateUI copies the record into m_Data, prepares the picture and hands RunEffect to the
 * base runner, which keeps it as a single task. The per-effect routines then change alpha, scale,
 * drawing or camera position frame by frame. An effect that runs out ends through the base class,
 * while FinishDirection stops the task and sets the end state itself, so the two ways out must be
 * kept in step for each effect.
 */
#include "presentation/UIBaseScreenEffect.h"

#include "platform/curve.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "presentation/SpriteManager.h"
#include "presentation/VNEffectTiming.h"
#include "presentation/VNTextureName.h"

namespace Quillmoth {

namespace T = VNEffectTiming;

// Built on the first call; the same clip object is then handed to every layer. The alpha keys are
// joined by straight lines, so at 0.3 seconds, halfway from 0.1 to 0.5, the picture is at alpha
// 0.5.
const AnimationClipPtr& UIBaseScreenEffect::kFLASH_OUT_CLIP() {
    static const AnimationClipPtr clip = [] {
        auto c = std::make_shared<AnimationClip>(kFLASH_OUT_CLIP_NAME, 0.5f, ClipWrap::Once);
        Curve alpha;
        alpha.AddKey(0.0f, 0.0f);
        alpha.AddKey(0.1f, 1.0f);
        alpha.AddKey(0.5f, 0.0f);
        alpha.MakeLinear();
        c->AddTrack("Texture", AnimProperty::Alpha, std::move(alpha));
        return AnimationClipPtr(std::move(c));
    }();
    return clip;
}

// ==== set-up and life =============================================================================

void UIBaseScreenEffect::BindFields(FieldBinder& b) {
    b.Field("texture", m_Texture);
    b.Field("animation", m_Animation);
    b.Field("useAnimation", m_IsUseAnimation);
}

void UIBaseScreenEffect::Initialization() {
    UIBaseVNLayer::Initialization();
}

// Returns null without an engine, a tagged node or a Camera on it. A failed search is not
// remembered, so the next call looks again.
Camera* UIBaseScreenEffect::MainCamera() {
    if (!m_Camera) {
        if (Engine* e = Engine::Current()) {
            if (Node* node = e->GetScene().FindWithTag(kCAMERA_TAG)) m_Camera = node->GetComponent<Camera>();
        }
    }
    return m_Camera.Get();
}

void UIBaseScreenEffect::Hide() {
    UIBaseVNLayer::Hide();
    if (TexturedWidget* w = m_Texture.Get()) w->SetTexture(nullptr);
}

void UIBaseScreenEffect::DisposeObject() {
    // The task goes first, so no later frame of it can touch the widget or camera being let go
    // here.
    StopVNCoroutine();
    m_Camera.Reset();
    m_Data.reset();
    if (TexturedWidget* w = m_Texture.Get()) w->SetTexture(nullptr);
    UIBaseVNLayer::DisposeObject();
}

// ==== the direction ===============================================================================

bool UIBaseScreenEffect::IsDefinefEffect(const VNScreenData& data) {
    // RunEffect and FinishDirection switch over the codes without a default case, so a code
    // outside the enum is sorted out here.
    return EnumInfoOf<kEFFECT>().IsDefined(static_cast<int>(data.EFFECT));
}

void UIBaseScreenEffect::UpdateUI(VNScreenData& data) {
    // Copied before anything else, because UpdateTexture takes the picture name from m_Data and
    // FinishDirection later takes the effect from it.
    m_Data = data;
    if (data.IMAGE_NAME.empty() && data.EFFECT == kEFFECT::None) {
        Hide();
        return;
    }
    // The player finishes an effect before the next step; a stale routine must not go on
    // moving the overlay or the camera under the new one.
    StopVNCoroutine();
    m_IsEnableDirection = true;
    Show();
    UpdateTexture();
    // Asked after Show, so a layer that was hidden until now is judged in its shown state. The
    // record stays in m_Data on this path, but with the flag down FinishDirection does nothing.
    if (data.EFFECT == kEFFECT::None || !IsDefinefEffect(data) || !IsActiveAndEnabled()) {
        // A still overlay (or a layer that cannot run a task): no direction.
        m_IsEnableDirection = false;
        return;
    }
    // The effect, duration and value are passed by value, so the running task does not depend on
    // the caller's record staying alive.
    RunEffectDirection(RunEffect(data.EFFECT, data.DURATION, data.VALUE));
}

Task UIBaseScreenEffect::RunEffect(kEFFECT effect, float duration, float value) {
    const float d = T::ResolveDuration(duration, false);  // effects that are not endless
    const float dEndless = T::ResolveDuration(duration, true);
    switch (effect) {
        case kEFFECT::FadeOut:
            co_await T::RunStage(d, false, [this](float p) { SetAlpha(1.0f - p); });
            break;
        case kEFFECT::FadeIn:
            co_await T::RunStage(d, false, [this](float p) { SetAlpha(p); });
            break;
        case kEFFECT::FadeInOut:
            // The second stage starts where the first one ends, at alpha 1, so the picture does
            // not jump between them. FadeOutIn meets at alpha 0 in the same way.
            co_await T::RunTwoStages(
                d, [this](float p) { SetAlpha(p); }, [this](float p) { SetAlpha(1.0f - p); });
            break;
        case kEFFECT::FadeOutIn:
            co_await T::RunTwoStages(
                d, [this](float p) { SetAlpha(1.0f - p); }, [this](float p) { SetAlpha(p); });
            break;
        case kEFFECT::Flicker:
            co_await UpdateFlicker(dEndless);
            break;
        case kEFFECT::FlashOut:
            co_await UpdateFlashOut();
            break;
        case kEFFECT::Bounce: {
            // A value of 0 counts as not given and becomes 1.5. With a value of 2 the scale goes
            // from 1 to 2, passing 1.5 halfway, and then back to 1.
            const float v = value != 0.0f ? value : kBOUNCE_SCALE;
            co_await T::RunTwoStages(
                d, [this, v](float p) { SetScale(Lerp(1.0f, v, p)); },
                [this, v](float p) { SetScale(Lerp(v, 1.0f, p)); });
            break;
        }
        case kEFFECT::Shaking:
            co_await UpdateShaking(dEndless);
            break;
        case kEFFECT::None:
            break;
    }
}

Task UIBaseScreenEffect::UpdateFlicker(float d) {
    const TexturedWidget* w = m_Texture.Get();
    // UpdateTexture has already run, so this is true when a picture is loaded and false when there
    // is none.
    const bool startVisible = w && w->Enabled();
    co_await T::RunFlicker(
        d, true,
        [this](bool visible) {
            if (TexturedWidget* t = m_Texture.Get()) t->SetEnabled(visible);
        },
        startVisible);
    // Run out, the flicker takes the picture away.
    if (TexturedWidget* t = m_Texture.Get()) {
        // With the picture gone, a later record of the same name loads it again through
        // GetResource.
        t->SetTexture(nullptr);
        t->SetEnabled(false);
    }
}

// The length comes from the clip, not from the record's DURATION. Without an animation, with its
// use switched off, or when Play refuses, the routine returns at once and the direction ends
// without a wait.
Task UIBaseScreenEffect::UpdateFlashOut() {
    Animation* animation = m_Animation.Get();
    if (!animation || !m_IsUseAnimation) co_return;
    const AnimationClipPtr& clip = kFLASH_OUT_CLIP();
    if (!animation->GetClip(clip->Name())) animation->AddClip(clip);
    if (!animation->Play(clip->Name())) co_return;
    // Waits one frame before the first check, and reads m_Animation again after each wait so that
    // the loop ends if the animation has gone.
    do {
        co_await WaitFrame();
    } while (m_Animation && m_Animation->IsPlaying());
}

Task UIBaseScreenEffect::UpdateShaking(float d) {
    // This call also fills m_Camera, which SetCameraPosition uses without looking the camera up
    // itself.
    if (!MainCamera()) {
        Log::Warning(
            "UIScreenEffect: there is no story camera (tag \"MainCamera\") to shake; the effect ends");
        co_return;
    }
    // Each call draws a fresh offset from the origin, x and y separately between -5 and 5. Offsets
    // are not added up, so the view cannot drift away.
    co_await T::RunStage(d, true, [this](float) {
        Random& random = Engine::Current()->GetRandom();
        const float x = random.Range(-kSHAKE_RANGE, kSHAKE_RANGE);
        const float y = random.Range(-kSHAKE_RANGE, kSHAKE_RANGE);
        SetCameraPosition({x, y, 0.0f});
    });
    SetCameraPosition({});
}

void UIBaseScreenEffect::FinishDirection() {
    if (!m_IsEnableDirection) return;
    // Stopped before the end state is set, or a later frame of the routine could overwrite it.
    StopVNCoroutine();
    TexturedWidget* w = m_Texture.Get();
    if (m_Data && IsDefinefEffect(*m_Data)) {
        switch (m_Data->EFFECT) {
            case kEFFECT::FadeOut:
            case kEFFECT::FadeInOut:
                // Both effects finish invisible: the second stage of FadeInOut also runs down to
                // alpha 0.
                SetAlpha(0.0f);
                break;
            case kEFFECT::FadeIn:
                SetAlpha(1.0f);
                break;
            case kEFFECT::FadeOutIn:
                if (w) w->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
                break;
            // Finished early, the flicker only stops drawing; the picture stays assigned.
            case kEFFECT::Flicker:
                if (w) w->SetEnabled(false);
                break;
            case kEFFECT::FlashOut:
                if (Animation* a = m_Animation.Get()) a->JumpToEnd();
                break;
            case kEFFECT::Bounce:
                SetScale(1.0f);
                break;
            case kEFFECT::Shaking:
                SetCameraPosition({});
                break;
            case kEFFECT::None:
                break;
        }
    }
    m_IsEnableDirection = false;
    // Cleared last because the switch above reads it. This path does not go through ForgetRecord.
    m_Data.reset();
}

// ==== the picture =================================================================================

TexturePtr UIBaseScreenEffect::GetResource(const std::string& path) {
    // SpriteManager follows the story's resource mode: the built-in resources, or the bundle with ".png".
    return SpriteManager::Instance()->LoadStoryTexture(kBUNDLE_NAME, path);
}

void UIBaseScreenEffect::UpdateTexture() {
    TexturedWidget* w = m_Texture.Get();
    if (!w) return;
    const std::string name = m_Data ? m_Data->IMAGE_NAME : std::string();
    if (name.empty()) {
        // Camera effects run without an overlay.
        w->SetTexture(nullptr);
        w->SetEnabled(false);
        return;
    }
    // Undoes the alpha an earlier fade left behind, since the same widget serves one step after
    // another.
    w->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    Node* node = w->GetNode();
    // Only x and y are centred; z keeps the value the node already has.
    node->SetLocalPosition({0.0f, 0.0f, node->LocalPosition().z});
    if (!w->GetTexture() || VNTextureName(w->GetTexture().get()) != name) {
        const std::string path = SpriteManager::ScreenEffectPath(name);
        TexturePtr texture = GetResource(path);
        // Warns once per name in a row: three steps asking for the same missing picture log one
        // line. A successful load clears the memory, so a later failure of that name is reported
        // again.
        if (!texture && m_MissingImage != name) {
            Log::Warning("UIScreenEffect: the picture \"" + name + "\" (" + path +
                         ") could not be loaded; the effect runs without it");
            m_MissingImage = name;
        }
        if (texture) m_MissingImage.clear();
        w->SetTexture(std::move(texture));
        // The local pointer has been moved from, so the widget is asked instead.
        w->SetEnabled(w->GetTexture() != nullptr);
    }
    if (w->GetTexture()) {
        // Also needed when the picture was kept: a flicker finished early leaves it assigned but
        // not drawn.
        w->SetEnabled(true);
        w->MakePixelPerfect();
    }
}

void UIBaseScreenEffect::SetAlpha(float a) {
    if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(a);
}

void UIBaseScreenEffect::SetScale(float s) {
    if (TexturedWidget* w = m_Texture.Get()) w->GetNode()->SetLocalScale({s, s, 1.0f});
}

// Does nothing until MainCamera has found a camera, so finishing a shake that had none is
// harmless.
void UIBaseScreenEffect::SetCameraPosition(Vec3 p) {
    if (Camera* c = m_Camera.Get()) c->SetViewPosition(p);
}

}  // namespace Quillmoth
