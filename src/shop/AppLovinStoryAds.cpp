#include "shop/AppLovinStoryAds.h"

#include "shop/AppLovinManager.h"

namespace Quillmoth {

void AppLovinStoryAds::OnEnterEpisode() {
    if (AppLovinManager* m = AppLovinManager::Instance()) m->ShowBanner();
}

bool AppLovinStoryAds::IsInterstitialDue(const Leave& leave, bool clearedStartEpisode) {
    if (leave.isReplay) return false;
    if (leave.type == DirectionData::kTYPE::Ending || leave.type == DirectionData::kTYPE::Hidden) return false;
    return clearedStartEpisode;
}

void AppLovinStoryAds::OnLeaveEpisode(const Leave& leave, std::function<void()> then) {
    AppLovinManager* m = AppLovinManager::Instance();
    if (m) m->HideBanner();
    const bool cleared = m_HasClearedStartEpisode && m_HasClearedStartEpisode();
    if (m && IsInterstitialDue(leave, cleared)) {
        m->ShowInterstitial(std::move(then));
        return;
    }
    if (then) then();
}

}  // namespace Quillmoth
