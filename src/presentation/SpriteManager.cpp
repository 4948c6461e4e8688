/*
 * Turns story data and game codes into asset paths and sprite names, loads the pictures and
 * atlases behind them, and puts them on widgets. The naming functions are pure string builders;
 * the update functions feed their results to the loaders and then to the apply helpers. Loading
 * branches on whether the story host says content is built in: if so the engine's or the resource
 * manager's own loading serves it, otherwise bytes come from a bundle and are cached under keys
 * starting with "bundle/". Failed bundle loads are remembered so they are not repeated, and that
 * memory is dropped when the bundle revision changes.
 */
#include "presentation/SpriteManager.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/ResourceManager.h"
#include "app/UtilManager.h"
#include "content/BundleManager.h"
#include "content/TextManager.h"
#include "platform/Seam.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/StoryHost.h"

namespace Quillmoth {

namespace {

// Joins two views with a single allocation; it takes views because std::string has no operator+
// for string_view before C++26.
std::string Cat(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a);
    s.append(b);
    return s;
}

// The last part of a path ("Atlas/Common32" -> "Common32").
std::string_view BaseName(std::string_view path) {
    // The result is a view into `path`, so the string behind `path` must outlive it. A path
    // without a slash comes back whole, and one ending in a slash gives an empty view.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ==== naming =========================================================================================

std::string SpriteManager::BackgroundPath(std::string_view imageName) {
    return Cat("Textures/BG/", imageName);
}

std::string SpriteManager::CharacterFolder(int code) {
    return "Textures/Character/Char_" + std::to_string(code) + "/";
}

// Code 7 with prefix "eyes_" and number 2 gives "Textures/Character/Char_7/eyes_2". The extension
// is left out because the bundle loader takes it separately.
std::string SpriteManager::CharacterImagePath(int code, std::string_view prefix, int number) {
    std::string s = CharacterFolder(code);
    s.append(prefix);
    s += std::to_string(number);
    return s;
}

// Always picture 0 of the body set; a story record picks its own body number through
// CharacterImagePath instead.
std::string SpriteManager::CharacterBodyPath(int characterIndex) {
    return CharacterImagePath(characterIndex, "body_", 0);
}

std::string SpriteManager::IllustPath(std::string_view imageName) {
    return Cat("Textures/Illust/", imageName);
}

// Built-in videos have a folder of their own, while bundled ones share the folder of the
// illustrations.
std::string SpriteManager::VideoPath(std::string_view imageName, bool fromResources) {
    return fromResources ? Cat("Video/", imageName) : IllustPath(imageName);
}

std::string SpriteManager::ScreenEffectPath(std::string_view imageName) {
    return Cat("Textures/ScreenEffect/", imageName);
}

std::string SpriteManager::FaceChipSpriteName(int characterIndex) {
    return std::to_string(characterIndex);
}

std::string SpriteManager::FaceChipPicturePath(int characterIndex) {
    return "Textures/FaceChip/" + std::to_string(characterIndex);
}

// `k` counts from 1 in UpdateEmotion, so emotion 3 starts at "Emotion3_1".
std::string SpriteManager::EmotionSpriteName(int emotion, int k) {
    return "Emotion" + std::to_string(emotion) + "_" + std::to_string(k);
}

std::string SpriteManager::AtlasPath(std::string_view atlasName) {
    return Cat("Atlas/", atlasName);
}

std::string SpriteManager::ItemSpriteName(int itemCode) {
    return std::to_string(itemCode);
}

std::string SpriteManager::RoomFaceSpriteName(int characterCode) {
    return "MAP_FACE_" + std::to_string(characterCode);
}

// The index is padded to two digits: 3 with isActive gives "DIARY_TAB_03_ON", and 12 stays "12".
// Sixteen bytes hold the longest 32-bit int, sign and terminator included.
std::string SpriteManager::DiaryTabSpriteName(int characterIndex, bool isActive) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", characterIndex);
    return std::string("DIARY_TAB_") + digits + (isActive ? "_ON" : "_OFF");
}

std::string SpriteManager::DiaryThumbnailSpriteName(int characterIndex) {
    return "DIARY_PROFILE_" + std::to_string(characterIndex);
}

std::string SpriteManager::DiaryIllustSpriteName(int characterIndex, bool isClear) {
    return "DIARY_" + std::to_string(characterIndex) + (isClear ? "_OPEN" : "_CLOSE");
}

// anyCleared is tested first, so anySuccess has no effect while nothing is cleared.
std::string SpriteManager::CriticalResultSpriteName(bool anyCleared, bool anySuccess) {
    if (!anyCleared) return "flag_what";
    return anySuccess ? "flag_check" : "flag_x";
}

std::string SpriteManager::ScriptLogSpriteName(int nameCode) {
    return nameCode != 0 ? "log_box_1" : "log_box_2";
}

// Type 0 uses the file name as it stands and ignores isPossible; other types get a suffix, so "X"
// becomes "X_ON" or "X_OFF".
std::string SpriteManager::EndingStatusSpriteName(int type, std::string_view directionFile, bool isPossible) {
    if (type == 0) return std::string(directionFile);
    return Cat(directionFile, isPossible ? "_ON" : "_OFF");
}

// The temporary string behind the first view lives until the end of the full expression, so Cat
// can read it safely enough to build its own copy.
std::string SpriteManager::ShopAtlasName(std::string_view language) {
    return Cat(std::string(kSHOP_ATLAS_NAME) + "_", language);
}

std::string SpriteManager::ShopIconSpriteName(int index) {
    return std::to_string(index);
}

std::string SpriteManager::LobbyPackageIconSpriteName(int index) {
    return "Lobby_" + std::to_string(index);
}

// Two states are red; the remaining ones fall through to gray, including states added to the enum
// later.
std::string SpriteManager::ButtonSpriteName(kBUTTON button) {
    return (button == kBUTTON::Enable || button == kBUTTON::BigEnable) ? "bt_red" : "bt_gray";
}

std::string SpriteManager::ImageFontSpriteName(int number) {
    return "imagefont_" + std::to_string(number);
}

std::string SpriteManager::MissionLocationPath(std::string_view imageName) {
    return Cat("Textures/Mission/", imageName);
}

std::string SpriteManager::CostumeTexturePath(int costumeIndex) {
    return std::string("Textures/") + kBUNDLE_LOBBY_CHARACTER + "/" + std::to_string(costumeIndex);
}

std::string SpriteManager::IllustTexturePath(std::string_view imageName) {
    return Cat(std::string("Textures/") + kBUNDLE_ILLUST + "/", imageName);
}

std::string SpriteManager::PuzzleIllustPath() {
    return "Textures/Illust/Puzzle";
}

// Whatever is not Illust lands in the Clothes folder, so GetShareTexture turns other types away
// before it asks for a path.
std::string SpriteManager::ShareTexturePath(kSHARE type, std::string_view fileName) {
    const char* kind = type == kSHARE::Illust ? "/Illust/" : "/Clothes/";
    return Cat(std::string("Textures/") + kBUNDLE_SHARE + kind, fileName);
}

// ==== loading ========================================================================================

bool SpriteManager::FromResources() {
    // With no story host registered the answer is false, and loading goes to the bundles.
    const StoryHost* host = Seam<StoryHost>::Get();
    return host && host->IsBuiltInResources();
}

// Called before the missing records are consulted. An unchanged revision costs one comparison; a
// changed one makes failed pictures and atlases eligible for another try, since the new bundles
// may hold them.
void SpriteManager::ForgetMissingIfBundlesChanged() {
    if (m_MissingRevision == BundleManager::Revision()) return;
    m_MissingRevision = BundleManager::Revision();
    m_MissingPictures.clear();
    // Only the empty atlas entries go; loaded atlases stay cached across the change. erase returns
    // the next iterator, which keeps the walk valid after a removal.
    for (auto it = m_BundleAtlases.begin(); it != m_BundleAtlases.end();) {
        it = it->second ? std::next(it) : m_BundleAtlases.erase(it);
    }
}

// Returns none when there is no engine or the picture can't be had. On the bundle route the order
// is cache, missing record, then bundle, so a repeated request for an absent picture neither reads
// the bundle nor warns again.
TexturePtr SpriteManager::LoadStoryTexture(const std::string& bundleName, const std::string& path) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    if (FromResources()) return engine->GetTextures().Load(path);
    ForgetMissingIfBundlesChanged();
    // Bundle pictures live in the engine's cache under their own key, so they never collide with a
    // built-in picture of the same path and are released under the same memory budget.
    TextureCache& textures = engine->GetTextures();
    const std::string key = "bundle/" + bundleName + "/" + path;
    // The wait must come before the cache test: a picture still pending would otherwise look
    // absent and be read and decoded a second time.
    textures.WaitFor(key);  // a prefetched picture on its way
    if (textures.IsCached(key)) return textures.Load(key);
    if (m_MissingPictures.count(key)) return nullptr;
    TexturePtr tex;
    if (ResourceManager* resources = ResourceManager::Instance()) {
        if (auto bytes = resources->LoadBundle(bundleName, path, ".png")) tex = Texture::Decode(*bytes, path);
        if (tex) tex->SetDropAfterUpload(true);  // decoded from the bundle: only drawn
    }
    // Absent bytes, a failed decode and a missing resource manager all end here, and the key is
    // then skipped until the bundle revision changes or Clear runs.
    if (!tex) {
        Log::Warning("SpriteManager: the picture \"" + path + "\" is missing from the bundle \"" +
                     bundleName + "\"");
        m_MissingPictures.insert(key);
        return nullptr;
    }
    // Stored under the same key that PrefetchStoryTexture builds, so either function finds what
    // the other has put in the cache.
    textures.Put(key, tex);
    return tex;
}

// Asks for a picture ahead of its use without returning it. A failure here is silent and leaves no
// missing record; the warning and the record come from LoadStoryTexture when the picture is really
// needed.
void SpriteManager::PrefetchStoryTexture(const std::string& bundleName, const std::string& path) {
    Engine* engine = Engine::Current();
    if (!engine || path.empty()) return;
    TextureCache& textures = engine->GetTextures();
    if (FromResources()) {
        textures.Prefetch(path);
        return;
    }
    ForgetMissingIfBundlesChanged();
    const std::string key = "bundle/" + bundleName + "/" + path;
    if (textures.IsCached(key)) {
        textures.Prefetch(key, nullptr);  // cached: kept for the record ahead
        return;
    }
    // A pending picture is already on its way, and a known missing one would only cost another
    // bundle read.
    if (textures.IsPending(key) || m_MissingPictures.count(key)) return;
    if (ResourceManager* resources = ResourceManager::Instance()) {
        if (auto bytes = resources->LoadBundle(bundleName, path, ".png"))
            textures.Prefetch(key, std::move(bytes));
    }
}

// The paths come from the same naming functions and bundle names as the loads, because a different
// spelling would give a different key and the prefetched picture would not be found.
void SpriteManager::PrefetchRecordPictures(const VNStoryData& record) {
    if (!record.BG.IMAGE_NAME.empty()) PrefetchStoryTexture(kBUNDLE_BG, BackgroundPath(record.BG.IMAGE_NAME));
    if (!record.SCREEN_EFFECT.IMAGE_NAME.empty()) {
        PrefetchStoryTexture(kBUNDLE_SCREEN_EFFECT, ScreenEffectPath(record.SCREEN_EFFECT.IMAGE_NAME));
    }
    // Videos are skipped because they are not pictures the texture cache could decode.
    for (const VNIllustData& illust : record.ILLUST) {
        if (illust.TYPE != VNIllustData::kTYPE::Video && !illust.IMAGE_NAME.empty()) {
            PrefetchStoryTexture(kBUNDLE_ILLUST, IllustPath(illust.IMAGE_NAME));
        }
    }
    for (const VNCharacterData& c : record.CHARACTER) {
        // Code 0 marks an entry with no character to load, so no paths are built for "Char_0".
        if (c.CODE == 0) continue;
        PrefetchStoryTexture(kBUNDLE_CHARACTER, CharacterImagePath(c.CODE, "body_", c.BODY));
        PrefetchStoryTexture(kBUNDLE_CHARACTER, CharacterImagePath(c.CODE, "face_", c.FACE));
        // Eye and mouth frames are numbered from 1, and the upper bound is included: a limit of 3
        // would request frames 1, 2 and 3 of both.
        for (int frame = 1; frame <= kPREFETCH_CHARACTER_FRAMES; ++frame) {
            PrefetchStoryTexture(kBUNDLE_CHARACTER, CharacterImagePath(c.CODE, "eyes_", frame));
            PrefetchStoryTexture(kBUNDLE_CHARACTER, CharacterImagePath(c.CODE, "mouth_", frame));
        }
    }
}

AtlasPtr SpriteManager::LoadAtlas(const std::string& atlasName) {
    return LoadAtlasAsset(kBUNDLE_ATLAS, AtlasPath(atlasName));
}

// Built-in atlases are left to the resource manager, without an entry in m_BundleAtlases; the
// bundle route keeps its own cache.
AtlasPtr SpriteManager::LoadAtlasAsset(const std::string& bundleName, const std::string& path) {
    if (FromResources()) {
        ResourceManager* resources = ResourceManager::Instance();
        return resources ? resources->LoadResourceAtlas(path) : nullptr;
    }
    return LoadBundleAtlas(bundleName, path);
}

// Reads the atlas description, makes sure its page picture is in the texture cache, then parses
// the description against that cache. The page has to come first, since the parser gets only the
// text, the key and the cache, not the bundle.
AtlasPtr SpriteManager::LoadBundleAtlas(const std::string& bundleName, const std::string& path) {
    ForgetMissingIfBundlesChanged();
    const std::string key = "bundle/" + bundleName + "/" + path;
    // A hit may be none: that is a remembered failure, returned without a new read or warning.
    if (auto it = m_BundleAtlases.find(key); it != m_BundleAtlases.end()) return it->second;
    // The entry is made before loading and `slot` refers to it directly, so the early returns
    // leave a none entry behind and the final assignment fills the cache.
    AtlasPtr& slot = m_BundleAtlases[key];  // stays none when anything below fails
    Engine* engine = Engine::Current();
    ResourceManager* resources = ResourceManager::Instance();
    if (!engine || !resources) return nullptr;
    auto bytes = resources->LoadBundle(bundleName, path, ".asset");
    if (!bytes) {
        Log::Warning("SpriteManager: the atlas \"" + path + "\" is missing from the bundle \"" + bundleName +
                     "\"");
        return nullptr;
    }
    const std::string text(bytes->begin(), bytes->end());
    // The picture sits beside the atlas in the bundle: decode it into the cache first, under the
    // key the atlas reader will ask for.
    std::string image = std::string(BaseName(path)) + ".png";
    // The last argument turns exceptions off, so malformed JSON gives a discarded value. The page
    // name then stays at its default, the atlas's own name with ".png".
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_discarded() && doc.is_object()) {
        auto it = doc.find("image");
        if (it != doc.end() && it->is_string()) image = it->get<std::string>();
    }
    // Splits the page name for LoadBundle, which takes path and extension apart. The last dot
    // counts: "a.b.png" gives "a.b" and ".png", while a name without a dot keeps ".png" as its
    // extension.
    std::string stem = image;
    std::string ext = ".png";
    if (const size_t dot = image.rfind('.'); dot != std::string::npos) {
        stem = image.substr(0, dot);
        ext = image.substr(dot);
    }
    // The folder keeps its trailing slash. For path "Atlas/Common32" and image "Common32.png" the
    // page is read as "Atlas/Common32" plus ".png" and cached under "bundle/", the bundle name and
    // "/Atlas/Common32".
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string prefix = "bundle/" + bundleName + "/";
    TextureCache& textures = engine->GetTextures();
    // Atlases that name the same page share one texture, so a page already cached is not decoded
    // again.
    if (!textures.IsCached(prefix + folder + stem)) {
        if (auto pic = resources->LoadBundle(bundleName, folder + stem, ext)) {
            if (TexturePtr tex = Texture::Decode(*pic, folder + stem)) {
                tex->SetDropAfterUpload(true);  // an atlas page: only drawn
                textures.Put(prefix + folder + stem, tex);
            }
        }
    }
    // The full key is passed rather than the bare path, so that a page looked up beside the atlas
    // carries the bundle prefix under which it was just stored.
    slot = Atlas::Parse(text, key, textures);
    return slot;
}

// ==== widget operations ==============================================================================

void SpriteManager::ApplySprite(Sprite* sprite, const std::string& name, bool pixelPerfect) {
    // Accepts none, which lets callers such as UpdateRoomFace and UpdateButton pass their sprite
    // on unchecked.
    if (!sprite) return;
    // The name is set before the resize because the pixel-perfect size depends on the sprite being
    // shown.
    sprite->SetSpriteName(name);
    if (pixelPerfect) sprite->MakePixelPerfect();
}

// A none texture is still set, so a failed load clears the old picture instead of leaving a wrong
// one; the widget then keeps its size.
void SpriteManager::ApplyTexture(TexturedWidget* widget, TexturePtr texture) {
    if (!widget) return;
    widget->SetTexture(std::move(texture));
    if (widget->GetTexture()) widget->MakePixelPerfect();
}

// Changes the atlas only when needed. If the load fails the sprite is given none, so it does not
// go on drawing from the previous atlas.
void SpriteManager::UpdateAtlas(Sprite* sprite, const std::string& atlasName) {
    if (!sprite) return;
    // Only the last part of the atlas name is compared, so one named "Atlas/Common32" matches
    // "Common32" whatever folder or bundle prefix precedes it.
    if (const AtlasPtr& current = sprite->GetAtlas(); current && BaseName(current->Name()) == atlasName)
        return;
    sprite->SetAtlas(LoadAtlas(atlasName));
}

// The steps depend on each other: the atlas must be in place before the sprite name is looked up
// in it, and the fit to `size` comes last because it works from the size the widget has by then. A
// size of 0 skips the fit.
void SpriteManager::UpdateItem(Sprite* sprite, int itemCode, bool isMakePixelPerfect, int size) {
    if (!sprite) return;
    UpdateAtlas(sprite, kITEM_ATLAS_NAME);
    ApplySprite(sprite, ItemSpriteName(itemCode), isMakePixelPerfect);
    if (size != 0) UpdateMaxSize(sprite, size);
}

void SpriteManager::UpdateCommon(Sprite* sprite, const std::string& spriteName, bool isMakePixelPerfect,
                                 int size) {
    if (!sprite) return;
    UpdateAtlas(sprite, kCOMMON_ATLAST_NAME);
    ApplySprite(sprite, spriteName, isMakePixelPerfect);
    if (size != 0) UpdateMaxSize(sprite, size);
}

// Sets the name only and leaves the atlas alone, so the sprite must already carry one that holds
// the room faces.
void SpriteManager::UpdateRoomFace(Sprite* sprite, int characterCode) {
    ApplySprite(sprite, RoomFaceSpriteName(characterCode), true);
}

void SpriteManager::UpdateFaceChip(Sprite* sprite, int characterIndex) {
    if (!sprite) return;
    const std::string name = FaceChipSpriteName(characterIndex);
    if (!FromResources()) {
        UpdateAtlas(sprite, kFACE_CHIP_ATLAS_NAME);
        ApplySprite(sprite, name, true);
        return;
    }
    // Built-in face chips are single pictures, shown whole through a one-sprite atlas made once.
    const std::string path = FaceChipPicturePath(characterIndex);
    // The "picture/" prefix keeps these entries apart from the "bundle/" atlases in the same map.
    const std::string key = "picture/" + path;
    auto it = m_BundleAtlases.find(key);
    if (it == m_BundleAtlases.end()) {
        // Stays none when there is no engine or the picture does not load. That result is cached
        // as well, so the load is not repeated on each update.
        AtlasPtr atlas;
        if (Engine* engine = Engine::Current()) {
            if (TexturePtr tex = engine->GetTextures().Load(path)) {
                atlas = std::make_shared<Atlas>(path, tex);
                // The single sprite spans the texture's full width and height and bears the same
                // name as in the bundle atlas, so the ApplySprite call is alike on both routes.
                SpriteData s;
                s.name = name;
                s.w = tex->Width();
                s.h = tex->Height();
                atlas->Add(std::move(s));
            }
        }
        it = m_BundleAtlases.emplace(key, std::move(atlas)).first;
    }
    sprite->SetAtlas(it->second);
    ApplySprite(sprite, name, true);
}

void SpriteManager::UpdateCharacterBody(TexturedWidget* texture, int characterIndex) {
    if (!texture) return;
    ApplyTexture(texture, LoadStoryTexture(kBUNDLE_CHARACTER, CharacterBodyPath(characterIndex)));
}

// As with the room face, the atlas is not touched here; the thumbnail and illustration updates
// below do set the diary atlas themselves.
void SpriteManager::UpdateDiaryTab(Sprite* sprite, int characterIndex, bool isActive) {
    ApplySprite(sprite, DiaryTabSpriteName(characterIndex, isActive), true);
}

void SpriteManager::UpdateDiaryThumbnail(Sprite* sprite, int characterIndex) {
    if (!sprite) return;
    UpdateAtlas(sprite, kDIARY_ATLAS_NAME);
    ApplySprite(sprite, DiaryThumbnailSpriteName(characterIndex), true);
}

void SpriteManager::UpdateDiaryIllust(Sprite* sprite, int characterIndex, bool isClear) {
    if (!sprite) return;
    UpdateAtlas(sprite, kDIARY_ATLAS_NAME);
    ApplySprite(sprite, DiaryIllustSpriteName(characterIndex, isClear), true);
}

void SpriteManager::UpdateCriticalResult(Sprite* sprite, bool anyCleared, bool anySuccess) {
    ApplySprite(sprite, CriticalResultSpriteName(anyCleared, anySuccess), true);
}

void SpriteManager::UpdateScriptLog(Sprite* sprite, int nameCode) {
    ApplySprite(sprite, ScriptLogSpriteName(nameCode), false);
}

void SpriteManager::UpdateEndingStatus(Sprite* sprite, int type, const std::string& directionFile,
                                       bool isPossible) {
    if (!sprite) return;
    UpdateAtlas(sprite, std::string(EnumName(kATLAS::Ending)));
    ApplySprite(sprite, EndingStatusSpriteName(type, directionFile, isPossible), true);
}

// Each sprite's position picks its picture: for emotion 3 the first gets "Emotion3_1" and the
// second "Emotion3_2". A none entry is skipped but still uses up its number, so the later ones do
// not shift.
void SpriteManager::UpdateEmotion(const std::vector<Sprite*>& sprites, int emotion) {
    const std::string atlasName(EnumName(kATLAS::Emotion));
    for (size_t i = 0; i < sprites.size(); ++i) {
        Sprite* s = sprites[i];
        if (!s) continue;
        UpdateAtlas(s, atlasName);
        ApplySprite(s, EmotionSpriteName(emotion, static_cast<int>(i) + 1), true);
    }
}

void SpriteManager::UpdateMissionLocation(TexturedWidget* texture, const std::string& imageName,
                                          int /*maxHeight*/) {
    if (!texture) return;
    ApplyTexture(texture, LoadStoryTexture(kBUNDLE_MISSION, MissionLocationPath(imageName)));
}

void SpriteManager::UpdateShopIcon(Sprite* sprite, int index) {
    if (!sprite) return;
    // The language is part of the atlas name, so after a language change the comparison in
    // UpdateAtlas fails and the atlas for the new language is loaded.
    UpdateAtlas(sprite, ShopAtlasName(TextManager::Instance()->LanguageName()));
    ApplySprite(sprite, ShopIconSpriteName(index), true);
}

void SpriteManager::UpdateLobbyPackageIcon(Sprite* sprite, int index) {
    if (!sprite) return;
    UpdateAtlas(sprite, ShopAtlasName(TextManager::Instance()->LanguageName()));
    ApplySprite(sprite, LobbyPackageIconSpriteName(index), true);
}

void SpriteManager::UpdateCostumeTexture(TexturedWidget* texture, int costumeIndex) {
    if (!texture) return;
    ApplyTexture(texture, LoadStoryTexture(kBUNDLE_LOBBY_CHARACTER, CostumeTexturePath(costumeIndex)));
}

void SpriteManager::UpdateIllustTexture(TexturedWidget* texture, const std::string& imageName) {
    if (!texture) return;
    ApplyTexture(texture, LoadStoryTexture(kBUNDLE_ILLUST, IllustTexturePath(imageName)));
    // Sets the rotation back to zero because UpdatePuzzleIllustTexture may have turned the same
    // widget.
    if (Node* n = texture->GetNode()) n->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
}

void SpriteManager::UpdatePuzzleIllustTexture(TexturedWidget* texture) {
    if (!texture) return;
    ApplyTexture(texture, LoadStoryTexture(kBUNDLE_ILLUST, PuzzleIllustPath()));
    // The puzzle picture is shown turned by -90 degrees about z; the turn stays on the node until
    // something resets it, as UpdateIllustTexture does.
    if (Node* n = texture->GetNode()) n->SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
}

void SpriteManager::UpdateButton(Sprite* sprite, kBUTTON button) {
    ApplySprite(sprite, ButtonSpriteName(button), true);
}

void SpriteManager::UpdateImageFont(Sprite* sprite, int number) {
    ApplySprite(sprite, ImageFontSpriteName(number), true);
}

TexturePtr SpriteManager::GetShareTexture(kSHARE type, const std::string& fileName) {
    // Without this check another type would be given a Clothes path by ShareTexturePath.
    if (type != kSHARE::Illust && type != kSHARE::Clothes) return nullptr;
    return LoadStoryTexture(kBUNDLE_SHARE, ShareTexturePath(type, fileName));
}

// Passes `size` as the limit for both width and height, along with the widget's present size cut
// to whole numbers.
void SpriteManager::UpdateMaxSize(Widget* widget, int size) {
    if (!widget) return;
    const Vec2 fitted = UtilManager::FixedToMaxSize(size, size, static_cast<int>(widget->Width()),
                                                    static_cast<int>(widget->Height()));
    // Fractions are dropped, not rounded, so 63.7 becomes 63 and the widget does not grow past the
    // fitted size.
    widget->SetSize({std::trunc(fitted.x), std::trunc(fitted.y)});
}

void SpriteManager::UpdateMaxHorizontalSize(Widget* widget, int size) {
    // A width of zero or less has no usable ratio and would make the division below fail, so the
    // widget is left as it is.
    if (!widget || widget->Width() <= 0.0f) return;
    // The height follows the same factor, which keeps the proportions: 200 by 100 with size 300
    // gives 1.5 and so 300 by 150. Narrower widgets are enlarged as well, so `size` is the exact
    // width and not just a limit.
    const float k = static_cast<float>(size) / widget->Width();
    widget->SetSize({static_cast<float>(size), widget->Height() * k});
}

// Drops the atlases and the missing records, so failed assets are tried again even with an
// unchanged bundle revision. Pictures already in the engine's texture cache are not removed by
// this.
void SpriteManager::Clear() {
    m_BundleAtlases.clear();
    m_MissingPictures.clear();
}

}  // namespace Quillmoth
