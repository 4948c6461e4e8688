/*
 * Lays out one stored log line and derives the slot's height from the result. UpdateUI fills in
 * the face, name and text, places them by speaker, then fits the speech box to the text and the
 * touch box to the widgets. Each fit measures what earlier steps have placed, so the order
 * matters. Slots are reused from a pool, so both branches set visibility, name, colour and pivot
 * anew. The log reads Height and Top after UpdateUI to stack the slots.
 */
#include "story/UILogSlot.h"

#include <algorithm>

#include "app/GameManager.h"
#include "content/TextManager.h"
#include "platform/TextFormat.h"
#include "platform/layout.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UIBaseScript.h"
#include "story/UIScript.h"

namespace Quillmoth {

namespace {

constexpr float kDEFAULT_SCREEN_WIDTH = 720.0f;  // design width when no layer stack runs

}  // namespace

// Left and right mirror each other about x = 0, and the line's corner lies 60 units inward from
// the frame's position (310 - 250).
UILogSlot::UILogSlot()
    : kLEFT_FACE_POSITION{-310.0f, 0.0f, 0.0f},
      kRIGHT_FACE_POSITION{310.0f, 0.0f, 0.0f},
      kLEFT_SCRIPT_POSITION{-250.0f, 0.0f, 0.0f},
      kRIGHT_SCRIPT_POSITION{250.0f, 0.0f, 0.0f} {}

void UILogSlot::BindFields(FieldBinder& b) {
    b.Field("spriteOfFrame", m_SpriteOfFrame);
    b.Field("spriteOfFace", m_SpriteOfFace);
    b.Field("labelOfName", m_LabelOfName);
    b.Field("labelOfScript", m_LabelOfScript);
    b.Field("spriteOfScriptBox", m_SpriteOfScriptBox);
    b.Field("boxCollider", m_BoxCollider);
    b.Field("monologueTextColor", kMONOLOGUE_TEXT_COLOR);
    b.Field("scriptBoxPadding", m_ScriptBoxPadding);
}

std::string UILogSlot::LineText(int index, const VNScriptData& data) {
    std::string text;
    if (StoryManager::HasInstance()) text = StoryManager::Instance()->GetText(index);
    if (text.empty()) {
        // The record is not in the current episode (any more): the line as it was stored.
        VNScriptData copy = data;
        // LineOf takes a record it may change and returns a reference into it, hence the local
        // copy of the const data.
        text = UIScript::LineOf(copy, TextManager::Instance()->LanguageName());
    }
    // The episode keeps its "{0}" placeholders; the log shows the line as the box showed it.
    if (text.find("{0}") != std::string::npos) text = FormatText(text, {UIScript::UserName()});
    return text;
}

void UILogSlot::SetPivotKeepingPlace(Widget* widget, Pivot pivot) {
    if (!widget || widget->GetPivot() == pivot) return;
    Node* node = widget->GetNode();
    // Both offsets are taken before SetPivot replaces the old pivot.
    const Vec2 before = PivotOffset(widget->GetPivot());
    const Vec2 after = PivotOffset(pivot);
    widget->SetPivot(pivot);
    if (!node) return;
    // The rectangle's lower-left corner is at node - offset * size: keep it there.
    const Vec2 size = widget->Size();
    Vec3 p = node->LocalPosition();
    // Going from top-right to top-left with a width of 300 and the node at x = 250 adds (0 - 1) *
    // 300, so the node lands at -50 and the rectangle still spans -50 to 250.
    p.x += (after.x - before.x) * size.x;
    p.y += (after.y - before.y) * size.y;
    node->SetLocalPosition(p);
}

void UILogSlot::UpdateUI(int index, const VNScriptData& data) {
    Show();
    const int nameCode = data.NAME_CODE;
    Sprite* face = m_SpriteOfFace.Get();
    Label* name = m_LabelOfName.Get();
    Label* line = m_LabelOfScript.Get();

    if (nameCode != 0) {
        if (face) {
            face->SetEnabled(true);
            SpriteManager::Instance()->UpdateFaceChip(face, nameCode);
            // A chip that already fits the cell keeps its width; only a wider one is reduced.
            if (face->Width() > static_cast<float>(kFACE_CHIP_CELL_WIDTH)) {
                SpriteManager::UpdateMaxHorizontalSize(face, kFACE_CHIP_CELL_WIDTH);
            }
        }
        if (name) name->SetText(UIBaseScript::NameText(nameCode));
        if (line) line->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    } else {
        if (face) face->SetEnabled(false);
        if (name) name->SetText("");
        if (line) line->SetColor(kMONOLOGUE_TEXT_COLOR);
    }

    // The text goes in before the placement, because SetPivotKeepingPlace works with the line's
    // size.
    if (line) line->SetText(LineText(index, data));

    Node* frameNode = m_SpriteOfFrame ? m_SpriteOfFrame->GetNode() : nullptr;
    Node* lineNode = line ? line->GetNode() : nullptr;
    // The side is a separate choice from the face and name above: code 1 has both, yet shares the
    // right-hand placement with code 0.
    if (nameCode >= 2) {
        if (frameNode) frameNode->SetLocalPosition(kLEFT_FACE_POSITION);
        if (line) line->SetPivot(Pivot::TopLeft);
        if (lineNode) lineNode->SetLocalPosition(kLEFT_SCRIPT_POSITION);
    } else {
        // A reused slot arrives here with a top-left pivot, so top-right is set first to make the
        // position below mean the right edge.
        if (line) line->SetPivot(Pivot::TopRight);
        if (frameNode) frameNode->SetLocalPosition(kRIGHT_FACE_POSITION);
        if (lineNode) lineNode->SetLocalPosition(kRIGHT_SCRIPT_POSITION);
        SetPivotKeepingPlace(line, Pivot::TopLeft);
    }

    // The sprite is chosen before the fit, so the fitted size is the last one written.
    SpriteManager::Instance()->UpdateScriptLog(m_SpriteOfScriptBox.Get(), nameCode);
    FitScriptBox();
    // Switched before FitBoxCollider, so the bounds are gathered with the frame in its final
    // state.
    if (frameNode) frameNode->SetActive(nameCode != 0);
    FitBoxCollider();
}

void UILogSlot::FitScriptBox() {
    Sprite* box = m_SpriteOfScriptBox.Get();
    Label* line = m_LabelOfScript.Get();
    if (!box || !line || !box->GetNode() || !line->GetNode()) return;
    // Brings the layout up to date with the new text before the rectangle is read.
    line->UpdateLayout();
    // The box is centred on the line's rectangle, with the padding on every side.
    const Rect r = line->LocalRect();
    const Vec3 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f, 0.0f};
    Node* boxNode = box->GetNode();
    const Node* boxParent = boxNode->Parent();
    // The line and the box may have different parents, so the centre goes from the line's space to
    // world space and then into the space of the box's parent.
    const Mat4 toParent = boxParent
                              ? boxParent->WorldMatrix().InverseAffine() * line->GetNode()->WorldMatrix()
                              : line->GetNode()->WorldMatrix();
    Vec3 p = toParent.TransformPoint(centre);
    p.z = boxNode->LocalPosition().z;
    box->SetPivot(Pivot::Center);
    boxNode->SetLocalPosition(p);
    // With the default padding of 16 and 12, a line of 300 by 40 gets a box of 332 by 64.
    box->SetSize({r.w + 2.0f * m_ScriptBoxPadding.x, r.h + 2.0f * m_ScriptBoxPadding.y});
}

void UILogSlot::FitBoxCollider() {
    TouchArea* area = m_BoxCollider.Get();
    Node* node = GetNode();
    if (!area || !node) return;
    bool any = false;
    Rect bounds;
    AddWidgetBounds(node, area->GetNode()->WorldMatrix().InverseAffine(), any, bounds, true);
    const float width =
        GameManager::HasInstance() ? GameManager::Instance()->GameScreenSize.x : kDEFAULT_SCREEN_WIDTH;
    // The extra height is split evenly above and below. Bounds from -70 to 20 give a height of 100
    // and a centre of -25, so the touch box spans -75 to 25. Without any bounds the height is
    // kSPACE_HEIGHT alone.
    const float height = (any ? bounds.h : 0.0f) + kSPACE_HEIGHT;
    area->SetCenter({0.0f, any ? bounds.y + bounds.h * 0.5f : 0.0f});
    area->SetSize({width, height});
}

float UILogSlot::Height() const {
    const TouchArea* area = m_BoxCollider.Get();
    return area ? area->Size().y : 0.0f;
}

float UILogSlot::Top() const {
    const TouchArea* area = m_BoxCollider.Get();
    if (!area) return 0.0f;
    // The touch box is on the slot's own node in the template; on a child it is offset by it.
    float offset = 0.0f;
    if (area->GetNode() != GetNode() && area->GetNode()) offset = area->GetNode()->LocalPosition().y;
    // For a centre of -25 and a height of 100 this gives 25. The log subtracts it, so a slot due
    // at 200 down sits at y = -225 and its top edge meets -200.
    return offset + area->Center().y + area->Size().y * 0.5f;
}

void UILogSlot::DisposeObject() {
    if (TouchArea* area = m_BoxCollider.Get()) area->SetSize({0.0f, 0.0f});
}

}  // namespace Quillmoth
