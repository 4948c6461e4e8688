/*
 * Puts one story record on screen and carries it to its end: UpdateUI keeps a copy of the record,
 * then either starts a clip or loads the picture and runs an effect as a task over frames. The
 * paths meet in m_IsProgress, which UpdateUI raises and which the task's end, the clip's end, an
 * early finish, hiding or disposal lowers. EffectRoutine animates an effect and ApplyFinish jumps
 * to its early state in a separate switch, so a new effect needs a case in both and in
 * IsDefinefEffect. Effects leave scale, rotation and tint behind for the next record;
 * DisposeObject resets them before the slot returns to the pool.
 */
#include "presentation/UIBaseIllustSlot.h"

#include <algorithm>

#include "app/PoolManager.h"
#include "app/ResourceManager.h"
#include "platform/engine.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "presentation/SpriteManager.h"
#include "presentation/VNEffectTiming.h"
#include "presentation/VNTextureName.h"

namespace Quillmoth {

namespace {

namespace Timing = VNEffectTiming;

constexpr float kSCREEN_WIDTH = 720.0f;                  // design units
constexpr float kSCREEN_HEIGHT = 1280.0f;                // design units
constexpr float kZOOM_IN_STEPS[] = {2.0f, 3.0f, 4.0f};   // scales the three ZoomIn3Step stages end at
constexpr float kZOOM_OUT_STEPS[] = {4.0f, 3.0f, 2.0f};  // scales the ZoomOut3Step stages start at

// The file name of a picture name ("sub/ill_01" -> "ill_01"), as VNTextureName gives it.
std::string_view FileName(std::string_view name) {
    // Both separators count. A name without one comes back whole, and a name ending in one gives
    // an empty view. The result points into the caller's characters, so it must not outlive them.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Awake looks for the panel, the texture and the player when their fields are empty; rootOfVideo
// and isUseVideo have no such fallback and come only from here.
void UIBaseIllustSlot::BindFields(FieldBinder& b) {
    b.Field("panel", m_Panel);
    b.Field("texture", m_Texture);
    b.Field("rootOfVideo", m_RootOfVideo);
    b.Field("videoPlayer", m_VideoPlayer);
    b.Field("isUseVideo", m_IsUseVideo);
}

void UIBaseIllustSlot::Awake() {
    // A bound field wins; the node's own component is looked up only when the field is empty.
    if (!m_Panel) m_Panel = GetComponent<Panel>();
    if (!m_Texture) m_Texture = GetComponent<TexturedWidget>();
    if (!m_IsUseVideo) return;
    Node* root = m_RootOfVideo.Get();
    if (!m_VideoPlayer && root) {
        m_VideoPlayer = root->GetComponent<VideoPlayer>();
        if (!m_VideoPlayer) m_VideoPlayer = root->AddComponent<VideoPlayer>();
    }
    if (VideoPlayer* player = m_VideoPlayer.Get()) {
        // The end of the clip ends the slot's part of the step; the layer's check does the rest.
        Ref<UIBaseIllustSlot> self(this);
        // The listener lowers only the flag. m_Data stays, so IsVideo still answers true
        // afterwards and the layer's CheckVideo can tell that the step held a video. It goes
        // through a Ref tested on arrival, not a bare this.
        m_VideoListener = player->AddEndListener([self] {
            if (UIBaseIllustSlot* s = self.Get()) s->m_IsProgress = false;
        });
    }
}

void UIBaseIllustSlot::SetDepth(int depth) {
    if (Panel* p = m_Panel.Get()) p->SetDepth(depth);
}

Camera* UIBaseIllustSlot::MainCamera() {
    // Found once and kept; while the Ref is empty each call searches the scene again.
    if (!m_Camera) {
        if (Engine* e = Engine::Current()) {
            if (Node* n = e->GetScene().FindWithTag(kCAMERA_TAG)) m_Camera = n->GetComponent<Camera>();
        }
    }
    return m_Camera.Get();
}

// There is no default case: a value that matches none of the names drops out to false, and the
// callers then treat it as None.
bool UIBaseIllustSlot::IsDefinefEffect(const VNIllustData& data) {
    switch (data.EFFECT) {
        case kEFFECT::None:
        case kEFFECT::FadeOut:
        case kEFFECT::FadeIn:
        case kEFFECT::FadeInOut:
        case kEFFECT::FadeOutIn:
        case kEFFECT::Tilt:
        case kEFFECT::ZoomIn:
        case kEFFECT::ZoomOut:
        case kEFFECT::ZoomIn3Step:
        case kEFFECT::ZoomOut3Step:
        case kEFFECT::ExtremeZoomIn:
        case kEFFECT::TurnOn:
        case kEFFECT::TurnOff:
        case kEFFECT::RotateBottomToRight:
        case kEFFECT::AppearLeft:
        case kEFFECT::AppearRight:
            return true;
    }
    return false;
}

// ==== pictures and clips ===========================================================================

TexturePtr UIBaseIllustSlot::GetResource(const std::string& path) {
    return SpriteManager::Instance()->LoadStoryTexture(kBUNDLE_NAME, path);
}

VideoClip UIBaseIllustSlot::GetVideoResource(const std::string& path) {
    if (SpriteManager::FromResources()) return VideoClip::FromResource(path);
    std::shared_ptr<const ByteBuffer> bytes;
    // Without a manager the bytes stay null and the clip is still built from them. PlayVideo
    // judges by SetClip and IsPlaying whether there is anything to show.
    if (ResourceManager* r = ResourceManager::Instance()) bytes = r->LoadBundle(kBUNDLE_NAME, path, ".mp4");
    VideoClip clip = VideoClip::FromBytes(std::move(bytes), path + ".mp4");
    return clip;
}

void UIBaseIllustSlot::UpdateTexture() {
    TexturedWidget* w = m_Texture.Get();
    if (!w || !m_Data) return;
    // The texture's name has no folder, so the folder is cut from IMAGE_NAME before comparing:
    // "sub/ill_01" is compared as "ill_01". A null texture, as after disposal or a failed load,
    // always leads to a load.
    if (!w->GetTexture() || VNTextureName(w->GetTexture().get()) != FileName(m_Data->IMAGE_NAME)) {
        TexturePtr t = GetResource(SpriteManager::IllustPath(m_Data->IMAGE_NAME));
        w->SetTexture(t);
        w->SetEnabled(t != nullptr);
    }
    if (!w->GetTexture()) return;
    w->SetEnabled(true);
    w->SetAlpha(1.0f);
    w->SetPivot(Pivot::Center);
    // The size set here is what RunTurn and EnableClipping later read as the picture's width and
    // height, so the picture has to be loaded before they run.
    w->MakePixelPerfect();
}

void UIBaseIllustSlot::EnableClipping() {
    Panel* p = m_Panel.Get();
    if (!p) return;
    const TexturedWidget* w = m_Texture.Get();
    // Without a picture widget the region is the whole 720 by 1280 screen.
    const Vec2 size = w ? w->Size() : Vec2{kSCREEN_WIDTH, kSCREEN_HEIGHT};
    p->SetClipping(ClipMode::SoftClip);
    p->SetClipSoftness({0.0f, 0.0f});
    p->SetClipRegion({0.0f, 0.0f}, size);
}

void UIBaseIllustSlot::DisableClipping() {
    if (Panel* p = m_Panel.Get()) p->SetClipping(ClipMode::None);
}

// ==== a record =====================================================================================

void UIBaseIllustSlot::UpdateUI(const VNIllustData& data) {
    // The effect of the previous record (the same picture named again) stops where it is.
    StopTask(m_Coroutine);
    m_Coroutine.Reset();
    // Raised before the branches below. A path that finishes inside this call lowers it again;
    // otherwise RunEffect or the end-of-clip listener does.
    m_IsProgress = true;
    // A copy, because the effect, FinishDirection and OnDisable read the record long after the
    // caller's list may be gone.
    m_Data = data;
    // A TurnOn or TurnOff stopped halfway would otherwise leave the new picture cut to a strip.
    DisableClipping();
    Show();
    if (Node* n = GetNode()) {
        // Placed before the effect starts: AppearLeft and AppearRight take the x written here as
        // the place to arrive at.
        n->SetLocalPosition({static_cast<float>(data.POS_X), static_cast<float>(data.POS_Y), 0.0f});
    }
    if (m_IsUseVideo && data.TYPE == VNIllustData::kTYPE::Video) {
        PlayVideo();
        return;
    }
    // Pictures and clips share the slot, so the clip is dropped, its node hidden, and the picture
    // widget that PlayVideo switches off is switched on again.
    if (VideoPlayer* player = m_VideoPlayer.Get()) player->ClearClip();
    if (Node* video = m_RootOfVideo.Get()) video->SetActive(false);
    if (TexturedWidget* w = m_Texture.Get()) w->SetEnabled(true);

    const kEFFECT effect = IsDefinefEffect(data) ? data.EFFECT : kEFFECT::None;
    if (effect == kEFFECT::None) {
        UpdateTexture();
        m_IsProgress = false;
        return;
    }
    const float duration = Timing::ResolveDuration(data.DURATION, false);
    if (!IsActiveAndEnabled()) {
        // Under a hidden parent no frame reaches the slot: the effect shows its end at once.
        UpdateTexture();
        // Must follow UpdateTexture, which sets alpha to 1 for a loaded picture; in the other
        // order a FadeOut would end with the picture visible.
        ApplyFinish(effect, data.VALUE);
        m_IsProgress = false;
        return;
    }
    // The values are passed by copy into the coroutine, so it does not depend on the caller's
    // record staying alive.
    StartTask(m_Coroutine, RunEffect(effect, duration, data.VALUE));
}

void UIBaseIllustSlot::PlayVideo() {
    if (TexturedWidget* w = m_Texture.Get()) w->SetEnabled(false);
    VideoPlayer* player = m_VideoPlayer.Get();
    Node* video = m_RootOfVideo.Get();
    const std::string path = SpriteManager::VideoPath(m_Data->IMAGE_NAME, SpriteManager::FromResources());
    bool playing = false;
    // Three failures share one ending below: no player or video node, a clip that SetClip refuses,
    // and a player that is not playing once its node is shown.
    if (!player || !video) {
        Log::Warning("illustration slot: no video player for the video \"" + m_Data->IMAGE_NAME + "\"");
    } else if (player->SetClip(GetVideoResource(path))) {  // SetClip names a clip it cannot open
        // Needs the accepted clip, since the frame size comes from the player's Info, and runs
        // before the node is shown so the surface appears at its final size.
        FitVideoSurface();
        video->SetActive(true);  // showing the node plays the clip
        playing = player->IsPlaying();
    }
    if (!playing) {
        // A clip that cannot play would never reach its end, and a video cannot be finished early:
        // it counts as a clip that ended at once.
        if (player) player->ClearClip();
        if (video) video->SetActive(false);
        m_IsProgress = false;
    }
}

void UIBaseIllustSlot::FitVideoSurface() {
    VideoPlayer* player = m_VideoPlayer.Get();
    Node* video = m_RootOfVideo.Get();
    if (!player || !video || !player->Info()) return;
    TexturedWidget* surface = video->GetComponent<TexturedWidget>();
    if (!surface) return;
    const float w = static_cast<float>(player->Info()->width);
    const float h = static_cast<float>(player->Info()->height);
    // The smaller ratio keeps both sides inside the screen. A 1920 by 1080 clip gives min(0.375,
    // 1.185) = 0.375 and a surface of 720 by 405; a 360 by 640 clip is enlarged by 2 to fill it.
    const float k = std::min(kSCREEN_WIDTH / w, kSCREEN_HEIGHT / h);
    surface->SetPivot(Pivot::Center);
    surface->SetSize({w * k, h * k});
    surface->SetAlpha(1.0f);
}

// ==== effects ======================================================================================

float UIBaseIllustSlot::EffectValue(kEFFECT effect, float value) {
    // A VALUE of 0 means the effect's default: ZoomIn with 1.5 uses 1.5, ExtremeZoomIn with 0 uses
    // 5. For ZoomIn3Step the result matters only in ApplyFinish, because RunZoomSteps takes its
    // scales from the tables.
    if (value != 0.0f) return value;
    if (effect == kEFFECT::ExtremeZoomIn) return kEXTREME_ZOOM_IN;
    if (effect == kEFFECT::ZoomIn3Step) return kZOOM_3STEP_FINISH;
    return kZOOM_SCALE;
}

void UIBaseIllustSlot::SetScale(float s) {
    if (Node* n = GetNode()) n->SetLocalScale({s, s, 1.0f});
}

void UIBaseIllustSlot::SetClipSize(float width, float height) {
    // The centre stays at the origin, so the region opens and closes evenly to both sides.
    if (Panel* p = m_Panel.Get()) p->SetClipRegion({0.0f, 0.0f}, {width, height});
}

void UIBaseIllustSlot::SetGrey(float v) {
    // Grey 0 is black and 1 shows the picture's own colours. The tint's alpha stays 1; fading goes
    // through SetAlpha.
    if (TexturedWidget* w = m_Texture.Get()) w->SetTint({v, v, v, 1.0f});
}

// The routine is a nested task chosen by EffectRoutine, which is not itself a coroutine: no
// effect keeps locals with destructors in a coroutine frame across its waits.
Task UIBaseIllustSlot::RunEffect(kEFFECT effect, float d, float value) {
    // Comes before EffectRoutine because it centres the pivot, which RotateBottomToRight then
    // moves to the left; the reverse order would undo that.
    UpdateTexture();
    co_await EffectRoutine(effect, d, value);
    // Reached only when the effect runs its full time. A stopped task never gets here, so code
    // that stops it must settle the flag itself.
    m_IsProgress = false;
    m_Coroutine.Reset();
}

void UIBaseIllustSlot::SetAlpha(float a) {
    if (TexturedWidget* w = m_Texture.Get()) w->SetAlpha(a);
}

void UIBaseIllustSlot::SetX(float x) {
    if (Node* n = GetNode()) {
        // The whole position is read and written back so that y and z stay as UpdateUI placed
        // them.
        Vec3 pos = n->LocalPosition();
        pos.x = x;
        n->SetLocalPosition(pos);
    }
}

Task UIBaseIllustSlot::EffectRoutine(kEFFECT effect, float d, float value) {
    // The lambdas below capture V and from by value: this function returns the task while its
    // stages still have to run, so references to its locals would dangle.
    const float V = EffectValue(effect, value);
    switch (effect) {
        case kEFFECT::FadeOut:
            return Timing::RunStage(d, false, [this](float p) { SetAlpha(1.0f - p); });
        case kEFFECT::FadeIn:
            return Timing::RunStage(d, false, [this](float p) { SetAlpha(p); });
        case kEFFECT::FadeInOut:
            // Each stage gets its own p from 0 to 1, which is why the second lambda counts down
            // from 1 again.
            return Timing::RunTwoStages(
                d, [this](float p) { SetGrey(p); }, [this](float p) { SetGrey(1.0f - p); });
        case kEFFECT::FadeOutIn:
            return Timing::RunTwoStages(
                d, [this](float p) { SetGrey(1.0f - p); }, [this](float p) { SetGrey(p); });
        case kEFFECT::Tilt:
            return RunTilt(d);
        case kEFFECT::ZoomIn:
        case kEFFECT::ExtremeZoomIn:
            // Starts from scale 1 whatever the node's scale was: with V = 2, p = 0.5 gives 1.5.
            return Timing::RunStage(d, false, [this, V](float p) { SetScale(Lerp(1.0f, V, p)); });
        case kEFFECT::ZoomOut:
            return Timing::RunStage(d, false, [this, V](float p) { SetScale(Lerp(V, 1.0f, p)); });
        case kEFFECT::ZoomIn3Step:
            return RunZoomSteps(d, true);
        case kEFFECT::ZoomOut3Step:
            return RunZoomSteps(d, false);
        case kEFFECT::TurnOn:
            return RunTurn(d, true);
        case kEFFECT::TurnOff:
            return RunTurn(d, false);
        case kEFFECT::RotateBottomToRight:
            // Makes the picture turn about its left edge. The pivot stays there after the effect
            // until UpdateTexture or DisposeObject centres it.
            if (TexturedWidget* w = m_Texture.Get()) w->SetPivot(Pivot::Left);
            return Timing::RunStage(d, false, [this](float p) {
                if (Node* n = GetNode()) n->SetLocalEulerAngles({0.0f, 0.0f, Lerp(-90.0f, 0.0f, p)});
            });
        case kEFFECT::AppearLeft:
        case kEFFECT::AppearRight: {
            // Kept in a member so that ApplyFinish can land on the same x. With x 100, AppearLeft
            // starts at -260, is at -80 when p is 0.5, and ends at 100.
            m_AppearX = GetNode() ? GetNode()->LocalPosition().x : 0.0f;
            const float from = m_AppearX + (effect == kEFFECT::AppearLeft ? -kAPPEAR_OFFSET : kAPPEAR_OFFSET);
            return Timing::RunStage(d, false, [this, from](float p) { SetX(Lerp(from, m_AppearX, p)); });
        }
        case kEFFECT::None:
            break;
    }
    // Gives the caller a task to await even when no effect matched.
    return Timing::RunWait(0.0f);
}

Task UIBaseIllustSlot::RunTilt(float d) {
    Camera* cam = MainCamera();
    // Warned about once per run, not per frame. Without a camera the stages still take their time
    // and the slot still ends normally.
    if (!cam) Log::Warning("illustration slot: Tilt needs the story camera (tag \"MainCamera\")");
    co_await Timing::RunTwoStages(
        d,
        [this](float p) {
            if (Camera* c = MainCamera()) {
                c->SetOrthographicSize(kTILT_SIZE);
                // At size 0.5 the view is 640 units high: centred on -320 it spans -640 to 0, and
                // on 320 it spans 0 to 640. The sweep thus covers the 1280-unit screen without
                // passing its edges.
                c->SetViewPosition({0.0f, Lerp(-kTILT_HEIGHT, kTILT_HEIGHT, p), 0.0f});
            }
        },
        [this](float p) {
            if (Camera* c = MainCamera()) {
                // Starts at the size and height the first stage ended with, so the camera does not
                // jump between the stages.
                c->SetOrthographicSize(Lerp(kTILT_SIZE, 1.0f, p));
                c->SetViewPosition({0.0f, Lerp(kTILT_HEIGHT, 0.0f, p), 0.0f});
            }
        });
}

Task UIBaseIllustSlot::RunZoomSteps(float d, bool in) {
    for (int stage = 0; stage < 3; ++stage) {
        // In: from wherever the picture is to 2, 3, 4. Out: 4 to 3, 3 to 2, 2 to 1.
        const float to = in ? kZOOM_IN_STEPS[stage] : kZOOM_OUT_STEPS[stage] - 1.0f;
        // Zooming in reads the scale anew at each stage. A picture left at 2 by an earlier ZoomIn
        // stands still for the first stage, then goes from 2 to 3 and from 3 to 4.
        const float from = in ? (GetNode() ? GetNode()->LocalScale().x : 1.0f) : kZOOM_OUT_STEPS[stage];
        co_await Timing::RunStage(d, false, [this, from, to](float p) { SetScale(Lerp(from, to, p)); });
        // The pause follows the last stage too, so with d = 1 the effect keeps the slot in
        // progress for 3 * (1 + 1) = 6 seconds.
        co_await Timing::RunWait(kZOOM_DELAY);
    }
}

Task UIBaseIllustSlot::RunTurn(float d, bool on) {
    const TexturedWidget* w = m_Texture.Get();
    // Taken once at the start and kept in a member, which the stage lambdas read through this on
    // later frames.
    m_TurnSize = w ? w->Size() : Vec2{kSCREEN_WIDTH, kSCREEN_HEIGHT};
    // SetClipSize changes only the region; the clip mode that makes it count is set here.
    EnableClipping();
    if (on) {
        // For a 720 by 1280 picture the region is 360.5 by 10 halfway through the first stage and
        // 720 by 642 halfway through the second.
        co_await Timing::RunTwoStages(
            d, [this](float p) { SetClipSize(Lerp(kTURN_THIN, m_TurnSize.x, p), kTURN_STRIP); },
            [this](float p) { SetClipSize(m_TurnSize.x, Lerp(kTURN_LINE, m_TurnSize.y, p)); });
    } else {
        co_await Timing::RunTwoStages(
            d, [this](float p) { SetClipSize(m_TurnSize.x, Lerp(m_TurnSize.y, kTURN_LINE, p)); },
            [this](float p) { SetClipSize(Lerp(m_TurnSize.x, kTURN_THIN, p), kTURN_STRIP); });
    }
    DisableClipping();
    // Removing the clip would bring the whole picture back, so it is made transparent in the same
    // step, with no wait in between.
    if (!on) SetAlpha(0.0f);
}

// Only writes final values: it neither stops the task nor lowers m_IsProgress. A running task must
// be stopped first, or its next frame would overwrite what is set here.
void UIBaseIllustSlot::ApplyFinish(kEFFECT effect, float value) {
    Node* node = GetNode();
    switch (effect) {
        case kEFFECT::FadeOut:
            SetAlpha(0.0f);
            break;
        case kEFFECT::FadeIn:
            SetAlpha(1.0f);
            break;
        case kEFFECT::FadeInOut:
            SetAlpha(0.0f);
            break;
        case kEFFECT::FadeOutIn:
            SetGrey(1.0f);
            break;
        case kEFFECT::Tilt:
            if (Camera* cam = MainCamera()) {
                // The camera is shared with the rest of the story, so a tilt that ends early must
                // give it back at size 1 and at the origin.
                cam->SetOrthographicSize(1.0f);
                cam->SetViewPosition({0.0f, 0.0f, 0.0f});
            }
            break;
        case kEFFECT::ZoomIn:
        case kEFFECT::ExtremeZoomIn:
        case kEFFECT::ZoomIn3Step:
            SetScale(EffectValue(effect, value));
            break;
        case kEFFECT::ZoomOut:
        case kEFFECT::ZoomOut3Step:
            SetScale(1.0f);
            break;
        case kEFFECT::TurnOn:
            // The picture is already whole behind the clip, so removing the clip is enough to show
            // it.
            DisableClipping();
            break;
        case kEFFECT::TurnOff:
            DisableClipping();
            SetAlpha(0.0f);
            break;
        case kEFFECT::RotateBottomToRight:
            if (node) node->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
            break;
        case kEFFECT::AppearLeft:
        case kEFFECT::AppearRight:
            SetX(m_AppearX);
            break;
        case kEFFECT::None:
            break;
    }
}

void UIBaseIllustSlot::FinishDirection() {
    if (!m_IsProgress || !m_Data || IsVideo()) return;
    StopTask(m_Coroutine);
    m_Coroutine.Reset();
    // The same mapping as in UpdateUI: an unknown code ends as None, which changes nothing.
    const kEFFECT effect = IsDefinefEffect(*m_Data) ? m_Data->EFFECT : kEFFECT::None;
    ApplyFinish(effect, m_Data->VALUE);
    m_IsProgress = false;
}

void UIBaseIllustSlot::OnDisable() {
    // An idle slot keeps whatever its last effect left, so hiding it changes nothing.
    if (!m_IsProgress || !m_Data) return;
    if (IsDestroying()) {
        // Going away with its tree: nothing is searched for; only a tilt leaves the camera as found.
        if (Camera* cam = m_Camera.Get(); cam && m_Data->EFFECT == kEFFECT::Tilt) {
            cam->SetOrthographicSize(1.0f);
            cam->SetViewPosition({0.0f, 0.0f, 0.0f});
        }
        m_IsProgress = false;
        return;
    }
    if (IsVideo()) {
        m_IsProgress = false;  // the clip stops with its node: it counts as ended
        return;
    }
    // The task has stopped with the node; what it animated goes to the effect's early state.
    m_Coroutine.Reset();
    const kEFFECT effect = IsDefinefEffect(*m_Data) ? m_Data->EFFECT : kEFFECT::None;
    ApplyFinish(effect, m_Data->VALUE);
    m_IsProgress = false;
}

void UIBaseIllustSlot::DisposeObject() {
    StopTask(m_Coroutine);
    m_Coroutine.Reset();
    // A tilt cut off by the disposal would leave the story camera zoomed.
    if (m_IsProgress && m_Data && m_Data->EFFECT == kEFFECT::Tilt) ApplyFinish(kEFFECT::Tilt, 0.0f);
    // Lowered before the slot is pushed or hidden, so that an OnDisable caused by either returns
    // at its first test.
    m_IsProgress = false;
    // Cleared only after the tilt test above, which needs the record. From here IsSame and IsVideo
    // answer false.
    m_Data.reset();
    if (VideoPlayer* player = m_VideoPlayer.Get()) player->ClearClip();
    if (Node* video = m_RootOfVideo.Get()) video->SetActive(false);
    DisableClipping();
    // A pooled slot comes back for another picture: nothing of this one may stay.
    if (TexturedWidget* w = m_Texture.Get()) {
        w->SetTexture(nullptr);
        w->SetEnabled(false);
        w->SetAlpha(1.0f);
        // Tint needs this reset more than alpha and pivot do: UpdateTexture sets those two again
        // for a loaded picture but leaves the tint alone.
        w->SetTint({1.0f, 1.0f, 1.0f, 1.0f});
        w->SetPivot(Pivot::Center);
    }
    if (Node* n = GetNode()) {
        // No record sets scale or rotation directly, so they are reset here; the position is left,
        // because UpdateUI writes it for each record.
        n->SetLocalScale({1.0f, 1.0f, 1.0f});
        n->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    }
    if (PoolManager::HasInstance() && PoolManager::Instance()->HasKey<UIBaseIllustSlot>()) {
        // The last step, because once pushed the slot can be handed out again for another picture.
        PoolManager::Instance()->Push<UIBaseIllustSlot>(this);
    } else {
        Hide();
    }
}

}  // namespace Quillmoth
