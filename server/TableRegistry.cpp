/*
 * Keeps a map of shared pointers under one mutex; the lock covers only map access, and a replaced
 * set lives on until its last holder lets go.
 */
#include "TableRegistry.h"

namespace Quillmoth {

std::shared_ptr<const ServerTables> TableRegistry::Get(int32_t serverVersion) const {
    std::lock_guard lock(m_Mutex);
    const auto it = m_Sets.find(serverVersion);
    return it == m_Sets.end() ? nullptr : it->second;
}

void TableRegistry::Put(std::shared_ptr<const ServerTables> set) {
    if (!set) return;
    std::lock_guard lock(m_Mutex);
    // std::move is only a cast here: the pointer is emptied by the assignment itself, after
    // ServerVersion() has been read.
    m_Sets[set->ServerVersion()] = std::move(set);
}

std::set<int32_t> TableRegistry::Versions() const {
    std::lock_guard lock(m_Mutex);
    std::set<int32_t> out;
    for (const auto& [version, set] : m_Sets)
        out.insert(version);
    return out;
}

}  // namespace Quillmoth
