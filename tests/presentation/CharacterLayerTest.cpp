// The character layer and its slots in the headless engine: the direction protocol, places and
// offsets, painting the face once per change, missing pictures, eyes, mouth, blinking, effects and
// their early finish, and the message to the dialogue box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "story/StoryManager.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kEFFECT = VNCharacterData::kEFFECT;
using kPOSITION = VNCharacterData::kPOSITION;

// Drives the character layer through whole story steps and reads the result back from its slots.
// Each test builds a layer with Layer(), hands it a list through Show() or UpdateUI(), then steps
// frames or calls FinishDirection() and checks places, pictures, effect values and callback
// counts. Gtest makes a new fixture for each test, but within a test the layer and its pooled
// slots carry over from case to case, so many tables also check that the previous character left
// nothing behind.
class CharacterLayerTest : public CharacterFixture {};

// ---- the direction protocol ---------------------------------------------------------------------

TEST_F(CharacterLayerTest, EmptyListHidesTheLayerGivesSlotsBackAndCallsBackInsideUpdateUI) {
    UICharacter* layer = Layer();
    ASSERT_EQ(Show(layer, {Char(2)}), 1);
    // Held as a Ref and tested again after the empty step, because the layer has let go of the
    // slot by then and the checks on its cleared pictures need it to still exist.
    Ref<UICharacterSlot> slot = SlotAt(layer, 0);
    ASSERT_TRUE(slot);
    ASSERT_NE(slot->TextureOfBody()->GetTexture(), nullptr);

    std::vector<VNCharacterData> none;
    int calls = 0;
    // Turns true only after UpdateUI has returned. The callback captures it by reference, so a
    // callback put off to a later frame would read true and fail.
    bool returned = false;
    layer->UpdateUI(none, 0, [&] {
        ++calls;
        EXPECT_FALSE(returned) << "the callback must run before UpdateUI returns";
        EXPECT_FALSE(layer->GetNode()->ActiveSelf()) << "hidden before the callback";
    });
    returned = true;
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(layer->IsEnableDirection());
    EXPECT_TRUE(layer->Slots().empty());
    // One character was shown, so exactly one slot can be idle. The pool is asked by the base type
    // UIBaseCharacterSlot, not by the concrete class of the slot.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIBaseCharacterSlot>(), 1u)
        << "the slot went back to its pool";
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->TextureOfBody()->GetTexture(), nullptr) << "a pooled slot keeps no pictures";
    EXPECT_EQ(slot->TextureOfEyes()[0]->GetTexture(), nullptr);
    EXPECT_EQ(slot->TextureOfMouth()[0]->GetTexture(), nullptr);
    EXPECT_EQ(slot->Data().CODE, 0) << "the record is forgotten";
}

TEST_F(CharacterLayerTest, StepWithoutEffectsEndsInsideUpdateUIWithSlotsInPlaceAndDepthOrder) {
    UICharacter* layer = Layer();
    EXPECT_EQ(Show(layer,
                   {Char(2, 1, kEFFECT::None, kPOSITION::Left), Char(3, 1, kEFFECT::None, kPOSITION::Right)}),
              1);
    EXPECT_FALSE(layer->IsEnableDirection());
    ASSERT_EQ(layer->Slots().size(), 2u);
    struct Expect {
        int code;
        Vec3 place;
        int depth;  // layer panel 30 + 1-based place in the list
    };
    // The places are the listOfPosition entries for codes 1 and 2 in the test template. That
    // template gives the slot's own panel depth 1, so 31 and 32 can only come from the layer
    // setting them when it shows the step.
    const Expect expect[] = {{2, {-200, 500, 0}, 31}, {3, {200, 500, 0}, 32}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        UICharacterSlot* s = SlotAt(layer, i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Data().CODE, expect[i].code);
        EXPECT_EQ(s->GetNode()->Parent(), layer->GetNode());
        EXPECT_EQ(s->GetNode()->LocalPosition(), expect[i].place);
        EXPECT_EQ(s->GetComponent<Panel>()->Depth(), expect[i].depth);
        EXPECT_EQ(s->WidgetOfFace()->Depth(), expect[i].depth) << "eyes and mouth draw with their own body";
        EXPECT_FALSE(s->IsProgress());
    }
}

TEST_F(CharacterLayerTest, CallbackThatStartsTheNextStepAtOnceGetsAFreshDirection) {
    // The script player's end callback may hand the next step over before returning; the layer must
    // not clear anything of that new step afterwards.
    UICharacter* layer = Layer();
    int second = 0;
    int first = 0;
    // Declared outside the lambda so that the list outlives the nested UpdateUI call. It fades in,
    // so the second direction is still running when the checks look at it; a step without an
    // effect would already be over.
    std::vector<VNCharacterData> next{Char(3, 1, kEFFECT::FadeIn)};
    auto startNext = [&] {
        ++first;
        // Re-enters the layer from inside its own end callback: within the outer UpdateUI in the
        // first case, within FinishDirection in the second.
        layer->UpdateUI(next, 0, [&] { ++second; });
    };
    struct Case {
        const char* label;
        bool endsByFinish;  // the first step ends by an early finish rather than by itself
    };
    // A step with no effect ends inside UpdateUI, while a fade out stays open until
    // FinishDirection closes it, so the two cases reach the callback by the layer's two different
    // ways out.
    for (const Case c : {Case{"first step ends by itself", false}, Case{"first step finished early", true}}) {
        SCOPED_TRACE(c.label);
        first = second = 0;
        std::vector<VNCharacterData> step{Char(2, 1, c.endsByFinish ? kEFFECT::FadeOut : kEFFECT::None)};
        layer->UpdateUI(step, 0, startNext);
        if (c.endsByFinish) {
            m_Headless->Step(kFrame);
            layer->FinishDirection();
        }
        EXPECT_EQ(first, 1);
        // If the layer reset its state after the callback rather than before it, the flag would be
        // false here and the slot of character 3 would be gone.
        EXPECT_TRUE(layer->IsEnableDirection()) << "the next step's direction runs";
        ASSERT_EQ(layer->Slots().size(), 1u);
        EXPECT_EQ(SlotAt(layer, 0)->Data().CODE, 3);
        // Eight frames of 0.25 s make 2 seconds, twice the default one-second fade, so the second
        // step has surely ended and a first callback run twice would show up.
        m_Headless->StepFrames(8, kFrame);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(first, 1) << "the first callback ran once";
        EXPECT_FALSE(layer->IsEnableDirection());
    }
}

// ---- places and offsets -------------------------------------------------------------------------

TEST_F(CharacterLayerTest, GroupsTakeTheOffsetsOfTheirCharacter) {
    struct Case {
        const char* label;
        VNCharacterData record;
        Vec3 place, body, face, eyes, mouth;
    };
    // The order matters. The first case moves every group, for example the body to (10, -20), and
    // the later ones expect zeros for offsets their character does not list. As the slot comes
    // back from the pool, those zeros also prove that old offsets are reset rather than left
    // standing.
    const Case cases[] = {
        {"every offset listed",
         Char(2, 1, kEFFECT::None, kPOSITION::Torso),
         {0, 300, 0},
         {10, -20, 0},
         {0, -230, 0},
         {0, 14, 0},
         {0, -42, 0}},
        {"no body or eye offset",
         Char(3, 1, kEFFECT::None, kPOSITION::Center),
         {0, 500, 0},
         {0, 0, 0},
         {0, -230, 0},
         {0, 0, 0},
         {0, -41, 0}},
        {"no face offset either",
         Char(8, 1, kEFFECT::None, kPOSITION::Right),
         {200, 500, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {0, 0, 0}},
    };
    UICharacter* layer = Layer();
    LogCapture log;  // character 8 lacks its face, eye and mouth pictures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Show(layer, {c.record});
        UICharacterSlot* s = SlotAt(layer, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetNode()->LocalPosition(), c.place);
        EXPECT_EQ(s->TextureOfBody()->GetNode()->LocalPosition(), c.body);
        EXPECT_EQ(s->WidgetOfFace()->GetNode()->LocalPosition(), c.face);
        EXPECT_EQ(s->RootOfEyes()->LocalPosition(), c.eyes);
        EXPECT_EQ(s->RootOfMouth()->LocalPosition(), c.mouth);
        EXPECT_EQ(s->TextureOfBody()->GetPivot(), Pivot::Top);
        EXPECT_EQ(s->TextureOfBody()->Size(), Vec2(kBodyWidth, kBodyHeight)) << "pixel size";
    }
    // Without a face offset the body stays the plain picture.
    EXPECT_EQ(SlotAt(layer, 0)->TextureOfBody()->GetTexture(), Cached("Textures/Character/Char_8/body_1"));
}

// ---- painting the face ----------------------------------------------------------------------------

TEST_F(CharacterLayerTest, FaceIsPaintedOncePerChangeAndTheOldPaintingIsReleased) {
    UICharacter* layer = Layer();
    const TexturePtr plain = Cached("Textures/Character/Char_2/body_1");
    // Builds the expected picture with the slot base class's own CombineTextures, so the pixel
    // comparisons check which face is used and where it goes, not the blending itself.
    auto painted = [&](int face) {
        const TexturePtr f = Cached("Textures/Character/Char_2/face_" + std::to_string(face));
        return UIBaseCharacterSlot::CombineTextures(plain.get(), f.get(), 0, static_cast<int>(kFaceOffsetY));
    };

    Show(layer, {Char(2, 1)});
    TexturePtr first = SlotAt(layer, 0)->TextureOfBody()->GetTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, plain);
    EXPECT_EQ(first->Pixels(), painted(1)->Pixels()) << "face 1 painted at the character's face offset";
    // Guards the comparison above: if CombineTextures painted nothing, both sides there would
    // equal the plain body and still match.
    EXPECT_NE(first->Pixels(), plain->Pixels());
    // The next face is painted from these pixels on the CPU: the body, the face and the painting keep
    // them after an upload (other story pictures give them up on a GPU).
    EXPECT_FALSE(plain->DropAfterUpload());
    EXPECT_FALSE(Cached("Textures/Character/Char_2/face_1")->DropAfterUpload());
    EXPECT_FALSE(first->DropAfterUpload());
    // The same texture object could be repainted in place, which comparing pointers would miss. An
    // unchanged revision after the next step shows that it was not.
    const uint64_t revision = first->Revision();

    // The next step shows the same character with the same face: the painting is taken again.
    m_Headless->Step(kFrame);
    Show(layer, {Char(2, 1, kEFFECT::FadeIn)});
    EXPECT_EQ(SlotAt(layer, 0)->TextureOfBody()->GetTexture(), first);
    EXPECT_EQ(first->Revision(), revision);

    // A new face paints anew; the old painting goes once nothing shows it.
    m_Headless->Step(kFrame);
    Show(layer, {Char(2, 2)});
    const TexturePtr second = SlotAt(layer, 0)->TextureOfBody()->GetTexture();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Pixels(), painted(2)->Pixels());
    // The name is copied first because the handle is dropped on the next line. The test's own
    // reference has to go too, since the cache keeps a picture for as long as anything holds it.
    const std::string firstName = first->Name();
    first.reset();
    m_Headless->Step(kFrame);
    EXPECT_FALSE(Engine::Current()->GetTextures().IsCached(firstName));
    EXPECT_TRUE(Engine::Current()->GetTextures().IsCached(second->Name()));
}

TEST_F(CharacterLayerTest, MissingPicturesLeavePartsEmptyAndWarnByName) {
    struct Case {
        const char* label;
        VNCharacterData record;
        VNTools::kRESOURCE_PATH source;
        bool bodyDrawn;       // the body widget draws a picture
        bool plainBody;       // the picture is the plain body (no face painted)
        bool eyesLoaded;      // the eye frames hold pictures
        const char* warning;  // part of the expected warning ("" none)
    };
    // Character 9 has a face offset in the template but no pictures, so it reaches the face step
    // with no body to paint on. Character 8 has a body and no face offset, so its first gap to be
    // checked is the eye frames.
    const Case cases[] = {
        {"no pictures at all", Char(9), VNTools::kRESOURCE_PATH::ResourcesFolder, false, false, false,
         "Textures/Character/Char_9/body_1"},
        {"the same from the bundle", Char(9, 3), VNTools::kRESOURCE_PATH::AseetBundle, false, false, false,
         "\"Textures/Character/Char_9/body_1\" is missing from the bundle \"Character\""},
        {"a missing face keeps the plain body", Char(2, 7), VNTools::kRESOURCE_PATH::ResourcesFolder, true,
         true, true, "Textures/Character/Char_2/face_7"},
        {"face 0 missing: plain body", Char(3, 0), VNTools::kRESOURCE_PATH::ResourcesFolder, true, true, true,
         "Textures/Character/Char_3/face_0"},
        {"body only: no eye frames", Char(8), VNTools::kRESOURCE_PATH::ResourcesFolder, true, true, false,
         "Textures/Character/Char_8/eyes_1"},
    };
    UICharacter* layer = Layer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before Show, because the slot looks its pictures up while the step is being set up.
        // It is set in every case, as the StoryManager instance would otherwise keep the bundle
        // source of the case before.
        StoryManager::Instance()->SetResourcePath(c.source);
        // A new capture for each case, so that a warning from an earlier one cannot satisfy the
        // check below.
        LogCapture log;
        int calls = 0;
        Show(layer, {c.record}, &calls);
        EXPECT_EQ(calls, 1);
        UICharacterSlot* s = SlotAt(layer, 0);
        ASSERT_NE(s, nullptr);
        TexturedWidget* body = s->TextureOfBody();
        EXPECT_EQ(body->GetTexture() != nullptr, c.bodyDrawn);
        EXPECT_EQ(body->Enabled(), c.bodyDrawn);
        if (c.plainBody) {
            // The cached body is compared as the same object, not by its pixels: a painted copy
            // that happened to look alike would fail. The name ends in body_1 because Char() sets
            // BODY to 1.
            EXPECT_EQ(body->GetTexture(), Cached(UIBaseCharacterSlot::GetFolder(c.record.CODE) + "body_1"));
        }
        for (const auto& eye : s->TextureOfEyes()) {
            EXPECT_EQ(eye->GetTexture() != nullptr, c.eyesLoaded);
            EXPECT_EQ(eye->Enabled(), c.eyesLoaded) << "an empty frame is not drawn";
        }
        EXPECT_TRUE(log.AnyWarningContains(c.warning)) << c.warning;
        m_Headless->Step(kFrame);
    }
}

// ---- eyes, mouth and blinking -----------------------------------------------------------------------

TEST_F(CharacterLayerTest, EyeGroupShowsForFacesUpTo89Only) {
    struct Case {
        int face;
        bool eyes;
    };
    UICharacter* layer = Layer();
    LogCapture log;  // faces 89 and 90 are not drawn for the test characters
    // 89 and 90 pin the limit from both sides. The hidden cases come after the shown ones on the
    // same layer, so the group must really be switched off and not just left as it was.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{89, true}, Case{90, false}, Case{120, false}}) {
        SCOPED_TRACE(c.face);
        Show(layer, {Char(2, c.face)});
        EXPECT_EQ(SlotAt(layer, 0)->RootOfEyes()->ActiveSelf(), c.eyes);
    }
}

TEST_F(CharacterLayerTest, MouthMovesOnlyWhileALineTypesAndNeverForAClosedMouth) {
    UICharacter* layer = Layer();
    // AttachScript hands the fake box to StoryManager, and its GetIsScriptDirection returns
    // m_Typing, so flipping that one bool starts or ends a line for the layer.
    FakeScript* script = AttachScript();
    struct Case {
        const char* label;
        bool mouthFlag;  // the record's MOUTH
        bool typing;
        bool shown;
    };
    const Case cases[] = {
        {"moving mouth, line typing", false, true, true},
        {"moving mouth, no line typing", false, false, false},
        {"closed mouth, line typing", true, true, false},
        {"closed mouth, no line typing", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VNCharacterData d = Char(2);
        d.MOUTH = c.mouthFlag;
        script->m_Typing = c.typing;
        Show(layer, {d});
        UICharacterSlot* s = SlotAt(layer, 0);
        // The record's flag works the other way round from the slot's: MOUTH true means a closed
        // mouth, for which IsActiveMouth is false.
        EXPECT_EQ(s->IsActiveMouth(), !c.mouthFlag);
        EXPECT_EQ(s->TextureOfMouth()[0]->GetTexture() != nullptr, !c.mouthFlag)
            << "frames only for a moving mouth";
        // Six frames at 1/60 s cover 0.1 s, a third of the 0.3 s Talk clip. Checking each one
        // catches a group that flickers as well as one in the wrong state at the end.
        for (int frame = 0; frame < 6; ++frame) {
            m_Headless->Step(1.0 / 60.0);
            EXPECT_EQ(s->RootOfMouth()->ActiveSelf(), c.shown) << "frame " << frame;
        }
        EXPECT_EQ(s->AnimationOfMouth()->IsPlaying(), c.shown);
    }
    // The line ends: the mouth group goes at once.
    VNCharacterData d = Char(2);
    script->m_Typing = true;
    Show(layer, {d});
    m_Headless->Step(1.0 / 60.0);
    ASSERT_TRUE(SlotAt(layer, 0)->RootOfMouth()->ActiveSelf());
    script->m_Typing = false;
    // A single frame of about 0.017 s has to be enough, although the Talk clip would run on for
    // most of its 0.3 s. The mouth follows the line, not the end of its clip.
    m_Headless->Step(1.0 / 60.0);
    EXPECT_FALSE(SlotAt(layer, 0)->RootOfMouth()->ActiveSelf());
}

TEST_F(CharacterLayerTest, FirstBlinkAfterOneSecondThenARandomPauseWithoutRepainting) {
    UICharacter* layer = Layer();
    Show(layer, {Char(2)});
    UICharacterSlot* s = SlotAt(layer, 0);
    ASSERT_NE(s, nullptr);
    const TexturePtr body = s->TextureOfBody()->GetTexture();
    const uint64_t revision = body->Revision();
    // Either frame counts as a blink, because the clip swaps them: frame 1 is switched on at 0 s,
    // frame 2 at 0.06 s, frame 1 again at 0.18 s, and it goes off at 0.24 s. Both are inactive in
    // the template.
    auto eyeFrameShown = [&] {
        return s->TextureOfEyes()[0]->GetNode()->ActiveSelf() ||
               s->TextureOfEyes()[1]->GetNode()->ActiveSelf();
    };
    constexpr double kStep = 0.125;  // exact in binary: the countdown reaches 0 exactly after 8 frames

    m_Headless->StepFrames(8, kStep);
    EXPECT_FALSE(s->AnimationOfEyes()->IsPlaying()) << "at exactly 1 second the countdown is 0, not below";
    EXPECT_FALSE(eyeFrameShown());
    // The ninth frame takes the countdown from 0 to -0.125, and only a value below 0 starts the
    // blink.
    m_Headless->Step(kStep);
    EXPECT_TRUE(s->AnimationOfEyes()->IsPlaying()) << "the first blink starts after 1 second";
    EXPECT_TRUE(eyeFrameShown());
    // A second generator with the engine's seed predicts the pause. This holds only while the
    // pause is the first number drawn from the engine's source, so any earlier random draw in the
    // engine would break the check.
    Random expected(kSeed);
    EXPECT_FLOAT_EQ(s->DelayForEyes(),
                    expected.Range(UICharacterSlot::kBLINK_DELAY_MIN, UICharacterSlot::kBLINK_DELAY_MAX));

    // Blinking only switches the prepared frames: the painted body is the same picture, unchanged.
    m_Headless->StepFrames(40, kStep);
    EXPECT_EQ(s->TextureOfBody()->GetTexture(), body);
    EXPECT_EQ(body->Revision(), revision);

    // A slot taken from the pool again keeps its countdown.
    const float left = s->DelayForEyes();
    // No frame is stepped between reading the countdown and comparing it, since a frame would
    // lower it. The slot goes back to the pool and out again within this one call.
    Show(layer, {Char(2, 2)});
    ASSERT_EQ(SlotAt(layer, 0), s) << "the one pooled slot comes back";
    EXPECT_FLOAT_EQ(s->DelayForEyes(), left);
}

TEST_F(CharacterLayerTest, EmotionSpritesNameTheirFramesAndHideForZero) {
    UICharacter* layer = Layer();
    VNCharacterData d = Char(2);
    d.EMOTION = 1;
    Show(layer, {d});
    UICharacterSlot* s = SlotAt(layer, 0);
    ASSERT_TRUE(s->RootOfEmotion()->ActiveSelf());
    // The child nodes are named from 1, and the same number ends the sprite name: emotion 1 on
    // node 2 gives Emotion1_2.
    for (int k = 1; k <= 2; ++k) {
        auto* sprite = s->RootOfEmotion()->FindChild(std::to_string(k))->GetComponent<Sprite>();
        EXPECT_EQ(sprite->SpriteName(), "Emotion1_" + std::to_string(k));
        EXPECT_NE(sprite->GetSpriteData(), nullptr) << "found in the Emotion atlas";
        EXPECT_EQ(sprite->Size(), Vec2(32, 40)) << "pixel size";
    }
    // Char() leaves EMOTION at its default, and the slot has just shown emotion 1, so the group
    // has to be switched off here.
    Show(layer, {Char(2)});
    EXPECT_FALSE(SlotAt(layer, 0)->RootOfEmotion()->ActiveSelf());
}

// ---- effects ----------------------------------------------------------------------------------------

// What an effect animates, read from a slot.
float Read(const UICharacterSlot* s, kEFFECT effect) {
    // Zooms change the body's scale and the other effects its alpha, so one number describes any
    // of them. The alpha check below is non-fatal: on a mismatch it reports and the body's value
    // is still returned.
    if (effect == kEFFECT::ZoomIn || effect == kEFFECT::ZoomOut)
        return s->TextureOfBody()->GetNode()->LocalScale().x;
    EXPECT_FLOAT_EQ(s->TextureOfBody()->Alpha(), s->WidgetOfFace()->Alpha()) << "body and face fade together";
    return s->TextureOfBody()->Alpha();
}

TEST_F(CharacterLayerTest, EffectsDrawTheLinearTableAndEndOnTheFrameAfterTheLastStep) {
    struct Case {
        const char* label;
        kEFFECT effect;
        float duration;
        std::vector<float> draws;  // after UpdateUI, then after each frame of 0.25 s until the end
    };
    // Each draw moves on by 0.25 s divided by the duration, and a duration of 0 counts as one
    // second. Draw 3 of the two-second fade is 3 * 0.25 / 2 = 0.375, and draw 1 of the zoom in is
    // 1 + 0.5 * 0.25 = 1.125. UpdateUI makes the first draw itself, using the 0.25 s frame that
    // Layer() or the case before left behind.
    const Case cases[] = {
        {"fade in, default second", kEFFECT::FadeIn, 0.0f, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"fade out", kEFFECT::FadeOut, 1.0f, {0.75f, 0.5f, 0.25f, 0.0f}},
        {"zoom in", kEFFECT::ZoomIn, 0.0f, {1.125f, 1.25f, 1.375f, 1.5f}},
        {"zoom out", kEFFECT::ZoomOut, 0.0f, {1.375f, 1.25f, 1.125f, 1.0f}},
        {"fade in over half a second", kEFFECT::FadeIn, 0.5f, {0.5f, 1.0f}},
        {"fade in over two seconds",
         kEFFECT::FadeIn,
         2.0f,
         {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}},
    };
    UICharacter* layer = Layer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VNCharacterData d = Char(2, 1, c.effect);
        d.DURATION = c.duration;
        int calls = 0;
        ASSERT_EQ(Show(layer, {d}, &calls), 0);
        EXPECT_TRUE(layer->IsEnableDirection());
        UICharacterSlot* s = SlotAt(layer, 0);
        std::vector<float> drawn{Read(s, c.effect)};
        while (drawn.size() < c.draws.size()) {
            m_Headless->Step(kFrame);
            EXPECT_EQ(calls, 0) << "still running after draw " << drawn.size();
            drawn.push_back(Read(s, c.effect));
        }
        // The end value is drawn while the effect still counts as running. A one-second effect is
        // drawn by UpdateUI and three more frames, and this fourth frame ends it and calls back.
        m_Headless->Step(kFrame);
        EXPECT_EQ(calls, 1) << "ends on the frame after the last step";
        EXPECT_FALSE(layer->IsEnableDirection());
        EXPECT_FALSE(s->IsProgress());
        ASSERT_EQ(drawn.size(), c.draws.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], c.draws[i], 1e-5f) << "draw " << i;
        EXPECT_NEAR(Read(s, c.effect), c.draws.back(), 1e-6f);
        m_Headless->Step(kFrame);
    }
}

TEST_F(CharacterLayerTest, FinishDirectionSetsEveryEffectsEndStateOnce) {
    struct Case {
        kEFFECT effect;
        float alpha;  // body and face group
        float scale;  // body
    };
    const Case cases[] = {
        {kEFFECT::FadeIn, 1.0f, 1.0f},
        {kEFFECT::FadeOut, 0.0f, 1.0f},
        {kEFFECT::ZoomIn, 1.0f, 1.5f},
        {kEFFECT::ZoomOut, 1.0f, 1.0f},
    };
    UICharacter* layer = Layer();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.effect)));
        int calls = 0;
        // Two characters: the finish reaches every slot. The second one has no effect at all.
        Show(layer, {Char(2, 1, c.effect, kPOSITION::Left), Char(3, 1, kEFFECT::None, kPOSITION::Right)},
             &calls);
        // The fade or zoom is now halfway, at 0.5 of its way after two draws, so the finish has a
        // real jump to make.
        m_Headless->Step(kFrame);
        UICharacterSlot* s = SlotAt(layer, 0);
        s->TextureOfBody()->SetPivot(Pivot::Center);  // a zoom's end state puts the pivot back on top
        layer->FinishDirection();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(layer->IsEnableDirection());
        EXPECT_FALSE(s->IsProgress());
        EXPECT_FLOAT_EQ(s->TextureOfBody()->Alpha(), c.alpha);
        EXPECT_FLOAT_EQ(s->WidgetOfFace()->Alpha(), c.alpha);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().x, c.scale);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().y, c.scale);
        if (c.effect == kEFFECT::ZoomIn || c.effect == kEFFECT::ZoomOut) {
            EXPECT_EQ(s->TextureOfBody()->GetPivot(), Pivot::Top);
        }
        // Nothing moves on afterwards, and a second finish changes nothing.
        m_Headless->StepFrames(6, kFrame);
        layer->FinishDirection();
        EXPECT_EQ(calls, 1);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->Alpha(), c.alpha);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().x, c.scale);
    }
}

TEST_F(CharacterLayerTest, NegativeOrUndefinedEffectsEndInsideUpdateUIInTheirEndState) {
    struct Case {
        const char* label;
        kEFFECT effect;
        float duration;
        float alpha, scale;
    };
    // The zoom in leaves the body at 1.5, and effect 5 right after it expects 1.0, so the
    // undefined effect must still start from a reset slot.
    const Case cases[] = {
        {"fade in of -1 second", kEFFECT::FadeIn, -1.0f, 1.0f, 1.0f},
        {"fade out of -3 seconds", kEFFECT::FadeOut, -3.0f, 0.0f, 1.0f},
        {"zoom in of -1 second", kEFFECT::ZoomIn, -1.0f, 1.0f, 1.5f},
        {"undefined effect 5", static_cast<kEFFECT>(5), 1.0f, 1.0f, 1.0f},
    };
    UICharacter* layer = Layer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VNCharacterData d = Char(2, 1, c.effect);
        d.DURATION = c.duration;
        EXPECT_EQ(Show(layer, {d}), 1);
        UICharacterSlot* s = SlotAt(layer, 0);
        // The progress flag is looked at only for effects that IsDefinefEffect accepts; otherwise
        // the && stops before reading it.
        EXPECT_FALSE(UIBaseCharacterSlot::IsDefinefEffect(d) && s->IsProgress());
        EXPECT_FLOAT_EQ(s->TextureOfBody()->Alpha(), c.alpha);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().x, c.scale);
    }
}

TEST_F(CharacterLayerTest, PooledSlotComesBackWithoutTheLastCharactersEffect) {
    UICharacter* layer = Layer();
    // These two effects end away from the resting state, at scale 1.5 and alpha 0. A fade in or
    // zoom out ends at 1 and would hide a missing reset.
    for (kEFFECT effect : {kEFFECT::ZoomIn, kEFFECT::FadeOut}) {
        SCOPED_TRACE(std::string(EnumName(effect)));
        Show(layer, {Char(2, 1, effect)});
        UICharacterSlot* used = SlotAt(layer, 0);
        layer->FinishDirection();
        m_Headless->Step(kFrame);
        Show(layer, {Char(3)});
        UICharacterSlot* s = SlotAt(layer, 0);
        // Fatal on purpose: with a newly made slot the checks below would pass without proving any
        // reset.
        ASSERT_EQ(s, used) << "the same pooled slot";
        EXPECT_FLOAT_EQ(s->TextureOfBody()->GetNode()->LocalScale().x, 1.0f);
        EXPECT_FLOAT_EQ(s->TextureOfBody()->Alpha(), 1.0f);
        EXPECT_FLOAT_EQ(s->WidgetOfFace()->Alpha(), 1.0f);
        m_Headless->Step(kFrame);
    }
}

// ---- the dialogue box -------------------------------------------------------------------------------

TEST_F(CharacterLayerTest, CharacterSixTellsTheDialogueBoxEvenWithoutAnEffect) {
    Write("Test/Script.json", R"({"name": "Script", "components": [{"type": "TestFakeScript"}]})");
    // The registry is a shared instance that outlives this test's engine, so the type may already
    // be there when the test runs again in the same process. It must be registered before the Push
    // below builds the template that names it.
    if (!ComponentRegistry::Instance().Has("TestFakeScript")) {
        ComponentRegistry::Instance().Register<FakeScript>("TestFakeScript");
    }
    GameManager::Instance()->Push<UIScript>("Test/Script");
    auto* box = m_Headless->GetScene().FindComponent<FakeScript>();
    ASSERT_NE(box, nullptr);
    Hold({Put("Textures/Character/Char_6/body_1", MakeBody({}, "Textures/Character/Char_6/body_1"))});

    struct Case {
        const char* label;
        std::vector<VNCharacterData> list;
        size_t messages;  // total after the step
    };
    // The counts are running totals for one box. A step with character 6 adds one message wherever
    // it stands in the list, and the steps without it add none, hence 1, 1, 2, 2.
    const std::vector<Case> cases = {
        {"character 6 alone, no effect", {Char(6)}, 1},
        {"characters 2 and 3", {Char(2), Char(3)}, 1},
        {"character 6 second in the list, fading", {Char(2), Char(6, 1, kEFFECT::FadeIn)}, 2},
        {"no characters", {}, 2},
    };
    UICharacter* layer = Layer();
    LogCapture log;  // character 6 has only a body
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Show(layer, c.list);
        // Ends the fade of the third case before the next list arrives, and shows that finishing a
        // step does not send the message again.
        layer->FinishDirection();
        ASSERT_EQ(box->m_Messages.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(box->m_Messages.back(), "UpdateChar6Position");
        }
    }
}

}  // namespace
