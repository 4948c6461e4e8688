/*
 * Runs the story's option bar: it wires the buttons, decides at set-up which of them show, packs
 * the right-hand group and hands each tap to the story, game or popup manager. Awake connects the
 * taps, and Initialization settles visibility before it measures positions. The bar keeps no
 * automatic-play state of its own. The mark is read back from StoryManager at set-up, after a tap
 * here and when a RefreshAuto message arrives.
 */
#include "story/UIStoryOption.h"

#include "app/Constants.h"
#include "app/GameManager.h"
#include "app/OverlaySupport.h"
#include "app/PopupManager.h"
#include "platform/button.h"
#include "platform/layout.h"
#include "platform/widget.h"
#include "story/StoryManager.h"
#include "story/UILog.h"

namespace Quillmoth {

void UIStoryOption::BindFields(FieldBinder& b) {
    b.Field("rootOfEscapeButton", m_RootOfEscapeButton);
    b.Field("rootOfSkip", m_RootOfSkip);
    b.Field("rootOfAutoMark", m_RootOfAutoMark);
    b.Field("buttonOfAuto", m_ButtonOfAuto);
    b.Field("buttonOfSkip", m_ButtonOfSkip);
    b.Field("buttonOfLog", m_ButtonOfLog);
    b.Field("buttonOfEscape", m_ButtonOfEscape);
    b.Field("rightEdge", m_RightEdge);
    b.Field("buttonGap", m_ButtonGap);
}

void UIStoryOption::Awake() {
    Ref<UIStoryOption> self(this);
    // The click handler holds a Ref and looks the bar up again at each tap, so a tap that finds no
    // bar does nothing. A button that is not bound is skipped.
    auto wire = [&self](const Ref<Button>& button, void (UIStoryOption::*touch)()) {
        if (Button* b = button.Get()) {
            b->AddOnClick([self, touch] {
                if (UIStoryOption* bar = self.Get()) (bar->*touch)();
            });
        }
    };
    wire(m_ButtonOfAuto, &UIStoryOption::OnTouchAuto);
    wire(m_ButtonOfSkip, &UIStoryOption::OnTouchSkip);
    wire(m_ButtonOfLog, &UIStoryOption::OnTouchLog);
    wire(m_ButtonOfEscape, &UIStoryOption::OnEscapeEvent);
}

void UIStoryOption::Initialization() {
    SLayer::Initialization();
    RefreshAuto();
    const bool canLeave = !StoryManager::IsResourcesMode();
    if (Node* n = m_RootOfEscapeButton.Get()) n->SetActive(canLeave);
    if (Node* n = m_RootOfSkip.Get()) n->SetActive(canLeave && FinishedRoundCount() > 0);
    // Must come after the SetActive calls, because the layout leaves out inactive buttons.
    LayoutBar();
}

void UIStoryOption::LayoutBar() {
    // The right edge still free, moving left. With the defaults 348 and 7, a log button 60 wide is
    // centred at 318 and leaves 281; a skip button 40 wide is then centred at 261. If skip is
    // hidden, automatic play starts from 281 instead.
    float right = m_RightEdge;
    for (const Ref<Button>* button : {&m_ButtonOfLog, &m_ButtonOfSkip, &m_ButtonOfAuto}) {
        Button* b = button->Get();
        Node* node = b ? b->GetNode() : nullptr;
        if (!node || !node->ActiveSelf()) continue;
        const Widget* w = node->GetComponent<Widget>();
        // Without a Widget the width counts as 0: the button is centred on the edge and still uses
        // up one gap.
        const float width = w ? w->Width() : 0.0f;
        Vec3 at = node->LocalPosition();
        at.x = right - width * 0.5f;
        node->SetLocalPosition(at);
        right -= width + m_ButtonGap;
    }
}

void UIStoryOption::Notify(Enum value) {
    const auto message = ParseMessage<kNOTIFY>(value, "UIStoryOption");
    if (!message) return;
    switch (*message) {
        case kNOTIFY::RefreshAuto:
            RefreshAuto();
            break;
    }
}

void UIStoryOption::RefreshAuto() {
    Node* mark = m_RootOfAutoMark.Get();
    if (!mark) return;
    mark->SetActive(StoryManager::Instance()->Auto() != kAUTO::None);
}

void UIStoryOption::OnTouchAuto() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    StoryManager* story = StoryManager::Instance();
    // Fast2x also goes to None here, and this button never selects it.
    story->SetAuto(story->Auto() == kAUTO::None ? kAUTO::Fast : kAUTO::None);
    RefreshAuto();
}

void UIStoryOption::OnTouchSkip() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    StoryManager::Instance()->Skip();
}

void UIStoryOption::OnTouchLog() {
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CONFIRM);
    GameManager::Instance()->Push<UILog>(Constants::kPREFAB_UI_STORY_LOG);
}

void UIStoryOption::OnEscapeEvent() {
    // Hiding the leave button does not stop the back key, so the mode is checked here too.
    if (StoryManager::IsResourcesMode()) return;
    OverlaySupport::PlaySound(OverlaySupport::kSFX::CANCEL);
    // Leaving is giving up: the story manager sends no clear for it.
    PopupManager::Instance()->ShowYesNo(
        kTEXT_LEAVE_EPISODE, true,
        [] {
            // The answer comes some time after the question, so the manager is looked for again.
            if (StoryManager::HasInstance()) {
                StoryManager::Instance()->FinishEpisode(VNStoryData::kESCAPE::None, true);
            }
        },
        nullptr);
}

}  // namespace Quillmoth
