/*
 * Hands events from the posting threads to the draining one; Drain swaps the list out, so the lock
 * is held only briefly.
 */
#include "platform/ads.h"

namespace Quillmoth {

void AdEventQueue::Post(AdEvent event) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(std::move(event));
}

std::vector<AdEvent> AdEventQueue::Drain() {
    std::vector<AdEvent> out;
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.swap(m_Events);
    return out;
}

}  // namespace Quillmoth
