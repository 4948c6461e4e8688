// UIBaseIllustSlot.h: one illustration, cut-scene or video of the story on screen.
//
// A slot shows one VNIllustData record at (POS_X, POS_Y) and animates it with one of fifteen
// effects; a Video record plays its clip instead (when the slot can play videos). The illustration
// layer keeps one slot per picture name and hands it every record that names that picture.
//
// Node layout the slot expects (the slot template provides it):
//   root   this component first (so the pool keeps it), a Panel (m_Panel: the slot's draw depth and
//          the clip of TurnOn and TurnOff) and the picture's TexturedWidget (m_Texture). The effects
//          move, scale and turn the root node, so the panel's clip region and a touch area on the
//          root follow the picture.
//   Video  (m_RootOfVideo, optional) a TexturedWidget, the video surface, and a VideoPlayer
//          (m_VideoPlayer; added when the template has none). Hidden unless a clip plays.
//
// UpdateUI(record): the slot is in progress from here; the previous effect stops where it is
// (a picture named twice in one step runs the second record's effect); clipping off, shown, placed.
// A Video record (with m_IsUseVideo) gives the player the clip and shows the video node, which
// plays it; the slot stays in progress until the end of the clip. A clip that cannot be loaded is a
// clip that ended at once (a warning names it), so such a step never waits forever. Any other
// record hides the video node, draws the picture and runs the effect; None and unknown codes load
// the picture and are done at once.
//
// Every effect loads the picture first (UpdateTexture: reloads only when the shown picture's name
// differs from IMAGE_NAME; then alpha 1, pivot centre, pixel size; position, scale, rotation and
// tint are kept, so a picture that stays on screen starts its next effect from where the last one
// left it). Timing follows VNEffectTiming.h (DURATION 0 = 1 second; no illustration effect is
// endless). The effects and their states at the natural end and when finished early:
//   FadeOut      alpha 1 -> 0                                          end 0 / early 0
//   FadeIn       alpha 0 -> 1                                          end 1 / early 1
//   FadeInOut    tint grey v 0 -> 1, then 1 -> 0 (two halves)          end black / early alpha 0
//   FadeOutIn    tint grey v 1 -> 0, then 0 -> 1                       end white / early white
//   Tilt         main camera at size 0.5 looks from y -320 to 320, then size 0.5 -> 1 and back to the
//                origin                                                end & early: size 1 at 0
//   ZoomIn       scale 1 -> V (VALUE, default 2)                       end & early V
//   ZoomOut      scale V -> 1                                          end & early 1
//   ZoomIn3Step  from the scale at each stage's start to 2, 3, 4; each stage d, then a 1-second
//                pause                                                 end 4 / early VALUE or 3
//   ZoomOut3Step 4 -> 3, 3 -> 2, 2 -> 1, each stage d then 1 second    end & early 1
//   ExtremeZoomIn scale 1 -> V (default 5)                             end & early V
//   TurnOn       soft clip centred on the picture: width 1 -> W at height 10, then height 4 -> H at
//                width W; clipping off at the end                      early: clipping off
//   TurnOff      height H -> 4 at width W, then width W -> 1 at height 10; then clipping off,
//                alpha 0                                               early: clipping off, alpha 0
//   RotateBottomToRight  pivot left, rotation about z -90 -> 0         end & early 0
//   AppearLeft / AppearRight  local x from x0 -/+ 360 to x0 (x0: the x when it starts)  at x0
// FinishDirection sets the early state of a slot whose effect still runs and ends it; it leaves a
// slot whose effect has ended as it is, and a video alone (a video cannot be cut short).
//
// Pictures: "Textures/Illust/{IMAGE_NAME}" through SpriteManager (the built-in resources or the
// "Illust" bundle, ".png"); clips: SpriteManager::VideoPath (built-in "Video/{IMAGE_NAME}" with the
// player's extensions, or "Textures/Illust/{IMAGE_NAME}.mp4" of the "Illust" bundle). A missing
// picture leaves the widget empty and not drawn; its effect still runs its time.
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>

#include "data/VNStoryData.h"
#include "platform/SObject.h"
#include "platform/sprite.h"
#include "platform/task.h"
#include "platform/video.h"
#include "platform/widget.h"

namespace Quillmoth {

class UIBaseIllustSlot : public SObject {
public:
    static constexpr const char* kCAMERA_TAG = "MainCamera";            // tag of the story camera
    static constexpr const char* kBUNDLE_NAME = "Illust";               // bundle of illustrations and videos
    static constexpr const char* kBUNDLE_PATH = "Textures/Illust/{0}";  // {0} is IMAGE_NAME
    static constexpr float kDURATION = 1.0f;           // seconds an effect lasts when its record says 0
    static constexpr float kZOOM_DELAY = 1.0f;         // seconds of pause after each three-step stage
    static constexpr float kEXTREME_ZOOM_IN = 5.0f;    // default scale of ExtremeZoomIn
    static constexpr float kZOOM_SCALE = 2.0f;         // default scale of ZoomIn and ZoomOut
    static constexpr float kZOOM_3STEP_FINISH = 3.0f;  // early scale of ZoomIn3Step when VALUE is 0
    static constexpr float kTILT_SIZE = 0.5f;          // camera size while it tilts (a 2x zoom)
    static constexpr float kTILT_HEIGHT = 320.0f;      // units the camera looks below and above: 1280 / 4
    static constexpr float kAPPEAR_OFFSET = 360.0f;    // units a picture enters from: 720 / 2
    static constexpr float kTURN_THIN = 1.0f;          // width of the clip strip at its narrowest
    static constexpr float kTURN_STRIP = 10.0f;        // height of the strip while its width changes
    static constexpr float kTURN_LINE = 4.0f;          // height of the strip when its height changes

    using kEFFECT = VNIllustData::kEFFECT;

    const char* ClassName() const override { return "UIBaseIllustSlot"; }
    void BindFields(FieldBinder& b) override;

    // Stops the effect or clip, drops the picture, puts what the effects change back to rest,
    // forgets the record and goes back to the slot pool (hidden when there is none).
    void DisposeObject() override;
    // Ends a running effect at once in its early state (see the top of this file).
    virtual void FinishDirection();
    // Shows a record (see the top of this file).
    virtual void UpdateUI(const VNIllustData& data);
    // The picture at a path without extension; none (one warning naming it) when missing.
    virtual TexturePtr GetResource(const std::string& path);
    // The clip at a path without extension; an empty clip when there is none.
    virtual VideoClip GetVideoResource(const std::string& path);

    // Loads the record's picture unless it shows already, then alpha 1, pivot centre, pixel size.
    void UpdateTexture();
    // Clips the picture softly (softness 0) to a region at the centre the size of the picture.
    void EnableClipping();
    void DisableClipping();

    bool IsProgress() const { return m_IsProgress; }
    bool IsSame(const std::string& imageName) const { return m_Data && m_Data->IMAGE_NAME == imageName; }
    // A record is held and it is a video.
    bool IsVideo() const { return m_Data && m_Data->TYPE == VNIllustData::kTYPE::Video; }
    // Whether the record's effect is one of the fifteen (anything else counts as None).
    static bool IsDefinefEffect(const VNIllustData& data);
    // The story camera, found by its tag on first use; none when there is none.
    Camera* MainCamera();
    // The current record; none after disposal.
    const VNIllustData* Data() const { return m_Data ? &*m_Data : nullptr; }

    // Parts, for the layer and for tests.
    TexturedWidget* Picture() const { return m_Texture.Get(); }
    Panel* ClipPanel() const { return m_Panel.Get(); }
    Node* RootOfVideo() const { return m_RootOfVideo.Get(); }
    VideoPlayer* Player() const { return m_VideoPlayer.Get(); }
    // The draw depth of the slot's panel (the layer sets it: later slots draw on top).
    void SetDepth(int depth);

protected:
    void Awake() override;
    // A slot hidden while its effect runs (the layer hidden mid-step) shows its early state, and a
    // clip stopped that way counts as ended: no hidden slot keeps a step waiting.
    void OnDisable() override;

    // Gives the video player the record's clip and shows the video node.
    void PlayVideo();
    // The effect routine of the record: the picture, then EffectRoutine, then the slot is done.
    Task RunEffect(kEFFECT effect, float duration, float value);
    // The animation of one effect, as a task to await (see the table at the top of this file).
    Task EffectRoutine(kEFFECT effect, float duration, float value);
    Task RunTilt(float duration);
    // The three stages of ZoomIn3Step (`in`) or ZoomOut3Step, each followed by kZOOM_DELAY.
    Task RunZoomSteps(float duration, bool in);
    // TurnOn (`on`) or TurnOff.
    Task RunTurn(float duration, bool on);
    // The early state of an effect.
    void ApplyFinish(kEFFECT effect, float value);
    // The scale an effect ends at or starts from (VALUE, or the effect's default).
    static float EffectValue(kEFFECT effect, float value);
    void SetScale(float s);
    void SetAlpha(float a);
    void SetX(float x);
    void SetClipSize(float width, float height);
    void SetGrey(float v);
    // Fits the video surface into the game screen, keeping the clip's shape.
    void FitVideoSurface();

    Ref<Panel> m_Panel;                  // clips the picture during TurnOn and TurnOff
    Ref<TexturedWidget> m_Texture;       // the picture
    Ref<Node> m_RootOfVideo;             // holds the video surface; may be empty
    Ref<VideoPlayer> m_VideoPlayer;      // plays Video records
    bool m_IsUseVideo = false;           // this slot can play videos
    std::optional<VNIllustData> m_Data;  // current record; none after disposal
    Ref<Camera> m_Camera;                // the story camera, once found
    TaskHandle m_Coroutine;              // the effect routine
    bool m_IsProgress = false;           // the effect or the clip runs
    int m_VideoListener = 0;             // id of the end-of-clip listener; 0 when none
    float m_AppearX = 0.0f;              // local x an AppearLeft / AppearRight ends at
    Vec2 m_TurnSize;                     // picture size a TurnOn / TurnOff clips to
};

}  // namespace Quillmoth
