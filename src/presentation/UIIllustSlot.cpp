/*
 * Keeps the tap area of a story picture matched to what is drawn. UpdateUI lets the base slot
 * apply the record first, then FitBoxCollider reads the resulting picture or video; taps go to the
 * StoryHost seam and are dropped when none is installed.
 */
#include "presentation/UIIllustSlot.h"

#include "platform/Seam.h"
#include "platform/layout.h"
#include "presentation/StoryHost.h"

namespace Quillmoth {

void UIIllustSlot::BindFields(FieldBinder& b) {
    UIBaseIllustSlot::BindFields(b);
    b.Field("boxCollider", m_BoxCollider);
}

void UIIllustSlot::Awake() {
    UIBaseIllustSlot::Awake();
    // A touch area bound by the layout wins over the node's own.
    if (!m_BoxCollider) m_BoxCollider = GetComponent<TouchArea>();
}

void UIIllustSlot::UpdateUI(const VNIllustData& data) {
    UIBaseIllustSlot::UpdateUI(data);
    FitBoxCollider();
}

void UIIllustSlot::FitBoxCollider() {
    TouchArea* area = m_BoxCollider.Get();
    if (!area) return;
    if (IsVideo()) {
        Node* video = RootOfVideo();
        const TexturedWidget* surface = video ? video->GetComponent<TexturedWidget>() : nullptr;
        const bool shown = video && video->ActiveSelf() && surface;
        area->SetEnabled(shown);
        if (shown) {
            const Rect r = surface->LocalRect();
            const Vec3 at = video->LocalPosition();
            area->SetSize({r.w, r.h});
            // LocalRect is relative to the video node, so its position is added: at.x 10, r.x 0
            // and width 200 give centre 110.
            area->SetCenter({at.x + r.x + r.w / 2.0f, at.y + r.y + r.h / 2.0f});
        }
        return;
    }
    const TexturedWidget* picture = Picture();
    const bool drawn = picture && picture->Enabled() && picture->GetTexture();
    area->SetEnabled(drawn);
    if (drawn) area->FitToWidget();
}

void UIIllustSlot::OnTouch() {
    if (StoryHost* host = Seam<StoryHost>::Get()) host->OnIllustTouched();
}

}  // namespace Quillmoth
