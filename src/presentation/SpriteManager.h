// SpriteManager.h: every picture, atlas and sprite name of the game, and loading them from the right
// source.
//
// Screens and story layers never build a picture path or a sprite name themselves: they call the
// naming functions below (plain text in, plain text out; they read nothing and load nothing), and
// load through LoadStoryTexture / LoadAtlas, which follow the story's resource mode (StoryHost.h):
//   - AseetBundle (shipped): pictures come from the content bundle named in the table, file name =
//     path + ".png"; an atlas "X" is the asset "Atlas/X.asset" of the "Atlas" bundle: the atlas JSON
//     of platform/atlas.h, whose picture ("image", default "X.png") sits beside it in that bundle.
//   - ResourcesFolder (tools, local play): the same paths from the built-in resources (resources/),
//     extensions .png/.jpg; an atlas "X" is resources/Atlas/X.json with its picture.
//
// Story pictures (paths without extension; {0} is the record's field):
//
//   what                 path                                              bundle
//   background           Textures/BG/{IMAGE_NAME}                          "BG"
//   character image      Textures/Character/Char_{CODE}/{prefix}{number}   "Character"
//                        prefixes: body_{BODY}, face_{FACE}, eyes_{i}, mouth_{i} (i from 1)
//   character body       Textures/Character/Char_{index}/body_0            "Character"
//   illustration         Textures/Illust/{IMAGE_NAME}                      "Illust"
//   video clip           bundle: Textures/Illust/{IMAGE_NAME}              "Illust"
//                        resources: Video/{IMAGE_NAME} (the player picks the extension)
//   screen-effect image  Textures/ScreenEffect/{IMAGE_NAME}                "ScreenEffect"
//   face chip            bundle: sprite "{n}" of the atlas "FaceChip"      "Atlas"
//                        resources: the picture Textures/FaceChip/{n}, shown whole
//   emotion sprites      sprite "Emotion{emotion}_{k}" (k from 1) of the atlas "Emotion"
//
// Other screens (atlas / sprite): item icons "Item" / "{code}"; common "Common32" / name; room face
// "MAP_FACE_{code}"; diary tab "DIARY_TAB_{nn}_{ON|OFF}"; diary "Diary" / "DIARY_PROFILE_{n}" and
// "DIARY_{n}_{OPEN|CLOSE}"; critical flags "flag_what", "flag_check", "flag_x"; log boxes "log_box_1"
// (a speaker) and "log_box_2" (narration); endings "Ending" / file, or "{file}_{ON|OFF}"; shop
// "Shop_{language}" / "{index}" and "Lobby_{index}"; buttons "bt_red" / "bt_gray"; image font
// "imagefont_{digit}". Textures: Textures/Mission/{name} ("Mission"), Textures/LobbyCharacter/{index}
// ("LobbyCharacter"), Textures/Illust/{name} and Textures/Illust/Puzzle ("Illust"),
// Textures/Share/Illust/{file} and Textures/Share/Clothes/{index} ("Share").
//
// A missing picture or atlas gives none and one warning naming it (never a crash); the widget is
// left without a picture. Bundle pictures are kept in the engine's texture cache under
// "bundle/{bundle}/{path}", so showing the same picture again costs a lookup, not a decode.
// Thread rule: main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/VNStoryData.h"
#include "platform/SingletonObject.h"
#include "platform/atlas.h"
#include "platform/enum.h"
#include "platform/sprite.h"
#include "platform/texture.h"

namespace Quillmoth {

class SpriteManager : public SingletonObject<SpriteManager> {
public:
    static constexpr const char* kCOMMON_ATLAST_NAME = "Common32";
    static constexpr const char* kITEM_ATLAS_NAME = "Item";
    static constexpr const char* kFACE_CHIP_ATLAS_NAME = "FaceChip";
    static constexpr const char* kSHOP_ATLAS_NAME = "Shop";
    static constexpr const char* kDIARY_ATLAS_NAME = "Diary";
    // Atlases named by their member's name.
    QM_NESTED_ENUM(kATLAS, Emotion = 0, Ending = 1)
    QM_NESTED_ENUM(kBUTTON, Disable = 0, Enable = 1, BigEnable = 2, BigDisable = 3)
    // Share picture kinds (GetShareTexture).
    QM_NESTED_ENUM(kSHARE, Illust = 0, Clothes = 1)

    // Bundles of the story pictures (the member names of kBUNDLE, and the screen-effect bundle).
    static constexpr const char* kBUNDLE_BG = "BG";
    static constexpr const char* kBUNDLE_CHARACTER = "Character";
    static constexpr const char* kBUNDLE_ILLUST = "Illust";
    static constexpr const char* kBUNDLE_SCREEN_EFFECT = "ScreenEffect";
    static constexpr const char* kBUNDLE_ATLAS = "Atlas";
    static constexpr const char* kBUNDLE_MISSION = "Mission";
    static constexpr const char* kBUNDLE_LOBBY_CHARACTER = "LobbyCharacter";
    static constexpr const char* kBUNDLE_SHARE = "Share";

    // ==== naming: pure functions =================================================================

    // ---- story pictures (paths without extension)
    static std::string BackgroundPath(std::string_view imageName);  // Textures/BG/{0}
    static std::string CharacterFolder(int code);                   // Textures/Character/Char_{0}/
    // The folder of `code` + prefix + number: CharacterImagePath(2, "face_", 3) is
    // "Textures/Character/Char_2/face_3".
    static std::string CharacterImagePath(int code, std::string_view prefix, int number);
    static std::string CharacterBodyPath(int characterIndex);   // .../Char_{0}/body_0
    static std::string IllustPath(std::string_view imageName);  // Textures/Illust/{0}
    // The clip of a video illustration: "Video/{0}" from the built-in resources, else
    // "Textures/Illust/{0}" of the "Illust" bundle.
    static std::string VideoPath(std::string_view imageName, bool fromResources);
    static std::string ScreenEffectPath(std::string_view imageName);  // Textures/ScreenEffect/{0}
    static std::string FaceChipSpriteName(int characterIndex);        // "{0}"
    static std::string FaceChipPicturePath(int characterIndex);       // Textures/FaceChip/{0}
    static std::string EmotionSpriteName(int emotion, int k);         // Emotion{0}_{1}
    static std::string AtlasPath(std::string_view atlasName);         // Atlas/{0}

    // ---- other screens
    static std::string ItemSpriteName(int itemCode);                             // "{0}"
    static std::string RoomFaceSpriteName(int characterCode);                    // MAP_FACE_{0}
    static std::string DiaryTabSpriteName(int characterIndex, bool isActive);    // DIARY_TAB_{00}_{ON|OFF}
    static std::string DiaryThumbnailSpriteName(int characterIndex);             // DIARY_PROFILE_{0}
    static std::string DiaryIllustSpriteName(int characterIndex, bool isClear);  // DIARY_{0}_{OPEN|CLOSE}
    // The result flag of a critical scene: none cleared "flag_what"; cleared with a success among
    // them "flag_check"; cleared without one "flag_x".
    static std::string CriticalResultSpriteName(bool anyCleared, bool anySuccess);
    static std::string ScriptLogSpriteName(int nameCode);  // log_box_1 / log_box_2 (0)
    // Ending type 0 (Normal): the direction file itself; other types "{file}_{ON|OFF}".
    static std::string EndingStatusSpriteName(int type, std::string_view directionFile, bool isPossible);
    static std::string ShopAtlasName(std::string_view language);         // Shop_{language}
    static std::string ShopIconSpriteName(int index);                    // "{0}"
    static std::string LobbyPackageIconSpriteName(int index);            // Lobby_{0}
    static std::string ButtonSpriteName(kBUTTON button);                 // bt_red / bt_gray
    static std::string ImageFontSpriteName(int number);                  // imagefont_{0}
    static std::string MissionLocationPath(std::string_view imageName);  // Textures/Mission/{0}
    static std::string CostumeTexturePath(int costumeIndex);             // Textures/LobbyCharacter/{0}
    static std::string IllustTexturePath(std::string_view imageName);    // Textures/Illust/{0}
    static std::string PuzzleIllustPath();                               // Textures/Illust/Puzzle
    // Textures/Share/Illust/{0} or Textures/Share/Clothes/{0}.
    static std::string ShareTexturePath(kSHARE type, std::string_view fileName);

    // ==== loading ================================================================================

    // Whether pictures come from the built-in resources (the story's resource mode, StoryHost.h).
    static bool FromResources();
    // The picture at `path` (no extension): from the built-in resources, or from `bundleName` with
    // ".png". None (one warning naming the picture) when it is missing.
    TexturePtr LoadStoryTexture(const std::string& bundleName, const std::string& path);
    // Starts decoding that picture ahead (see TextureCache::Prefetch); a later LoadStoryTexture
    // finds it ready. Nothing when it is cached, on its way or missing (the load reports that).
    void PrefetchStoryTexture(const std::string& bundleName, const std::string& path);
    // The pictures a story record will show (background, overlay, still illustrations, character
    // bodies and faces), started ahead while the record before it is read.
    void PrefetchRecordPictures(const VNStoryData& record);
    // Eye and mouth frames asked ahead for each character (the character slot's template has three
    // of each; frames a character lacks are passed over).
    static constexpr int kPREFETCH_CHARACTER_FRAMES = 3;
    TexturePtr LoadBackground(std::string_view imageName) {
        return LoadStoryTexture(kBUNDLE_BG, BackgroundPath(imageName));
    }
    TexturePtr LoadCharacterImage(int code, std::string_view prefix, int number) {
        return LoadStoryTexture(kBUNDLE_CHARACTER, CharacterImagePath(code, prefix, number));
    }
    TexturePtr LoadIllust(std::string_view imageName) {
        return LoadStoryTexture(kBUNDLE_ILLUST, IllustPath(imageName));
    }
    TexturePtr LoadScreenEffect(std::string_view imageName) {
        return LoadStoryTexture(kBUNDLE_SCREEN_EFFECT, ScreenEffectPath(imageName));
    }
    // The atlas "Atlas/{atlasName}" from the source above; none (one warning) when missing.
    AtlasPtr LoadAtlas(const std::string& atlasName);
    // An atlas asset by bundle and full path ("Atlas/" + name): resources path, or bundle asset
    // path + ".asset".
    AtlasPtr LoadAtlasAsset(const std::string& bundleName, const std::string& path);

    // ==== widget operations =======================================================================
    // Each names the sprite or picture as above; "pixel size" afterwards means MakePixelPerfect.

    // Gives the sprite the atlas `atlasName` unless its atlas is that one already.
    void UpdateAtlas(Sprite* sprite, const std::string& atlasName);
    // `size` not 0: fitted into size x size afterwards (UpdateMaxSize).
    void UpdateItem(Sprite* sprite, int itemCode, bool isMakePixelPerfect = true, int size = 0);
    void UpdateCommon(Sprite* sprite, const std::string& spriteName, bool isMakePixelPerfect = true,
                      int size = 0);
    void UpdateRoomFace(Sprite* sprite, int characterCode);
    void UpdateFaceChip(Sprite* sprite, int characterIndex);
    void UpdateCharacterBody(TexturedWidget* texture, int characterIndex);
    void UpdateDiaryTab(Sprite* sprite, int characterIndex, bool isActive);
    void UpdateDiaryThumbnail(Sprite* sprite, int characterIndex);
    void UpdateDiaryIllust(Sprite* sprite, int characterIndex, bool isClear);
    void UpdateCriticalResult(Sprite* sprite, bool anyCleared, bool anySuccess);
    void UpdateScriptLog(Sprite* sprite, int nameCode);
    void UpdateEndingStatus(Sprite* sprite, int type, const std::string& directionFile, bool isPossible);
    // Sprite k of `sprites` (k from 1) shows "Emotion{emotion}_{k}"; empty entries are skipped.
    void UpdateEmotion(const std::vector<Sprite*>& sprites, int emotion);
    void UpdateMissionLocation(TexturedWidget* texture, const std::string& imageName, int maxHeight);
    void UpdateShopIcon(Sprite* sprite, int index);
    void UpdateLobbyPackageIcon(Sprite* sprite, int index);
    void UpdateCostumeTexture(TexturedWidget* texture, int costumeIndex);
    // The illustration `imageName` (a character's REPLAY picture), rotation 0.
    void UpdateIllustTexture(TexturedWidget* texture, const std::string& imageName);
    // The puzzle picture, turned by -90 degrees in the picture plane.
    void UpdatePuzzleIllustTexture(TexturedWidget* texture);
    void UpdateButton(Sprite* sprite, kBUTTON button);
    void UpdateImageFont(Sprite* sprite, int number);
    // The share picture of a kind; none for a missing file.
    TexturePtr GetShareTexture(kSHARE type, const std::string& fileName);
    // Fits the widget into size x size (kept when it fits; sides truncated to whole units).
    static void UpdateMaxSize(Widget* widget, int size);
    // Width `size`, height scaled by the same factor.
    static void UpdateMaxHorizontalSize(Widget* widget, int size);

    // Forgets the bundle atlases and the missing-picture notes (a content update, a test).
    void Clear();

private:
    // Gives the sprite the name and, when asked, its pixel size.
    static void ApplySprite(Sprite* sprite, const std::string& name, bool pixelPerfect);
    static void ApplyTexture(TexturedWidget* widget, TexturePtr texture);
    AtlasPtr LoadBundleAtlas(const std::string& bundleName, const std::string& path);
    // Forgets the missing pictures and atlases once the set of loaded bundles changed.
    void ForgetMissingIfBundlesChanged();

    std::map<std::string, AtlasPtr> m_BundleAtlases;  // bundle atlases by "bundle/path"; none if missing
    std::set<std::string> m_MissingPictures;          // bundle pictures known to be missing
    uint64_t m_MissingRevision = 0;                   // BundleManager::Revision() the notes belong to
};

}  // namespace Quillmoth
