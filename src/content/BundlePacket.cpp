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
    m_Result = nullptr;
}

void BundlePacket::Execute(std::function<void()> completion) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue || !m_Cache) {
        if (m_Result) m_Result("there is no download queue or bundle cache", m_Name, std::nullopt);
        if (completion) completion();
        return;
    }
    queue->StartTask(m_Task, Run(std::move(completion)));
}

Task BundlePacket::Run(std::function<void()> completion) {
    while (!m_Cache->IsReady())
        co_await WaitFrame();

    std::string error;
    std::optional<BundleArchive::Assets> bundle;
    bool have = false;
    if (m_Cache->Has(m_Name, m_Hash)) {
        std::string why;
        if (auto file = m_Cache->Open(m_Name, m_Hash, why)) {
            have = true;
            if (!m_IsAutoRelease) {
                bundle = BundleArchive::Read(file->Data(), file->Size(), why);
                if (!bundle) error = "the cached bundle cannot be read: " + why;
            }
        } else {
            Log::Warning("BundleManager: the cached bundle \"" + m_Name + "\" is fetched again: " + why);
        }
    }
    if (!have) {
        HttpRequest request;
        request.url = m_Path;
        request.timeoutMs = kTIMEOUT_MS;
        request.maxResponseBytes = m_ExpectedBytes > 0 && m_ExpectedBytes < kMAX_BYTES
                                       ? static_cast<size_t>(m_ExpectedBytes)
                                       : kMAX_BYTES;
        co_await PacketManager::Fetch(std::move(request), *this, [&](const HttpResponse& r) {
            if (!r.Ok()) {
                error = r.Answered() ? "HTTP " + std::to_string(r.status)
                                     : std::string(HttpErrorName(r.error)) +
                                           (r.errorText.empty() ? "" : " (" + r.errorText + ")");
                return;
            }
            const Hash128 actual = Hash128::Of(r.body);
            if (actual != m_Hash) {
                error = "the downloaded bytes hash to " + actual.ToString() + ", not to the manifest's " +
                        m_Hash.ToString() + "; they are discarded";
                return;
            }
            std::string why;
            if (!m_Cache->Store(m_Name, m_Hash, r.body, why)) {
                error = "the bundle cannot be stored in the cache: " + why;
                return;
            }
            m_Cache->DeleteOthers(m_Name, m_Hash);
            if (!m_IsAutoRelease) {
                bundle =
                    BundleArchive::Read(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size(), why);
                if (!bundle) error = "the bundle cannot be read: " + why;
            }
        });
    }
    if (!error.empty()) {
        Log::Error("BundleManager: the bundle \"" + m_Name + "\" (" + m_Hash.ToString() + ") from " +
                   HttpUrlForLog(m_Path) + " failed: " + error);
        bundle.reset();
    } else {
        InvokeProgress(1.0f);
    }
    // The result and the completion are the last things the task does: the completion may release
    // the packet.
    ResultCallback result = std::move(m_Result);
    m_Result = nullptr;
    const std::string name = m_Name;
    if (result) result(error, name, std::move(bundle));
    if (completion) completion();
}

}  // namespace Quillmoth
