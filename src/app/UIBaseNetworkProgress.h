// UIBaseNetworkProgress.h: the busy indicator: it covers the screen and swallows touches while any
// request waits, and shows its spinner once a wait has lasted longer than kDELAY_TIME.
//
// Several sources make the player wait, each on its own rhythm: the request layer around each
// callable-function request (through GameManager's Show and Hide of UINetworkProgress), the download
// queue (busy once per packet, idle once when the queue is empty), the cloud sign-in's provider
// steps, and, in UINetworkProgress, the offerwall and the advertisements (whose loads may fail in the
// background at any time). The indicator keeps one busy flag per source and a count for the request
// layer, and is visible while any of them is busy: no source can hide it while another still waits,
// and a source that repeats "busy" or "idle" changes nothing.
//   - Show() / Hide() (the request layer): one request begins / ends (the count never goes below 0).
//   - UpdateState(source, connect): a source's connection event; every source subscribed in
//     Initialization calls it with its own kSOURCE.
// Becoming visible restarts the spinner's clock and hides the spinner; every frame while visible the
// clock grows by the real frame time and the spinner shows once it exceeds kDELAY_TIME, so waits
// shorter than that block input but never flash the spinner. While the indicator is visible the back
// key is ignored (GameManager). It is never the top layer and takes no back key itself.
//
// Sources are the class-wide connection events (ClassEvent<bool>) that the installed table of
// NetworkProgressSources names (NetworkProgressSources.h); a source it does not name is not listened
// to, with a message. Notify DisconnectDownloadProgress unsubscribes the download queue (and drops
// its flag), ConnectDownloadProgress subscribes it again. DisposeObject (and destruction)
// unsubscribe everything.
// Thread rule: main thread only.
#pragma once

#include <array>

#include "app/ClassEvent.h"
#include "app/NetworkProgressSources.h"
#include "app/SLayer.h"

namespace Quillmoth {

class UIBaseNetworkProgress : public SLayer {
public:
    QM_NESTED_ENUM(kNOTIFY, ConnectDownloadProgress = 0, DisconnectDownloadProgress = 1)
    // Who makes the player wait.
    using kSOURCE = kNETWORK_SOURCE;
    static constexpr int kSOURCE_COUNT = NetworkProgressSources::kCOUNT;

    UIBaseNetworkProgress() : kDELAY_TIME(0.15f) {}
    const char* ClassName() const override { return "UIBaseNetworkProgress"; }
    void BindFields(FieldBinder& b) override;

    void Initialization() override;
    // The request layer: one request begins.
    void Show() override;
    // The request layer: one request ended.
    void Hide() override;
    void Notify(Enum value) override;
    void DisposeObject() override;

    // A source became busy (connect) or idle.
    void UpdateState(kSOURCE source, bool connect);
    // Subscribes UpdateState(source, ...) to a source's connection event (replacing an earlier
    // subscription of that source). The event must outlive the subscription or be unsubscribed first.
    void Subscribe(kSOURCE source, ClassEvent<bool>& event);
    // Ends the subscription of a source and drops its busy flag.
    void Unsubscribe(kSOURCE source);
    void UnsubscribeAll();

    bool IsBusy() const;
    bool IsBusy(kSOURCE source) const;
    int RequestCount() const { return m_RequestCount; }
    bool IsSpinnerShown() const;
    bool IsSubscribed(kSOURCE source) const;

    const float kDELAY_TIME;  // seconds a wait lasts before the spinner shows

protected:
    void Update() override;
    void OnDestroy() override;
    // Subscribes every source the installed NetworkProgressSources names.
    void SubscribeSources();
    // Subscribes `source` to its event when the installed NetworkProgressSources names one; says so
    // in a message (not a warning) when not.
    void SubscribeInstalled(kSOURCE source);

private:
    struct Subscription {
        ClassEvent<bool>* event = nullptr;  // the source's event; none when not subscribed
        int id = 0;                         // the listener's id in it
    };
    // Shows or hides the layer to match the flags and the count.
    void Refresh();

    Ref<Node> m_Root;                          // the spinner (dim and wheel)
    float m_ShowTime = 0.0f;                   // real seconds since the indicator became visible
    int m_RequestCount = 0;                    // requests of the request layer under way
    std::array<bool, kSOURCE_COUNT> m_Busy{};  // busy flag per source (Request unused: the count)
    std::array<Subscription, kSOURCE_COUNT> m_Subscriptions{};  // per source
};

}  // namespace Quillmoth
