// UIBaseScreenEffect.h: the screen-effect layer: a whole-screen overlay picture that fades,
// flickers or bounces, a flash animation, or a shake of the story camera.
//
// The script player starts it for each step's SCREEN_EFFECT record and does not wait for it (the
// layer has no end callback), but a running screen effect still counts as a running direction:
// automatic play waits for it and a tap finishes it (FinishDirection). The effects follow the
// frame-stepped timing of VNEffectTiming.h; Flicker and Shaking are endless with a DURATION of -1.
// The overlay stays on screen across steps until a record removes it (an empty name with None),
// replaces it, or an effect ends with it invisible. A picture that does not load leaves the widget
// empty and not drawn; the effect still runs its time.
// Shaking moves the story camera's view position (never its node) and puts it back at the origin
// when it ends; without a story camera it ends at once rather than holding up the story.
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>

#include "data/VNStoryData.h"
#include "platform/animation.h"
#include "platform/sprite.h"
#include "platform/task.h"
#include "platform/widget.h"
#include "presentation/UIBaseVNLayer.h"

namespace Quillmoth {

class UIBaseScreenEffect : public UIBaseVNLayer {
public:
    using kEFFECT = VNScreenData::kEFFECT;

    static constexpr int kLIMITED = -1;                          // DURATION of an endless effect
    static constexpr int kLIMITED_TIME = -1000000000;            // seconds an endless effect starts at
    static constexpr const char* kCAMERA_TAG = "MainCamera";     // tag of the story camera's node
    static constexpr const char* kBUNDLE_NAME = "ScreenEffect";  // bundle of overlay pictures
    static constexpr const char* kBUNDLE_PATH = "Textures/ScreenEffect/{0}";  // {0} is IMAGE_NAME
    static constexpr float kDURATION = 1.0f;                                  // seconds when DURATION is 0
    static constexpr float kBOUNCE_SCALE = 1.5f;                              // default scale of Bounce
    static constexpr float kFLICKER_DELAY = 0.05f;                   // seconds between two flicker toggles
    static constexpr float kSHAKE_RANGE = 5.0f;                      // units the camera shakes each way
    static constexpr const char* kFLASH_OUT_CLIP_NAME = "FlashOut";  // name of the flash clip
    // The flash animation: the overlay picture (the node "Texture" below the animated node) lights
    // up in 0.1 seconds and fades out by 0.5 seconds. A clip of the same name already on the
    // animation (set up with the screen) is played instead.
    static const AnimationClipPtr& kFLASH_OUT_CLIP();

    const char* ClassName() const override { return "UIBaseScreenEffect"; }
    // "texture": the overlay widget; "animation": the Animation that plays the flash (may be
    // empty); "useAnimation": whether the flash may be used.
    void BindFields(FieldBinder& b) override;

    void Initialization() override;
    // Starts the effect of one step (no end callback). An empty name with None hides the layer and
    // leaves the directing flag alone; None with a picture shows it as a still overlay and reports
    // no direction; an empty name with another effect runs it without an overlay.
    virtual void UpdateUI(VNScreenData& data);
    // Ends the running effect at once in its end state; nothing when idle.
    void FinishDirection() override;
    // Hides the layer and removes the picture.
    void Hide() override;
    // Stops the effect, forgets the camera and the record, removes the picture.
    void DisposeObject() override;
    // Shows the record's picture at full alpha, white, at the centre; reads it only when its name
    // changed; an empty name removes the picture and stops drawing the widget.
    void UpdateTexture();
    // The picture at a resource path: from the built-in resources in built-in-resource mode,
    // otherwise from the bundle "ScreenEffect" with the extension ".png"; none when missing.
    virtual TexturePtr GetResource(const std::string& path);
    // Whether the record's effect code is one of the effects (others are shown like None).
    static bool IsDefinefEffect(const VNScreenData& data);

    // ---- configuration and state, for the screens that set the layer up and for checks
    // The story camera, looked up by its tag on first use.
    Camera* MainCamera();
    TexturedWidget* GetTexture() const { return m_Texture.Get(); }
    void SetTextureWidget(TexturedWidget* widget) { m_Texture = widget; }
    Animation* GetAnimation() const { return m_Animation.Get(); }
    void SetAnimation(Animation* animation) { m_Animation = animation; }
    void SetUseAnimation(bool use) { m_IsUseAnimation = use; }
    const std::optional<VNScreenData>& GetData() const { return m_Data; }

private:
    void ForgetRecord() override { m_Data.reset(); }
    Task RunEffect(kEFFECT effect, float duration, float value);
    Task UpdateFlicker(float d);
    Task UpdateFlashOut();
    Task UpdateShaking(float d);
    void SetAlpha(float a);
    void SetScale(float s);
    void SetCameraPosition(Vec3 p);

    Ref<Animation> m_Animation;          // plays the flash; may be empty
    bool m_IsUseAnimation = true;        // whether the flash animation may be used
    Ref<TexturedWidget> m_Texture;       // the overlay picture
    Ref<Camera> m_Camera;                // the story camera, found on first use
    std::optional<VNScreenData> m_Data;  // the record of the current effect
    std::string m_MissingImage;          // last picture warned about as missing
};

}  // namespace Quillmoth
