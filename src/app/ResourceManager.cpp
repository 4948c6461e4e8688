/*
 * Fetches texts, bytes, textures, atlases and layout templates by path, from the engine's loaders
 * or from the installed BundleAssets. Both JSON loaders hand their read to ApplySheetRule as a
 * callback, and the rule decides whether it runs at all. Bundle reads all end in the string
 * overload of LoadBundle, where the build check and the name handling live. The one piece of state
 * here is the map of sheet texts, so SetSheetText must run before the JSON load it is meant to
 * affect.
 */
#include "app/ResourceManager.h"

#include <cctype>

#include "app/AssetBundleSetting.h"
#include "app/BundleAssets.h"
#include "platform/SDebug.h"
#include "platform/Seam.h"
#include "platform/engine.h"

namespace Quillmoth {

std::optional<std::string> ResourceManager::ApplySheetRule(
    const std::string& path, const std::function<std::optional<std::string>()>& read) {
    const kSHEET_TYPE sheet = AssetBundleSetting::Current().m_SheetType;
    auto it = m_SheetTexts.find(path);
    // A path with no sheet text becomes "", so the rules below treat an unset text and one set to
    // "" alike.
    const std::string sheetText = it == m_SheetTexts.end() ? std::string() : it->second;
    // Under Always, an unknown path gives a present but empty string, not nullopt: callers cannot
    // take a value here as proof that there is content.
    if (sheet == kSHEET_TYPE::Always) return sheetText;
    if (sheet == kSHEET_TYPE::Possible && !sheetText.empty()) return sheetText;
    return read();
}

void ResourceManager::SetSheetText(const std::string& path, std::string text) {
    // Replaces an earlier text for the path; setting "" makes a Possible build read the asset
    // again.
    m_SheetTexts[path] = std::move(text);
}

std::optional<std::string> ResourceManager::LoadResourceJson(const std::string& path) {
    return ApplySheetRule(path, [&] { return LoadResourceText(path); });
}

std::optional<std::string> ResourceManager::LoadResourceText(const std::string& path) {
    return Engine::Current()->GetResources().LoadText(path);
}

std::shared_ptr<const ByteBuffer> ResourceManager::LoadResourceBytes(const std::string& path,
                                                                     const std::vector<std::string>& ext) {
    return Engine::Current()->GetResources().LoadBytes(path, ext);
}

TexturePtr ResourceManager::LoadResourceTexture(const std::string& path) {
    return Engine::Current()->GetTextures().Load(path);
}

AtlasPtr ResourceManager::LoadResourceAtlas(const std::string& path) {
    return Engine::Current()->GetAtlases().Load(path);
}

LayoutTemplatePtr ResourceManager::LoadResourcePrefab(const std::string& path) {
    return Layout::LoadTemplate(path);
}

Node* ResourceManager::InstantiatePrefab(const std::string& path, Node* parent) {
    if (path.empty()) return nullptr;
    return Layout::Instantiate(path, parent);
}

std::shared_ptr<const ByteBuffer> ResourceManager::LoadBundle(const std::string& bundleName,
                                                              const std::string& path,
                                                              const std::string& extension) {
    const AssetBundleSetting& s = AssetBundleSetting::Current();
    // Null also stands for a build that does not load from the server, so callers cannot tell that
    // from a missing BundleAssets.
    if (s.m_BundleType != kBUNDLE_TYPE::Server) return nullptr;
    std::string bundle = bundleName;
    // Only the bundle name is lowercased ("Story" becomes "story"); path and extension keep their
    // case. The unsigned char cast is needed because tolower is undefined for negative char
    // values.
    for (char& c : bundle)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    BundleAssets* assets = Seam<BundleAssets>::Get();
    // No slash is inserted: prefix "res/", path "a/b" and extension ".json" give "res/a/b.json",
    // so the prefix must bring its own.
    return assets ? assets->LoadBundleObject(bundle, s.m_BundleResourcePath + path + extension) : nullptr;
}

std::shared_ptr<const ByteBuffer> ResourceManager::LoadBundle(Enum bundleName, const std::string& path,
                                                              const std::string& extension) {
    return LoadBundle(std::string(bundleName.Name()), path, extension);
}

std::optional<std::string> ResourceManager::LoadBundleJson(const std::string& bundleName,
                                                           const std::string& path) {
    // The sheet text is looked up by path alone, so equal paths in two bundles share one.
    // Capturing by reference works because ApplySheetRule calls the callback before it returns and
    // does not keep it.
    return ApplySheetRule(path, [&]() -> std::optional<std::string> {
        auto bytes = LoadBundle(bundleName, path, ".json");
        // nullopt means nothing was read; an empty asset still gives a present, empty string.
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    });
}

std::optional<std::string> ResourceManager::LoadBundleJson(Enum bundleName, const std::string& path) {
    return LoadBundleJson(std::string(bundleName.Name()), path);
}

TexturePtr ResourceManager::LoadBundleTexture(Enum bundleName, const std::string& path,
                                              const std::string& extension) {
    auto bytes = LoadBundle(bundleName, path, extension);
    if (!bytes) return nullptr;
    return Texture::Decode(*bytes, path);
}

void ResourceManager::DisposeObject() {
    StopAllTasks();
    SingletonGameObject<ResourceManager>::DisposeObject();
}

}  // namespace Quillmoth
