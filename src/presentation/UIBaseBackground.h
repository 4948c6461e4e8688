// UIBaseBackground.h: the background layer: the full-screen picture behind a story step and the
// background effect its record asks for.
//
// The script player hands every step's BG record to UpdateUI first; the end callback releases the
// rest of the step. The effects (fades, a flicker, a camera tilt, zooms, rotations, a reset and
// horizontal "look" pans) follow the frame-stepped timing of VNEffectTiming.h. Each effect loads
// the record's picture at a fixed point (UpdateTexture), except FadeOut, which fades the picture
// already shown. Loading lays the picture out again on every call (pixel size, the stretch and
// inference lists, alpha, colour and transform reset), but reads the picture only when its name
// changed. FinishDirection puts what the running effect animates into its end state at once.
// A picture that does not load leaves the widget empty and not drawn; the effect still runs its
// full time and the callback still comes.
// The end of a direction, by itself or early, forgets the record and clears the directing flag
// before the end callback runs: the callback may start the next step on this layer at once.
// The layer attaches the particle object that belongs to the picture shown (VNBackgroundParticles).
// The camera effects move the story camera (the Camera on the node tagged "MainCamera"): its
// orthographic size and its view position, never the camera node.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "platform/sprite.h"
#include "platform/task.h"
#include "platform/widget.h"
#include "presentation/UIBaseVNLayer.h"
#include "presentation/VNBackgroundParticles.h"

namespace Quillmoth {

class UIBaseBackground : public UIBaseVNLayer {
public:
    using kEFFECT = VNBackgroundData::kEFFECT;

    static constexpr int kLIMITED = -1;                             // DURATION of an endless effect
    static constexpr int kLIMITED_TIME = -1000000000;               // seconds an endless effect starts at
    static constexpr const char* kCAMERA_TAG = "MainCamera";        // tag of the story camera's node
    static constexpr const char* kBUNDLE_NAME = "BG";               // bundle of background pictures
    static constexpr const char* kBUNDLE_PATH = "Textures/BG/{0}";  // picture path; {0} is IMAGE_NAME
    static constexpr float kDURATION = 1.0f;                        // seconds when DURATION is 0
    static constexpr float kZOOM_DELAY = 1.0f;                      // seconds of pause after a zoom step
    static constexpr float kEXTREME_ZOOM_IN = 5.0f;                 // default scale of ExtremeZoomIn
    static constexpr float kFLICKER_DELAY = 0.05f;                  // seconds between two flicker toggles
    static constexpr float kLIMITED_ROTATE_TIME = 1.0f;             // seconds per turn of an endless rotation
    static constexpr float kLOOK_CENTER_MOVE_SPEED = 0.45f;  // share of d/4 for a move to or from the centre
    static constexpr float kLOOK_WAIT_TIME = 0.3f;           // share of d for each pause of LookAround
    static constexpr float kLOOK_LEFT_RIGHT_MOVE_SPEED = 0.7f;  // share of d/4 for the side-to-side move
    static constexpr float kLOOK_SCREEN_WIDTH = 720.0f;   // design width a look effect must keep covered
    static constexpr int kIMAGE_MIN_WIDTH = 720;          // units a stretched picture is at least wide
    static constexpr int kIMAGE_MIN_HEIGHT = 1560;        // units a stretched picture is at least high
    static constexpr int kINFERENCE_IMAGE_HEIGHT = 1560;  // units high of an inference picture
    static constexpr float kZOOM_SCALE = 2.0f;            // default scale of ZoomIn and ZoomOut
    static constexpr float kZOOM_IN_3STEP_FINISH = 3.0f;  // ZoomIn3Step's early-finish scale (VALUE 0)
    static constexpr float kHALF_TURN_STEP = 0.03f;       // progress per frame of a frame-counted half turn

    const char* ClassName() const override { return "UIBaseBackground"; }
    // "texture": the picture widget; "particles": [{"IMAGE_NAME", "PREFAB"}]; "stretchTextures" and
    // "inferenceTextures": lists of image names.
    void BindFields(FieldBinder& b) override;

    // The layer initialisation, then the story camera is looked up.
    void Initialization() override;
    // How far LookLeft and LookRight move a picture of this width to either side: a quarter of it.
    // So a picture covers the screen through a look only when it is at least twice the screen's
    // width (kLOOK_SCREEN_WIDTH on the design screen).
    static constexpr float LookOffsetFor(float pictureWidth) { return pictureWidth / 4.0f; }
    // Starts the direction of one step. An empty IMAGE_NAME keeps the picture and ends at once
    // (the directing flag is left as it is); None and unknown effect codes show the picture and end
    // at once; every other effect ends when its routine does, or early by FinishDirection.
    virtual void UpdateUI(VNBackgroundData& data, std::function<void()> endCallback);
    // Ends the running direction at once in the effect's end state; nothing when idle.
    void FinishDirection() override;
    // Hides the layer and removes the picture.
    void Hide() override;
    // Stops the routine, removes the picture, gives back the particle object, destroys the fade copy.
    void DisposeObject() override;
    // Gives the attached particle object back to its pool.
    void DisposeParticle();
    // Removes the fade copy's picture and destroys it at once, if there is one.
    void DisposeDummyTexture();
    // Loads the record's picture when its name changed and lays it out (see the top of this file),
    // then attaches its particle object. With a callback it also ends the direction (record
    // forgotten, flag cleared) and calls the callback.
    void UpdateTexture(std::function<void()> callback = nullptr);
    // Attaches the particle object of the picture shown, or gives back the one that no longer fits.
    void UpdateParticle();
    // The picture at a resource path: from the built-in resources in built-in-resource mode,
    // otherwise from the bundle "BG" with the extension ".png"; none when it does not exist.
    virtual TexturePtr GetResource(const std::string& path);
    // Whether the record's effect code is one of the effects (others are shown like None).
    static bool IsDefineEffect(const VNBackgroundData& data);

    // ---- configuration and state, for the screens that set the layer up and for checks
    TexturedWidget* GetTexture() const { return m_Texture.Get(); }
    void SetTextureWidget(TexturedWidget* widget) { m_Texture = widget; }
    TexturedWidget* GetDummyTexture() const { return m_DummyTexture.Get(); }
    Camera* MainCamera();
    SObject* GetEnableParticle() const { return m_EnableParticle.Active(); }
    void SetParticles(std::vector<VNBackgroundParticleData> list) { m_Particles = std::move(list); }
    void SetListOfStretchTexture(std::vector<std::string> names) {
        m_ListOfStretchTexture = std::move(names);
    }
    void SetListOfInferenceTexture(std::vector<std::string> names) {
        m_ListOfInferenceTexture = std::move(names);
    }
    const std::optional<VNBackgroundData>& GetData() const { return m_Data; }

protected:
    // ---- effect routines (nested tasks of the direction; `d` is the resolved duration)
    Task UpdateFadeOut(float d);
    Task UpdateFadeIn(float d);
    Task UpdateFadeInOut(float d);
    Task UpdateFadeOutIn(float d);
    Task UpdateFlicker(float d);
    Task UpdateTilt(float d);
    Task UpdateZoom(float d, float from, float to);
    Task UpdateZoomIn3Step(float d);
    Task UpdateZoomOut3Step(float d);
    Task UpdateHorizontalRotate(float d);
    Task UpdateVerticalRotate(float duration);
    Task UpdateReset(float duration);
    Task UpdateLookAround(float d);
    // The moves of the look effects, from and to the centre (0), the left (+W/4) and the right
    // (-W/4) position, W being the picture's width; they end without touching the directing flag.
    Task UpdateCenterToLeftMove(float duration) { return MoveX(0.0f, LookOffset(), duration); }
    Task UpdateLeftToRightMove(float duration) { return MoveX(LookOffset(), -LookOffset(), duration); }
    Task UpdateRightToCenterMove(float duration) { return MoveX(-LookOffset(), 0.0f, duration); }
    Task UpdateCenterToRightMove(float duration) { return MoveX(0.0f, -LookOffset(), duration); }
    Task UpdateRightToLeftMove(float duration) { return MoveX(-LookOffset(), LookOffset(), duration); }
    Task UpdateLeftToCenterMove(float duration) { return MoveX(LookOffset(), 0.0f, duration); }

private:
    void ForgetRecord() override { m_Data.reset(); }
    Task RunEffect(kEFFECT effect, float duration, float value);
    Task MoveX(float from, float to, float duration);
    // Default material, pixel size, alpha 1, white, position, scale and rotation back to rest.
    void ResetPicture();
    // Copies the picture shown into a textured widget just below it (the cross-fade of FadeIn).
    void MakeDummyTexture();
    void SetScale(float s);
    // A quarter of the picture widget's width: how far the look effects move it.
    float LookOffset() const;
    // The record's VALUE, or `fallback` when it is 0.
    float ValueOr(float fallback) const;
    // The design screen's height (the tilt moves the camera by a quarter of it).
    static float ScreenHeight();
    static bool Contains(const std::vector<std::string>& list, const std::string& name);

    Ref<TexturedWidget> m_Texture;                      // the background picture
    std::vector<VNBackgroundParticleData> m_Particles;  // particle templates by image name
    VNBackgroundParticles m_EnableParticle;             // the particle object attached now, if any
    std::optional<VNBackgroundData> m_Data;             // the record of the current direction
    Ref<TexturedWidget> m_DummyTexture;                 // copy of the previous picture during FadeIn
    Ref<Camera> m_Camera;                               // the story camera
    std::vector<std::string> m_ListOfStretchTexture;    // names stretched to at least 720 by 1560
    std::vector<std::string> m_ListOfInferenceTexture;  // names shown 1560 high, aspect kept
    std::string m_MissingImage;                         // last picture warned about as missing
};

}  // namespace Quillmoth
