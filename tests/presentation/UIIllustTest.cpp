// The illustration layer and its slots: every effect at a fixed frame time (start, middle, end,
// early finish), slots kept by picture name across steps, pooled slots coming back clean, missing
// pictures, and the end callback starting the next step at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "IllustFixture.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// What a case reads off the slot.
enum class Probe { Alpha, Grey, Scale, PosX, RotZ, CameraY, Ortho, ClipW, ClipH, Clipping, PivotLeft };

// Adds one reader to the shared fixture so that a table row can name what to measure as plain
// data. The same loop can then drive fades, zooms, camera moves and clipping without code of its
// own for an effect.
class IllustTest : public IllustFixture {
protected:
    // Reads from slot 0, so a row of the table works with a single record. CameraY and Ortho come
    // from the camera, but they too need a slot to exist before they are read.
    float Read(Probe p) const {
        const UIIllustSlot* s = SlotAt(0);
        // No row expects -999, so a slot that has vanished shows up as a failed comparison instead
        // of a null access.
        if (!s) return -999.0f;
        const TexturedWidget* w = s->Picture();
        const Node* n = s->GetNode();
        const Panel* panel = s->ClipPanel();
        switch (p) {
            case Probe::Alpha:
                return w->Alpha();
            case Probe::Grey:
                // The red channel stands for the whole tint: 1 is the untouched picture, 0 is
                // black.
                return w->GetColor().r;
            case Probe::Scale:
                return n->LocalScale().x;
            case Probe::PosX:
                return n->LocalPosition().x;
            case Probe::RotZ:
                return n->LocalEulerAngles().z;
            case Probe::CameraY:
                return m_Camera->ViewPosition().y;
            case Probe::Ortho:
                return m_Camera->OrthographicSize();
            case Probe::ClipW:
                return panel->ClipRegion().w;
            case Probe::ClipH:
                return panel->ClipRegion().h;
            case Probe::Clipping:
                // Yes-or-no states are turned into 1 and 0 so that they pass through the same
                // float comparison as the measured values.
                return panel->Clipping() == ClipMode::SoftClip ? 1.0f : 0.0f;
            case Probe::PivotLeft:
                return w->GetPivot() == Pivot::Left ? 1.0f : 0.0f;
        }
        return 0.0f;
    }
};

// One row of the table. Rows are filled by position, so a field added or moved here shifts the
// meaning of the values in the rows below. Frames are counted from 1, the one drawn inside
// UpdateUI.
struct EffectCase {
    const char* label;
    VNIllustData::kEFFECT effect;
    // A duration of 0 runs the one-second default, and -1 on a fade ends it at once. A value of 0
    // takes the effect's own target, such as scale 2 for ZoomIn, where 3 replaces it.
    float duration, value;
    int x;  // POS_X of the record
    Probe probe;
    float start;     // frame 1 (inside UpdateUI)
    // Serves two purposes: it is the index of the sample to compare in the full run, and it tells
    // how far to step before the early finish. It must lie before endFrame unless the effect ends
    // in frame 1.
    int midFrame;    // a frame within the effect
    float mid;       // the value there
    float end;       // the value when the callback runs
    int endFrame;    // the frame in which the callback runs (1: inside UpdateUI)
    // Kept apart from end because an effect cut short may land elsewhere. FadeInOut runs out as a
    // black picture at alpha 1, but finished early it is transparent at alpha 0.
    float finished;  // the value after FinishDirection in midFrame
};

using E = VNIllustData::kEFFECT;
// The picture is 400 by 300. One-second effects at 0.25-second frames draw at 0.25, 0.5, 0.75 and
// 1 and end in frame 5; two-stage effects draw 0.5, 1 of each half.
const EffectCase kEffectCases[] = {
    {"FadeOut", E::FadeOut, 0, 0, 0, Probe::Alpha, 0.75f, 2, 0.5f, 0.0f, 5, 0.0f},
    {"FadeIn", E::FadeIn, 0, 0, 0, Probe::Alpha, 0.25f, 2, 0.5f, 1.0f, 5, 1.0f},
    {"FadeIn over 2 s", E::FadeIn, 2, 0, 0, Probe::Alpha, 0.125f, 4, 0.5f, 1.0f, 9, 1.0f},
    {"FadeIn -1 ends at once", E::FadeIn, -1, 0, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
    {"FadeInOut tint", E::FadeInOut, 0, 0, 0, Probe::Grey, 0.5f, 2, 1.0f, 0.0f, 5, 1.0f},
    {"FadeInOut alpha: black at the end, gone when finished", E::FadeInOut, 0, 0, 0, Probe::Alpha, 1.0f, 2,
     1.0f, 1.0f, 5, 0.0f},
    {"FadeOutIn tint", E::FadeOutIn, 0, 0, 0, Probe::Grey, 0.5f, 2, 0.0f, 1.0f, 5, 1.0f},
    {"Tilt camera y", E::Tilt, 0, 0, 0, Probe::CameraY, 0.0f, 2, 320.0f, 0.0f, 5, 0.0f},
    {"Tilt camera size", E::Tilt, 0, 0, 0, Probe::Ortho, 0.5f, 3, 0.75f, 1.0f, 5, 1.0f},
    {"ZoomIn default", E::ZoomIn, 0, 0, 0, Probe::Scale, 1.25f, 2, 1.5f, 2.0f, 5, 2.0f},
    {"ZoomIn VALUE 3", E::ZoomIn, 0, 3, 0, Probe::Scale, 1.5f, 2, 2.0f, 3.0f, 5, 3.0f},
    {"ZoomOut", E::ZoomOut, 0, 0, 0, Probe::Scale, 1.75f, 2, 1.5f, 1.0f, 5, 1.0f},
    // Three stages of 4 frames, each followed by a 4-frame pause; early it ends at 3 (or VALUE).
    {"ZoomIn3Step", E::ZoomIn3Step, 0, 0, 0, Probe::Scale, 1.25f, 10, 2.5f, 4.0f, 25, 3.0f},
    {"ZoomIn3Step VALUE 5", E::ZoomIn3Step, 0, 5, 0, Probe::Scale, 1.25f, 10, 2.5f, 4.0f, 25, 5.0f},
    {"ZoomOut3Step", E::ZoomOut3Step, 0, 0, 0, Probe::Scale, 3.75f, 10, 2.5f, 1.0f, 25, 1.0f},
    {"ExtremeZoomIn", E::ExtremeZoomIn, 0, 0, 0, Probe::Scale, 2.0f, 2, 3.0f, 5.0f, 5, 5.0f},
    // TurnOn: width (400 - 1) / 2 + 1 at 0.25 s, 10 high; then the height from 4 to 300.
    {"TurnOn width", E::TurnOn, 0, 0, 0, Probe::ClipW, 200.5f, 2, 400.0f, 400.0f, 5, 400.0f},
    {"TurnOn height", E::TurnOn, 0, 0, 0, Probe::ClipH, 10.0f, 3, 152.0f, 300.0f, 5, 152.0f},
    {"TurnOn clipping", E::TurnOn, 0, 0, 0, Probe::Clipping, 1.0f, 3, 1.0f, 0.0f, 5, 0.0f},
    {"TurnOff height", E::TurnOff, 0, 0, 0, Probe::ClipH, 152.0f, 2, 4.0f, 10.0f, 5, 4.0f},
    {"TurnOff width", E::TurnOff, 0, 0, 0, Probe::ClipW, 400.0f, 3, 200.5f, 1.0f, 5, 200.5f},
    {"TurnOff alpha", E::TurnOff, 0, 0, 0, Probe::Alpha, 1.0f, 3, 1.0f, 0.0f, 5, 0.0f},
    {"TurnOff clipping", E::TurnOff, 0, 0, 0, Probe::Clipping, 1.0f, 3, 1.0f, 0.0f, 5, 0.0f},
    {"RotateBottomToRight", E::RotateBottomToRight, 0, 0, 0, Probe::RotZ, -67.5f, 2, -45.0f, 0.0f, 5, 0.0f},
    {"RotateBottomToRight pivot", E::RotateBottomToRight, 0, 0, 0, Probe::PivotLeft, 1.0f, 2, 1.0f, 1.0f, 5,
     1.0f},
    {"AppearLeft from 0", E::AppearLeft, 0, 0, 0, Probe::PosX, -270.0f, 2, -180.0f, 0.0f, 5, 0.0f},
    {"AppearRight at 100", E::AppearRight, 0, 0, 100, Probe::PosX, 370.0f, 2, 280.0f, 100.0f, 5, 100.0f},
    {"None", E::None, 0, 0, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
    {"code 5 is shown like None", static_cast<E>(5), 1, 0, 0, Probe::Alpha, 1.0f, 1, 1.0f, 1.0f, 1, 1.0f},
};

// Runs each row twice, once to its own end and once cut off in midFrame. ZoomIn3Step shows how the
// frames add up: scale 1 to 2 in frames 1 to 4, a pause in 5 to 8, then 2.25 in frame 9 and the
// expected 2.5 in frame 10. The last pause covers frames 21 to 24, so the callback comes in 25.
TEST_F(IllustTest, EveryEffectRunsItsCourseAndFinishesEarlyInItsEndState) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.label);

        // Run to the end.
        Clear();
        Start({Rec("ill_a", c.effect, c.duration, c.value, c.x)});
        ASSERT_NE(SlotAt(0), nullptr);
        // The leading 0 is a filler that makes the index equal the frame number: v[1] is what
        // UpdateUI drew, and v[2] follows the first Next.
        std::vector<float> v{0.0f, Read(c.probe)};
        // The limit of 100 frames keeps a callback that does not come from hanging the test; the
        // longest row needs 25. Rows that end inside UpdateUI skip the loop, and v.back() is then
        // v[1].
        while (m_Calls == 0 && m_Frame < 100) {
            Next();
            v.push_back(Read(c.probe));
        }
        ASSERT_EQ(m_Calls, 1);
        EXPECT_EQ(m_CallFrame, c.endFrame);
        EXPECT_NEAR(v[1], c.start, 1e-3f);
        // This has to stop the test, because the next line indexes v; an effect that ended too
        // soon would leave fewer samples than midFrame.
        ASSERT_LT(static_cast<size_t>(c.midFrame), v.size());
        EXPECT_NEAR(v[c.midFrame], c.mid, 1e-3f);
        EXPECT_NEAR(v.back(), c.end, 1e-3f);
        const TexturedWidget* w = SlotAt(0)->Picture();
        EXPECT_EQ(w->TextureName(), "Textures/Illust/ill_a");
        EXPECT_TRUE(w->Enabled());
        EXPECT_EQ(w->Size(), Vec2(kW, kH)) << "the picture's own size";
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        EXPECT_FALSE(SlotAt(0)->IsProgress());
        // Two more frames would expose a routine that was still running after it had reported its
        // end.
        Next(2);
        EXPECT_EQ(m_Calls, 1) << "the callback came twice";
        EXPECT_NEAR(Read(c.probe), c.end, 1e-3f) << "the effect went on after its end";
        // With the effect over, the early-finish state must not be applied any more. ZoomIn3Step,
        // for one, has to stay at 4 and not drop to its early value of 3.
        m_Layer->FinishDirection();
        EXPECT_EQ(m_Calls, 1) << "finishing an idle layer calls nothing";
        EXPECT_NEAR(Read(c.probe), c.end, 1e-3f) << "and changes nothing";
        // An effect that ends inside UpdateUI has no middle in which it could be cut off.
        if (c.endFrame == 1) continue;

        // Finish early in the middle.
        Clear();
        Start({Rec("ill_a", c.effect, c.duration, c.value, c.x)});
        // Start has already drawn frame 1, so midFrame - 1 further frames lead to midFrame.
        Next(c.midFrame - 1);
        // The effect must still be running here, or the call to FinishDirection below would test
        // an idle layer.
        ASSERT_EQ(m_Calls, 0);
        ASSERT_TRUE(m_Layer->IsEnableDirection());
        m_Layer->FinishDirection();
        // No frame passes between the two calls, so the callback has to run inside FinishDirection
        // itself.
        EXPECT_EQ(m_Calls, 1);
        EXPECT_FALSE(m_Layer->IsEnableDirection());
        // ZoomIn3Step with VALUE 5 jumps from 2.5 to 5. TurnOn keeps its strip height of 4 + (300
        // - 4) / 2 = 152, because turning the clipping off is enough to show the whole picture.
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f);
        Next(3);
        EXPECT_EQ(m_Calls, 1);
        EXPECT_NEAR(Read(c.probe), c.finished, 1e-3f) << "the routine went on after the finish";
    }
}

// Slots are found by picture name, so the second record meets the slot the first one has just set
// up and must replace its running fade, not run beside it.
TEST_F(IllustTest, TheSameNameTwiceInOneStepSharesOneSlotAndTheSecondEffectWins) {
    // The numbers after the effect are duration, value, x and y: the default second, scale 3,
    // placed at (50, 60).
    Start({Rec("ill_a", E::FadeIn), Rec("ill_a", E::ZoomIn, 0, 3, 50, 60)});
    ASSERT_EQ(m_Layer->Slots().size(), 1u);
    RunToEnd();
    EXPECT_EQ(m_Calls, 1);
    EXPECT_EQ(m_CallFrame, 5) << "one effect of one second, not two";
    const UIIllustSlot* s = SlotAt(0);
    EXPECT_EQ(s->Data()->EFFECT, E::ZoomIn);
    EXPECT_FLOAT_EQ(s->GetNode()->LocalScale().x, 3.0f);
    EXPECT_FLOAT_EQ(s->Picture()->Alpha(), 1.0f) << "the stopped fade does not leave the picture half faded";
    EXPECT_EQ(s->GetNode()->LocalPosition(), Vec3(50, 60, 0)) << "the second record places it";
}

// Follows two slots through three steps. A step that names a picture reuses its slot, a step that
// leaves a picture out lets it stand, and a step with no records clears the layer.
TEST_F(IllustTest, AAndBThenAAloneKeepsBThenAnEmptyStepRemovesBoth) {
    Start({Rec("ill_a", E::None, 0, 0, -100, 200), Rec("ill_b", E::None, 0, 0, 150, -300)});
    ASSERT_EQ(m_Calls, 1) << "no effect: the step ends inside UpdateUI";
    ASSERT_EQ(m_Layer->Slots().size(), 2u);
    // Handles of the test's own, so that both slots can still be examined after the layer has let
    // go of them.
    Ref<UIIllustSlot> a(SlotAt(0)), b(SlotAt(1));
    EXPECT_GT(b->ClipPanel()->Depth(), a->ClipPanel()->Depth()) << "the later slot draws on top";
    EXPECT_GT(a->ClipPanel()->Depth(), m_Layer->GetComponent<Panel>()->Depth());
    // Remembered so that the texture object itself can be compared after the next step, not just
    // its name.
    const TexturePtr aPicture = a->Picture()->GetTexture();

    Start({Rec("ill_a", E::ZoomIn)});
    ASSERT_EQ(m_Layer->Slots().size(), 2u);
    EXPECT_EQ(SlotAt(0), a.Get()) << "A keeps its slot";
    EXPECT_EQ(SlotAt(1), b.Get());
    EXPECT_EQ(a->Picture()->GetTexture(), aPicture) << "and its loaded picture";
    RunToEnd();
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FLOAT_EQ(a->GetNode()->LocalScale().x, 2.0f);
    EXPECT_EQ(a->GetNode()->LocalPosition(), Vec3(0, 0, 0)) << "placed by the new record";
    EXPECT_TRUE(b->GetNode()->ActiveInHierarchy()) << "B stays on screen";
    EXPECT_EQ(b->GetNode()->LocalPosition(), Vec3(150, -300, 0));
    EXPECT_EQ(b->Picture()->TextureName(), "Textures/Illust/ill_b");
    EXPECT_TRUE(b->Picture()->Enabled());

    bool returned = false;
    std::vector<VNIllustData> none;
    // UpdateUI is called directly below, not through Start, so the count from the previous step
    // has to be cleared by hand.
    m_Calls = 0;
    m_Layer->UpdateUI(none, [&] {
        ++m_Calls;
        EXPECT_FALSE(returned) << "the callback runs before UpdateUI returns";
        EXPECT_TRUE(m_Layer->Slots().empty()) << "the slots are gone before the callback";
    });
    // Set after UpdateUI has returned; had the callback been put off to a later frame, it would
    // have found this true.
    returned = true;
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FALSE(m_Layer->GetNode()->ActiveSelf());
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->GetNode()->ActiveSelf());
    EXPECT_FALSE(b->GetNode()->ActiveSelf());
    EXPECT_EQ(a->Data(), nullptr) << "the record is forgotten";
    EXPECT_EQ(a->Picture()->GetTexture(), nullptr) << "a pooled slot keeps no picture";
    // Both slots are back in the pool, ready to be taken for the next pictures.
    EXPECT_EQ(PoolManager::Instance()->IdleCount<UIBaseIllustSlot>(), 2u);
}

// Contrasts the two ways to get a slot: one kept on the layer carries its scale into the next
// effect, while one from the pool must show nothing of its past.
TEST_F(IllustTest, APictureThatStaysStartsItsNextEffectFromWhereTheLastLeftIt) {
    Start({Rec("ill_a", E::ZoomIn3Step)});
    RunToEnd();
    ASSERT_FLOAT_EQ(SlotAt(0)->GetNode()->LocalScale().x, 4.0f);
    Start({Rec("ill_a", E::ZoomIn3Step)});
    // The first quarter of the stage gives 4 + (2 - 4) * 0.25 = 3.5; a slot that had been reset
    // would show 1.25.
    EXPECT_FLOAT_EQ(SlotAt(0)->GetNode()->LocalScale().x, 3.5f) << "from 4 towards 2: a quarter of the way";

    // A slot taken again from the pool starts from rest, whatever its last picture went through.
    Clear();
    // Without a reset the slot would still have the scale of its last zoom. The alpha of 0.25
    // below is the fade's own first frame.
    Start({Rec("ill_c", E::FadeIn)});
    const UIIllustSlot* s = SlotAt(0);
    EXPECT_FLOAT_EQ(s->GetNode()->LocalScale().x, 1.0f);
    EXPECT_EQ(s->Picture()->GetColor(), Color(1, 1, 1, 0.25f));
}

TEST_F(IllustTest, FinishingEarlyLeavesSlotsWhoseEffectHadEndedAsTheyAre) {
    // B went black and A went to 4 by themselves; a later early finish of C must not make B
    // transparent or take A back to 3.
    Start({Rec("ill_a", E::ZoomIn3Step), Rec("ill_b", E::FadeInOut)});
    // The step lasts as long as its slowest slot. B is black from frame 5 on, but the callback
    // waits for A in frame 25.
    RunToEnd();
    Start({Rec("ill_c", E::FadeIn)});
    Next();
    // C is the one slot still in progress, so it alone may jump to its end state, here from alpha
    // 0.5 to 1.
    m_Layer->FinishDirection();
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FLOAT_EQ(SlotAt(0)->GetNode()->LocalScale().x, 4.0f);
    EXPECT_FLOAT_EQ(SlotAt(1)->Picture()->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(SlotAt(1)->Picture()->GetColor().r, 0.0f) << "still black";
    EXPECT_FLOAT_EQ(SlotAt(2)->Picture()->Alpha(), 1.0f);
}

// Hiding the layer stops a zoom that stands at 1.5. The slot must then count as done, or the layer
// would wait for an effect that no longer advances.
TEST_F(IllustTest, ASlotHiddenMidEffectShowsItsEarlyStateAndHoldsUpNoLaterStep) {
    Start({Rec("ill_a", E::ZoomIn)});
    Next();
    m_Layer->Hide();  // the script player hides the layer at the start of every record
    ASSERT_NE(SlotAt(0), nullptr);
    EXPECT_FALSE(SlotAt(0)->IsProgress());
    // 2 is the zoom's end value, the same state an early finish leaves.
    EXPECT_FLOAT_EQ(SlotAt(0)->GetNode()->LocalScale().x, 2.0f);
    Start({Rec("ill_b")});
    EXPECT_EQ(m_Calls, 1) << "A, cut off, does not keep the next step waiting";
    EXPECT_EQ(m_Layer->Slots().size(), 2u);
}

TEST_F(IllustTest, AMissingPictureIsNotDrawnAndItsEffectStillRunsItsTime) {
    // Must exist before Start, since the warning is written while the picture is being loaded.
    LogCapture log;
    Start({Rec("ghost", E::FadeIn)});
    ASSERT_NE(SlotAt(0), nullptr);
    EXPECT_FALSE(SlotAt(0)->Picture()->Enabled());
    EXPECT_EQ(SlotAt(0)->Picture()->GetTexture(), nullptr);
    EXPECT_FALSE(SlotAt(0)->BoxCollider()->Enabled()) << "nothing drawn, nothing to tap";
    EXPECT_TRUE(log.AnyWarningContains("Textures/Illust/ghost"));
    RunToEnd();
    // The fade keeps its full second with nothing to show, so a missing picture does not change
    // the timing of the story.
    EXPECT_EQ(m_CallFrame, 5);
}

// The layer has to close the first step completely before it calls back. If it cleared its state
// afterwards, it would wipe out the step that the callback has just begun.
TEST_F(IllustTest, ACallbackThatStartsTheNextStepAtOnceGetsAFreshDirection) {
    int second = 0;
    Start({Rec("ill_a", E::FadeIn)}, [&] {
        std::vector<VNIllustData> next{Rec("ill_b", E::ZoomIn)};
        m_Layer->UpdateUI(next, [&] { ++second; });
    });
    RunToEnd();
    ASSERT_EQ(m_Calls, 1);
    EXPECT_TRUE(m_Layer->IsEnableDirection()) << "the second step directs";
    EXPECT_EQ(m_Layer->Slots().size(), 2u);
    // The second step drew its first quarter in frame 5, inside the first one's callback.
    EXPECT_FLOAT_EQ(SlotAt(1)->GetNode()->LocalScale().x, 1.25f);
    // Frames 6 to 8 draw 1.5, 1.75 and 2, so the second callback is due in frame 9 and not before.
    Next(3);
    EXPECT_EQ(second, 0);
    Next();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(m_Calls, 1);
    EXPECT_FALSE(m_Layer->IsEnableDirection());
}

TEST_F(IllustTest, ATurnOnStripAndAZoomDrawWhereTheyShould) {
    // Pixels can be read back only with drawing on, so this comes before the frames to be checked.
    // The clear colour of 0.1 is about 25 of 255.
    ASSERT_TRUE(m_Headless->EnableDrawing({0.1f, 0.1f, 0.1f, 1.0f}));
    Start({Rec("ill_b", E::None, 0, 0, 200, 300), Rec("ill_a", E::TurnOn, 0, 0, 0, -200)});
    Next(2);  // frame 3: the whole width, 152 of the 300 rows
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_illust_turnon.png"));
    // Design (x, y) is pixel (360 + x, 640 - y).
    const auto inside = Pixel(360, 640 + 200);            // the picture's centre: the white cross
    // The strip is 152 rows high, 76 on either side of the centre, so 60 below the centre lies
    // inside it.
    const auto strip = Pixel(360 + 150, 640 + 200 + 60);  // inside the strip, off the cross
    // 120 below the centre is past the strip's 76 rows but within the 150 of the whole picture, so
    // only the clipping can hide this point.
    const auto cut = Pixel(360 + 150, 640 + 200 + 120);   // in the picture, outside the strip
    EXPECT_GT(inside[0], 240);
    EXPECT_GT(strip[0], 120) << "red picture inside the strip";
    EXPECT_LT(cut[0], 60) << "clipped away: the background";
    const auto b = Pixel(360 + 250, 640 - 350);
    EXPECT_GT(b[2], 120) << "the blue picture B stays drawn";
    RunToEnd();
    Start({Rec("ill_a", E::ZoomIn, 0, 0, 0, -200)});
    // Frame 5, in which the zoom has ended and the picture stands at its full scale of 2.
    Next(4);
    EXPECT_TRUE(m_Headless->SaveFrame("/tmp/qm_illust_zoomin.png"));
    // Twice the size: 800 by 600 around (0, -200), so (300, 50) is now inside the picture.
    EXPECT_GT(Pixel(360 + 300, 640 - 50)[0], 120);
}

}  // namespace
