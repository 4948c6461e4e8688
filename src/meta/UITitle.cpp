/*
 * Drives the title screen from a touch to the local story and back. A touch loads the story data
 * once, then StartLocalStory either opens the name popup or enters the story and hides the title.
 * The popup's callback runs StartLocalStory again, and the OnLeaveStory listener shows the title
 * once the story is left.
 */
#include "meta/UITitle.h"

#include "app/Constants.h"
#include "app/GameManager.h"
#include "data/DataManager.h"
#include "platform/button.h"
#include "platform/layout.h"
#include "presentation/SoundManager.h"
#include "story/StoryManager.h"
#include "story/UIInputName.h"
#include "story/UIStoryOption.h"

namespace Quillmoth {

void UITitle::BindFields(FieldBinder& b) {
    b.Field("startButton", m_StartButton);
}

void UITitle::Initialization() {
    SLayer::Initialization();
    if (Button* b = m_StartButton.Get()) {
        Ref<UITitle> self(this);
        b->AddOnClick([self] {
            if (UITitle* t = self.Get()) t->OnTouchStart();
        });
    }
    // A negative id means no listener is registered, so a second Initialization does not add
    // another one.
    if (m_LeaveListener < 0) {
        Ref<UITitle> self(this);
        m_LeaveListener = StoryManager::OnLeaveStory.Add([self] {
            if (UITitle* t = self.Get()) t->Show();
        });
    }
}

void UITitle::DisposeObject() {
    if (m_LeaveListener >= 0) StoryManager::OnLeaveStory.Remove(m_LeaveListener);
    m_LeaveListener = -1;
    SLayer::DisposeObject();
}

void UITitle::Notify(Enum value) {
    auto v = ParseMessage<kNOTIFY>(value, "UITitle");
    if (!v) return;
    switch (*v) {
        case kNOTIFY::CheckValidClient:
            ++m_ValidationRequests;
            Show();
            SoundManager::Instance()->CheckPlayBGM(SoundManager::kBGM::INTRO);
            break;
    }
}

void UITitle::OnTouchStart() {
    StoryManager* sm = StoryManager::Instance();
    // A touch is ignored while a story plays or the option popup is open, so it cannot start the
    // story twice.
    if (sm->IsPlay() || GameManager::Instance()->HasKey<UIStoryOption>()) return;
    SoundManager::Instance()->PlayEffect(SoundManager::kSFX::JOIN);
    sm->Notify(StoryManager::kNOTIFY::UseResourcesFolder);
    if (!m_StoryLoaded) {
        sm->LoadDefaultResources();
        sm->UpdateVibrate();
        m_StoryLoaded = true;
    }
    StartLocalStory();
}

void UITitle::StartLocalStory() {
    // Lines call the player by name: a first play asks for it, and the prologue starts when the
    // name popup closes.
    if (DataManager::Instance()->PrologueName.empty()) {
        if (GameManager::Instance()->HasKey<UIInputName>()) return;
        Ref<UITitle> self(this);
        GameManager::Instance()->Push<UIInputName>(Constants::kPREFAB_UI_POPUP_INPUT_NAME, [self] {
            // If the name is still empty when this runs, nothing more happens and the next touch
            // asks again.
            if (UITitle* t = self.Get(); t && !DataManager::Instance()->PrologueName.empty())
                t->StartLocalStory();
        });
        return;
    }
    // The title stays visible unless the story was really entered.
    if (StoryManager::Instance()->EnterLocalStory()) Hide();
}

}  // namespace Quillmoth
