// LocalAds.h: the desktop stand-in for the mediation SDK of the advertisements (platform/ads.h).
//
// It behaves as the SDK does, on simulated time: Initialize accepts a key of the SDK's form (86
// letters, digits, "_" and "-"; anything else leaves it uninitialised, with a warning) and reports
// Initialized; a load is answered after the setting's LOAD_SECONDS; showing an interstitial or a
// rewarded video puts a full-screen layer over the game (LocalAdScreen.h) and reports, in the SDK's
// order, Displayed and RevenuePaid, then for a rewarded video watched to its end RewardEarned, and
// Hidden when the ad is closed (by the close button, or by the simulated player, see
// LocalAdsSetting.h). A banner is a strip at the bottom of the screen while shown. Each unit kind
// follows its script (fill, no fill, failure to display, closed before the reward, never answers),
// from the settings or set from code.
//
// Time and threads: the simulation advances to the frame's real time whenever the frame loop takes
// the answers (TakeEvents), and an answer is never delivered in the frame of its request, so every
// answer reaches the game on the frame loop, a frame or more later, exactly once.
// Thread rule: main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ads.h"
#include "platform/local/LocalAdScreen.h"
#include "platform/local/LocalAdsSetting.h"

namespace Quillmoth {

class LocalAds : public Ads {
public:
    // Reads its settings (LocalAdsSetting::Load) when the SDK is initialised, so that the resources
    // of the engine running then are read.
    LocalAds() = default;
    // With settings given from code.
    explicit LocalAds(LocalAdsSetting setting) : m_Setting(setting), m_SettingGiven(true) {}
    ~LocalAds() override;

    void Initialize(const std::string& sdkKey, const AdConsent& consent) override;
    bool IsInitialized() const override { return m_Initialized; }
    void SetConsent(const AdConsent& consent) override { m_Consent = consent; }
    void Load(kAD_FORMAT format, const std::string& unitId) override;
    bool IsReady(kAD_FORMAT format, const std::string& unitId) const override;
    void Show(kAD_FORMAT format, const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    void ShowDebugger() override;
    std::vector<AdEvent> TakeEvents() override;

    // ---- for tests and the desktop
    void SetScript(kAD_FORMAT format, kLOCAL_AD_SCRIPT script) { MutableSetting().ScriptOf(format) = script; }
    const LocalAdsSetting& Setting() const { return m_Setting; }
    LocalAdsSetting& MutableSetting() {
        m_SettingGiven = true;
        return m_Setting;
    }
    const AdConsent& Consent() const { return m_Consent; }
    // The kind of the full-screen ad on screen, if any.
    std::optional<kAD_FORMAT> Showing() const;
    bool IsBannerShown() const { return m_BannerShown; }
    // The close button of the ad on screen (what a tap on it does); false when it is not shown.
    bool Close();
    LocalAdScreen* Screen() const { return m_Screen.get(); }
    // Advances the simulation to `now` (real seconds); TakeEvents does it with the frame's time.
    void Advance(double now, int64_t frame);

private:
    struct Unit {
        std::string id;            // the unit being loaded or loaded
        bool loading = false;      // a load waits for its answer
        bool ready = false;        // loaded, not yet shown
        double answerAt = 0;       // when the load is answered
        int64_t requestFrame = 0;  // the frame of the request
    };
    struct Play {
        kAD_FORMAT format = kAD_FORMAT::Interstitial;
        std::string id;
        double start = 0;             // when it was displayed
        int64_t requestFrame = 0;     // the frame of the show request
        bool displayed = false;       // Displayed was reported
        bool failed = false;          // showing fails (DisplayFailed to report)
        bool rewarded = false;        // RewardEarned was reported
        bool closeRequested = false;  // closed by the button
    };
    void Post(kAD_EVENT kind, kAD_FORMAT format, const std::string& id, std::string error = {});
    void Finish();
    Unit& UnitOf(kAD_FORMAT format) { return m_Units[static_cast<size_t>(format)]; }
    const Unit& UnitOf(kAD_FORMAT format) const { return m_Units[static_cast<size_t>(format)]; }
    double Now() const;
    int64_t Frame() const;

    LocalAdsSetting m_Setting;
    bool m_SettingGiven = false;  // set from code: the settings file is not read
    AdConsent m_Consent;
    AdEventQueue m_Queue;                                    // answers due, for the frame loop
    std::vector<std::pair<int64_t, AdEvent>> m_Pending;      // answers with the frame they were made in
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);  // read by the close button's callback
    bool m_Initialized = false;                              // Initialized was reported
    bool m_Initializing = false;                             // Initialize accepted the key
    int64_t m_InitFrame = 0;                                 // the frame of Initialize
    std::array<Unit, 3> m_Units;                             // by kAD_FORMAT
    std::optional<Play> m_Play;                              // the full-screen ad on screen or about to be
    std::unique_ptr<LocalAdScreen> m_Screen;                 // its layer
    std::unique_ptr<LocalAdScreen> m_Banner;                 // the banner strip, once loaded
    bool m_BannerShown = false;                              // the banner is on screen
};

}  // namespace Quillmoth
