#include "content/BundleManager.h"

#include <cctype>

#include "platform/engine.h"
#include "platform/texture.h"

namespace Quillmoth {

BundleManager::~BundleManager() {
    if (!m_DicBundle.empty()) BundlesChanged();
}

std::shared_ptr<const ByteBuffer> BundleManager::LoadBundleObject(const std::string& bundleName,
                                                                  const std::string& fileName) {
    auto bundle = m_DicBundle.find(bundleName);
    if (bundle == m_DicBundle.end()) return nullptr;
    auto asset = bundle->second.find(fileName);
    return asset == bundle->second.end() ? nullptr : asset->second;
}

void BundleManager::AddBundle(const std::string& bundleName, Bundle bundle) {
    m_DicBundle[bundleName] = std::move(bundle);
    BundlesChanged();
}

void BundleManager::ReleaseBundle(const std::string& bundleName) {
    if (m_DicBundle.erase(bundleName) > 0) BundlesChanged();
}

void BundleManager::DisposeBundle() {
    if (m_DicBundle.empty()) return;
    m_DicBundle.clear();
    BundlesChanged();
}

void BundleManager::BundlesChanged() {
    ++s_Revision;
    if (Engine* engine = Engine::Current()) engine->GetTextures().ForgetMissing();
}

std::string BundleManager::BundleName(Enum bundle) {
    std::string name(bundle.Name());
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace Quillmoth
