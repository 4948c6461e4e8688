// BundlePacket.h: a cached bundle request of the download queue: one bundle, by name, address and
// 128-bit hash, answered from the device's bundle cache when it holds that name and hash, otherwise
// downloaded and stored there.
//
// Two kinds: a download packet fetches the bundle into the cache and keeps nothing in memory
// (auto-release on), a load packet reads it from the cache (or the network) and hands the bundle's
// assets over (auto-release off). A downloaded bundle is trusted only when its bytes hash to the
// packet's hash: otherwise it is discarded (never stored, never read) and the result reports the
// mismatch. A cached file is hashed again before it is read (BundleCache::Open), so a damaged file
// is removed and fetched again in the same request. Results come exactly once. A download completes
// (the queue starts the next transfer) as soon as its bytes are verified, before they are written to
// the cache, so writing overlaps the next transfer; its result follows once it is stored.
// Thread rule: main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/BasedPacket.h"
#include "platform/BundleArchive.h"
#include "platform/BundleCache.h"
#include "platform/Hash128.h"
#include "platform/enum.h"
#include "platform/task.h"

namespace Quillmoth {

class BundlePacket : public BasedPacket {
public:
    QM_NESTED_ENUM(kTYPE, Download = 0, Load = 1)
    // `bundle` is set only for a load packet that succeeded.
    using ResultCallback = std::function<void(const std::string& error, const std::string& name,
                                              std::optional<BundleArchive::Assets> bundle)>;

    static constexpr int64_t kTIMEOUT_MS = 600000;  // a whole bundle on a slow line
    static constexpr size_t kMAX_BYTES = size_t(1) << 30;

    BundlePacket(kTYPE type, std::string name, std::string url, Hash128 hash,
                 std::shared_ptr<BundleCache> cache);

    kTYPE Type() const { return m_Type; }
    const std::string& Name() const { return m_Name; }
    const Hash128& Hash() const { return m_Hash; }
    bool IsAutoRelease() const { return m_IsAutoRelease; }
    void SetResultCallback(ResultCallback result) { m_Result = std::move(result); }
    // The bundle's size as the bundle list gives it (0: unknown); a longer answer is refused before
    // it is read to the end.
    void SetExpectedBytes(uint64_t bytes) { m_ExpectedBytes = bytes; }

    void Execute(std::function<void()> completion) override;
    void DisposePacket() override;

private:
    Task Run(std::function<void()> completion);
    // Reports the result once, then calls `completion` unless it was called already (it is emptied).
    void Finish(const std::string& error, std::optional<BundleArchive::Assets> bundle,
                std::function<void()>& completion);

    kTYPE m_Type;
    std::string m_Name;                    // the bundle's name ("scripts")
    Hash128 m_Hash;                        // the manifest's hash of it
    bool m_IsAutoRelease;                  // keep nothing in memory (download packets)
    std::shared_ptr<BundleCache> m_Cache;  // the device's bundle cache
    uint64_t m_ExpectedBytes = 0;          // 0: unknown
    ResultCallback m_Result;
};

}  // namespace Quillmoth
