// AppLovinStoryAds.h: the advertisements of the story (story/StoryAds.h) with AppLovinManager: the
// banner shows while an episode is read and hides when it is left; leaving an episode shows an
// interstitial (the way on runs when it closes) when IsInterstitialDue holds.
//
// IsInterstitialDue: not a replay, the episode's direction type is neither Ending nor Hidden, and the
// player has cleared the episode from which interstitials start (the VALUE entry
// kVALUE_START_AD_IS_EPISODE_INDEX, cleared in any round). That last answer comes from the player's
// state, or from the question installed with SetHasClearedStartEpisode.
// Ads removed: never an interstitial (AppLovinManager closes at once).
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "story/StoryAds.h"

namespace Quillmoth {

class AppLovinStoryAds : public StoryAds {
public:
    void OnEnterEpisode() override;
    void OnLeaveEpisode(const Leave& leave, std::function<void()> then) override;

    static bool IsInterstitialDue(const Leave& leave, bool clearedStartEpisode);
    void SetHasClearedStartEpisode(std::function<bool()> question) {
        m_HasClearedStartEpisode = std::move(question);
    }

private:
    std::function<bool()> m_HasClearedStartEpisode;  // the player cleared the first episode with ads
};

}  // namespace Quillmoth
