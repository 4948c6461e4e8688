/*
 * Keeps one event pointer per source in a fixed table; Set ignores a source value outside 0 to 4,
 * and Event answers it with null.
 */
#include "app/NetworkProgressSources.h"

namespace Quillmoth {

void NetworkProgressSources::Set(kNETWORK_SOURCE source, ClassEvent<bool>* event) {
    const int i = static_cast<int>(source);
    if (i >= 0 && i < kCOUNT) m_Events[static_cast<size_t>(i)] = event;
}

ClassEvent<bool>* NetworkProgressSources::Event(kNETWORK_SOURCE source) const {
    const int i = static_cast<int>(source);
    return i >= 0 && i < kCOUNT ? m_Events[static_cast<size_t>(i)] : nullptr;
}

}  // namespace Quillmoth
