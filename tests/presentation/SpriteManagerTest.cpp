// Picture and sprite naming, loading from the built-in resources or a bundle, sizing, and the two
// initializer components.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "app/AssetBundleSetting.h"
#include "app/CommonOverlays.h"
#include "content/BundleManager.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "presentation/BundleSpriteInitializer.h"
#include "presentation/BundleTextureInitializer.h"
#include "presentation/PresentationComponents.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;
using SM = SpriteManager;

namespace {

// Checks how picture and sprite names are built, how widgets are sized, and how the sprite manager
// finds pictures and atlases. The naming table needs no engine; the other tests place small
// pictures and atlases in the engine's caches under the very paths the manager will build, so a
// hit proves both the name and the route. StoryManager's resource path decides whether story
// pictures come from the built-in resources or from bundles. The last fixture adds real bundle
// contents and checks that a remembered miss is dropped once the set of bundles changes.
TEST(SpriteNaming, EveryPatternOfTheTable) {
    struct Case {
        std::string got;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // story pictures
        {SM::BackgroundPath("bg_street"), "Textures/BG/bg_street"},
        {SM::CharacterFolder(2), "Textures/Character/Char_2/"},
        {SM::CharacterImagePath(2, "face_", 3), "Textures/Character/Char_2/face_3"},
        {SM::CharacterImagePath(5, "mouth_", 1), "Textures/Character/Char_5/mouth_1"},
        {SM::CharacterBodyPath(4), "Textures/Character/Char_4/body_0"},
        {SM::IllustPath("il_rain"), "Textures/Illust/il_rain"},
        {SM::VideoPath("op", true), "Video/op"},
        {SM::VideoPath("op", false), "Textures/Illust/op"},
        {SM::ScreenEffectPath("fx_snow"), "Textures/ScreenEffect/fx_snow"},
        {SM::FaceChipSpriteName(3), "3"},
        {SM::FaceChipPicturePath(3), "Textures/FaceChip/3"},
        {SM::EmotionSpriteName(4, 2), "Emotion4_2"},
        {SM::AtlasPath("Common32"), "Atlas/Common32"},
        // other screens
        {SM::ItemSpriteName(30001), "30001"},
        {SM::RoomFaceSpriteName(5), "MAP_FACE_5"},
        {SM::DiaryTabSpriteName(3, true), "DIARY_TAB_03_ON"},
        {SM::DiaryTabSpriteName(12, false), "DIARY_TAB_12_OFF"},
        {SM::DiaryThumbnailSpriteName(2), "DIARY_PROFILE_2"},
        {SM::DiaryIllustSpriteName(2, true), "DIARY_2_OPEN"},
        {SM::DiaryIllustSpriteName(2, false), "DIARY_2_CLOSE"},
        {SM::CriticalResultSpriteName(false, true), "flag_what"},
        {SM::CriticalResultSpriteName(true, true), "flag_check"},
        {SM::CriticalResultSpriteName(true, false), "flag_x"},
        {SM::ScriptLogSpriteName(3), "log_box_1"},
        {SM::ScriptLogSpriteName(0), "log_box_2"},
        {SM::EndingStatusSpriteName(0, "END_1", false), "END_1"},
        {SM::EndingStatusSpriteName(2, "END_2", true), "END_2_ON"},
        {SM::EndingStatusSpriteName(6, "END_6", false), "END_6_OFF"},
        {SM::ShopAtlasName("Korean"), "Shop_Korean"},
        {SM::ShopIconSpriteName(7), "7"},
        {SM::LobbyPackageIconSpriteName(7), "Lobby_7"},
        {SM::ButtonSpriteName(SM::kBUTTON::Enable), "bt_red"},
        {SM::ButtonSpriteName(SM::kBUTTON::BigEnable), "bt_red"},
        {SM::ButtonSpriteName(SM::kBUTTON::Disable), "bt_gray"},
        {SM::ButtonSpriteName(SM::kBUTTON::BigDisable), "bt_gray"},
        {SM::ImageFontSpriteName(7), "imagefont_7"},
        {SM::MissionLocationPath("park"), "Textures/Mission/park"},
        {SM::CostumeTexturePath(12), "Textures/LobbyCharacter/12"},
        {SM::IllustTexturePath("ending_2"), "Textures/Illust/ending_2"},
        {SM::PuzzleIllustPath(), "Textures/Illust/Puzzle"},
        {SM::ShareTexturePath(SM::kSHARE::Illust, "il_3"), "Textures/Share/Illust/il_3"},
        {SM::ShareTexturePath(SM::kSHARE::Clothes, "4"), "Textures/Share/Clothes/4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(SpriteSizing, FitIntoABoxAndFitToAWidth) {
    HeadlessEngine h;
    Widget* w = h.GetScene().CreateNode("w")->AddComponent<Widget>();
    struct Case {
        Vec2 size;
        bool horizontal;
        // The side of a square box or, when `horizontal` is set, the exact width to reach.
        int limit;
        Vec2 expected;
    };
    // The box only shrinks: 300 x 100 is scaled by 120 / 300 = 0.4 to 120 x 40, while 100 x 50
    // already fits and stays. The width fit also enlarges: 100 x 50 is scaled by 1.2 to 120 x 60.
    const std::vector<Case> cases = {
        {{300, 100}, false, 120, {120, 40}},
        {{100, 50}, false, 120, {100, 50}},
        {{100, 300}, false, 120, {40, 120}},
        {{333, 100}, false, 100, {100, 30}},  // 30.03 truncated to whole units
        {{100, 50}, true, 120, {120, 60}},
        {{200, 50}, true, 56, {56, 14}},
    };
    for (const Case& c : cases) {
        w->SetSize(c.size);
        if (c.horizontal)
            SM::UpdateMaxHorizontalSize(w, c.limit);
        else
            SM::UpdateMaxSize(w, c.limit);
        EXPECT_FLOAT_EQ(w->Width(), c.expected.x) << c.size.x << "x" << c.size.y << " limit " << c.limit;
        EXPECT_FLOAT_EQ(w->Height(), c.expected.y) << c.size.x << "x" << c.size.y << " limit " << c.limit;
    }
}

class SpriteManagerTest : public ::testing::Test {
protected:
    // A member, so each test gets its own engine, and it is still alive while TearDown runs.
    HeadlessEngine h;

    void SetUp() override {
        RegisterGameComponents();
        RegisterPresentationComponents();
        AssetBundleSetting::Reset();
        // The story manager is reached through a shared instance and some tests switch it to
        // bundles, so the built-in route is chosen afresh before each test.
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    }
    // Members are destroyed after TearDown, so the sprite manager goes while the engine and its
    // caches still exist.
    void TearDown() override { SpriteManager::DisposeInstance(); }
    // Puts a plain w x h picture straight into the texture cache under `path`, so no file is
    // needed. The returned pointer lets a test check that it got this very picture.
    TexturePtr Picture(const std::string& path, int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 200);
        TexturePtr t = Texture::FromRGBA(w, h, px.data(), path);
        // The parameter `h` hides the engine member of the same name, hence the `this->`.
        this->h.GetEngine().GetTextures().Put(path, t);
        return t;
    }
    // An atlas in the engine's cache at "Atlas/<name>" with 32 x 24 sprites of the given names.
    AtlasPtr PutAtlas(const std::string& name, const std::vector<std::string>& sprites) {
        auto atlas = std::make_shared<Atlas>("Atlas/" + name, Picture("atlas-" + name, 256, 256));
        for (const std::string& s : sprites) {
            // Only the name and the size are filled in. The tests never draw the sprites, so where
            // they lie in the 256 x 256 picture does not matter.
            SpriteData d;
            d.name = s;
            d.w = 32;
            d.h = 24;
            atlas->Add(d);
        }
        // The cache key has to equal the path the manager asks for, such as "Atlas/Item", or the
        // lookup would miss.
        h.GetEngine().GetAtlases().Put("Atlas/" + name, atlas);
        return atlas;
    }
    Sprite* NewSprite() { return h.GetScene().CreateNode("s")->AddComponent<Sprite>(); }
};

TEST_F(SpriteManagerTest, StoryPicturesComeFromTheBuiltInResourcesInResourceMode) {
    TexturePtr bg = Picture("Textures/BG/bg_street", 8, 8);
    TexturePtr face = Picture("Textures/Character/Char_2/face_3", 8, 8);
    TexturePtr il = Picture("Textures/Illust/il_rain", 8, 8);
    TexturePtr fx = Picture("Textures/ScreenEffect/fx_snow", 8, 8);
    SpriteManager* sm = SpriteManager::Instance();
    // Pointers are compared, not contents: all four pictures are 8 x 8 and look alike, so only
    // identity shows that the right path was used.
    EXPECT_EQ(sm->LoadBackground("bg_street"), bg);
    EXPECT_EQ(sm->LoadCharacterImage(2, "face_", 3), face);
    EXPECT_EQ(sm->LoadIllust("il_rain"), il);
    EXPECT_EQ(sm->LoadScreenEffect("fx_snow"), fx);
}

TEST_F(SpriteManagerTest, AMissingBundlePictureIsNoneWithOneWarningNamingIt) {
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::AseetBundle);
    Picture("Textures/BG/bg_street", 8, 8);  // built in only: the bundle route must not take it
    LogCapture log;
    SpriteManager* sm = SpriteManager::Instance();
    EXPECT_EQ(sm->LoadBackground("bg_street"), nullptr);
    // The second request is answered from the remembered miss, which is why the log holds one
    // warning and not two.
    EXPECT_EQ(sm->LoadBackground("bg_street"), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.AnyWarningContains("Textures/BG/bg_street"));
    // The warning also names the bundle that was searched, in quotes.
    EXPECT_TRUE(log.AnyWarningContains("\"BG\""));
}

TEST_F(SpriteManagerTest, FaceChipsAreWholePicturesBuiltInAndAtlasSpritesFromTheBundle) {
    Picture("Textures/FaceChip/3", 40, 30);
    Sprite* s = NewSprite();
    SpriteManager::Instance()->UpdateFaceChip(s, 3);
    // The built-in route shows a single picture through a sprite, so it is wrapped in an atlas
    // whose one sprite, "3", covers the whole 40 x 30 picture.
    EXPECT_EQ(s->SpriteName(), "3");
    ASSERT_NE(s->GetSpriteData(), nullptr);
    EXPECT_EQ(s->Size().x, 40.0f);
    EXPECT_EQ(s->Size().y, 30.0f);
    // Holding the shared pointer keeps the first atlas alive, so a newly made one could not reuse
    // its address and pass the comparison by chance.
    const AtlasPtr first = s->GetAtlas();
    SpriteManager::Instance()->UpdateFaceChip(s, 3);
    EXPECT_EQ(s->GetAtlas(), first) << "made once, not per call";

    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::AseetBundle);
    LogCapture log;
    Sprite* b = NewSprite();
    SpriteManager::Instance()->UpdateFaceChip(b, 5);
    // Another chip from the same absent atlas: the sprite name still changes to "6", but the miss
    // is remembered for the atlas, so no second warning follows.
    SpriteManager::Instance()->UpdateFaceChip(b, 6);
    EXPECT_EQ(b->SpriteName(), "6");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.AnyWarningContains("Atlas/FaceChip"));
}

TEST_F(SpriteManagerTest, AtlasOperationsPickTheAtlasTheSpriteAndTheSize) {
    PutAtlas("Item", {"30001"});
    PutAtlas("Diary", {"DIARY_PROFILE_2", "DIARY_2_OPEN"});
    PutAtlas("Emotion", {"Emotion4_1", "Emotion4_2"});
    PutAtlas("Ending", {"END_2_ON"});
    SpriteManager* sm = SpriteManager::Instance();

    Sprite* item = NewSprite();
    sm->UpdateItem(item, 30001, true, 16);
    EXPECT_EQ(item->GetAtlas()->Name(), "Atlas/Item");
    EXPECT_EQ(item->SpriteName(), "30001");
    EXPECT_FLOAT_EQ(item->Width(), 16.0f);  // 32 x 24 fitted into 16 x 16
    EXPECT_FLOAT_EQ(item->Height(), 12.0f);

    Sprite* diary = NewSprite();
    sm->UpdateDiaryIllust(diary, 2, true);
    EXPECT_EQ(diary->GetAtlas()->Name(), "Atlas/Diary");
    EXPECT_EQ(diary->SpriteName(), "DIARY_2_OPEN");
    // Without a size limit the sprite takes the atlas entry's own size, 32 x 24.
    EXPECT_EQ(diary->Size().x, 32.0f);

    Sprite* ending = NewSprite();
    sm->UpdateEndingStatus(ending, 2, "END_2", true);
    EXPECT_EQ(ending->GetAtlas()->Name(), "Atlas/Ending");
    EXPECT_EQ(ending->SpriteName(), "END_2_ON");

    // The gap in the middle checks that a null slot is skipped without shifting the numbers of the
    // slots after it.
    std::vector<Sprite*> emotion = {NewSprite(), nullptr, NewSprite()};
    sm->UpdateEmotion(emotion, 4);
    EXPECT_EQ(emotion[0]->SpriteName(), "Emotion4_1");
    // The number is the slot index plus one, so slot 2 shows "Emotion4_3". The atlas has no such
    // sprite, yet the name is set all the same.
    EXPECT_EQ(emotion[2]->SpriteName(), "Emotion4_3");
    EXPECT_EQ(emotion[0]->GetAtlas()->Name(), "Atlas/Emotion");
}

TEST_F(SpriteManagerTest, AnAtlasAlreadyInPlaceIsNotReplaced) {
    // A sprite that already shows an atlas of that name keeps it (a reload would reset it).
    const AtlasPtr mine = std::make_shared<Atlas>("Elsewhere/Common32", Picture("mine", 4, 4));
    PutAtlas("Common32", {"gem"});
    Sprite* s = NewSprite();
    s->SetAtlas(mine);
    // The atlas in place is called "Elsewhere/Common32". Its last part matches the wanted name, so
    // it stays although the folder differs from "Atlas/".
    SpriteManager::Instance()->UpdateCommon(s, "gem", false);
    EXPECT_EQ(s->GetAtlas(), mine);
    // A sprite without an atlas takes the normal route and gets the one from the engine's cache.
    Sprite* t = NewSprite();
    SpriteManager::Instance()->UpdateCommon(t, "gem", false);
    EXPECT_EQ(t->GetAtlas()->Name(), "Atlas/Common32");
}

TEST_F(SpriteManagerTest, TextureOperationsSizeAndTurnThePicture) {
    Picture("Textures/Character/Char_4/body_0", 50, 80);
    Picture("Textures/Illust/Puzzle", 60, 40);
    Picture("Textures/Illust/ending_2", 70, 30);
    SpriteManager* sm = SpriteManager::Instance();
    TexturedWidget* body = h.GetScene().CreateNode("b")->AddComponent<TexturedWidget>();
    sm->UpdateCharacterBody(body, 4);
    EXPECT_EQ(body->Size().x, 50.0f);
    EXPECT_EQ(body->Size().y, 80.0f);

    TexturedWidget* il = h.GetScene().CreateNode("i")->AddComponent<TexturedWidget>();
    sm->UpdatePuzzleIllustTexture(il);
    // Only the node is turned; the widget keeps the picture's own 60 x 40 instead of swapping
    // width and height.
    EXPECT_EQ(il->GetNode()->LocalEulerAngles().z, -90.0f);
    EXPECT_EQ(il->Size().x, 60.0f);
    // The same widget is used again on purpose: the call has to set the angle back to 0, or this
    // picture would inherit the quarter turn of the puzzle.
    sm->UpdateIllustTexture(il, "ending_2");
    EXPECT_EQ(il->GetNode()->LocalEulerAngles().z, 0.0f);
    EXPECT_EQ(il->Size().x, 70.0f);
}

TEST_F(SpriteManagerTest, InitializersSetTheirWidgetAndRemoveThemselves) {
    PutAtlas("Common32", {"gem"});
    TexturePtr pic = Picture("Textures/Illust/il_rain", 8, 8);
    // "sprite" and "texture" hold the name of the node whose widget is to be filled, here the
    // initializer's own node. The atlas and the picture are cached beforehand because the
    // initializers do their work while the layout is instantiated.
    const nlohmann::json layout = nlohmann::json::parse(R"({
      "name": "Root",
      "children": [
        { "name": "Icon", "components": [
            { "type": "Sprite" },
            { "type": "BundleSpriteInitializer", "sprite": "Icon", "bundleName": "Atlas", "path": "Atlas/",
              "atlasName": "Common32", "spriteName": "gem" } ] },
        { "name": "Picture", "components": [
            { "type": "TexturedWidget" },
            { "type": "BundleTextureInitializer", "texture": "Picture", "bundleName": "Illust",
              "texturePath": "Textures/Illust/", "textureName": "il_rain" } ] } ] })");
    Node* root = Layout::Instantiate(layout, "test", nullptr);
    ASSERT_NE(root, nullptr);
    Sprite* icon = root->Find("Icon")->GetComponent<Sprite>();
    EXPECT_EQ(icon->GetAtlas()->Name(), "Atlas/Common32");
    EXPECT_EQ(icon->SpriteName(), "gem");
    EXPECT_EQ(root->Find("Picture")->GetComponent<TexturedWidget>()->GetTexture(), pic);
    // The widgets are already set at this point; the frame is there for the initializers to
    // disappear from their nodes.
    h.Step();
    EXPECT_EQ(root->Find("Icon")->GetComponent<BundleSpriteInitializer>(), nullptr);
    EXPECT_EQ(root->Find("Picture")->GetComponent<BundleTextureInitializer>(), nullptr);
}

// ==== bundles loaded later ===========================================================================

// Bundles in use (the server setting), from a folder of this test's own.
class BundleCacheTest : public SpriteManagerTest {
protected:
    std::filesystem::path m_Folder;

    void SetUp() override {
        // The base part comes first, because it resets the settings and selects the built-in
        // route, both of which are changed again below.
        SpriteManagerTest::SetUp();
        // mkdtemp writes the final name over the six X characters, so it needs a modifiable string
        // of this test's own.
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bundle-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        std::filesystem::create_directories(m_Folder / "Settings");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the settings are read again.
        std::ofstream(m_Folder / "Settings/AssetBundleSetting.json") << R"({"m_BundleType": 1})";
        h.GetEngine().GetResources().AddSearchFolder(m_Folder.string(), true);
        // The reset follows the new search folder, so that the next use of the settings can find
        // the file in it.
        AssetBundleSetting::Reset();
        StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::AseetBundle);
    }
    void TearDown() override {
        // Bundles live in a shared instance, so they are released here; otherwise the next test
        // would start with them loaded.
        BundleManager::DisposeInstance();
        // Drops the server setting, which would otherwise reach tests that expect the built-in
        // one.
        AssetBundleSetting::Reset();
        SpriteManagerTest::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    // Reads a real PNG from the source tree, since a bundle entry has to decode into a picture. If
    // the file cannot be opened the buffer is empty, and the tests fail where they expect a
    // texture.
    static std::shared_ptr<const ByteBuffer> PictureFile() {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/Textures/BG/bg_black.png",
                         std::ios::binary);
        return std::make_shared<ByteBuffer>(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
    }
};

TEST_F(BundleCacheTest, APictureMissingBeforeItsBundleLoadedIsFoundOnceItHas) {
    SpriteManager* sm = SpriteManager::Instance();
    LogCapture log;
    EXPECT_EQ(sm->LoadBackground("bg_late"), nullptr);
    EXPECT_EQ(sm->LoadBackground("bg_late"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "remembered as missing while the bundles stay";

    // The entry's name carries the ".png" extension, while the path built for "bg_late" has none;
    // the lookup has to bridge the two.
    BundleManager::Instance()->AddBundle("bg", {{"Textures/BG/bg_late.png", PictureFile()}});
    // The same request that failed twice now succeeds, so adding a bundle must have made the
    // manager forget the earlier miss.
    TexturePtr late = sm->LoadBackground("bg_late");
    ASSERT_NE(late, nullptr) << "the new bundle holds it";
    EXPECT_GT(late->Width(), 0);

    // Released again: the cached picture stays, a picture never found is looked for again.
    EXPECT_EQ(sm->LoadBackground("bg_other"), nullptr);
    BundleManager::Instance()->ReleaseBundle("bg");
    BundleManager::Instance()->AddBundle("bg", {{"Textures/BG/bg_other.png", PictureFile()}});
    EXPECT_NE(sm->LoadBackground("bg_other"), nullptr);
}

TEST_F(BundleCacheTest, TheTextureCacheLooksAgainAfterTheBundlesChange) {
    TextureCache& textures = h.GetEngine().GetTextures();
    // The first miss is made before the file exists, so that the cache has something wrong to
    // remember.
    EXPECT_EQ(textures.Load("Late/picture"), nullptr);
    std::filesystem::create_directories(m_Folder / "Late");
    const auto bytes = PictureFile();
    // The temporary stream is flushed and closed when the statement ends, so the whole file is on
    // disk before the next Load.
    std::ofstream(m_Folder / "Late/picture.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    EXPECT_EQ(textures.Load("Late/picture"), nullptr) << "known missing: not looked for again";
    // The bundle is empty and holds no such picture. The change in the set of bundles is enough to
    // make the cache look again, and it then finds the file in the search folder.
    BundleManager::Instance()->AddBundle("atlas", {});
    EXPECT_NE(textures.Load("Late/picture"), nullptr);
    // The revision can be read without an instance, so it can still be compared after the manager
    // has been disposed.
    const uint64_t before = BundleManager::Revision();
    BundleManager::Instance()->ReleaseBundle("none loaded");
    EXPECT_EQ(BundleManager::Revision(), before) << "releasing what is not loaded changes nothing";
    // The bundle "atlas" is still loaded here, so the disposal really changes the set and the
    // revision has to rise; caches then know that their remembered misses are out of date.
    BundleManager::DisposeInstance();
    EXPECT_GT(BundleManager::Revision(), before) << "a manager going away releases its bundles";
}

}  // namespace
