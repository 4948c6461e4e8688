// messaging.h: push messaging: topic subscriptions and the token and message handlers.
//
// Phones put the cloud SDK's messaging behind it; the desktop and the tests record the calls
// (platform/local/LocalMessaging.h). The composition root installs one as Seam<Messaging>
// (platform/Seam.h); without one, nothing is subscribed.
// Thread rule: main thread only.
#pragma once

#include <string>

namespace Quillmoth {

class Messaging {
public:
    virtual ~Messaging() = default;
    virtual void Subscribe(const std::string& topic) = 0;
    virtual void Unsubscribe(const std::string& topic) = 0;
    // Adds (true) or removes (false) the handlers of new tokens and arriving messages.
    virtual void SetHandlers(bool installed) = 0;
};

}  // namespace Quillmoth
