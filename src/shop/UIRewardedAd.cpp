/*
 * Runs a button that offers a rewarded video, limited by a daily count and a cooldown.
 * UpdateRewardedAd derives the display from the player's record, Update then counts the cooldown
 * down in frame time, and OnTouch starts a video when neither limit applies. The outcome comes
 * back through OnOutcome, which requests the reward and refreshes the button once that is
 * answered. Shop and lobby buttons share one static event, through which a rewarded shop button
 * refreshes the lobby's.
 */
#include "shop/UIRewardedAd.h"

#include <cstdio>

#include "content/TextManager.h"
#include "data/DataConstants.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "platform/Seam.h"
#include "platform/TextFormat.h"
#include "platform/layout.h"
#include "platform/log.h"
#include "presentation/SoundManager.h"
#include "shop/AdAnalytics.h"
#include "shop/AppLovinManager.h"

namespace Quillmoth {

void UIRewardedAd::BindFields(FieldBinder& b) {
    b.Field("labelOfAds", m_LabelOfAds);
    b.Field("rootOfAdAlarm", m_RootOfAdAlarm);
    b.Field("isLobbyAd", m_isLobbyAd);
}

void UIRewardedAd::Start() {
    // The listener and the callbacks below hold a Ref and test it, because the button may be gone
    // when they run.
    Ref<UIRewardedAd> self(this);
    m_LobbyListener = OnUpdateLobbyAd.Add([self] {
        if (UIRewardedAd* b = self.Get(); b && b->m_isLobbyAd) b->UpdateRewardedAd();
    });
    UpdateRewardedAd();
}

void UIRewardedAd::OnDestroy() {
    if (m_LobbyListener >= 0) OnUpdateLobbyAd.Remove(m_LobbyListener);
    m_LobbyListener = -1;
}

AdData UIRewardedAd::Ad() const {
    if (s_Source.Ad) return s_Source.Ad();
    if (DataManager* d = DataManager::Instance()) {
        if (const UserData* u = d->GetUserData()) return u->AD;
    }
    return {};
}

int UIRewardedAd::DailyMax() const {
    if (s_Source.DailyMax) return s_Source.DailyMax();
    return TableManager::Instance()->GetValue(DataConstants::kVALUE_DAILY_MAX_SHOP_AD);
}

int UIRewardedAd::RewardAmount() const {
    if (s_Source.RewardAmount) return s_Source.RewardAmount();
    return TableManager::Instance()->GetValue(DataConstants::kVALUE_DAILY_SHOP_AD_REWARD);
}

int64_t UIRewardedAd::NowMs() const {
    if (s_Source.NowMs) return s_Source.NowMs();
    DataManager* d = DataManager::Instance();
    return d ? d->GetCurrentTime() : 0;
}

std::string UIRewardedAd::RewardText() const {
    const std::string pattern = s_Source.BundleText ? s_Source.BundleText(kREWARD_TEXT)
                                                    : TextManager::Instance()->GetBundleText(kREWARD_TEXT);
    return FormatText(pattern, {std::to_string(RewardAmount())});
}

void UIRewardedAd::SetAlarm(bool shown) {
    if (Node* n = m_RootOfAdAlarm.Get()) n->SetActive(shown);
}

bool UIRewardedAd::IsAlarmShown() const {
    Node* n = m_RootOfAdAlarm.Get();
    return n && n->ActiveSelf();
}

void UIRewardedAd::SetLabel(const std::string& text) {
    if (Label* l = m_LabelOfAds.Get()) l->SetText(text);
}

std::string UIRewardedAd::LabelText() const {
    Label* l = m_LabelOfAds.Get();
    return l ? l->Text() : std::string();
}

void UIRewardedAd::UpdateRewardedAd() {
    // The flag is cleared before raising, so one reward causes one refresh. Only lobby buttons
    // react to the event and they skip this branch, so the raise does not recurse.
    if (!m_isLobbyAd && m_IsUpdateLobbyAd) {
        m_IsUpdateLobbyAd = false;
        OnUpdateLobbyAd.Raise();
    }
    const AdData ad = Ad();
    m_Tick = 0;
    if (ad.SHOP_AD_COUNT >= DailyMax()) {
        m_IsCheckAdDT = false;
        m_RemainAdDT = 0;
        SetLabel(RewardText());
        SetAlarm(false);
        return;
    }
    if (ad.SHOP_AD_EDDT != 0) {
        // Milliseconds are cut to whole seconds: 125400 left gives 125, shown as 02:05. With 999
        // left the result is 0 and no cooldown starts. Each call measures against the clock again,
        // which corrects drift in the frame-time countdown.
        const int64_t left = ad.SHOP_AD_EDDT - NowMs();
        m_RemainAdDT = static_cast<double>(left / 1000);
        m_IsCheckAdDT = left >= 1000;
    } else {
        m_IsCheckAdDT = false;
        SetAlarm(true);
    }
    UpdateRemainAdTime();
}

void UIRewardedAd::UpdateRemainAdTime() {
    // Zero still counts as cooling, so 00:00 stays up for one second and the button opens when the
    // value reaches -1.
    if (m_RemainAdDT < 0 || !m_IsCheckAdDT) {
        SetAlarm(true);
        m_IsCheckAdDT = false;
        SetLabel(RewardText());
        return;
    }
    // Minutes do not roll over into hours: 3700 seconds reads 61:40.
    const int total = static_cast<int>(m_RemainAdDT);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", total / 60, total % 60);
    SetLabel(text);
    SetAlarm(false);
}

void UIRewardedAd::Update() {
    if (!m_IsCheckAdDT) return;
    Engine* engine = Engine::Current();
    m_Tick += engine ? engine->Time().deltaTime : 0.0f;
    // A long frame is caught up second by second: 2.5 takes off two seconds and keeps 0.5. The
    // flag is tested again because UpdateRemainAdTime clears it when the cooldown ends.
    while (m_IsCheckAdDT && m_Tick >= 1.0f) {
        m_Tick -= 1.0f;
        m_RemainAdDT -= 1;
        UpdateRemainAdTime();
    }
}

void UIRewardedAd::OnTouch() {
    SoundManager* sound = SoundManager::Instance();
    const bool cooling = m_IsCheckAdDT && m_RemainAdDT >= 0;
    if (cooling || Ad().SHOP_AD_COUNT >= DailyMax()) {
        if (sound) sound->PlayEffect(kSFX::LOCKED);
        return;
    }
    if (auto* a = Seam<AdAnalytics>::Get()) a->Button("Ad_Shop");
    if (sound) {
        sound->PlayEffect(kSFX::CONFIRM);
        // The music must pause before the request, since ShowRewardedVideo may answer at once and
        // OnOutcome resumes it.
        sound->PauseBGM();
    }
    Ref<UIRewardedAd> self(this);
    AppLovinManager::Instance()->ShowRewardedVideo([self](AppLovinManager::kSTATE state) {
        if (UIRewardedAd* b = self.Get()) b->OnOutcome(static_cast<int>(state));
    });
}

void UIRewardedAd::OnOutcome(int value) {
    const auto state = static_cast<AppLovinManager::kSTATE>(value);
    if (SoundManager* sound = SoundManager::Instance()) sound->ResumeBGM();
    if (auto* a = Seam<AdAnalytics>::Get()) a->AdsClick(std::string(EnumName(state)));
    if (AppLovinManager::IsNotRewardState(state)) return;
    // Set before the request, so that the UpdateRewardedAd run by its answer finds the flag and
    // refreshes the lobby's buttons.
    if (!m_isLobbyAd) m_IsUpdateLobbyAd = true;
    if (!s_Source.RequestReward) {
        Log::Warning("UIRewardedAd: this build has no request for the shop's advertisement reward");
        return;
    }
    Ref<UIRewardedAd> self(this);
    s_Source.RequestReward([self] {
        if (UIRewardedAd* b = self.Get()) b->UpdateRewardedAd();
    });
}

}  // namespace Quillmoth
