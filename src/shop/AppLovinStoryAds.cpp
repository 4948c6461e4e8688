/*
 * Places ads around the reading of an episode: the banner is requested on entry and withdrawn on
 * leaving, when the way on is either handed to an interstitial or run at once.
 */
#include "shop/AppLovinStoryAds.h"

#include "data/DataConstants.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "shop/AppLovinManager.h"

namespace Quillmoth {

void AppLovinStoryAds::OnEnterEpisode() {
    // Without the manager (not created yet) nothing is initialised, so there is no banner.
    if (AppLovinManager::HasInstance()) AppLovinManager::Instance()->ShowBanner();
}

bool AppLovinStoryAds::IsInterstitialDue(const Leave& leave, bool clearedStartEpisode) {
    if (leave.isReplay) return false;
    if (leave.type == DirectionData::kTYPE::Ending || leave.type == DirectionData::kTYPE::Hidden)
        return false;
    return clearedStartEpisode;
}

void AppLovinStoryAds::OnLeaveEpisode(const Leave& leave, std::function<void()> then) {
    AppLovinManager* m = AppLovinManager::HasInstance() ? AppLovinManager::Instance() : nullptr;
    if (m) m->HideBanner();
    bool cleared = false;
    if (m_HasClearedStartEpisode) {
        cleared = m_HasClearedStartEpisode();
    } else if (DataManager::HasInstance()) {
        // An index of 0 means no start episode, so no interstitial is due; without a DataManager,
        // cleared stays false as well.
        const int start = TableManager::Instance()->GetValue(DataConstants::kVALUE_START_AD_IS_EPISODE_INDEX);
        cleared = start != 0 && DataManager::Instance()->IsClearStoryAll(start);
    }
    // The manager is tested first because it takes over the continuation. The return keeps the
    // moved-from function from being used below.
    if (m && IsInterstitialDue(leave, cleared)) {
        m->ShowInterstitial(std::move(then));
        return;
    }
    if (then) then();
}

}  // namespace Quillmoth
