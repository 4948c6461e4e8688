/*
 * Brings one bundle from the cache or, failing that, from its address, and checks it against the
 * expected hash. Execute starts Run as a task of the queue; Run tries the cache, then fetches,
 * verifies and stores, and ends in Finish, which hands out the result. Two callbacks are kept
 * apart: m_Result tells the requester the outcome, while the completion lets the queue go on, and
 * after a verified download it runs before the bundle is stored.
 */
#include "content/BundlePacket.h"

#include "content/PacketManager.h"
#include "platform/log.h"

namespace Quillmoth {

BundlePacket::BundlePacket(kTYPE type, std::string name, std::string url, Hash128 hash,
                           std::shared_ptr<BundleCache> cache)
    : m_Type(type),
      m_Name(std::move(name)),
      m_Hash(hash),
      m_IsAutoRelease(type == kTYPE::Download),
      m_Cache(std::move(cache)) {
    m_Path = std::move(url);
}

void BundlePacket::DisposePacket() {
    BasedPacket::DisposePacket();
    // Only the requester's callback goes; the completion is held by Run, so the queue is still
    // told when the transfer ends.
    m_Result = nullptr;
}

void BundlePacket::Execute(std::function<void()> completion) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue || !m_Cache) {
        if (m_Result) m_Result("there is no download queue or bundle cache", m_Name, std::nullopt);
        // Needed on this path too, or the queue would go on waiting for a packet that never
        // started.
        if (completion) completion();
        return;
    }
    queue->StartTask(m_Task, Run(std::move(completion)));
}

void BundlePacket::Finish(const std::string& error, std::optional<BundleArchive::Assets> bundle,
                          std::function<void()>& completion) {
    if (!error.empty()) {
        Log::Error("BundleManager: the bundle \"" + m_Name + "\" (" + m_Hash.ToString() + ") from " +
                   HttpUrlForLog(m_Path) + " failed: " + error);
        bundle.reset();
    } else {
        InvokeProgress(1.0f);
    }
    // Everything still needed is moved or copied into locals first, so nothing after the first
    // outside call touches the packet. The sources are set to null because a moved-from
    // std::function has no specified state; a second call would then find no callback.
    ResultCallback result = std::move(m_Result);
    m_Result = nullptr;
    const std::string name = m_Name;
    std::function<void()> done = std::move(completion);
    completion = nullptr;
    if (result) result(error, name, std::move(bundle));
    // The queue may release the packet now (it keeps it until this task has ended).
    if (done) done();
}

Task BundlePacket::Run(std::function<void()> completion) {
    while (!m_Cache->IsReady())
        co_await WaitFrame();

    if (m_Cache->Has(m_Name, m_Hash)) {
        std::string why;
        if (auto file = m_Cache->Open(m_Name, m_Hash, why)) {
            std::optional<BundleArchive::Assets> bundle;
            std::string error;
            // A Download packet is done once the cached file has opened. If a Load packet cannot
            // unpack it, that is an error and not a new fetch; the manager's result callback
            // deletes the cached versions, so a later pass fetches the bundle.
            if (!m_IsAutoRelease) {
                bundle = BundleArchive::Read(file->Data(), file->Size(), why);
                if (!bundle) error = "the cached bundle cannot be read: " + why;
            }
            // The file is let go before Finish, whose result callback may delete this bundle from
            // the cache.
            file.reset();
            Finish(error, std::move(bundle), completion);
            co_return;
        }
        Log::Warning("BundleManager: the cached bundle \"" + m_Name + "\" is fetched again: " + why);
    }

    HttpRequest request;
    request.url = m_Path;
    request.timeoutMs = kTIMEOUT_MS;
    // The listed size caps the answer: 5000 expected bytes allow 5000, while 0 (unknown) or a size
    // of kMAX_BYTES and above gives kMAX_BYTES.
    request.maxResponseBytes = m_ExpectedBytes > 0 && m_ExpectedBytes < kMAX_BYTES
                                   ? static_cast<size_t>(m_ExpectedBytes)
                                   : kMAX_BYTES;
    // Everything happens where the answer lies (inside the client's pump): the hash check, then the
    // queue's completion, so the next transfer is under way while this bundle is written to the cache
    // (and read, for a load).
    co_await PacketManager::Fetch(std::move(request), *this, [&](const HttpResponse& r) {
        if (!r.Ok()) {
            const std::string error = r.Answered()
                                          ? "HTTP " + std::to_string(r.status)
                                          : std::string(HttpErrorName(r.error)) +
                                                (r.errorText.empty() ? "" : " (" + r.errorText + ")");
            return Finish(error, std::nullopt, completion);
        }
        // Hashed before anything is written, so bytes that do not match never enter the cache.
        const Hash128 actual = Hash128::Of(r.body);
        if (actual != m_Hash) {
            return Finish("the downloaded bytes hash to " + actual.ToString() + ", not to the manifest's " +
                              m_Hash.ToString() + "; they are discarded",
                          std::nullopt, completion);
        }
        std::function<void()> done = std::move(completion);
        // Cleared so that the Finish calls below do not run the completion a second time.
        completion = nullptr;
        if (done) done();
        std::string why;
        if (!m_Cache->Store(m_Name, m_Hash, r.body, why)) {
            return Finish("the bundle cannot be stored in the cache: " + why, std::nullopt, completion);
        }
        // Older versions are removed only after the new one has been stored.
        m_Cache->DeleteOthers(m_Name, m_Hash);
        std::optional<BundleArchive::Assets> bundle;
        std::string error;
        if (!m_IsAutoRelease) {
            bundle = BundleArchive::Read(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size(), why);
            if (!bundle) error = "the bundle cannot be read: " + why;
        }
        Finish(error, std::move(bundle), completion);
    });
}

}  // namespace Quillmoth
