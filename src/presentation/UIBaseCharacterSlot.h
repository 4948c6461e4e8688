// UIBaseCharacterSlot.h: one character on screen, built from layered pictures of that character.
//
// A slot shows one VNCharacterData record: a body picture with the face picture painted into it on
// the CPU (CombineTextures), a group of eye frames and a group of mouth frames drawn over the face,
// placed at one of four named places, optionally fading or zooming in or out. The story's character
// layer takes slots from a pool for every step; the attendance, room and special-choice screens use
// the same slot to show one character.
//
// Node layout the slot expects (the slot template provides it; every part is optional):
//   root      the slot (this component first, so the pool keeps it), an optional Panel whose depth
//             the slot sets from UpdateUI's depth
//   Body      TexturedWidget m_TextureOfBody, pivot m_Pivot (top centre): the painted picture
//   Body/Face Panel m_WidgetOfFace at the face offset: the group alpha fades eyes and mouth together
//             with the body; it sits under the body so a zoom keeps eyes and mouth on the face
//   .../Eyes, .../Mouth  groups of frame widgets (m_TextureOfEyes, m_TextureOfMouth)
//
// Pictures: "Textures/Character/Char_{CODE}/" + "body_"/"face_"/"eyes_"/"mouth_" + number, loaded
// through SpriteManager: from the built-in resources when the story's resource mode is ResourcesFolder,
// else from the bundle "Character" (".png"). Both go through the engine's texture cache, so a
// picture used on every step is decoded once. A painted body is kept in the same cache under a name made of
// the body, the face and the offset: the next step that shows the same character with the same face takes it
// from there instead of painting again, and the cache drops it once nothing shows it.
//
// Pixel rows: the painting rule counts rows upward from the bottom row of a picture (row 0 is the
// bottom); Texture pixels are stored top row first. CombineTextures converts between the two and
// clips every write to the body, so a face placed partly (or wholly) outside the body never writes
// outside the body's pixels.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/VNStoryData.h"
#include "platform/SObject.h"
#include "platform/sprite.h"
#include "platform/task.h"
#include "presentation/VNCharacterPosition.h"

namespace Quillmoth {

class UIBaseCharacterSlot : public SObject {
public:
    QM_NESTED_ENUM(kIMAGE_TYPE, Body = 0, Face = 1, Eyes = 2, Mouth = 3)

    static constexpr const char* kBUNDLE_NAME = "Character";  // bundle of character pictures
    static constexpr const char* kBUNDLE_PATH = "Textures/Character/Char_{0}/";  // folder; {0} is CODE
    static constexpr const char* kIMAGE_BODY_NAME = "body_";
    static constexpr const char* kIMAGE_FACE_NAME = "face_";
    static constexpr const char* kIMAGE_EYES_NAME = "eyes_";
    static constexpr const char* kIMAGE_MOUTH_NAME = "mouth_";
    static constexpr float kDURATION = 1.0f;       // seconds an effect lasts when its record says 0
    static constexpr float kZOOM_IN_SCALE = 1.5f;  // body scale of a zoomed-in character

    const char* ClassName() const override { return "UIBaseCharacterSlot"; }
    void BindFields(FieldBinder& b) override;

    // Stops the effect, drops every picture, puts the animated properties back to rest (alpha 1,
    // scale 1), forgets the record and goes back to the slot pool (hidden when there is none).
    void DisposeObject() override;
    // Shows a record: body, face, eyes, mouth, costume, shown, place, effect, in this order. `depth`
    // becomes the draw depth of the slot's own panel, when it has one.
    virtual void UpdateUI(const VNCharacterData& data, int depth);
    // A place for variants that dress the character; nothing here.
    virtual void UpdateCostume() {}
    // Ends the running effect at once in its end state.
    virtual void FinishDirection();
    // The face offset of the record's character; false (pos untouched) when it has none.
    virtual bool TryGetFacePosition(Vec2& pos) const;
    virtual void UpdateBody();
    virtual void UpdateFace();
    virtual void UpdateEyes();
    virtual void UpdateMouth();
    virtual void UpdatePosition();
    virtual void UpdateEffect();
    // prefix + number ("body_3").
    virtual std::string GetImageFileName(kIMAGE_TYPE type, const std::string& prefix, int code) const;
    virtual std::string GetBundleName(kIMAGE_TYPE type, int code) const;
    // The picture at `path` (folder + file name), from the source the story's resource mode names
    // (SpriteManager::LoadStoryTexture); none, with a warning naming the picture, when it is missing.
    virtual TexturePtr GetResource(kIMAGE_TYPE type, const std::string& path, int code);

    bool IsProgress() const { return m_IsProgress; }
    const VNCharacterData& Data() const { return m_Data; }
    bool IsActiveMouth() const { return m_IsActiveMouth; }
    static bool IsDefinefEffect(const VNCharacterData& data);
    // The folder of a character's pictures ("Textures/Character/Char_2/").
    static std::string GetFolder(int code);

    // A new texture: a copy of `body` with `face` painted in (see the top of this file for the row
    // convention). Face column i (from 1; column 0 is not copied) and row j (from the bottom) go to
    // body pixel (dx + fx + i, dy + parity + fy + j), rows from the bottom, where
    // dx = ceil((bw - fw) / 2), dy = ceil(bh - fh / 2) and parity = (bh + fh) mod 2. Writes that
    // fall outside the body are dropped. None when there is no body; a plain copy without a face.
    static TexturePtr CombineTextures(const Texture* body, const Texture* face, int facePosX, int facePosY);
    // The pixel blend: `append` where `main` is transparent, `main` where `append` is transparent,
    // else the colours mixed by append's alpha, opaque.
    static Color GetCombineColor(Color main, Color append);
    // Whether the face rectangle lies wholly inside the body once the offsets are applied.
    static bool IsFaceInsideBody(int bodyWidth, int bodyHeight, int faceWidth, int faceHeight, int facePosX,
                                 int facePosY);

    // Parts, for the screens that use the slot (and for tests).
    TexturedWidget* TextureOfBody() const { return m_TextureOfBody.Get(); }
    Panel* WidgetOfFace() const { return m_WidgetOfFace.Get(); }
    Node* RootOfEyes() const { return m_RootOfEyes.Get(); }
    Node* RootOfMouth() const { return m_RootOfMouth.Get(); }
    const std::vector<Ref<TexturedWidget>>& TextureOfEyes() const { return m_TextureOfEyes; }
    const std::vector<Ref<TexturedWidget>>& TextureOfMouth() const { return m_TextureOfMouth; }

protected:
    using kEFFECT = VNCharacterData::kEFFECT;

    // The effect routine: one linear stage of `duration` seconds, then the end state.
    Task RunEffect(kEFFECT effect, float duration);
    // What the effect shows at progress p (0 to 1).
    void ApplyEffect(kEFFECT effect, float p);
    void ApplyEndState(kEFFECT effect);
    // Alpha of the body and of the face group together.
    void SetFadeAlpha(float alpha);
    void SetBodyScale(float scale);
    // Gives a frame widget the picture prefix + number; `reload` loads it even when the widget
    // shows a picture of that name already. A missing picture leaves the widget empty, not drawn.
    void UpdateFrame(TexturedWidget* widget, kIMAGE_TYPE type, const char* prefix, int number, bool reload);
    // The cache name of the current body with the current face painted in at `facePos`.
    std::string ComposedPath(Vec2 facePos) const;

    Ref<TexturedWidget> m_TextureOfBody;                    // body picture with the face painted in
    Ref<Panel> m_WidgetOfFace;                              // group of the eye and mouth groups
    Ref<Node> m_RootOfEyes;                                 // eye group
    std::vector<Ref<TexturedWidget>> m_TextureOfEyes;       // eye frames 1..n
    std::vector<Ref<TexturedWidget>> m_TextureOfMouth;      // mouth frames 1..n
    Ref<Node> m_RootOfMouth;                                // mouth group
    std::vector<VNCharacterPosition> m_ListOfPosition;      // slot position by place (kPOSITION)
    std::vector<VNCharacterPosition> m_ListOfBodyPosition;  // body offset by character
    std::vector<VNCharacterPosition> m_ListOfFacePosition;  // face offset by character; also the paint offset
    std::vector<VNCharacterPosition> m_ListOfEyesPosition;  // eye group offset by character
    std::vector<VNCharacterPosition> m_ListOfMouthPosition;  // mouth group offset by character
    Pivot m_Pivot = Pivot::Top;                              // body pivot: top centre
    bool m_IsEyesDirection = true;                           // eye frames are loaded
    bool m_IsMouthDirection = true;                          // mouth frames may be loaded
    VNCharacterData m_Data;                                  // current record
    bool m_IsProgress = false;                               // the slot's effect runs
    bool m_IsActiveMouth = false;                            // not MOUTH: the mouth may move
    TaskHandle m_Coroutine;                                  // the slot's effect routine
};

}  // namespace Quillmoth
