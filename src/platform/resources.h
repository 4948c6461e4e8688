// resources.h: the built-in resources that ship inside the application.
//
// A resource is addressed by the path the game uses, without an extension ("Scripts/STRING_LOCAL",
// "Prefabs/UI/Common/UIToast"); it is a file under one of the search folders (resources/ by default)
// with one of the extensions the caller accepts, tried in order. Pictures (texture.h), sounds
// (audio.h) and templates (layout.h) are read through the byte and text loaders here.
//
// Paths come from content (episode scripts name their pictures), so a path is refused, with a
// warning, when it is absolute or has a ".." part: a resource can never name a file outside its
// search folders.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoth {

using ByteBuffer = std::vector<uint8_t>;

class Resources {
public:
    // `rootFolder`: the first search folder (the game's resources/ when empty).
    explicit Resources(std::string rootFolder = {});

    // The compiled-in resources/ and gamedata/ folders of this source tree.
    static std::string DefaultResourceFolder();
    static std::string DefaultGameDataFolder();

    // Adds a search folder; `first` puts it before the others (a writer's folder over the built-in).
    void AddSearchFolder(std::string folder, bool first = false);
    const std::vector<std::string>& SearchFolders() const { return m_Folders; }

    // The file a path resolves to ("" when none): each folder in order, each extension in order.
    std::string Resolve(std::string_view path, const std::vector<std::string>& extensions) const;
    // The bytes of a resource, shared and cached until UnloadUnused; none when missing.
    std::shared_ptr<const ByteBuffer> LoadBytes(std::string_view path,
                                                const std::vector<std::string>& extensions = {""});
    // The text of a text resource (extensions "", ".json", ".txt", ".bytes"); none when missing.
    std::optional<std::string> LoadText(std::string_view path);
    bool Exists(std::string_view path, const std::vector<std::string>& extensions = {""}) const;

    // Drops cached resources that nothing holds any more.
    void UnloadUnused();
    size_t CachedCount() const { return m_Cache.size(); }

    static bool IsSafePath(std::string_view path);

private:
    std::vector<std::string> m_Folders;                                // search folders, in order
    std::map<std::string, std::shared_ptr<const ByteBuffer>> m_Cache;  // by resolved file path
};

}  // namespace Quillmoth
