// ads.h: the mediation SDK of the advertisements (banner, interstitial, rewarded video), as the
// game uses it. The phone builds put the SDK behind it; the desktop and the tests use the stand-in
// of platform/local (LocalAds.h). The composition root installs one as Seam<Ads> (platform/Seam.h);
// without one, nothing initialises and every request answers as for an SDK that is not ready.
//
// Answers: an SDK reports from any thread it likes (phones: its own). An implementation only
// records what happened in its AdEventQueue (Post, thread-safe); the frame loop takes the records
// out (Drain) and acts on them, so game code never runs on an SDK thread. Events are delivered in
// the order they were posted.
// Thread rule: the operations on the main thread; AdEventQueue::Post from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/enum.h"

namespace Quillmoth {

// The three kinds of advertisement unit.
QM_ENUM(kAD_FORMAT, Banner = 0, Interstitial = 1, Rewarded = 2)

// What the SDK reports.
QM_ENUM(kAD_EVENT, Initialized = 0, Loaded = 1, LoadFailed = 2, Displayed = 3, DisplayFailed = 4,
        RewardEarned = 5, Hidden = 6, RevenuePaid = 7)

struct AdEvent {
    kAD_EVENT kind = kAD_EVENT::Initialized;
    kAD_FORMAT format = kAD_FORMAT::Banner;  // the unit's kind (not used by Initialized)
    std::string unitId;                      // the unit (empty for Initialized)
    double revenue = 0.0;                    // RevenuePaid: the impression's revenue
    std::string error;                       // LoadFailed, DisplayFailed: the SDK's reason
};

// The privacy choices the SDK receives (after sign-in, and again when the player changes them).
struct AdConsent {
    bool hasUserConsent = false;  // ads may be personalised
    bool doNotSell = true;        // personal data may not be sold (age-restricted users, or refused)
};

// The records of an SDK's answers, between its threads and the frame loop.
class AdEventQueue {
public:
    // Records an answer (any thread).
    void Post(AdEvent event);
    // Takes every recorded answer out, oldest first (main thread).
    std::vector<AdEvent> Drain();

private:
    std::mutex m_Mutex;             // guards m_Events
    std::vector<AdEvent> m_Events;  // recorded, not yet delivered
};

class Ads {
public:
    virtual ~Ads() = default;
    // Starts initialisation with the SDK key; Initialized is reported when it is done (never, for a
    // key the SDK refuses). The key is a secret of the build: implementations never log it.
    virtual void Initialize(const std::string& sdkKey, const AdConsent& consent) = 0;
    virtual bool IsInitialized() const = 0;
    // The player changed the privacy choices.
    virtual void SetConsent(const AdConsent& consent) = 0;
    // Requests an ad of the unit; Loaded or LoadFailed follows (a banner refreshes on its own).
    virtual void Load(kAD_FORMAT format, const std::string& unitId) = 0;
    // An ad of the unit is loaded and not yet shown.
    virtual bool IsReady(kAD_FORMAT format, const std::string& unitId) const = 0;
    // Interstitial or rewarded: shows the loaded ad; Displayed (then RewardEarned for a rewarded
    // video watched far enough, RevenuePaid, Hidden) or DisplayFailed follows. Banner: shows it at
    // the bottom centre of the screen.
    virtual void Show(kAD_FORMAT format, const std::string& unitId) = 0;
    // Banner: takes it off the screen (it stays loaded).
    virtual void HideBanner(const std::string& unitId) = 0;
    // Opens the SDK's mediation debugger (a developer tool).
    virtual void ShowDebugger() = 0;
    // Moves the answers recorded since the last call out, oldest first; called once per frame by
    // the frame loop's owner of the SDK.
    virtual std::vector<AdEvent> TakeEvents() = 0;
};

}  // namespace Quillmoth
