// ResourceManager.h: assets and JSON texts by path, from the built-in resources or from bundles.
//
// Built-in resources (templates, built-in texts and sounds) are read by path from the
// application's resources. Bundle assets are named by bundle and path: the asset's file name is the
// build's bundle resource prefix + path + extension (plain concatenation), and they are read only
// when the build loads bundles from the server (AssetBundleSetting.m_BundleType = Server), through
// the installed BundleAssets (BundleAssets.h).
// JSON texts follow the sheet rule: with m_SheetType None the text comes from the resource or
// bundle; Always gives the data-sheet text (empty in a shipped build) without reading anything;
// Possible uses the sheet text when it is not empty, else reads.
// Thread rule: main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SingletonGameObject.h"
#include "platform/atlas.h"
#include "platform/layout.h"
#include "platform/texture.h"

namespace Quillmoth {

class ResourceManager : public SingletonGameObject<ResourceManager> {
public:
    const char* ClassName() const override { return "ResourceManager"; }

    // ---- built-in resources
    std::optional<std::string> LoadResourceJson(const std::string& path);
    std::optional<std::string> LoadResourceText(const std::string& path);
    std::shared_ptr<const ByteBuffer> LoadResourceBytes(const std::string& path,
                                                        const std::vector<std::string>& ext);
    TexturePtr LoadResourceTexture(const std::string& path);
    AtlasPtr LoadResourceAtlas(const std::string& path);
    // A screen template, parsed once.
    LayoutTemplatePtr LoadResourcePrefab(const std::string& path);
    // Builds a template under `parent`; none when it builds nothing.
    Node* InstantiatePrefab(const std::string& path, Node* parent);

    // ---- bundles
    std::shared_ptr<const ByteBuffer> LoadBundle(const std::string& bundleName, const std::string& path,
                                                 const std::string& extension);
    std::shared_ptr<const ByteBuffer> LoadBundle(Enum bundleName, const std::string& path,
                                                 const std::string& extension);
    std::optional<std::string> LoadBundleJson(const std::string& bundleName, const std::string& path);
    std::optional<std::string> LoadBundleJson(Enum bundleName, const std::string& path);
    TexturePtr LoadBundleTexture(Enum bundleName, const std::string& path, const std::string& extension);

    // The data-sheet source behind the sheet rule; empty in a shipped build. Tools may set it.
    void SetSheetText(const std::string& path, std::string text);

    void DisposeObject() override;

private:
    std::optional<std::string> ApplySheetRule(const std::string& path,
                                              const std::function<std::optional<std::string>()>& read);
    std::map<std::string, std::string> m_SheetTexts;  // data-sheet texts by path
};

}  // namespace Quillmoth
