/*
 * Updates the subscribed topics and lists the calls in order, "+" marking a subscribe and "-" an
 * unsubscribe.
 */
#include "platform/local/LocalMessaging.h"

namespace Quillmoth {

void LocalMessaging::Subscribe(const std::string& topic) {
    m_Topics.insert(topic);
    m_Calls.push_back("+" + topic);
}

void LocalMessaging::Unsubscribe(const std::string& topic) {
    m_Topics.erase(topic);
    m_Calls.push_back("-" + topic);
}

}  // namespace Quillmoth
