// UIRewardedAd.h: the rewarded-ad button of the shop and the lobby, with its daily limit and its
// cooldown from the player's advertisement record (UserData.AD, written by the server).
//
// Display (UpdateRewardedAd, also when the button starts):
//   - exhausted: SHOP_AD_COUNT has reached the daily maximum (VALUE kVALUE_DAILY_MAX_SHOP_AD): the
//     reward text (bundle text 1034 with {0} = VALUE kVALUE_DAILY_SHOP_AD_REWARD), no alarm node,
//     touches locked;
//   - cooling down: SHOP_AD_EDDT at least a second ahead of the server-corrected now: "mm:ss",
//     counting down once a second in frame time, the alarm node hidden, touches locked; at the end
//     the button is available again;
//   - available: the reward text and the alarm node.
// A touch while available sends the Ad_Shop button event, plays the confirm sound, pauses the music
// and asks AppLovinManager for a video. Its outcome resumes the music, is reported (AdsClick) and,
// for a reward state, is sent to the server (the shop's rewarded-ad request) with UpdateRewardedAd
// as the answer's continuation. Any other touch plays the locked sound.
// The shop's button, after a reward, marks the lobby's buttons for a refresh; the lobby's buttons
// (m_isLobbyAd) refresh on the next update of the shop's button.
//
// Sources: the record, the limits, the clock, the texts and the server request are read through a
// Source (the player's state, the tables, the data manager's clock and texts by default; a test sets
// its own). Without a request installed the reward request is refused with a warning and the button
// stays as it was.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ClassEvent.h"
#include "data/UserData.h"
#include "platform/SObject.h"
#include "platform/label.h"

namespace Quillmoth {

class UIRewardedAd : public SObject {
public:
    struct Source {
        std::function<AdData()> Ad;                  // the player's advertisement record
        std::function<int()> DailyMax;               // shop ads per day
        std::function<int()> RewardAmount;           // the reward shown on the button
        std::function<int64_t()> NowMs;              // the server-corrected now
        std::function<std::string(int)> BundleText;  // a bundle text by code
        // The shop's rewarded-ad request; runs its argument after a successful answer.
        std::function<void(std::function<void()>)> RequestReward;
    };
    // Replaces the sources (a member left empty keeps the default); with none, the defaults.
    static void SetSource(Source source) { s_Source = std::move(source); }
    static void ResetSource() { s_Source = {}; }

    static constexpr int kREWARD_TEXT = 1034;

    const char* ClassName() const override { return "UIRewardedAd"; }
    void BindFields(FieldBinder& b) override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void UpdateRewardedAd();
    void UpdateRemainAdTime();
    void OnTouch();

    void SetLobbyAd(bool lobby) { m_isLobbyAd = lobby; }
    bool IsLobbyAd() const { return m_isLobbyAd; }
    bool IsCheckAdDT() const { return m_IsCheckAdDT; }
    double RemainAdDT() const { return m_RemainAdDT; }
    bool IsAlarmShown() const;
    std::string LabelText() const;
    void SetWidgets(Label* label, Node* alarm) {
        m_LabelOfAds = label;
        m_RootOfAdAlarm = alarm;
    }

    // Raised by the shop's button after a reward: every lobby button refreshes.
    static inline ClassEvent<> OnUpdateLobbyAd;

private:
    AdData Ad() const;
    int DailyMax() const;
    int RewardAmount() const;
    int64_t NowMs() const;
    std::string RewardText() const;
    void SetAlarm(bool shown);
    void SetLabel(const std::string& text);
    void OnOutcome(int state);

    Ref<Label> m_LabelOfAds;         // the reward text or the countdown
    Ref<Node> m_RootOfAdAlarm;       // shown while an ad can be offered
    double m_RemainAdDT = 0;         // seconds of cooldown left
    float m_Tick = 0;                // frame time since the last whole second
    bool m_IsCheckAdDT = false;      // a cooldown is counting
    bool m_isLobbyAd = false;        // the lobby's own button
    bool m_IsUpdateLobbyAd = false;  // the lobby's buttons must be refreshed
    int m_LobbyListener = -1;        // subscription to OnUpdateLobbyAd
    static inline Source s_Source;
};

}  // namespace Quillmoth
