// StoryAds.h: what the story asks of the advertisements: the banner while an episode is read, and
// the interstitial that may come between leaving an episode and the screen after it. The
// advertisements sit above the story, so the shop implements this (shop/AppLovinStoryAds.h) and the
// composition root installs it as Seam<StoryAds> (platform/Seam.h). Without one, no banner shows and
// leaving goes on at once.
// Thread rule: main thread only.
#pragma once

#include <functional>

#include "data/DirectionData.h"

namespace Quillmoth {

class StoryAds {
public:
    // How an episode was left.
    struct Leave {
        DirectionData::kTYPE type = DirectionData::kTYPE::Main;  // the episode's direction type
        bool isReplay = false;                                   // a replay of a cleared episode
        bool giveUp = false;                                     // given up from the option bar
    };
    virtual ~StoryAds() = default;
    // An episode began.
    virtual void OnEnterEpisode() = 0;
    // An episode was left; `then` (the way on) runs exactly once, after any advertisement.
    virtual void OnLeaveEpisode(const Leave& leave, std::function<void()> then) = 0;
};

}  // namespace Quillmoth
