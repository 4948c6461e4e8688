/*
 * Runs a validation pass as a chain of queue callbacks: ReqBundleData queues the list,
 * OnBundleData reads it and queues the manifest, and OnManifest sorts the bundles into
 * m_DownloadPacket and m_LoadPacket. ReqBundleDownload and ReqBundleLoad then empty those lists
 * into the queue, and outcomes reach the caller through Report or Fail. Each queued callback
 * carries the pass number it was made under, so a late answer of an older pass reports nothing.
 * Initialization must come first, since it sets m_URL. Loaded bundles live apart in m_DicBundle,
 * and changes to that map are announced by BundlesChanged.
 */
#include "content/BundleManager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/BytesPacket.h"
#include "content/PacketManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/record.h"
#include "platform/texture.h"

namespace Quillmoth {

namespace fs = std::filesystem;

// ==== the bundle list ==============================================================================

std::optional<BundleJsonData> BundleJsonData::Parse(const std::string& text, std::string& error) {
    const Json j = ParseJson(text);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    BundleJsonData data;
    // An absent key passes and leaves the default in place; only a value of the wrong type fails.
    // Whether the name and hash are usable is judged later, in OnBundleData.
    const auto text_of = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text_of("MANIFEST_NAME", data.MANIFEST_NAME) || !text_of("HASH", data.HASH)) {
        error = "\"MANIFEST_NAME\" and \"HASH\" must be texts";
        return std::nullopt;
    }
    if (auto it = j.find("TOTAL_SIZE"); it != j.end()) {
        if (!it->is_number_integer()) {
            error = "\"TOTAL_SIZE\" must be a whole number";
            return std::nullopt;
        }
        data.TOTAL_SIZE = it->get<int64_t>();
    }
    if (auto it = j.find("BUNDLE_SIZE"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"BUNDLE_SIZE\" must be an object";
            return std::nullopt;
        }
        // Negative sizes are let through here; MakePacket and GetDownloadSize clamp them to 0
        // where they are used.
        for (auto e = it->begin(); e != it->end(); ++e) {
            if (!e.value().is_number_integer()) {
                error = "the size of \"" + e.key() + "\" must be a whole number";
                return std::nullopt;
            }
            data.BUNDLE_SIZE.emplace_back(e.key(), e.value().get<int64_t>());
        }
    }
    return data;
}

// A linear search in which the first match wins. A result of 0 can also be a listed size of 0;
// MakePacket passes both on as "no known size".
int64_t BundleJsonData::SizeOf(const std::string& name) const {
    for (const auto& [n, size] : BUNDLE_SIZE) {
        if (n == name) return size;
    }
    return 0;
}

// ==== one validation pass ==========================================================================

BundleManager::~BundleManager() {
    // The map is destroyed after this body, so the change is announced here. After DisposeObject
    // it is already empty and the revision does not rise a second time.
    if (!m_DicBundle.empty()) BundlesChanged();
}

// An empty result means there is no engine, and the methods that remember files per version then
// do nothing.
std::string BundleManager::DataFolder() const {
    Engine* engine = Engine::Current();
    return engine ? engine->GetDevice().DataFolder() : std::string();
}

// The folder is settled by the first call and kept from then on. Ownership is shared because
// MakePacket hands the same cache to the packets, which may outlive this manager.
BundleCache& BundleManager::Cache() {
    if (!m_Cache) {
        const std::string data = DataFolder();
        m_Cache = std::make_shared<BundleCache>(data.empty() ? std::string() : data + "/Bundles");
    }
    return *m_Cache;
}

void BundleManager::Initialization(int bundleVersion, bool isServer, const std::string& url) {
    if (isServer) {
        if (url.empty()) {
            Log::Error("[ BundleManager]::Initialization ] Empty URL");
            return;
        }
        // Exactly one slash must join the parts: for version 12, both "base" and "base/" give
        // "base/AOS/12/". File names are later appended to m_URL directly, so it has to end in a
        // slash.
        const std::string base = url.back() == '/' ? url : url + "/";
        m_URL = base + kPLATFORM_FOLDER + "/" + std::to_string(bundleVersion) + "/";
    } else {
        Engine* engine = Engine::Current();
        const std::string folder = engine && !engine->GetResources().SearchFolders().empty()
                                       ? engine->GetResources().SearchFolders().front()
                                       : std::string();
        m_URL = folder + "/Bundles/" + std::to_string(bundleVersion) + "/";
    }
    m_BundleVersion = bundleVersion;
}

// Calls the caller's callback, if one is still set. On Error the member is cleared before the
// call: cleared afterwards, it would wipe the callback of a pass started from inside this one.
// Later failures of the same pass are then logged but no longer reported.
void BundleManager::Report(kRESULT_TYPE result) {
    if (!m_Result) return;
    ResultCallback callback = m_Result;  // a copy: the callback may start a new pass
    if (result == kRESULT_TYPE::Error) m_Result = nullptr;
    callback(result);
}

void BundleManager::Fail(const std::string& why) {
    Log::Error("BundleManager: bundle version " + std::to_string(m_BundleVersion) + ": " + why);
    Report(kRESULT_TYPE::Error);
}

void BundleManager::ReqBundleData(const std::string& fileName, bool onlyNonCacheBundle,
                                  ResultCallback callback) {
    m_IsOnlyNoneCacheBundle = onlyNonCacheBundle;
    // Stored before the checks below, so that Fail can already reach this caller.
    m_Result = std::move(callback);
    // From here on, callbacks queued under an earlier number no longer match m_Pass and their
    // reports are dropped.
    const uint64_t pass = ++m_Pass;
    PacketManager* queue = PacketManager::Instance();
    if (!queue) return Fail("there is no download queue");
    if (m_URL.empty()) return Fail("there is no content folder (Initialization had no address)");
    Ref<BundleManager> self(this);
    queue->AddPacket(std::make_unique<BytesPacket>(m_URL + fileName,
                                                   [self, pass](const std::string& error, std::string bytes) {
                                                       BundleManager* m = self.Get();
                                                       // Two checks: the manager may be gone by the time
                                                       // the answer arrives, or a newer pass may have
                                                       // begun, whose m_URL and lists must not be mixed
                                                       // with this answer.
                                                       if (m && m->m_Pass == pass)
                                                           m->OnBundleData(error, bytes);
                                                   }));
}

void BundleManager::OnBundleData(const std::string& error, const std::string& bytes) {
    if (!error.empty()) return Fail("the bundle list " + m_URL + kBUNDLE_DATA + " failed: " + error);
    std::string why;
    auto data = BundleJsonData::Parse(bytes, why);
    if (!data) return Fail("the bundle list cannot be read: " + why);
    const auto hash = Hash128::Parse(data->HASH);
    // Checked before first use, because the name is about to become part of an address, a cache
    // entry and a file name.
    if (!BundleCache::IsSafeName(data->MANIFEST_NAME) || !hash) {
        return Fail("the bundle list names no usable manifest (\"MANIFEST_NAME\" \"" + data->MANIFEST_NAME +
                    "\", \"HASH\" \"" + data->HASH + "\")");
    }
    // The list is moved out here, so the lines below must read m_BundleData and not `data`; the
    // hash was parsed beforehand for the same reason.
    m_BundleData = std::move(*data);
    CachingBundleInfo(m_BundleVersion, m_BundleData.MANIFEST_NAME, m_URL + m_BundleData.MANIFEST_NAME);
    // A Load packet, since the manifest's asset is needed in memory. When the cache already holds
    // the manifest under this hash, the packet opens that copy and transfers nothing.
    auto packet = MakePacket(BundlePacket::kTYPE::Load,
                             Work{m_BundleData.MANIFEST_NAME, m_URL + m_BundleData.MANIFEST_NAME, *hash, {}});
    Ref<BundleManager> self(this);
    const uint64_t pass = m_Pass;
    packet->SetResultCallback(
        [self, pass](const std::string& err, const std::string&, std::optional<Bundle> b) {
            BundleManager* m = self.Get();
            if (m && m->m_Pass == pass) m->OnManifest(err, std::move(b));
        });
    PacketManager::Instance()->AddPacket(std::move(packet));
}

// Turns the manifest into work lists. Each refusal deletes the cached manifest first, as the next
// pass would otherwise open the same copy again. The member lists are touched only after the whole
// manifest has been accepted, so a refused one leaves them as they were.
void BundleManager::OnManifest(const std::string& error, std::optional<Bundle> manifest) {
    if (!error.empty() || !manifest) {
        Cache().DeleteAll(m_BundleData.MANIFEST_NAME);
        return Fail("the manifest \"" + m_BundleData.MANIFEST_NAME + "\" failed: " + error);
    }
    auto asset = manifest->find(kMANIFEST_ASSET);
    if (asset == manifest->end() || !asset->second) {
        Cache().DeleteAll(m_BundleData.MANIFEST_NAME);
        return Fail("the manifest has no \"" + std::string(kMANIFEST_ASSET) + "\"");
    }
    const Json j = ParseJson(
        std::string_view(reinterpret_cast<const char*>(asset->second->data()), asset->second->size()));
    const Json* list = nullptr;
    // The contains test has to come first: indexing a const JSON object with a missing key is
    // undefined. `list` points into `j`, which must therefore outlive the loop below.
    if (j.is_object() && j.contains("BUNDLES") && j["BUNDLES"].is_array()) list = &j["BUNDLES"];
    if (!list) {
        Cache().DeleteAll(m_BundleData.MANIFEST_NAME);
        return Fail("the manifest's \"" + std::string(kMANIFEST_ASSET) + "\" is not {\"BUNDLES\": [...]}");
    }
    std::vector<Work> all;
    for (const Json& e : *list) {
        const Json name = e.is_object() ? e.value("NAME", Json()) : Json();
        const Json hashText = e.is_object() ? e.value("HASH", Json()) : Json();
        const auto hash = hashText.is_string() ? Hash128::Parse(hashText.get<std::string>()) : std::nullopt;
        // The order of the tests matters, as get<std::string>() throws on a value that is not
        // text. The manifest's own name is refused because the bundle would share its cache
        // entries, which the error paths here delete.
        if (!name.is_string() || !BundleCache::IsSafeName(name.get<std::string>()) || !hash ||
            name.get<std::string>() == m_BundleData.MANIFEST_NAME) {
            Cache().DeleteAll(m_BundleData.MANIFEST_NAME);
            return Fail("the manifest lists an entry that is not a bundle name with a hash: " + e.dump());
        }
        // Names must be unique: m_DicBundle and m_LoadedHash hold one entry per name, so a second
        // bundle of that name would replace the first.
        for (const Work& w : all) {
            if (w.name == name.get<std::string>()) {
                Cache().DeleteAll(m_BundleData.MANIFEST_NAME);
                return Fail("the manifest lists the bundle \"" + w.name + "\" twice");
            }
        }
        all.push_back(Work{name.get<std::string>(), m_URL + name.get<std::string>(), *hash, {}});
    }
    // The manifest itself is released here: only the list is kept.
    manifest.reset();

    // Work left over from an earlier pass is dropped, so the counts and sizes describe this
    // manifest alone.
    m_DownloadPacket.clear();
    m_LoadPacket.clear();
    BundleCache& cache = Cache();
    for (Work& w : all) {
        std::string why;
        // A cached file counts only when its bytes are what the manifest lists (a damaged one is
        // removed here and downloaded again).
        const bool cached = cache.Has(w.name, w.hash) && cache.Open(w.name, w.hash, why).has_value();
        // In this mode cached bundles are not queued for loading, so the load list stays empty
        // here and the outcome is one of the NeedTo results or AlreadyAllExist.
        if (m_IsOnlyNoneCacheBundle && cached) continue;
        if (cached) {
            auto loaded = m_LoadedHash.find(w.name);
            // Skipped only when the bundle in memory has the listed hash. A bundle kept through
            // AddBundle alone has no recorded hash and is loaded again.
            if (IsLoaded(w.name) && loaded != m_LoadedHash.end() && loaded->second == w.hash) continue;
            m_LoadPacket.push_back(std::move(w));
        } else {
            m_DownloadPacket.push_back(std::move(w));
        }
    }
    // Downloads take precedence, even when loads are waiting too. With 10 bundles listed, 10
    // missing give NeedToAll and 3 missing give NeedToPart. An empty manifest leaves both lists
    // empty and gives AlreadyAllExist.
    if (!m_DownloadPacket.empty()) {
        Report(m_DownloadPacket.size() == all.size() ? kRESULT_TYPE::NeedToAll : kRESULT_TYPE::NeedToPart);
    } else {
        Report(m_LoadPacket.empty() ? kRESULT_TYPE::AlreadyAllExist : kRESULT_TYPE::None);
    }
}

std::unique_ptr<BundlePacket> BundleManager::MakePacket(BundlePacket::kTYPE type, const Work& work) {
    // Called for its side effect: it creates m_Cache, which is handed to the packet two lines down
    // and would otherwise be null on first use.
    Cache();
    auto packet = std::make_unique<BundlePacket>(type, work.name, work.url, work.hash, m_Cache);
    packet->SetProgressCallback(work.progress);
    // Clamped because a negative size would turn into a huge unsigned one. With 0 the packet falls
    // back to its general size limit.
    packet->SetExpectedBytes(static_cast<uint64_t>(std::max<int64_t>(0, m_BundleData.SizeOf(work.name))));
    return packet;
}

void BundleManager::ReqBundleDownload(ProgressCallback progress) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue) return Fail("there is no download queue");
    Ref<BundleManager> self(this);
    const uint64_t pass = m_Pass;
    // The list is emptied at once, not as transfers finish, so GetDownloadPacketCount and
    // GetDownloadSize must be read before this call. Taking from the back queues the last entry
    // first.
    while (!m_DownloadPacket.empty()) {
        Work work = std::move(m_DownloadPacket.back());
        m_DownloadPacket.pop_back();
        work.progress = progress;
        // A loaded bundle on this list is one whose listed version was not found intact in the
        // cache, so the copy in memory and its cached versions are given up before the new one is
        // fetched.
        if (IsLoaded(work.name)) {
            ReleaseBundle(work.name);
            Cache().DeleteAll(work.name);
        }
        auto packet = MakePacket(BundlePacket::kTYPE::Download, work);
        packet->SetResultCallback(
            [self, pass, work](const std::string& error, const std::string& name, std::optional<Bundle>) {
                BundleManager* m = self.Get();
                if (!m) return;
                if (!error.empty()) {
                    // Done even for an older pass; only the report depends on the pass still being
                    // current.
                    m->Cache().DeleteAll(name);
                    if (m->m_Pass == pass) m->Fail("the download of \"" + name + "\" failed: " + error);
                    return;
                }
                // The file stays in the cache, but the work belongs to an older pass and must not
                // enter the current load list.
                if (m->m_Pass != pass) return;
                Work load = work;
                // The copy still holds the download's progress callback; ReqBundleLoad sets its
                // own.
                load.progress = nullptr;
                m->m_LoadPacket.push_back(std::move(load));
                m->Report(kRESULT_TYPE::ProceedToTheNext);
            });
        queue->AddPacket(std::move(packet));
    }
}

void BundleManager::ReqBundleLoad(ProgressCallback progress) {
    PacketManager* queue = PacketManager::Instance();
    if (!queue) return Fail("there is no download queue");
    Ref<BundleManager> self(this);
    const uint64_t pass = m_Pass;
    while (!m_LoadPacket.empty()) {
        Work work = std::move(m_LoadPacket.back());
        m_LoadPacket.pop_back();
        work.progress = progress;
        auto packet = MakePacket(BundlePacket::kTYPE::Load, work);
        const Hash128 hash = work.hash;
        packet->SetResultCallback([self, pass, hash](const std::string& error, const std::string& name,
                                                     std::optional<Bundle> bundle) {
            BundleManager* m = self.Get();
            if (!m) return;
            if (!error.empty() || !bundle) {
                m->Cache().DeleteAll(name);
                if (m->m_Pass == pass) m->Fail("the load of \"" + name + "\" failed: " + error);
                return;
            }
            // The bundle is kept even when the pass is over. The hash must be recorded after
            // AddBundle, which erases the entry for that name; in the other order the next pass
            // would load the bundle again.
            m->AddBundle(name, std::move(*bundle));
            m->m_LoadedHash[name] = hash;
            if (m->m_Pass == pass) m->Report(kRESULT_TYPE::ProceedToTheNext);
        });
        queue->AddPacket(std::move(packet));
    }
}

double BundleManager::GetDownloadSize() const {
    int64_t bytes = 0;
    for (const Work& w : m_DownloadPacket)
        bytes += std::max<int64_t>(0, m_BundleData.SizeOf(w.name));
    // The factor is 1/1048576, so 1572864 bytes give 1.5, shown by GetDownloadSizeToString as
    // "1.50".
    return static_cast<double>(bytes) * 9.5367431640625e-7;
}

std::string BundleManager::GetDownloadSizeToString() const {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", GetDownloadSize());
    return text;
}

void BundleManager::RemoveDownloadBundle(Enum bundleName) {
    const std::string name = BundleName(bundleName);
    std::erase_if(m_DownloadPacket, [&](const Work& w) { return w.name == name; });
}

// ==== remembered per bundle version ================================================================

void BundleManager::CachingBundleInfo(int ver, const std::string& fileName, const std::string& content) {
    const std::string data = DataFolder();
    if (data.empty() || !BundleCache::IsSafeName(fileName)) {
        Log::Warning("BundleManager: \"" + fileName +
                     "\" is not remembered (no data folder or not a plain name)");
        return;
    }
    const fs::path folder = fs::path(data) / std::to_string(ver);
    std::error_code ec;
    // The error code is not looked at: without the folder the stream below cannot open, and that
    // is what gets logged.
    fs::create_directories(folder, ec);
    std::ofstream out(folder / fileName, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) Log::Warning("BundleManager: \"" + (folder / fileName).string() + "\" cannot be written");
}

// Gives an empty text when nothing was remembered or the file cannot be opened, so a caller cannot
// tell that from a remembered empty text.
std::string BundleManager::GetCachingBundleInfo(int ver, const std::string& fileName) const {
    const std::string data = DataFolder();
    if (data.empty() || !BundleCache::IsSafeName(fileName)) return {};
    std::ifstream in(fs::path(data) / std::to_string(ver) / fileName, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

void BundleManager::ClearCache(int ver) {
    if (ver == 0) return;
    const std::string data = DataFolder();
    if (data.empty()) return;
    std::error_code ec;
    // Removes only what CachingBundleInfo wrote for this version; the cached bundles lie in the
    // separate "Bundles" folder. With an error code passed, a failure does not throw.
    fs::remove_all(fs::path(data) / std::to_string(ver), ec);
}

// ==== loaded bundles ===============================================================================

std::shared_ptr<const ByteBuffer> BundleManager::LoadBundleObject(const std::string& bundleName,
                                                                  const std::string& fileName) {
    auto bundle = m_DicBundle.find(bundleName);
    if (bundle == m_DicBundle.end()) return nullptr;
    auto asset = bundle->second.find(fileName);
    // The caller shares ownership of the bytes, so they stay valid after the bundle is released.
    return asset == bundle->second.end() ? nullptr : asset->second;
}

void BundleManager::AddBundle(const std::string& bundleName, Bundle bundle) {
    m_DicBundle[bundleName] = std::move(bundle);
    // The hash of a replaced bundle no longer describes the content, and this method does not know
    // the new one; ReqBundleLoad records it afterwards.
    m_LoadedHash.erase(bundleName);
    BundlesChanged();
}

void BundleManager::ReleaseBundle(const std::string& bundleName) {
    m_LoadedHash.erase(bundleName);
    // Only a real removal counts as a change, so releasing an unknown name leaves the revision
    // alone.
    if (m_DicBundle.erase(bundleName) > 0) BundlesChanged();
}

void BundleManager::DisposeBundle() {
    m_LoadedHash.clear();
    if (m_DicBundle.empty()) return;
    m_DicBundle.clear();
    BundlesChanged();
}

void BundleManager::DisposePacket() {
    m_DownloadPacket.clear();
    m_LoadPacket.clear();
}

void BundleManager::DisposeObject() {
    m_Result = nullptr;
    // Raised so that packets still in the queue find a different pass and report nothing.
    ++m_Pass;
    m_BundleData = {};
    DisposePacket();
    DisposeBundle();
    SingletonGameObject<BundleManager>::DisposeObject();
}

void BundleManager::BundlesChanged() {
    ++s_Revision;
    // The counter rises even without an engine, for instance during shutdown.
    if (Engine* engine = Engine::Current()) engine->GetTextures().ForgetMissing();
}

std::string BundleManager::BundleName(Enum bundle) {
    std::string name(bundle.Name());
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace Quillmoth
