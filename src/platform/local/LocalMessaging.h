// LocalMessaging.h: the desktop's push messaging (platform/messaging.h): the subscribed topics and
// every call, recorded in order (for tests and tools). The desktop receives no messages.
// Thread rule: main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/messaging.h"

namespace Quillmoth {

class LocalMessaging : public Messaging {
public:
    void Subscribe(const std::string& topic) override;
    void Unsubscribe(const std::string& topic) override;
    void SetHandlers(bool installed) override { m_HandlersInstalled = installed; }

    const std::set<std::string>& Topics() const { return m_Topics; }
    // "+topic" and "-topic", in the order asked.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    bool HandlersInstalled() const { return m_HandlersInstalled; }

private:
    std::set<std::string> m_Topics;
    std::vector<std::string> m_Calls;
    bool m_HandlersInstalled = false;
};

}  // namespace Quillmoth
