#include "content/BundleManager.h"

#include <cctype>

namespace Quillmoth {

std::shared_ptr<const ByteBuffer> BundleManager::LoadBundleObject(const std::string& /*bundleName*/,
                                                                  const std::string& /*fileName*/) {
    // No bundle is open in a build that plays from built-in resources.
    return nullptr;
}

std::string BundleManager::BundleName(Enum bundle) {
    std::string name(bundle.Name());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace Quillmoth
