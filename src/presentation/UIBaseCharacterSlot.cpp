/*
 * Puts one story character on screen: it loads the body picture, paints the face into a copy of it
 * on the CPU, sets the eye and mouth frames and runs a fade or zoom. UpdateUI stores the record in
 * m_Data, and the steps after it read their codes from there, so the record must be set first and
 * the body must be ready before the face. Painted bodies go into the texture cache under a
 * composed name, which lets a later step skip the painting. m_IsProgress is true from UpdateUI
 * until the effect ends, by itself, through FinishDirection or through DisposeObject, which also
 * resets the slot for its next character.
 */
#include "presentation/UIBaseCharacterSlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/PoolManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/SpriteManager.h"
#include "presentation/VNEffectTiming.h"
#include "presentation/VNTextureName.h"

namespace Quillmoth {

namespace {

// A face offset in whole pixels; content values far outside any picture are held to a range where
// the pixel arithmetic cannot overflow.
int ToPixel(float v) {
    // This test has to come first: std::clamp hands a NaN straight through, and converting NaN to
    // int is undefined.
    if (!(v == v)) return 0;  // NaN
    // The cast cuts toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

// Rounds instead of cutting, so a byte that went through ReadPixel comes back unchanged even when
// the float lands slightly below it. An input of 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// Expects four bytes in the order red, green, blue, alpha, and scales each from 0..255 to 0..1.
Color ReadPixel(const uint8_t* p) {
    constexpr float k = 1.0f / 255.0f;
    return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

void WritePixel(uint8_t* p, Color c) {
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

// Where face pixel (0, 0) lands in the body, both counted from the bottom-left corner.
struct FaceOrigin {
    int64_t x;  // body column of face column 0
    int64_t y;  // body row (from the bottom) of face row 0 (from the bottom)
};

// With a zero offset the face is centred across the body and its middle sits on the body's top
// edge, so a face further down needs a negative fy. A 200 by 200 face on a 720 by 1000 body starts
// at column 260, row 900; fy = -300 moves it to rows 600 to 799. When the two heights add up to an
// odd number the face goes one row higher: a face 201 high gets ceil(899.5) = 900, plus 1.
FaceOrigin FaceOriginIn(int bw, int bh, int fw, int fh, int fx, int fy) {
    const auto dx = static_cast<int64_t>(std::ceil((bw - fw) / 2.0));
    const auto dy = static_cast<int64_t>(std::ceil(bh - fh / 2.0));
    const int64_t parity = (static_cast<int64_t>(bh) + fh) % 2;
    return {dx + fx, dy + parity + fy};
}

}  // namespace

// The strings are the keys the members are bound by, so they must stay in step with the data that
// uses them. Of the position lists, listOfPosition is searched by the record's POSITION value and
// the other four by the character's CODE.
void UIBaseCharacterSlot::BindFields(FieldBinder& b) {
    b.Field("textureOfBody", m_TextureOfBody);
    b.Field("widgetOfFace", m_WidgetOfFace);
    b.Field("rootOfEyes", m_RootOfEyes);
    b.Field("textureOfEyes", m_TextureOfEyes);
    b.Field("textureOfMouth", m_TextureOfMouth);
    b.Field("rootOfMouth", m_RootOfMouth);
    b.Records("listOfPosition", m_ListOfPosition);
    b.Records("listOfBodyPosition", m_ListOfBodyPosition);
    b.Records("listOfFacePosition", m_ListOfFacePosition);
    b.Records("listOfEyesPosition", m_ListOfEyesPosition);
    b.Records("listOfMouthPosition", m_ListOfMouthPosition);
    b.Field("pivot", m_Pivot, PivotNames());
    b.Field("isEyesDirection", m_IsEyesDirection);
    b.Field("isMouthDirection", m_IsMouthDirection);
}

// ==== life of a slot ===============================================================================

void UIBaseCharacterSlot::UpdateUI(const VNCharacterData& data, int depth) {
    m_Data = data;
    m_IsProgress = true;
    if (Panel* own = GetComponent<Panel>()) {
        own->SetDepth(depth);
        // The face group draws right after the body: same depth, later in the tree.
        if (Panel* face = m_WidgetOfFace.Get(); face && face != own) face->SetDepth(depth);
    }
    // The body comes before the face because UpdateFace paints into whatever picture the body
    // widget holds by then.
    UpdateBody();
    UpdateFace();
    UpdateEyes();
    UpdateMouth();
    UpdateCostume();
    // Showing the slot must precede UpdateEffect, which skips the routine and jumps to the end
    // state when the slot is not active.
    Show();
    UpdatePosition();
    UpdateEffect();
}

// The routine is stopped before the end state is applied, so no later frame of it can overwrite
// that state. On an idle slot the call does nothing.
void UIBaseCharacterSlot::FinishDirection() {
    if (!m_IsProgress) return;
    StopTask(m_Coroutine);
    m_Coroutine.Reset();
    ApplyEndState(m_Data.EFFECT);
    m_IsProgress = false;
}

// Stops the effect, drops the pictures and restores the resting values before the slot is handed
// on. Without a slot pool to go back to, the slot is only hidden.
void UIBaseCharacterSlot::DisposeObject() {
    StopTask(m_Coroutine);
    m_Coroutine.Reset();
    if (TexturedWidget* body = m_TextureOfBody.Get()) {
        body->SetTexture(nullptr);
        body->SetEnabled(false);
    }
    for (auto* frames : {&m_TextureOfEyes, &m_TextureOfMouth}) {
        for (const Ref<TexturedWidget>& w : *frames) {
            if (TexturedWidget* frame = w.Get()) frame->SetTexture(nullptr);
        }
    }
    // A pooled slot comes back for another character: nothing of this one's effect may stay.
    SetFadeAlpha(1.0f);
    SetBodyScale(1.0f);
    // The record is cleared only after the routine has stopped, and the push to the pool comes
    // last, when nothing of the old character is left to reset.
    m_Data = VNCharacterData{};
    m_IsProgress = false;
    if (PoolManager::HasInstance() && PoolManager::Instance()->HasKey<UIBaseCharacterSlot>()) {
        PoolManager::Instance()->Push<UIBaseCharacterSlot>(this);
    } else {
        Hide();
    }
}

// ==== pictures =====================================================================================

std::string UIBaseCharacterSlot::GetFolder(int code) {
    return SpriteManager::CharacterFolder(code);
}

// The number is appended without padding, so code 7 ends in "7", not "07". The picture type has no
// influence here.
std::string UIBaseCharacterSlot::GetImageFileName(kIMAGE_TYPE /*type*/, const std::string& prefix,
                                                  int code) const {
    return prefix + std::to_string(code);
}

std::string UIBaseCharacterSlot::GetBundleName(kIMAGE_TYPE /*type*/, int /*code*/) const {
    return kBUNDLE_NAME;
}

// May return null when nothing loads, and callers check for that. Eyes and mouth pictures keep the
// texture's own drop setting, since CombineTextures never reads them.
TexturePtr UIBaseCharacterSlot::GetResource(kIMAGE_TYPE type, const std::string& path, int code) {
    TexturePtr texture = SpriteManager::Instance()->LoadStoryTexture(GetBundleName(type, code), path);
    // A face is painted into its body on the CPU: both keep their pixels after an upload.
    if (texture && (type == kIMAGE_TYPE::Body || type == kIMAGE_TYPE::Face))
        texture->SetDropAfterUpload(false);
    return texture;
}

// Cache key and texture name of a body with its face painted in: folder, body file, "+", face
// file, "@", offset. An offset of (10.7, -300.2) ends the key in "@10,-300". It uses the same
// ToPixel as the painting, so offsets that paint the same pixels share one key.
std::string UIBaseCharacterSlot::ComposedPath(Vec2 facePos) const {
    return GetFolder(m_Data.CODE) + GetImageFileName(kIMAGE_TYPE::Body, kIMAGE_BODY_NAME, m_Data.BODY) + "+" +
           GetImageFileName(kIMAGE_TYPE::Face, kIMAGE_FACE_NAME, m_Data.FACE) + "@" +
           std::to_string(ToPixel(facePos.x)) + "," + std::to_string(ToPixel(facePos.y));
}

bool UIBaseCharacterSlot::TryGetFacePosition(Vec2& pos) const {
    return VNCharacterPosition::TryGet(m_ListOfFacePosition, m_Data.CODE, pos);
}

void UIBaseCharacterSlot::UpdateBody() {
    TexturedWidget* body = m_TextureOfBody.Get();
    if (!body) return;
    const std::string file = GetImageFileName(kIMAGE_TYPE::Body, kIMAGE_BODY_NAME, m_Data.BODY);
    // A match leaves not only the picture but also alpha, pivot and position as they are, because
    // all of them are set further down.
    if (VNTextureName(body->GetTexture().get()) == file) return;

    // The same body with the same face may still be in the cache from the step before.
    TexturePtr texture;
    Vec2 facePos;
    if (TryGetFacePosition(facePos)) {
        const std::string composed = ComposedPath(facePos);
        TextureCache& cache = Engine::Current()->GetTextures();
        // The composed name belongs to a picture that UpdateFace made and stored, so it is asked
        // for only when the cache already holds it. Otherwise the plain body is loaded and painted
        // afterwards.
        if (cache.IsCached(composed)) texture = cache.Load(composed);
    }
    if (!texture) texture = GetResource(kIMAGE_TYPE::Body, GetFolder(m_Data.CODE) + file, m_Data.CODE);
    // With the widget emptied here, UpdateFace finds no body picture and returns without painting.
    if (!texture) {
        body->SetTexture(nullptr);
        body->SetEnabled(false);
        return;
    }
    body->SetTexture(std::move(texture));
    body->SetEnabled(true);
    body->SetAlpha(1.0f);
    body->MakePixelPerfect();
    body->SetPivot(m_Pivot);
    // The result of TryGet is ignored on purpose of the default: a character without an entry is
    // placed at zero offset.
    Vec2 offset;
    VNCharacterPosition::TryGet(m_ListOfBodyPosition, m_Data.CODE, offset);
    body->GetNode()->SetLocalPosition(offset);
}

// Moves the face group to the character's offset, or to the origin when there is no entry, then
// replaces the body picture by a painted copy. Without an entry nothing is painted and the body
// stays plain.
void UIBaseCharacterSlot::UpdateFace() {
    Vec2 facePos;
    const bool found = TryGetFacePosition(facePos);
    if (Panel* face = m_WidgetOfFace.Get()) face->GetNode()->SetLocalPosition(found ? facePos : Vec2{});
    if (!found) return;
    TexturedWidget* body = m_TextureOfBody.Get();
    if (!body || !body->GetTexture()) return;  // no body: the face has nothing to be painted into
    const std::string composed = ComposedPath(facePos);
    if (body->TextureName() == composed) return;  // taken from the cache with this face in it

    const std::string folder = GetFolder(m_Data.CODE);
    TexturePtr face =
        GetResource(kIMAGE_TYPE::Face,
                    folder + GetImageFileName(kIMAGE_TYPE::Face, kIMAGE_FACE_NAME, m_Data.FACE), m_Data.CODE);
    if (!face) {
        if (m_Data.FACE == 0) UpdateBody();  // keeps the plain body
        return;
    }
    // The reference points into the texture the body widget holds, so it may be used only until
    // SetTexture replaces that texture below.
    const Texture& plain = *body->GetTexture();
    const int fx = ToPixel(facePos.x), fy = ToPixel(facePos.y);
    // A face that sticks out is only reported; CombineTextures clips it and the painting goes on.
    if (!IsFaceInsideBody(plain.Width(), plain.Height(), face->Width(), face->Height(), fx, fy)) {
        Log::Warning("character " + std::to_string(m_Data.CODE) + ": face \"" + face->Name() +
                     "\" at offset (" + std::to_string(fx) + ", " + std::to_string(fy) +
                     ") does not fit inside body \"" + plain.Name() + "\"; the part outside is left out");
    }
    TexturePtr painted = CombineTextures(&plain, face.get(), fx, fy);
    if (!painted) return;
    // The name is what the comparison near the top of this method recognises the picture by. The
    // cache gets its reference before the pointer is moved into the widget. The copy has the plain
    // body's size, so the layout made by UpdateBody still fits.
    painted->SetName(composed);
    Engine::Current()->GetTextures().Put(composed, painted);
    body->SetTexture(std::move(painted));
}

// Shows one numbered frame. With reload false a widget that already has this file name is left
// alone; with reload true the picture is requested each time. A frame that fails to load leaves
// its widget empty and disabled.
void UIBaseCharacterSlot::UpdateFrame(TexturedWidget* widget, kIMAGE_TYPE type, const char* prefix,
                                      int number, bool reload) {
    if (!widget) return;
    const std::string file = GetImageFileName(type, prefix, number);
    if (!reload && VNTextureName(widget->GetTexture().get()) == file) return;
    TexturePtr texture = GetResource(type, GetFolder(m_Data.CODE) + file, m_Data.CODE);
    // Taken before the move below, which leaves the pointer empty.
    const bool loaded = texture != nullptr;
    widget->SetTexture(std::move(texture));
    widget->SetEnabled(loaded);
    if (loaded) widget->MakePixelPerfect();
}

void UIBaseCharacterSlot::UpdateEyes() {
    if (!m_IsEyesDirection || m_TextureOfEyes.empty()) return;
    for (size_t i = 0; i < m_TextureOfEyes.size(); ++i) {
        // Frame files count from 1 while the list counts from 0, so the first widget shows number
        // 1.
        UpdateFrame(m_TextureOfEyes[i].Get(), kIMAGE_TYPE::Eyes, kIMAGE_EYES_NAME, static_cast<int>(i) + 1,
                    false);
    }
    // A character without an entry gets the origin, not the offset of the slot's last character.
    Vec2 offset;
    VNCharacterPosition::TryGet(m_ListOfEyesPosition, m_Data.CODE, offset);
    if (Node* eyes = m_RootOfEyes.Get()) eyes->SetLocalPosition(offset);
}

void UIBaseCharacterSlot::UpdateMouth() {
    // Set before the early return, so the flag follows the record even when this slot has no mouth
    // frames to load. A true MOUTH turns the flag off and leaves the mouth pictures and their
    // position untouched.
    m_IsActiveMouth = !m_Data.MOUTH;
    if (!m_IsMouthDirection || m_Data.MOUTH) return;
    for (size_t i = 0; i < m_TextureOfMouth.size(); ++i) {
        UpdateFrame(m_TextureOfMouth[i].Get(), kIMAGE_TYPE::Mouth, kIMAGE_MOUTH_NAME, static_cast<int>(i) + 1,
                    true);
    }
    Vec2 offset;
    VNCharacterPosition::TryGet(m_ListOfMouthPosition, m_Data.CODE, offset);
    if (Node* mouth = m_RootOfMouth.Get()) mouth->SetLocalPosition(offset);
}

// Unlike the eyes and mouth, a POSITION without an entry keeps the slot where it is instead of
// moving it to the origin.
void UIBaseCharacterSlot::UpdatePosition() {
    Vec2 place;
    if (VNCharacterPosition::TryGet(m_ListOfPosition, static_cast<int>(m_Data.POSITION), place)) {
        GetNode()->SetLocalPosition(place);
    }
}

// ==== painting =====================================================================================

Color UIBaseCharacterSlot::GetCombineColor(Color main, Color append) {
    if (main.a == 0.0f) return append;
    if (append.a == 0.0f) return main;
    const float t = Clamp01(append.a);
    const float alpha = main.a + (append.a - main.a) * t;
    return {main.r + (append.r - main.r) * t, main.g + (append.g - main.g) * t,
            main.b + (append.b - main.b) * t, alpha == 0.0f ? 0.0f : 1.0f};
}

// Face column 0 is never painted, so it may hang one column over the left edge: an x origin of -1
// still counts as inside. The other three edges are tested exactly.
bool UIBaseCharacterSlot::IsFaceInsideBody(int bw, int bh, int fw, int fh, int fx, int fy) {
    const FaceOrigin o = FaceOriginIn(bw, bh, fw, fh, fx, fy);
    return 0 <= o.x + 1 && o.x + fw - 1 < bw && 0 <= o.y && o.y + fh - 1 < bh;
}

// Paints into a new texture and leaves both inputs unchanged. The result is null when there is no
// usable body or a picture has lost its pixels; a missing or empty face gives a plain copy of the
// body.
TexturePtr UIBaseCharacterSlot::CombineTextures(const Texture* body, const Texture* face, int fx, int fy) {
    if (!body || body->Width() <= 0 || body->Height() <= 0) return nullptr;
    if (!body->HasPixels() || (face && !face->HasPixels())) {
        // The face is read here only when the body still has pixels, and then the condition above
        // guarantees that it is not null.
        Log::Warning("character picture \"" + (body->HasPixels() ? face->Name() : body->Name()) +
                     "\" has no pixels left to paint with; the face is not painted");
        return nullptr;
    }
    const int bw = body->Width(), bh = body->Height();
    TexturePtr out = Texture::FromRGBA(bw, bh, body->Pixels().data(), body->Name());
    if (!out) return nullptr;
    out->SetRepeat(false);
    if (!face || face->Width() <= 0 || face->Height() <= 0) return out;
    const int fw = face->Width(), fh = face->Height();
    const FaceOrigin o = FaceOriginIn(bw, bh, fw, fh, fx, fy);

    // The face columns and rows whose target lies inside the body (column 0 is never copied).
    const int64_t iFirst = std::max<int64_t>(1, -o.x);
    // Clipping up front keeps each index in the loops inside both arrays. A face 40 wide on a body
    // 100 wide with fx = 50 starts at column 80, so the last column is min(39, 19) = 19 and
    // columns 1 to 19 land on 81 to 99.
    const int64_t iLast = std::min<int64_t>(fw - 1, bw - 1 - o.x);
    const int64_t jFirst = std::max<int64_t>(0, -o.y);
    const int64_t jLast = std::min<int64_t>(fh - 1, bh - 1 - o.y);
    // A face that lies wholly outside leaves an empty range, and the untouched copy is returned.
    if (iFirst > iLast || jFirst > jLast) return out;

    uint8_t* dst = out->Pixels().data();
    const uint8_t* src = face->Pixels().data();
    for (int64_t j = jFirst; j <= jLast; ++j) {
        // Rows counted from the bottom become rows of the top-first pixel arrays.
        const int64_t bodyRow = bh - 1 - (o.y + j);
        // Both rows are flipped the same way. With a body 1000 high, a y origin of 600 and a face
        // 200 high, j = 0 reads face row 199 and writes body row 399.
        const int64_t faceRow = fh - 1 - j;
        for (int64_t i = iFirst; i <= iLast; ++i) {
            const uint8_t* a = src + (faceRow * fw + i) * 4;
            if (a[3] == 0) continue;  // a transparent face pixel leaves the body as it is
            uint8_t* m = dst + (bodyRow * bw + o.x + i) * 4;
            if (m[3] == 0 || a[3] == 255) {
                // A transparent body pixel takes the face pixel as it is, and so does any body pixel
                // under an opaque face pixel (the mix below gives exactly the face pixel then).
                std::copy(a, a + 4, m);
                continue;
            }
            WritePixel(m, GetCombineColor(ReadPixel(m), ReadPixel(a)));
        }
    }
    out->Apply();
    return out;
}

// ==== effects ======================================================================================

bool UIBaseCharacterSlot::IsDefinefEffect(const VNCharacterData& data) {
    return EnumInfoOf<kEFFECT>().IsDefined(static_cast<int>(data.EFFECT));
}

void UIBaseCharacterSlot::SetFadeAlpha(float alpha) {
    if (TexturedWidget* body = m_TextureOfBody.Get()) body->SetAlpha(alpha);
    if (Panel* face = m_WidgetOfFace.Get()) face->SetAlpha(alpha);
}

void UIBaseCharacterSlot::SetBodyScale(float scale) {
    if (TexturedWidget* body = m_TextureOfBody.Get()) body->GetNode()->SetLocalScale({scale, scale, 1.0f});
}

// Draws the effect at progress p, from 0 at the start to 1 at the end: FadeOut at p = 0.25 gives
// alpha 0.75. Other codes change nothing.
void UIBaseCharacterSlot::ApplyEffect(kEFFECT effect, float p) {
    switch (effect) {
        case kEFFECT::FadeIn:
            SetFadeAlpha(Lerp(0.0f, 1.0f, p));
            break;
        case kEFFECT::FadeOut:
            SetFadeAlpha(Lerp(1.0f, 0.0f, p));
            break;
        case kEFFECT::ZoomIn:
            SetBodyScale(Lerp(1.0f, kZOOM_IN_SCALE, p));
            break;
        case kEFFECT::ZoomOut:
            SetBodyScale(Lerp(kZOOM_IN_SCALE, 1.0f, p));
            break;
        default:
            break;
    }
}

// Sets fixed final values that do not depend on how far the routine got, so it serves a normal
// end, an early finish and a slot that cannot run a routine.
void UIBaseCharacterSlot::ApplyEndState(kEFFECT effect) {
    TexturedWidget* body = m_TextureOfBody.Get();
    switch (effect) {
        case kEFFECT::FadeIn:
            SetFadeAlpha(1.0f);
            break;
        case kEFFECT::FadeOut:
            SetFadeAlpha(0.0f);
            break;
        case kEFFECT::ZoomIn:
        case kEFFECT::ZoomOut:
            if (body) body->SetPivot(Pivot::Top);
            SetBodyScale(effect == kEFFECT::ZoomIn ? kZOOM_IN_SCALE : 1.0f);
            break;
        default:
            break;
    }
}

void UIBaseCharacterSlot::UpdateEffect() {
    const kEFFECT effect = m_Data.EFFECT;
    // Unknown codes are treated like None: the direction is over before UpdateUI returns.
    if (!IsDefinefEffect(m_Data) || effect == kEFFECT::None) {
        m_IsProgress = false;
        return;
    }
    const float duration = VNEffectTiming::ResolveDuration(m_Data.DURATION, false);
    // The fade starts from zero here because UpdateUI has already shown the slot, and the body
    // would otherwise stand at full alpha until the routine first sets it.
    if (effect == kEFFECT::FadeIn) SetFadeAlpha(0.0f);
    if ((effect == kEFFECT::ZoomIn || effect == kEFFECT::ZoomOut) && m_TextureOfBody) {
        m_TextureOfBody->SetPivot(Pivot::Top);
    }
    if (!IsActiveAndEnabled()) {
        // A slot under a hidden parent cannot run a routine: it shows the end at once.
        ApplyEndState(effect);
        m_IsProgress = false;
        return;
    }
    StartTask(m_Coroutine, RunEffect(effect, duration));
}

// The stage callback holds a bare pointer to this slot, so the task must be stopped before the
// slot is reused, as DisposeObject does. The progress flag falls only after the end state is in
// place.
Task UIBaseCharacterSlot::RunEffect(kEFFECT effect, float duration) {
    co_await VNEffectTiming::RunStage(duration, false, [this, effect](float p) { ApplyEffect(effect, p); });
    ApplyEndState(effect);
    m_IsProgress = false;
    m_Coroutine.Reset();
}

}  // namespace Quillmoth
