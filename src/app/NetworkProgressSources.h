// NetworkProgressSources.h: where the busy indicator (UIBaseNetworkProgress.h) finds the sources of
// the player's waits other than the request layer: the download queue, the cloud sign-in, the
// offerwall and the advertisements belong to layers above the application frame, so the
// composition root fills a table of their connection events and installs it as
// Seam<NetworkProgressSources> (platform/Seam.h). Without it, or for a source the table does not
// have, the indicator listens to that source not at all.
// Thread rule: main thread only.
#pragma once

#include <array>

#include "app/ClassEvent.h"
#include "platform/enum.h"

namespace Quillmoth {

// Who makes the player wait.
QM_ENUM(kNETWORK_SOURCE, Request = 0, Download = 1, SignIn = 2, Offerwall = 3, Ads = 4)

class NetworkProgressSources {
public:
    static constexpr int kCOUNT = 5;

    // Names the class-wide connection event of a source (raised with true when it becomes busy,
    // false when idle); the event must outlive every subscription to it. None forgets the source.
    void Set(kNETWORK_SOURCE source, ClassEvent<bool>* event);
    // The event of a source; none when this build has no such source.
    ClassEvent<bool>* Event(kNETWORK_SOURCE source) const;

private:
    std::array<ClassEvent<bool>*, kCOUNT> m_Events{};  // by kNETWORK_SOURCE
};

}  // namespace Quillmoth
