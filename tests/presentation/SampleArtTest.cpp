// The sample pictures of the built-in resources, as the story layers read them: every picture loads
// at the size its layer expects; faces fit inside their bodies at the character slot's offsets; the
// eye and mouth frames blend into every face they are shown over, without a seam; the atlases hold
// the sprites the screens ask for; the background layer stretches the clock tower and rains on the
// harbour; and a story frame drawn from the shipped templates shows the characters' faces where
// the slot puts them (saved under /tmp for a look by eye).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "StoryLayerFixture.h"
#include "app/Constants.h"
#include "app/PoolManager.h"
#include "game/Initialization.h"
#include "platform/atlas.h"
#include "platform/particles.h"
#include "platform/resources.h"
#include "presentation/UIBackground.h"
#include "presentation/UICharacter.h"
#include "presentation/UICharacterSlot.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// The loops over characters, bodies and faces below take their bounds from these three constants,
// so raising one of them makes the tests expect new pictures. A seventh character, for instance,
// needs its own body, face, eye, mouth and face chip files, and offsets in the slot template.
constexpr int kCharacters = 6;  // codes 1..6; 6 is the moth spirit
constexpr int kBodies = 2;      // body_1, body_2 (body_0 is the whole default look)
constexpr int kFaces = 4;       // calm, smile, surprised, sad

struct Expected {
    std::string path;  // resource path without extension
    int w, h;          // pixels
};

std::vector<Expected> ExpectedPictures() {
    std::vector<Expected> list;
    // The episodes look around in these: a look pans by a quarter of the width, so they are twice
    // the screen's width.
    for (const char* bg : {"bg_shop_day", "bg_shop_night", "bg_harbor_rain"}) {
        list.push_back({std::string("Textures/BG/") + bg, 1440, 1280});
    }
    for (const char* bg :
         {"bg_street_dusk", "bg_library", "bg_rooftop_night", "bg_pier_sunrise", "bg_black"}) {
        list.push_back({std::string("Textures/BG/") + bg, 720, 1280});
    }
    list.push_back({"Textures/BG/bg_clocktower", 640, 1600});
    for (const char* still : {"il_lantern_lit", "il_letter", "il_harbor_meeting"}) {
        list.push_back({std::string("Textures/Illust/") + still, 720, 1280});
    }
    for (const char* cut : {"cs_umbrella", "cs_gears", "cs_moth_wings"}) {
        list.push_back({std::string("Textures/Illust/") + cut, 600, 400});
    }
    for (const char* fx : {"fx_white", "fx_black", "fx_vignette", "fx_flash"}) {
        list.push_back({std::string("Textures/ScreenEffect/") + fx, 760, 1600});
    }
    for (int code = 1; code <= kCharacters; ++code) {
        const std::string folder = "Textures/Character/Char_" + std::to_string(code) + "/";
        const int bw = code == 6 ? 480 : 600, bh = code == 6 ? 560 : 1200;
        for (int b = 0; b <= kBodies; ++b)
            list.push_back({folder + "body_" + std::to_string(b), bw, bh});
        for (int f = 1; f <= kFaces; ++f)
            list.push_back({folder + "face_" + std::to_string(f), 240, 240});
        for (int e = 1; e <= 3; ++e)
            list.push_back({folder + "eyes_" + std::to_string(e), 200, 80});
        for (int m = 1; m <= 3; ++m)
            list.push_back({folder + "mouth_" + std::to_string(m), 80, 48});
        list.push_back({"Textures/FaceChip/" + std::to_string(code), 128, 128});
    }
    list.push_back({"Textures/Logo/quillmoth_logo", 640, 360});
    list.push_back({"Textures/Particle/rain_drop", 48, 48});
    return list;
}

// The offsets of the shipped slot template, by character code.
struct SlotOffsets {
    // A code missing from the template stays missing from its map instead of becoming a zero
    // offset, so a test can tell the two apart with count(). Positive y points up.
    std::map<int, Vec2> body, face, eyes, mouth;
    int eyeFrames = 0, mouthFrames = 0;
};

// Reads the JSON file directly rather than through the slot class, so the tests compare the
// pictures with what the template says. Anything unreadable yields empty maps and zero frame
// counts, which the template test then reports as failed expectations.
SlotOffsets ReadSlotOffsets() {
    SlotOffsets o;
    std::ifstream in(std::filesystem::path(Resources::DefaultResourceFolder()) /
                     "Prefabs/UI/Story/UICharacterSlot.json");
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off: a missing file (empty text) or broken JSON
    // gives a discarded value, which is not an object and leaves through the next check.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object() || !doc.contains("components") || !doc["components"].is_array()) return o;
    for (const auto& c : doc["components"]) {
        // The object check has to come first, because value() throws on anything that is not an
        // object.
        if (!c.is_object() || c.value("type", "") != "UICharacterSlot") continue;
        // Fills one map from one list of the component. An absent list leaves the map as it was.
        const auto read = [&](const char* key, std::map<int, Vec2>& out) {
            if (!c.contains(key) || !c[key].is_array()) return;
            for (const auto& e : c[key]) {
                // Entries with the wrong shape are skipped one by one, so a bad entry costs only
                // its own offset. The tests run before the get calls below, and the contains
                // checks guard operator[], which must not be given an absent key on a const
                // object.
                if (!e.is_object() || !e.contains("CODE") || !e["CODE"].is_number_integer() ||
                    !e.contains("POS") || !e["POS"].is_array() || e["POS"].size() != 2 ||
                    !e["POS"][0].is_number() || !e["POS"][1].is_number()) {
                    continue;
                }
                // If a code appears twice in a list, the later entry wins.
                out[e["CODE"].get<int>()] = {e["POS"][0].get<float>(), e["POS"][1].get<float>()};
            }
        };
        read("listOfBodyPosition", o.body);
        read("listOfFacePosition", o.face);
        read("listOfEyesPosition", o.eyes);
        read("listOfMouthPosition", o.mouth);
        // Only the length of the list counts here; whether the frames it names exist is left to
        // the picture tests.
        if (c.contains("textureOfEyes") && c["textureOfEyes"].is_array())
            o.eyeFrames = static_cast<int>(c["textureOfEyes"].size());
        if (c.contains("textureOfMouth") && c["textureOfMouth"].is_array())
            o.mouthFrames = static_cast<int>(c["textureOfMouth"].size());
    }
    return o;
}

class SampleArtTest : public StoryLayerFixture {
protected:
    // The inherited set-up goes first, then the root tag is registered with the game manager
    // before the pool manager is initialised with that same tag.
    void SetUp() override {
        StoryLayerFixture::SetUp();
        GameManager::Instance()->InitUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
    }

    static TexturePtr Load(const std::string& path) { return Engine::Current()->GetTextures().Load(path); }
    static std::string Folder(int code) { return "Textures/Character/Char_" + std::to_string(code) + "/"; }

    // The drawn colour at a design point.
    std::vector<int> DrawnAt(Vec2 design) {
        const Vec2 p = m_Headless->DesignToScreen(design);  // lower-left origin
        // Pixel counts rows from the top, so y is flipped. On a screen 1280 pixels high, y = 0
        // becomes row 1279 and y = 1279 becomes row 0. Fractions are cut off by the casts.
        return Pixel(static_cast<int>(p.x), static_cast<int>(m_Headless->ScreenPixels().y - 1 - p.y));
    }
    // Compares red, green and blue only; alpha plays no part. The tolerance is inclusive and in
    // steps of 255: a channel of 0.5 rounds to 128, so a tolerance of 4 accepts 124 to 132. The
    // drawn vector must hold at least three values.
    static bool Near(const std::vector<int>& drawn, Color c, int tolerance) {
        const float e[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(drawn[static_cast<size_t>(i)] - static_cast<int>(std::lround(e[i] * 255))) >
                tolerance)
                return false;
        }
        return true;
    }
};

TEST_F(SampleArtTest, EveryPictureLoadsAtTheSizeItsLayerExpects) {
    // Capturing starts before the first load, so a picture that loads at the right size but logs a
    // warning still fails the test at the end.
    LogCapture log;
    for (const Expected& e : ExpectedPictures()) {
        SCOPED_TRACE(e.path);
        const TexturePtr t = Load(e.path);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Width(), e.w);
        EXPECT_EQ(t->Height(), e.h);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
}

// Body offsets are not required here: a character without one is treated as standing at offset
// zero in the story frame test.
TEST_F(SampleArtTest, SlotTemplateGivesEveryCharacterItsOffsetsAndAllFrames) {
    const SlotOffsets o = ReadSlotOffsets();
    for (int code = 1; code <= kCharacters; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(o.face.count(code), 1u);
        EXPECT_EQ(o.eyes.count(code), 1u);
        EXPECT_EQ(o.mouth.count(code), 1u);
    }
    // Open, half-closed and closed eyes; closed, half-open and open mouths.
    EXPECT_EQ(o.eyeFrames, 3);
    EXPECT_EQ(o.mouthFrames, 3);
}

TEST_F(SampleArtTest, FacesFitInsideTheirBodiesAtTheSlotOffsets) {
    const SlotOffsets o = ReadSlotOffsets();
    for (int code = 1; code <= kCharacters; ++code) {
        // A missing offset falls back to zero instead of letting at() throw. The template test is
        // the one that names the missing entry.
        const Vec2 at = o.face.count(code) ? o.face.at(code) : Vec2{};
        for (int b = 1; b <= kBodies; ++b) {
            const TexturePtr body = Load(Folder(code) + "body_" + std::to_string(b));
            ASSERT_NE(body, nullptr);
            for (int f = 1; f <= kFaces; ++f) {
                const TexturePtr face = Load(Folder(code) + "face_" + std::to_string(f));
                ASSERT_NE(face, nullptr);
                EXPECT_TRUE(UIBaseCharacterSlot::IsFaceInsideBody(
                    body->Width(), body->Height(), face->Width(), face->Height(), static_cast<int>(at.x),
                    static_cast<int>(at.y)))
                    << "character " << code << " body " << b << " face " << f;
            }
        }
    }
}

// A frame shows over the painted face centred on its group (the face group plus the frame group's
// offset). Where the frame's own edge is soft, the body under it must have the frame's colour:
// otherwise the blink or the talk shows a seam, or a ghost of the painted eyes or mouth.
TEST_F(SampleArtTest, BlinkAndTalkFramesBlendIntoEveryFace) {
    const SlotOffsets o = ReadSlotOffsets();
    constexpr int kTolerance = 10;  // per channel, of 255
    for (int code = 1; code <= kCharacters; ++code) {
        const Vec2 faceAt = o.face.count(code) ? o.face.at(code) : Vec2{};
        for (int b = 1; b <= kBodies; ++b) {
            const TexturePtr body = Load(Folder(code) + "body_" + std::to_string(b));
            ASSERT_NE(body, nullptr);
            for (int f = 1; f <= kFaces; ++f) {
                const TexturePtr face = Load(Folder(code) + "face_" + std::to_string(f));
                ASSERT_NE(face, nullptr);
                const TexturePtr painted = UIBaseCharacterSlot::CombineTextures(
                    body.get(), face.get(), static_cast<int>(faceAt.x), static_cast<int>(faceAt.y));
                ASSERT_NE(painted, nullptr);
                for (const auto& [prefix, count, groupAt] :
                     {std::tuple{"eyes_", 3, o.eyes.count(code) ? o.eyes.at(code) : Vec2{}},
                      std::tuple{"mouth_", 3, o.mouth.count(code) ? o.mouth.at(code) : Vec2{}}}) {
                    for (int k = 1; k <= count; ++k) {
                        const std::string name = Folder(code) + prefix + std::to_string(k);
                        const TexturePtr frame = Load(name);
                        ASSERT_NE(frame, nullptr) << name;
                        // The frame's centre in body pixels (top row 0): the body hangs from its top
                        // centre, the groups' offsets point up.
                        const float cx = painted->Width() / 2.0f + faceAt.x + groupAt.x;
                        const float cy = -(faceAt.y + groupAt.y);
                        const int x0 = static_cast<int>(std::lround(cx - frame->Width() / 2.0f));
                        const int y0 = static_cast<int>(std::lround(cy - frame->Height() / 2.0f));
                        int seams = 0;
                        std::string first;
                        for (int y = 0; y < frame->Height(); ++y) {
                            for (int x = 0; x < frame->Width(); ++x) {
                                const Color fc = frame->GetPixel(x, y);
                                if (fc.a < 0.1f || fc.a > 0.9f) continue;  // only the soft edge
                                const Color under = painted->GetPixel(x0 + x, y0 + y);
                                const float d = std::max({std::abs(fc.r - under.r), std::abs(fc.g - under.g),
                                                          std::abs(fc.b - under.b)});
                                if (d * 255.0f > kTolerance) {
                                    if (seams++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
                                }
                            }
                        }
                        EXPECT_EQ(seams, 0) << name << " over body " << b << " face " << f
                                            << ", first at frame pixel (" << first << ")";
                    }
                }
            }
        }
    }
}

TEST_F(SampleArtTest, AtlasesHoldTheSpritesTheScreensAsk) {
    // Names in sprites need only exist with a positive width. Names in sliced must also carry a
    // border, because they are stretched around a fixed frame.
    struct Want {
        const char* atlas;
        std::vector<std::string> sprites;
        std::vector<std::string> sliced;
    };
    std::vector<std::string> digits, emotions, chips;
    for (int d = 0; d <= 9; ++d)
        digits.push_back("imagefont_" + std::to_string(d));
    for (int e = 1; e <= 4; ++e) {
        for (int k = 1; k <= 3; ++k)
            emotions.push_back("Emotion" + std::to_string(e) + "_" + std::to_string(k));
    }
    for (int c = 1; c <= kCharacters; ++c)
        chips.push_back(std::to_string(c));
    // The story atlas also carries the ten digits, so its plain list holds twenty names: the
    // digits and the ten icons added below.
    std::vector<std::string> story = digits;
    for (const char* s : {"episode_jem", "select_jem", "episode_ticket", "select_hint", "icon_auto",
                          "icon_skip", "icon_log", "icon_back", "timer_fill", "icon_hint"}) {
        story.push_back(s);
    }
    const std::vector<std::string> storySliced = {"log_box_1",   "log_box_2",     "bar_top",
                                                  "timer_back",  "select_button", "logo_plate",
                                                  "logo_ribbon", "bt_red",        "bt_gray"};
    const Want wants[] = {{"Story", story, storySliced},
                          {"Item", {"200", "201", "202", "211"}, {}},
                          {"Emotion", emotions, {}},
                          {"FaceChip", chips, {}}};
    LogCapture log;
    for (const Want& w : wants) {
        SCOPED_TRACE(w.atlas);
        const AtlasPtr atlas = SpriteManager::Instance()->LoadAtlas(w.atlas);
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->GetTexture(), nullptr);
        for (const std::string& name : w.sprites) {
            const SpriteData* s = atlas->Find(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_GT(s->w, 0) << name;
        }
        for (const std::string& name : w.sliced) {
            const SpriteData* s = atlas->Find(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_TRUE(s->HasBorder()) << name << " must be sliceable";
            // The comparison is strict so that a middle part remains to stretch: a sprite 48 wide
            // with borders of 24 and 24 fails.
            EXPECT_LT(s->borderLeft + s->borderRight, s->w) << name;
            EXPECT_LT(s->borderTop + s->borderBottom, s->h) << name;
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
}

TEST_F(SampleArtTest, BackgroundLayerStretchesTheClockTowerAndRainsOnTheHarbour) {
    LogCapture log;
    auto* layer = Push<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
    ASSERT_NE(layer, nullptr);
    int calls = 0;
    VNBackgroundData tower;
    tower.IMAGE_NAME = "bg_clocktower";
    layer->UpdateUI(tower, [&] { ++calls; });
    // Checked right after the call with no step in between, so the layer has to report completion
    // before UpdateUI returns.
    EXPECT_EQ(calls, 1);
    // Width grows from 640 to 720 while height stays at 1600, so the picture is stretched sideways
    // and not scaled in proportion.
    EXPECT_FLOAT_EQ(layer->GetTexture()->Width(), 720.0f) << "640 pixels wide, shown at least 720 wide";
    EXPECT_FLOAT_EQ(layer->GetTexture()->Height(), 1600.0f);
    // No particle object may be active for the tower; this gives the harbour check below a clean
    // starting point.
    EXPECT_EQ(layer->GetEnableParticle(), nullptr);

    VNBackgroundData harbour;
    harbour.IMAGE_NAME = "bg_harbor_rain";
    layer->UpdateUI(harbour, [&] { ++calls; });
    SObject* rain = layer->GetEnableParticle();
    ASSERT_NE(rain, nullptr);
    std::vector<ParticleEmitter*> emitters;
    // Only direct children of the particle object are searched, so an emitter nested deeper would
    // not be found.
    for (size_t i = 0; i < rain->GetNode()->ChildCount(); ++i) {
        if (auto* e = rain->GetNode()->Child(i)->GetComponent<ParticleEmitter>()) emitters.push_back(e);
    }
    ASSERT_FALSE(emitters.empty());
    // Eight steps make about 0.27 seconds, giving the emitters time to release drops before they
    // are counted.
    Step(8, 1.0 / 30.0);
    int falling = 0;
    for (ParticleEmitter* e : emitters) {
        EXPECT_NE(e->GetTexture(), nullptr) << "the rain drop picture";
        // Positive y is up, so a negative vertical velocity means falling. One falling drop from
        // any emitter is enough.
        for (const auto& p : e->Particles())
            falling += p.velocity.y < 0 ? 1 : 0;
    }
    EXPECT_GT(falling, 0) << "drops fall down the screen";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
}

// The heroine in the middle of the shop, and the moth spirit, moved down by its body offset: the
// bridge of each nose (face pixel (120, 100), between the eyes) is drawn in that character's skin
// where the slot puts the face, and the shop shows around them.
TEST_F(SampleArtTest, StoryFrameShowsFacesWhereTheSlotPutsThem) {
    ASSERT_TRUE(m_Headless->EnableDrawing({0, 0, 0, 1}));
    LogCapture log;
    const SlotOffsets o = ReadSlotOffsets();
    auto* background = Push<UIBackground>(Constants::kPREFAB_UI_STORY_BACKGROUND);
    auto* characters = Push<UICharacter>(Constants::kPREFAB_UI_STORY_CHARACTER);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(characters, nullptr);
    VNBackgroundData shop;
    shop.IMAGE_NAME = "bg_shop_day";
    background->UpdateUI(shop, [] {});

    for (const int code : {1, 6}) {
        SCOPED_TRACE(code);
        VNCharacterData c;
        c.CODE = code;
        c.BODY = 1;
        c.FACE = 2;
        c.MOUTH = true;
        c.POSITION = VNCharacterData::kPOSITION::Center;
        std::vector<VNCharacterData> list = {c};
        characters->UpdateUI(list, 0, [] {});
        Step(2, 1.0 / 60.0);
        const std::string name =
            code == 1 ? "/tmp/qm_sample_story_heroine.png" : "/tmp/qm_sample_story_lumi.png";
        EXPECT_TRUE(m_Headless->SaveFrame(name));

        // The centre place is (0, 560); the body hangs from its top centre, moved by its offset.
        const Vec2 body = o.body.count(code) ? o.body.at(code) : Vec2{};
        const Vec2 face = o.face.count(code) ? o.face.at(code) : Vec2{};
        const TexturePtr plain = Load(Folder(code) + "body_1");
        ASSERT_NE(plain, nullptr);
        const Color skin = plain->GetPixel(plain->Width() / 2, static_cast<int>(-face.y) - 20);
        const std::vector<int> bridge = DrawnAt({body.x + face.x, 560 + body.y + face.y + 20 - 0.5f});
        EXPECT_TRUE(Near(bridge, skin, 4)) << bridge[0] << " " << bridge[1] << " " << bridge[2];
    }
    // The top-left corner of the screen shows the shop's picture, centred (it is wider than the
    // screen), beside every character.
    const TexturePtr bg = Load("Textures/BG/bg_shop_day");
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(Near(DrawnAt({-340, 600}), bg->GetPixel(20 + (bg->Width() - 720) / 2, 40), 4));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Warnings().empty() ? "" : log.Warnings()[0]);
}

}  // namespace
