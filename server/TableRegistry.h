// TableRegistry.h: the table sets in force, one per server version.
//
// Requests take the set of their "SERVER_VERSION" as a shared pointer and keep it for their whole run;
// an upload puts a new set in after its transaction committed, so a reader sees the old set or the new
// one, never a mixture.
// Thread rule: any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "tables/ServerTables.h"

namespace Quillmoth {

class TableRegistry {
public:
    std::shared_ptr<const ServerTables> Get(int32_t serverVersion) const;
    void Put(std::shared_ptr<const ServerTables> set);
    std::set<int32_t> Versions() const;

private:
    mutable std::mutex m_Mutex;
    std::map<int32_t, std::shared_ptr<const ServerTables>> m_Sets;
};

}  // namespace Quillmoth
