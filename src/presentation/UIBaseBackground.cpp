/*
 * Plays one background direction at a time on a single picture widget. UpdateUI stores the record
 * and the end callback, then either shows the picture at once or runs the coroutine that RunEffect
 * picks for the record's effect. The routines load through UpdateTexture, which also clears the
 * offset, scale, rotation and fade left by the previous direction, so they call it before they
 * animate; the plain fade-out loads nothing. FinishDirection cuts a running direction short by
 * stopping the coroutine and writing the effect's end state directly, so an effect's routine and
 * its case there have to be changed together. The record, the direction flag and the fade-in copy
 * are the state these paths share.
 */
#include "presentation/UIBaseBackground.h"

#include <algorithm>
#include <array>

#include "app/GameManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "presentation/SpriteManager.h"
#include "presentation/VNEffectTiming.h"
#include "presentation/VNTextureName.h"

namespace Quillmoth {

namespace T = VNEffectTiming;

namespace {

constexpr float kSCREEN_HEIGHT = 1280.0f;  // design screen height when no layer stack is running
// A named object rather than a literal, so that UpdateTexture can bind a reference to either this
// or the record's name without making a temporary string.
const std::string kNO_NAME;                // the name of no picture

}  // namespace

// ==== set-up and life =============================================================================

void UIBaseBackground::BindFields(FieldBinder& b) {
    b.Field("texture", m_Texture);
    b.Records<VNBackgroundParticleData>("particles", m_Particles,
                                        [](FieldBinder& r, VNBackgroundParticleData& d) {
                                            r.Field("IMAGE_NAME", d.IMAGE_NAME);
                                            r.Field("PREFAB", d.PREFAB_PATH);
                                        });
    // Both lists hold picture names, compared exactly with the record's IMAGE_NAME in
    // UpdateTexture, where they choose a special size.
    b.Field("stretchTextures", m_ListOfStretchTexture);
    b.Field("inferenceTextures", m_ListOfInferenceTexture);
}

void UIBaseBackground::Initialization() {
    UIBaseVNLayer::Initialization();
    // The result is dropped on purpose: the call only fills the cached camera reference ahead of
    // the first tilt.
    MainCamera();
}

// Finds the camera by its tag and keeps it. While the cached reference is empty each call searches
// again, so a camera that appears after Initialization is still found. Gives null without an
// engine, a tagged node or a camera on that node.
Camera* UIBaseBackground::MainCamera() {
    if (!m_Camera) {
        if (Engine* e = Engine::Current()) {
            if (Node* node = e->GetScene().FindWithTag(kCAMERA_TAG)) m_Camera = node->GetComponent<Camera>();
        }
    }
    return m_Camera.Get();
}

void UIBaseBackground::Hide() {
    UIBaseVNLayer::Hide();
    // With no texture on the widget, the next UpdateTexture loads again even when the record names
    // the same picture.
    if (TexturedWidget* w = m_Texture.Get()) w->SetTexture(nullptr);
}

void UIBaseBackground::DisposeObject() {
    // Stopped first, so that no effect step runs on the widget or the copy while they are being
    // cleared below.
    StopVNCoroutine();
    if (TexturedWidget* w = m_Texture.Get()) w->SetTexture(nullptr);
    DisposeParticle();
    DisposeDummyTexture();
    m_Data.reset();
    UIBaseVNLayer::DisposeObject();
}

void UIBaseBackground::DisposeParticle() {
    m_EnableParticle.DisposeActive();
}

// Removes the copy of the previous picture that a fade-in puts under the new one. The member is
// cleared before the node is destroyed, so it does not refer to a dying widget; calling this
// without a copy does nothing.
void UIBaseBackground::DisposeDummyTexture() {
    TexturedWidget* copy = m_DummyTexture.Get();
    m_DummyTexture.Reset();
    if (!copy) return;
    copy->SetTexture(nullptr);
    copy->GetNode()->GetScene().DestroyImmediate(copy->GetNode());
}

// ==== the direction ===============================================================================

bool UIBaseBackground::IsDefineEffect(const VNBackgroundData& data) {
    // The effect comes from story data as a number, so it may match no enumerator. UpdateUI then
    // treats it like None, and FinishDirection writes no end state for it.
    return EnumInfoOf<kEFFECT>().IsDefined(static_cast<int>(data.EFFECT));
}

void UIBaseBackground::UpdateUI(VNBackgroundData& data, std::function<void()> endCallback) {
    UpdateEndCallback(std::move(endCallback));
    m_Data = data;
    if (data.IMAGE_NAME.empty()) {
        // Nothing to show: the picture and its effects stay, and the step goes on at once.
        if (GetNode() && GetNode()->ActiveInHierarchy()) {
            StopAllTasks();
            // The task behind this handle has just been stopped, so the handle is dropped with it.
            m_Coroutine.Reset();
        }
        ExecuteEndCallback();
        return;
    }
    // The player finishes a direction before the next step; a stale routine must not go on and
    // end the new direction with its own timing.
    StopVNCoroutine();
    // FinishDirection returns at once unless this is set, so it has to be set before the effect
    // starts.
    m_IsEnableDirection = true;
    // A fade-in that was cut off may have left its copy of an older picture under the new one.
    DisposeDummyTexture();
    // Shown before the activity test below, so that the test sees the layer in its shown state.
    Show();
    // A layer that cannot run a task (below an inactive node) shows the picture and ends at once
    // rather than holding up the step.
    if (data.EFFECT == kEFFECT::None || !IsDefineEffect(data) || !IsActiveAndEnabled()) {
        UpdateTexture();
        CompleteEffectDirection();
        return;
    }
    RunEffectDirection(RunEffect(data.EFFECT, data.DURATION, data.VALUE));
}

// Maps the effect to its routine. A VALUE of 0 means "not given" and selects the effect's default:
// ZoomIn with VALUE 1.5 scales from 1 to 1.5, ZoomOut from 1.5 to 1, and with 0 both use
// kZOOM_SCALE instead. The 3-step zooms do not take VALUE here.
Task UIBaseBackground::RunEffect(kEFFECT effect, float duration, float value) {
    const float d = T::ResolveDuration(duration, false);  // effects that are not endless
    const float dEndless = T::ResolveDuration(duration, true);
    const auto v = [value](float fallback) { return value != 0.0f ? value : fallback; };
    switch (effect) {
        case kEFFECT::FadeOut:
            co_await UpdateFadeOut(d);
            break;
        case kEFFECT::FadeIn:
            co_await UpdateFadeIn(d);
            break;
        case kEFFECT::FadeInOut:
            co_await UpdateFadeInOut(d);
            break;
        case kEFFECT::FadeOutIn:
            co_await UpdateFadeOutIn(d);
            break;
        case kEFFECT::Flicker:
            co_await UpdateFlicker(dEndless);
            break;
        case kEFFECT::Tilt:
            co_await UpdateTilt(d);
            break;
        case kEFFECT::ZoomIn:
            co_await UpdateZoom(d, 1.0f, v(kZOOM_SCALE));
            break;
        case kEFFECT::ZoomOut:
            co_await UpdateZoom(d, v(kZOOM_SCALE), 1.0f);
            break;
        case kEFFECT::ZoomIn3Step:
            co_await UpdateZoomIn3Step(d);
            break;
        case kEFFECT::ZoomOut3Step:
            co_await UpdateZoomOut3Step(d);
            break;
        case kEFFECT::ExtremeZoomIn:
            co_await UpdateZoom(d, 1.0f, v(kEXTREME_ZOOM_IN));
            break;
        case kEFFECT::HorizontalRotate:
            co_await UpdateHorizontalRotate(dEndless);
            break;
        case kEFFECT::VerticalRotate:
            // Gets the raw duration, not a resolved one, because the routine gives 0 and
            // T::kLIMITED meanings of their own.
            co_await UpdateVerticalRotate(duration);
            break;
        case kEFFECT::Reset:
            co_await UpdateReset(duration);
            break;
        case kEFFECT::LookLeft:
            // Loaded here and not inside the move, because UpdateLookAround runs the same move
            // after loading the picture itself.
            UpdateTexture();
            co_await UpdateCenterToLeftMove(d);
            break;
        case kEFFECT::LookRight:
            UpdateTexture();
            co_await UpdateCenterToRightMove(d);
            break;
        case kEFFECT::LookAround:
            co_await UpdateLookAround(d);
            break;
        case kEFFECT::None:
            break;
    }
}

// Jumps to the end of the running direction; without one it does nothing, and the end callback is
// not run. The coroutine is stopped first so that it cannot overwrite the end state, and the
// switch needs m_Data, so the record is dropped only afterwards.
void UIBaseBackground::FinishDirection() {
    if (!m_IsEnableDirection) return;
    StopVNCoroutine();
    TexturedWidget* w = m_Texture.Get();
    Node* picture = w ? w->GetNode() : nullptr;
    if (m_Data && IsDefineEffect(*m_Data)) {
        switch (m_Data->EFFECT) {
            case kEFFECT::FadeOut:
            case kEFFECT::FadeInOut:
                // Both effects end with the picture faded away, so alpha 0 is the finished state
                // here.
                if (w) w->SetAlpha(0.0f);
                break;
            case kEFFECT::FadeIn:
                DisposeDummyTexture();
                if (w) w->SetAlpha(1.0f);
                break;
            case kEFFECT::FadeOutIn:
                // The stop may have come in the first half, before the routine switched pictures.
                // This loads the new one if needed and brings back full opacity.
                UpdateTexture();
                if (w) w->SetTint({1.0f, 1.0f, 1.0f});
                break;
            case kEFFECT::Flicker:
                // The stop may have fallen in a hidden phase of the flicker.
                if (w) w->SetEnabled(true);
                break;
            case kEFFECT::Tilt:
                if (Camera* c = MainCamera()) {
                    // The same values the second half of UpdateTilt reaches at progress 1: full
                    // view, centred.
                    c->SetOrthographicSize(1.0f);
                    c->SetViewPosition({});
                }
                break;
            case kEFFECT::ZoomIn:
                SetScale(ValueOr(kZOOM_SCALE));
                break;
            case kEFFECT::ZoomOut:
            case kEFFECT::ZoomOut3Step:
                SetScale(1.0f);
                break;
            // Three, not the four the whole effect reaches.
            case kEFFECT::ZoomIn3Step:
                SetScale(ValueOr(kZOOM_IN_3STEP_FINISH));
                break;
            case kEFFECT::ExtremeZoomIn:
                SetScale(ValueOr(kEXTREME_ZOOM_IN));
                break;
            case kEFFECT::HorizontalRotate:
            case kEFFECT::VerticalRotate:
                if (picture) picture->SetLocalEulerAngles({});
                break;
            case kEFFECT::Reset:
                ResetPicture();
                break;
            case kEFFECT::LookLeft:
            case kEFFECT::LookRight:
                if (picture) {
                    // Only x changes. The picture moves right (positive x) to look left, and left
                    // to look right.
                    Vec3 p = picture->LocalPosition();
                    p.x = m_Data->EFFECT == kEFFECT::LookLeft ? LookOffset() : -LookOffset();
                    picture->SetLocalPosition(p);
                }
                break;
            case kEFFECT::LookAround:
                if (picture) picture->SetLocalPosition({});
                break;
            case kEFFECT::None:
                break;
        }
    }
    // The record goes and the flag clears before the callback, which may start the next step here.
    m_Data.reset();
    m_IsEnableDirection = false;
    ExecuteEndCallback();
}

// ==== the picture =================================================================================

TexturePtr UIBaseBackground::GetResource(const std::string& path) {
    // SpriteManager follows the story's resource mode: the built-in resources, or the bundle with ".png".
    return SpriteManager::Instance()->LoadStoryTexture(kBUNDLE_NAME, path);
}

// Puts the record's picture on the widget and restores its default look. The load is skipped when
// the widget already shows a picture of that name, but size, tint and transform are reset either
// way, so repeating a picture still undoes the last effect. A picture that cannot be loaded leaves
// the widget empty and disabled. With a callback, this also ends the direction.
void UIBaseBackground::UpdateTexture(std::function<void()> callback) {
    TexturedWidget* w = m_Texture.Get();
    const std::string& name = m_Data ? m_Data->IMAGE_NAME : kNO_NAME;
    if (w) {
        if (!w->GetTexture() || VNTextureName(w->GetTexture().get()) != name) {
            const std::string path = SpriteManager::BackgroundPath(name);
            TexturePtr texture = name.empty() ? nullptr : GetResource(path);
            if (!texture) {
                // One warning per name for repeated failures in a row; a successful load clears
                // the note, so a later failure of the same name is reported again.
                if (m_MissingImage != name) {
                    Log::Warning("UIBackground: the picture \"" + name + "\" (" + path +
                                 ") could not be loaded; the background stays empty");
                    m_MissingImage = name;
                }
                w->SetTexture(nullptr);
                w->SetEnabled(false);
            } else {
                m_MissingImage.clear();
                w->SetTexture(std::move(texture));
            }
        }
        if (w->GetTexture()) {
            w->SetEnabled(true);
            // An earlier picture may have left the widget in WidthFollowsHeight; the mode is freed
            // before the new size is set.
            w->SetAspect(AspectMode::Free);
            w->MakePixelPerfect();
            if (Contains(m_ListOfStretchTexture, name)) {
                // Each side is raised to its minimum on its own, so the aspect ratio can change; a
                // side already large enough stays as it is.
                const Vec2 s = w->Size();
                w->SetSize({std::max(s.x, static_cast<float>(kIMAGE_MIN_WIDTH)),
                            std::max(s.y, static_cast<float>(kIMAGE_MIN_HEIGHT))});
            }
            // Runs after the stretch, so for a name in both lists this fixed height wins.
            if (Contains(m_ListOfInferenceTexture, name)) {
                w->SetSize({w->Width(), static_cast<float>(kINFERENCE_IMAGE_HEIGHT)});
                w->SetAspect(AspectMode::WidthFollowsHeight);
            }
            // Undoes the fade and transform of the previous direction. A routine that calls
            // UpdateTexture after setting its own alpha, scale or position would lose those values
            // here.
            w->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
            Node* picture = w->GetNode();
            picture->SetLocalPosition({});
            picture->SetLocalScale({1.0f, 1.0f, 1.0f});
            picture->SetLocalEulerAngles({});
        }
    }
    // Also reached when the load failed, so that the particles are told that no picture is shown.
    UpdateParticle();
    if (callback) {
        // Cleared before the callback, which may start another direction. The reference `name`
        // points into this record and must not be used from here on.
        m_Data.reset();
        m_IsEnableDirection = false;
        callback();
    }
}

// Picks particles by the texture really on the widget, not by the record's name, so they match the
// screen even when the record's picture was not loaded. They are attached to the picture's node,
// or to the layer's own node without a widget.
void UIBaseBackground::UpdateParticle() {
    if (m_Particles.empty()) return;
    TexturedWidget* w = m_Texture.Get();
    const std::string shown(w ? VNTextureName(w->GetTexture().get()) : std::string_view());
    m_EnableParticle.OnTextureChanged(shown, m_Particles, w ? w->GetNode() : GetNode());
}

// Restores the default look without loading anything. Unlike UpdateTexture it leaves the enabled
// state and the aspect mode alone and does not consult the two size lists.
void UIBaseBackground::ResetPicture() {
    TexturedWidget* w = m_Texture.Get();
    if (!w) return;
    // The toolkit has no materials: the default look is the plain texture with a white tint.
    w->MakePixelPerfect();
    w->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    Node* picture = w->GetNode();
    picture->SetLocalPosition({});
    picture->SetLocalScale({1.0f, 1.0f, 1.0f});
    picture->SetLocalEulerAngles({});
}

// Must run before UpdateTexture replaces the picture, since it copies what the widget shows now.
// Any older copy has to be gone already, because m_DummyTexture is simply overwritten; UpdateUI
// sees to that before it starts an effect.
void UIBaseBackground::MakeDummyTexture() {
    TexturedWidget* w = m_Texture.Get();
    if (!w) return;
    Node* picture = w->GetNode();
    // Made a sibling of the picture, so that the same local position, scale and rotation put it in
    // the same place on screen.
    Node* parent = picture->Parent() ? picture->Parent() : GetNode();
    Node* node = parent->CreateChild("DummyTexture");
    // The copy shows the previous picture exactly as it was on screen, just below the new one.
    node->SetLocalPosition(picture->LocalPosition());
    node->SetLocalScale(picture->LocalScale());
    node->SetLocalEulerAngles(picture->LocalEulerAngles());
    auto* copy = node->AddComponent<TexturedWidget>();
    copy->SetTexture(w->GetTexture());
    copy->SetPivot(w->GetPivot());
    copy->SetSize(w->Size());
    copy->SetColor(w->GetColor());
    copy->SetDepth(w->Depth() - 1);
    copy->SetEnabled(w->Enabled());
    m_DummyTexture = copy;
}

void UIBaseBackground::SetScale(float s) {
    if (TexturedWidget* w = m_Texture.Get()) w->GetNode()->SetLocalScale({s, s, 1.0f});
}

// Computed from the widget's current width, so it is meaningful only after UpdateTexture has sized
// the picture; 0 without a widget.
float UIBaseBackground::LookOffset() const {
    const TexturedWidget* w = m_Texture.Get();
    return w ? LookOffsetFor(w->Width()) : 0.0f;
}

// Follows the same "0 means default" rule as RunEffect, so that a zoom finished early stops at the
// scale its routine was heading for. Needs the record, so call it before m_Data is reset.
float UIBaseBackground::ValueOr(float fallback) const {
    return m_Data && m_Data->VALUE != 0.0f ? m_Data->VALUE : fallback;
}

float UIBaseBackground::ScreenHeight() {
    return GameManager::HasInstance() ? GameManager::Instance()->GameScreenSize.y : kSCREEN_HEIGHT;
}

bool UIBaseBackground::Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// ==== effect routines =============================================================================

Task UIBaseBackground::UpdateFadeOut(float d) {
    // The picture already shown fades; the record's picture is not loaded.
    return T::RunStage(d, false, [this](float p) {
        // The widget is looked up again on every step, here and in the other routines, because it
        // may go away while the stage is running.
        if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(1.0f - p);
    });
}

Task UIBaseBackground::UpdateFadeIn(float d) {
    // The copy is taken before the load: the old picture stays visible underneath while the new
    // one goes from alpha 0 to 1 above it.
    MakeDummyTexture();
    UpdateTexture();
    co_await T::RunStage(d, false, [this](float p) {
        if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(p);
    });
    DisposeDummyTexture();
}

Task UIBaseBackground::UpdateFadeInOut(float d) {
    UpdateTexture();
    co_await T::RunTwoStages(
        d,
        [this](float p) {
            if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(p);
        },
        [this](float p) {
            if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(1.0f - p);
        });
}

Task UIBaseBackground::UpdateFadeOutIn(float d) {
    // Each half takes half the duration: with d = 2 the old picture fades for 1 and the new one
    // appears for 1. The switch happens between the halves, when the old picture has reached alpha
    // 0.
    co_await T::RunStage(d / 2.0f, false, [this](float p) {
        if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(1.0f - p);
    });
    UpdateTexture();
    co_await T::RunStage(d / 2.0f, false, [this](float p) {
        if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(p);
    });
}

Task UIBaseBackground::UpdateFlicker(float d) {
    UpdateTexture();
    const TexturedWidget* w = m_Texture.Get();
    // Read after UpdateTexture, which enables the widget for a loaded picture and disables it for
    // a missing one.
    const bool startVisible = w && w->Enabled();
    co_await T::RunFlicker(
        d, true,
        [this](bool visible) {
            if (TexturedWidget* t = m_Texture.Get()) t->SetEnabled(visible);
        },
        startVisible);
    if (TexturedWidget* t = m_Texture.Get()) t->SetEnabled(true);
}

// Moves the camera rather than the picture: zoomed in to half the view, it travels from the bottom
// to the top in the first half of the time, then pulls back to the full view.
Task UIBaseBackground::UpdateTilt(float d) {
    UpdateTexture();
    // Fills m_Camera, which the steps below read directly; without a camera they do nothing.
    MainCamera();
    // With a screen height of 1280, q is 320. At size 0.5 the view is 640 high, so centres from
    // -320 to 320 sweep the whole screen without passing its edges.
    const float q = ScreenHeight() / 4.0f;
    // The zoom is set with the first drawn step, so a tilt that ends at once leaves the camera alone.
    co_await T::RunStage(d / 2.0f, false, [this, q](float p) {
        if (Camera* c = m_Camera.Get()) {
            c->SetOrthographicSize(0.5f);
            c->SetViewPosition({0.0f, Lerp(-q, q, p), 0.0f});
        }
    });
    // Zoom and position change together so that the view's top edge stays on the screen's top
    // edge. Halfway, with a height of 1280, the size is 0.75 (480 above the centre) and y is 160,
    // which again makes 640.
    co_await T::RunStage(d / 2.0f, false, [this, q](float p) {
        if (Camera* c = m_Camera.Get()) {
            c->SetOrthographicSize(Lerp(0.5f, 1.0f, p));
            c->SetViewPosition({0.0f, Lerp(q, 0.0f, p), 0.0f});
        }
    });
}

Task UIBaseBackground::UpdateZoom(float d, float from, float to) {
    // Comes before the first step because it sets the scale of a loaded picture back to 1.
    UpdateTexture();
    co_await T::RunStage(d, false, [this, from, to](float p) { SetScale(Lerp(from, to, p)); });
}

// Every step takes the whole duration and is followed by a pause, so d = 1 lasts 3 plus three
// times kZOOM_DELAY, not 1.
Task UIBaseBackground::UpdateZoomIn3Step(float d) {
    static constexpr std::array<float, 3> kTargets{2.0f, 3.0f, 4.0f};
    UpdateTexture();
    for (const float target : kTargets) {
        const TexturedWidget* w = m_Texture.Get();
        // Each step starts from the scale the last one reached: 1 to 2, 2 to 3, then 3 to 4.
        const float from = w ? w->GetNode()->LocalScale().x : 1.0f;
        co_await T::RunStage(d, false, [this, from, target](float p) { SetScale(Lerp(from, target, p)); });
        co_await T::RunWait(kZOOM_DELAY);
    }
}

Task UIBaseBackground::UpdateZoomOut3Step(float d) {
    UpdateTexture();
    co_await T::RunZoomStages(
        d, [this](float p) { SetScale(Lerp(4.0f, 3.0f, p)); },
        [this](float p) { SetScale(Lerp(3.0f, 2.0f, p)); },
        [this](float p) { SetScale(Lerp(2.0f, 1.0f, p)); });
}

Task UIBaseBackground::UpdateHorizontalRotate(float d) {
    UpdateTexture();
    // Turns around the z axis, that is, within the picture plane; UpdateVerticalRotate turns
    // around y.
    const auto turn = [this](float degrees) {
        if (TexturedWidget* w = m_Texture.Get()) w->GetNode()->SetLocalEulerAngles({0.0f, 0.0f, degrees});
    };
    if (T::IsEndless(d))
        co_await T::RunRotation(d, true, turn);
    else
        co_await T::RunStage(d, false, [turn](float p) { turn(360.0f * p); });
}

// The raw duration selects one of three forms: T::kLIMITED hands over to RunRotation, 0 makes a
// half turn, and other values make one full turn in that time.
Task UIBaseBackground::UpdateVerticalRotate(float duration) {
    UpdateTexture();
    const auto turn = [this](float degrees) {
        if (TexturedWidget* w = m_Texture.Get()) w->GetNode()->SetLocalEulerAngles({0.0f, degrees, 0.0f});
    };
    if (duration == T::kLIMITED) {
        co_await T::RunRotation(duration, true, turn);
    } else if (duration == 0.0f) {
        // A half turn counted in frames, not seconds: 34 drawn frames whatever the frame rate.
        const TexturedWidget* w = m_Texture.Get();
        const bool atRest = !w || w->GetNode()->LocalEulerAngles() == Vec3{};
        const float from = atRest ? 0.0f : -180.0f;
        const float to = atRest ? 180.0f : 0.0f;
        float progress = 0.0f;
        while (progress < 1.0f) {
            progress += kHALF_TURN_STEP;
            // Progress is clamped because the steps need not add up to exactly 1; the last frame
            // then lands on the target angle and not beyond it.
            turn(Lerp(from, to, std::min(progress, 1.0f)));
            co_await WaitFrame();
        }
    } else {
        co_await T::RunStage(duration, false, [turn](float p) { turn(360.0f * p); });
    }
}

Task UIBaseBackground::UpdateReset(float duration) {
    // The picture already has its default place, scale and tint from this call on; ResetPicture
    // after the wait sets them once more.
    UpdateTexture();
    co_await T::RunWait(duration);
    ResetPicture();
}

Task UIBaseBackground::UpdateLookAround(float d) {
    UpdateTexture();
    // The "speed" constants multiply a duration, so a larger one makes a move slower. With d = 8,
    // q is 2 and the first move lasts 2 times kLOOK_CENTER_MOVE_SPEED, while each wait is a share
    // of the full 8.
    const float q = d / 4.0f;
    co_await UpdateCenterToLeftMove(q * kLOOK_CENTER_MOVE_SPEED);
    co_await T::RunWait(d * kLOOK_WAIT_TIME);
    co_await UpdateLeftToRightMove(q * kLOOK_LEFT_RIGHT_MOVE_SPEED);
    co_await T::RunWait(d * kLOOK_WAIT_TIME);
    co_await UpdateRightToCenterMove(q * kLOOK_CENTER_MOVE_SPEED);
}

// Moves the picture along x only; y and z are read afresh on each step and kept. The ends are
// captured by value because the stage goes on running after this function has returned its task.
Task UIBaseBackground::MoveX(float from, float to, float duration) {
    return T::RunStage(duration, false, [this, from, to](float p) {
        if (TexturedWidget* w = m_Texture.Get()) {
            Vec3 pos = w->GetNode()->LocalPosition();
            pos.x = Lerp(from, to, p);
            w->GetNode()->SetLocalPosition(pos);
        }
    });
}

}  // namespace Quillmoth
