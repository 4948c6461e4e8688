// ServerDataCache.h: the answer of "onGetServerData", serialised once per change of its records.
//
// Clients ask for the server record in a tight loop whenever anything fails, so the answer is built
// from a text prepared when a platform record or the notices change: only the server time "DT" is
// written per request. The shape stays exactly {"DT", "PLATFORM": {"AOS", "IOS"}, "NOTICE"}.
// Thread rule: Result from any thread; Rebuild from any thread (readers see the old or the new text).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/record.h"

namespace Quillmoth {

class ServerDataCache {
public:
    ServerDataCache();
    // Rebuilds from the platform records by name ("AOS", "IOS") and the notices by language.
    void Rebuild(const Json& platforms, const Json& notices);
    // The whole HTTP body {"result": "<answer text>"} with the server time `nowMs`.
    std::string ResultBody(int64_t nowMs) const;
    // The answer value itself (for tests and tools).
    Json Answer(int64_t nowMs) const;

private:
    mutable std::mutex m_Mutex;
    std::shared_ptr<const std::string> m_Tail;   // escaped text after "DT": ,\"PLATFORM\":...}
    std::shared_ptr<const std::string> m_Plain;  // the unescaped tail
};

}  // namespace Quillmoth
