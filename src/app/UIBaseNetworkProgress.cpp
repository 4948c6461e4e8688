/*
 * Merges independent waits into one visible state. Show, Hide and UpdateState change the count or
 * a flag, then Refresh compares the outcome with the node's active state and acts only on a
 * difference. Source events arrive through listeners held in one slot per source, and Update runs
 * the delay before the spinner. Because Show and Hide are overridden to count requests, the layer
 * itself is shown and hidden through SLayer's versions.
 */
#include "app/UIBaseNetworkProgress.h"

#include "app/GameManager.h"
#include "platform/SDebug.h"
#include "platform/Seam.h"
#include "platform/layout.h"
#include "platform/log.h"

namespace Quillmoth {

void UIBaseNetworkProgress::BindFields(FieldBinder& b) {
    b.Field("root", m_Root);
}

void UIBaseNetworkProgress::Initialization() {
    SLayer::Initialization();
    // Must follow the base call, which turns both flags on.
    IsTopCheckable = false;  // never the top layer, whatever its depth
    IsEscapeEvent = false;
    SubscribeSources();
    Refresh();  // hidden until something waits
}

void UIBaseNetworkProgress::SubscribeSources() {
    // Request is left out because it is counted through Show and Hide, not reported by an event.
    for (kSOURCE source : {kSOURCE::Download, kSOURCE::SignIn, kSOURCE::Offerwall, kSOURCE::Ads})
        SubscribeInstalled(source);
}

void UIBaseNetworkProgress::SubscribeInstalled(kSOURCE source) {
    NetworkProgressSources* sources = Seam<NetworkProgressSources>::Get();
    if (ClassEvent<bool>* event = sources ? sources->Event(source) : nullptr) {
        Subscribe(source, *event);
        return;
    }
    // For a developer wiring a source in; nothing a player or an operator can act on.
    Log::Debug(std::string(ClassName()) + ": no " + std::string(EnumName(source)) +
               " source in this build; its waits do not show the busy indicator");
}

// ==== the sources ================================================================================

void UIBaseNetworkProgress::Show() {
    // A count, not a flag, because requests overlap: two Shows and one Hide leave 1, still busy.
    ++m_RequestCount;
    Refresh();
}

void UIBaseNetworkProgress::Hide() {
    // An unmatched Hide stays at 0. At -1 the next Show would only get back to 0 and its wait
    // would not be shown.
    if (m_RequestCount > 0) --m_RequestCount;
    Refresh();
}

void UIBaseNetworkProgress::UpdateState(kSOURCE source, bool connect) {
    if (source == kSOURCE::Request) {
        connect ? Show() : Hide();
        return;
    }
    const int i = static_cast<int>(source);
    if (i < 0 || i >= kSOURCE_COUNT) return;
    m_Busy[static_cast<size_t>(i)] = connect;
    Refresh();
}

bool UIBaseNetworkProgress::IsBusy() const {
    if (m_RequestCount > 0) return true;
    for (bool b : m_Busy) {
        if (b) return true;
    }
    return false;
}

bool UIBaseNetworkProgress::IsBusy(kSOURCE source) const {
    if (source == kSOURCE::Request) return m_RequestCount > 0;
    const int i = static_cast<int>(source);
    return i >= 0 && i < kSOURCE_COUNT && m_Busy[static_cast<size_t>(i)];
}

void UIBaseNetworkProgress::Subscribe(kSOURCE source, ClassEvent<bool>& event) {
    const int i = static_cast<int>(source);
    if (i < 0 || i >= kSOURCE_COUNT) return;
    Subscription& s = m_Subscriptions[static_cast<size_t>(i)];
    // The old listener goes first: its id is about to be overwritten, and without the id it could
    // not be removed later.
    if (s.event) s.event->Remove(s.id);
    Ref<UIBaseNetworkProgress> self(this);
    s.event = &event;
    s.id = event.Add([self, source](bool connect) {
        if (UIBaseNetworkProgress* p = self.Get()) p->UpdateState(source, connect);
    });
}

void UIBaseNetworkProgress::Unsubscribe(kSOURCE source) {
    const int i = static_cast<int>(source);
    if (i < 0 || i >= kSOURCE_COUNT) return;
    Subscription& s = m_Subscriptions[static_cast<size_t>(i)];
    if (s.event) s.event->Remove(s.id);
    s = {};
    // A source no longer listened to can no longer say it is idle: it stops counting as busy.
    if (source != kSOURCE::Request) UpdateState(source, false);
}

void UIBaseNetworkProgress::UnsubscribeAll() {
    // Clearing each slot makes a second call harmless, as when OnDestroy follows DisposeObject.
    // Unlike Unsubscribe, this leaves the busy flags as they are.
    for (Subscription& s : m_Subscriptions) {
        if (s.event) s.event->Remove(s.id);
        s = {};
    }
}

bool UIBaseNetworkProgress::IsSubscribed(kSOURCE source) const {
    const int i = static_cast<int>(source);
    return i >= 0 && i < kSOURCE_COUNT && m_Subscriptions[static_cast<size_t>(i)].event != nullptr;
}

void UIBaseNetworkProgress::Notify(Enum value) {
    auto notify = ParseMessage<kNOTIFY>(value, "UIBaseNetworkProgress");
    if (!notify) return;
    switch (*notify) {
        case kNOTIFY::ConnectDownloadProgress:
            // Restores the listener only: a flag dropped by the disconnect stays false until the
            // source reports again.
            SubscribeInstalled(kSOURCE::Download);
            break;
        case kNOTIFY::DisconnectDownloadProgress:
            Unsubscribe(kSOURCE::Download);
            break;
    }
}

void UIBaseNetworkProgress::DisposeObject() {
    UnsubscribeAll();
    SLayer::DisposeObject();
}

void UIBaseNetworkProgress::OnDestroy() {
    UnsubscribeAll();
}

// ==== showing ====================================================================================

void UIBaseNetworkProgress::Refresh() {
    const bool busy = IsBusy();
    Node* node = GetNode();
    if (!node) return;
    // The clock restarts only when the node goes from inactive to active. A second request joining
    // 0.1 s into a wait does not reset it, so the spinner still comes just after 0.15 s.
    if (busy && !node->ActiveSelf()) {
        m_ShowTime = 0.0f;
        // The spinner may still be active from the last wait, so it is switched off before the
        // layer appears.
        if (Node* root = m_Root.Get()) root->SetActive(false);
        SLayer::Show();  // covers and blocks the screen at once
    } else if (!busy && node->ActiveSelf()) {
        SLayer::Hide();
    }
}

bool UIBaseNetworkProgress::IsSpinnerShown() const {
    const Node* root = m_Root.Get();
    // Tests the whole hierarchy because hiding the layer leaves the root's own active flag set.
    return root && root->ActiveInHierarchy();
}

void UIBaseNetworkProgress::Update() {
    // Real time: a paused game (time scale 0) still shows that it waits.
    m_ShowTime += Engine::Current()->Time().unscaledDeltaTime;
    Node* root = m_Root.Get();
    if (root && !root->ActiveSelf() && GetScene()) GetScene()->KeepAwake();  // the delay runs in real time
    // Once the root is active this test fails, so the spinner is switched on once per wait.
    if (root && !root->ActiveSelf() && m_ShowTime > kDELAY_TIME) root->SetActive(true);
}

}  // namespace Quillmoth
