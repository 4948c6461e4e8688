// The dialogue box: splitting, typing, finishing, empty lines, the user name, the face picture, the
// talk box by type and the character-6 position, built from the game's own template.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "app/CommonOverlays.h"
#include "app/Constants.h"
#include "app/GameManager.h"
#include "content/TextManager.h"
#include "data/DataManager.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "platform/markup.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UIBaseChatting.h"
#include "story/UILog.h"
#include "story/UIScript.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

// Several frame counts and unit counts below are worked out from this step (10 frames are 0.16 s,
// 20 are 0.32 s), so changing it means working them out again.
constexpr double kFrame = 0.016;  // seconds per frame in these tests

// The record most tests start from: name code 2 in the bottom box. Tests that need another speed,
// type, face or name set the field on the result before showing it.
VNScriptData Line(std::string english) {
    VNScriptData d;
    d.ENGLISH = std::move(english);
    d.NAME_CODE = 2;
    d.TYPE = VNScriptData::kTYPE::BottomTalkBox;
    return d;
}

// ==== the splitter ==================================================================================

struct SplitCase {
    const char* what;
    std::string text;
    // The expected queue in order, markup included. Each entry takes one typing step, so a symbol
    // costs as much time as a letter.
    std::vector<std::string> units;
};

// White is queued by the splitter itself so that text outside a colour still has one. In
// "[ff8800]ab[-]c" the line opens with its own colour, so no white comes first; [-] closes that
// colour and [FFFFFF] follows for the c. In "Hi [00FF00]go[-]!" white is already open, so an extra
// [-] closes it before the green starts.
TEST(ScriptSplitter, QueuesEverySymbolWholeAndWhiteWhereNoColourIsOpen) {
    const std::vector<SplitCase> cases = {
        {"style symbols: white first, the closer brings the depth back to 1",
         "[b]Hello[/b] world",
         {"[FFFFFF]", "[b]", "H", "e", "l", "l", "o", "[/b]", " ", "w", "o", "r", "l", "d"}},
        {"a line that starts with a colour keeps it", "[FF0000]Hi", {"[FF0000]", "H", "i"}},
        {"closing the first colour re-opens white",
         "[ff8800]ab[-]c",
         {"[ff8800]", "a", "b", "[-]", "[FFFFFF]", "c"}},
        {"a colour inside closes the splitter's white first, [-] re-opens it",
         "Hi [00FF00]go[-]!",
         {"[FFFFFF]", "H", "i", " ", "[-]", "[00FF00]", "g", "o", "[-]", "[FFFFFF]", "!"}},
        {"[b] and [c] are styles, never colours",
         "[c]x[/c][b]y[/b]",
         {"[FFFFFF]", "[c]", "x", "[/c]", "[b]", "y", "[/b]"}},
        {"nested styles", "[b][i]A[/i][/b]B", {"[FFFFFF]", "[b]", "[i]", "A", "[/i]", "[/b]", "B"}},
        {"three hex digits are no colour", "[abc]", {"[FFFFFF]", "[", "a", "b", "c", "]"}},
        {"eight characters that are not hex are text",
         "[GG0000]",
         {"[FFFFFF]", "[", "G", "G", "0", "0", "0", "0", "]"}},
        {"a text shorter than any symbol", "A", {"[FFFFFF]", "A"}},
        {"an unfinished symbol at the end", "x[b", {"[FFFFFF]", "x", "[", "b"}},
        {"a lone bracket", "[", {"[FFFFFF]", "["}},
        {"Hangul: one syllable per unit",
         "안녕[b]하세요[/b]",
         {"[FFFFFF]", "안", "녕", "[b]", "하", "세", "요", "[/b]"}},
        {"Hangul right after a colour", "[FFFFFF]가나", {"[FFFFFF]", "가", "나"}},
    };
    for (const SplitCase& c : cases) {
        // The whole list is compared, so a missing or extra white unit fails too. Such a unit
        // would also shift the typing counts in the box tests.
        EXPECT_EQ(UIBaseScript::SplitUnits(c.text), c.units) << c.what;
    }
}

// ==== the box ======================================================================================

class ScriptBoxTest : public ::testing::Test {
protected:
    HeadlessEngine h;
    // These pointers lead into the node tree built in SetUp. The fixture only looks them up and
    // never deletes them.
    UIScript* box = nullptr;
    Label* talkLabel = nullptr;
    // The label used when the type is NoneTalkBox. It sits beside the TalkBox node, not under it,
    // so it can show while the box is hidden.
    Label* noBoxLabel = nullptr;
    Node* talkBox = nullptr;
    Node* namePlate = nullptr;
    Node* faceChip = nullptr;
    int calls = 0;  // end callbacks

    // The log, the name provider and the managers are shared by the whole process, so what an
    // earlier test left in the log or the provider is cleared before the box is built.
    void SetUp() override {
        RegisterGameComponents();
        UILog::ClearLog();
        UIScript::SetUserNameProvider(nullptr);
        Node* root = h.GetScene().CreateNode("UIRoot");
        Node* layer = Layout::Instantiate(Constants::kPREFAB_UI_STORY_SCRIPT, root);
        ASSERT_NE(layer, nullptr);
        box = layer->GetComponent<UIScript>();
        ASSERT_NE(box, nullptr);
        box->Initialization();
        // Must follow Initialization, which turns the end delay on. With the delay off, the end
        // callback does not wait 0.25 s after the last letter.
        box->SetIsEndTypingDelay(false);
        talkLabel = layer->Find("TalkBox/Script")->GetComponent<Label>();
        noBoxLabel = layer->Find("NoneTalkBoxScript")->GetComponent<Label>();
        talkBox = layer->Find("TalkBox");
        namePlate = layer->Find("TalkBox/Name");
        faceChip = layer->Find("TalkBox/FaceChip");
        box->Hide();
    }
    // The provider is static and outlives the fixture. The name test installs one that refers to
    // its loop variable, so it has to be dropped before a later test shows a line.
    void TearDown() override {
        UIScript::SetUserNameProvider(nullptr);
        UILog::ClearLog();
        SpriteManager::DisposeInstance();
        TextManager::DisposeInstance();
    }
    // The callback holds this fixture and adds to the one shared counter, so a test that shows
    // several lines sets calls back to 0 where it needs a fresh count.
    std::function<void()> Count() {
        return [this] { ++calls; };
    }
    // UpdateUI writes the user name back into the record it is given. This overload lets a test
    // read its own record afterwards; the one below accepts temporaries.
    void Show(VNScriptData& d) { box->UpdateUI(d, false, Count()); }
    void Show(VNScriptData&& d) { box->UpdateUI(d, false, Count()); }
    // Visible characters typed so far in a label (it holds the whole line and draws its first ones).
    static int Visible(Label* l) {
        const int all = CountVisibleCodePoints(l->Text());
        // A negative limit means the label draws everything. A limit above the number of letters
        // is cut down to it, so the result never exceeds what can be seen.
        return l->VisibleCodePoints() < 0 ? all : std::min(l->VisibleCodePoints(), all);
    }
    void Frames(int n) { h.StepFrames(n, kFrame); }
};

TEST(ScriptTemplate, BuildsWithEveryFieldReadAndEveryReferenceFound) {
    HeadlessEngine h;
    RegisterGameComponents();
    LayoutLoader::SetReportUnknownFields(true);
    // Capture starts before the template is built, so that warnings raised while loading are
    // caught.
    LogCapture log;
    Node* layer = Layout::Instantiate(Constants::kPREFAB_UI_STORY_SCRIPT, h.GetScene().CreateNode("UIRoot"));
    // The switch is static, so it goes off before the first assertion: a failing ASSERT leaves the
    // test at once and would otherwise leave it on for later tests.
    LayoutLoader::SetReportUnknownFields(false);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->GetComponent<UIScript>(), nullptr);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>());
}

TEST_F(ScriptBoxTest, TypesAtMostOneUnitPerFrameAtTheLinesSpeed) {
    struct Case {
        float speed;
        int frames;
        size_t typedUnits;  // units typed after that many frames of 0.016 s
    };
    // 0.016 x speed per frame against 0.025 per unit: speed 1 types 0.64 units a frame; speed 4
    // would type 2.56 but is held to one a frame; 0 means 1.
    const std::vector<Case> cases = {
        {1.0f, 10, 6}, {1.0f, 20, 12}, {0.0f, 20, 12}, {4.0f, 10, 10}, {4.0f, 17, 17}};
    // Speed 1 for 10 frames gives 0.16 / 0.025 = 6.4, so 6 units; 20 frames give 12.8, so 12. The
    // fraction carries over between frames: dropping it each time would type nothing at 0.64 a
    // frame. At speed 4 the cap decides, and 17 frames type 17.
    for (const Case& c : cases) {
        VNScriptData d = Line("abcdefghijklmnopqrstuvwxyz");
        d.SPEED = c.speed;
        Show(d);
        // White and 26 letters make 27 units. The longest case types 17, so no case reaches the
        // end of its line.
        const size_t total = box->QueuedCount();
        Frames(c.frames);
        EXPECT_EQ(total - box->QueuedCount(), c.typedUnits)
            << "speed " << c.speed << ", " << c.frames << " frames";
        // The white unit comes first and shows no letter.
        EXPECT_EQ(Visible(talkLabel), static_cast<int>(c.typedUnits) - 1) << "speed " << c.speed;
        EXPECT_TRUE(box->GetIsScriptDirection());
        box->Hide();
    }
}

// Revealing letters by a limit, not by adding text, keeps line breaks fixed: a word cannot start
// on one line and jump to the next as it grows.
TEST_F(ScriptBoxTest, ALineIsLaidOutOnceAndRevealedSoItNeverMovesWhileItTypes) {
    Show(Line("The lanterns hum softly. A [b]moth[/b] wakes."));
    Frames(3);
    ASSERT_GT(box->QueuedCount(), 0u);
    const std::string whole = talkLabel->Text();
    EXPECT_EQ(StripMarkup(whole), "The lanterns hum softly. A moth wakes.")
        << "the label holds the whole line";
    // Brings the layout up to date before its build count is read, so that a pending first build
    // is not mistaken for one caused by typing.
    talkLabel->Layout();
    const uint64_t builds = talkLabel->LayoutBuildCount();
    const int early = Visible(talkLabel);
    Frames(20);
    EXPECT_GT(Visible(talkLabel), early);
    talkLabel->Layout();
    box->FinishDirection();
    EXPECT_EQ(talkLabel->Text(), whole);
    EXPECT_EQ(Visible(talkLabel), CountVisibleCodePoints(whole));
    // Asks for the layout once more after finishing. Had the text or size changed, this call would
    // build again and raise the count.
    talkLabel->Layout();
    EXPECT_EQ(talkLabel->LayoutBuildCount(), builds) << "no new layout while typing: nothing moves";
}

TEST_F(ScriptBoxTest, TypingEndsTheDirectionOnceWithTheWholeLineKeptIntact) {
    Show(Line("[b]Hi[/b] [FF0000]you[-]"));
    EXPECT_TRUE(box->IsEnableDirection());
    // The line splits into 13 units, about 0.33 s at speed 1. Sixty frames are 0.96 s, well past
    // the end.
    Frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(box->IsEnableDirection());
    EXPECT_FALSE(box->GetIsScriptDirection());
    // The label holds the splitter's units joined together: white first, [-] to close it before
    // the red, then [-] and white again after "you".
    EXPECT_EQ(talkLabel->Text(), "[FFFFFF][b]Hi[/b] [-][FF0000]you[-][FFFFFF]");
    // Runs on after the end to show that a finished line does not call back a second time.
    Frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScriptBoxTest, FinishingDuringTypingShowsEverythingAndCallsBackOnce) {
    Show(Line("A longer line of text"));
    // Four frames are 0.064 s, enough for 2 of the 22 units, so finishing really cuts the typing
    // short.
    Frames(4);
    ASSERT_GT(box->QueuedCount(), 0u);
    box->FinishDirection();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StripMarkup(talkLabel->Text()), "A longer line of text");
    EXPECT_FALSE(box->GetIsScriptDirection());
    EXPECT_FALSE(box->IsEnableDirection());
    box->FinishDirection();  // nothing runs any more
    Frames(60);
    EXPECT_EQ(calls, 1);
}

// Two states are told apart here: GetIsScriptDirection covers the typing alone, while
// IsEnableDirection lasts until the end callback, through the delay.
TEST_F(ScriptBoxTest, AutomaticPlayWaitsAfterTheLastLetterAndFinishingCutsTheWaitShort) {
    for (bool finish : {false, true}) {
        // Both passes share the counter and the box, so the count starts again for each.
        calls = 0;
        box->SetIsEndTypingDelay(true);
        Show(Line("Hey"));  // four units: typed within 8 frames at speed 1
        Frames(8);
        ASSERT_EQ(box->QueuedCount(), 0u);
        EXPECT_FALSE(box->GetIsScriptDirection()) << "the mouth stops with the last letter";
        EXPECT_TRUE(box->IsEnableDirection()) << "the direction waits the end delay";
        EXPECT_EQ(calls, 0);
        if (finish) {
            box->FinishDirection();
            EXPECT_EQ(calls, 1) << "finishing during the end delay ends at once";
        } else {
            Frames(10);  // still inside the 0.25 s delay
            EXPECT_EQ(calls, 0);
            // Counted from frame 8, the 10 frames above make 0.16 s and these bring it to 0.272 s,
            // just past the 0.25 s delay.
            Frames(7);
            EXPECT_EQ(calls, 1);
        }
        Frames(30);
        EXPECT_EQ(calls, 1);
        box->Hide();
    }
}

// With AUTO set, FinishDirection does nothing: no callback, no unit taken from the queue, and
// typing goes on to its own end.
TEST_F(ScriptBoxTest, AnAutoLineCannotBeFinishedEarly) {
    VNScriptData d = Line("Wait for it");
    d.AUTO = true;
    Show(d);
    Frames(3);
    const size_t left = box->QueuedCount();
    box->FinishDirection();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(box->QueuedCount(), left);
    EXPECT_TRUE(box->GetIsScriptDirection());
    // The line has 12 units and needs 0.3 s; with the 3 frames before, 43 frames give 0.688 s.
    Frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StripMarkup(talkLabel->Text()), "Wait for it");
}

TEST_F(ScriptBoxTest, AnEmptyLineHidesTheBoxAndCallsBackBeforeReturning) {
    Show(Line("Before"));
    // Leaves "Before" partly typed: 0.048 s covers 1 of its 7 units. The empty line therefore has
    // a running line to stop.
    Frames(3);
    calls = 0;
    // Starts as true so that only a callback that ran and found the box hidden can make it false.
    bool shownDuringCallback = true;
    VNScriptData empty = Line("");
    box->UpdateUI(empty, false, [&] {
        ++calls;
        shownDuringCallback = box->GetNode()->ActiveSelf();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(shownDuringCallback);
    EXPECT_FALSE(box->IsEnableDirection());
    EXPECT_FALSE(box->GetIsScriptDirection());
    // Half a second would be enough for the rest of "Before" to type out and call back if it were
    // still running.
    Frames(30);
    EXPECT_EQ(calls, 1) << "the earlier line's typing does not come back";
}

// The callback runs inside UpdateUI and moves the story from record 1 to 2. The log entry must
// still carry 1, so the index used for it may not be one read after the callback.
TEST_F(ScriptBoxTest, AnEmptyLineIsLoggedUnderItsOwnRecordEvenWhenItsCallbackMovesTheStoryOn) {
    StoryManager* story = StoryManager::Instance();
    std::vector<VNStoryData> records(3);
    for (int i = 0; i < 3; ++i)
        records[i].INDEX = i + 1;
    story->SetListOfStoryData(records);
    story->Play(StoryManager::kSCRIPT_TYPE::None);  // record 1, no layers attached
    ASSERT_EQ(story->GetCurrentIndex(), 1);
    VNScriptData empty = Line("");
    box->UpdateUI(empty, false, [&] { story->MoveToNext(false); });
    EXPECT_EQ(story->GetCurrentIndex(), 2);
    ASSERT_EQ(UILog::Lines().size(), 1u);
    EXPECT_EQ(UILog::Lines()[0].first, 1);
    // Drops the three records and the current index, which would otherwise stay in the shared
    // manager.
    StoryManager::DisposeInstance();
}

// The name is used if it is not empty, else the previous name, else nothing. Only the exact text
// {0} is replaced, at each place it occurs; other braces stay as written.
TEST_F(ScriptBoxTest, TheUserNameGoesIntoPlaceholdersOnlyAndEmptyNamesUsePrevName) {
    struct Case {
        const char* name;
        const char* prevName;
        const char* text;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"Mina", "Old", "Hi {0}!", "Hi Mina!"},
        {"", "Old", "{0}, is that you, {0}?", "Old, is that you, Old?"},
        {"Mina", "", "No placeholder {here}", "No placeholder {here}"},
        {"Mina", "", "A stray { and {1} stay, {0} comes in", "A stray { and {1} stay, Mina comes in"},
        {"", "", "Hello {0}.", "Hello ."},
    };
    for (const Case& c : cases) {
        UIScript::SetUserNameProvider([&c] { return UIScript::UserNames{c.name, c.prevName}; });
        UILog::ClearLog();
        VNScriptData d = Line(c.text);
        // Shown from a named record, since the check below reads the replaced text back from it.
        Show(d);
        box->FinishDirection();
        EXPECT_EQ(StripMarkup(talkLabel->Text()), c.shown) << c.text;
        EXPECT_EQ(d.ENGLISH, c.shown) << "stored back into the record";
        ASSERT_EQ(UILog::Lines().size(), 1u);
        EXPECT_EQ(UILog::Lines()[0].second.ENGLISH, c.shown) << "the log keeps the named line";
        box->Hide();
    }
}

// With the provider cleared in SetUp, CheckUserName falls back to the stored prologue name. It is
// called directly, so no box is involved.
TEST_F(ScriptBoxTest, TheDefaultNameIsThePrologueNameInBuiltInResourceMode) {
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    DataManager::Instance()->PrologueName = "Sora";
    VNScriptData d = Line("Morning, {0}.");
    UIScript::CheckUserName(d);
    EXPECT_EQ(d.ENGLISH, "Morning, Sora.");
    DataManager::Instance()->PrologueName.clear();
}

TEST_F(ScriptBoxTest, FaceChipAndNamePlacements) {
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    // The 40 by 30 size is checked again below: the face sprite must take the size of its picture.
    std::vector<uint8_t> px(40 * 30 * 4, 255);
    h.GetEngine().GetTextures().Put("Textures/FaceChip/3", Texture::FromRGBA(40, 30, px.data()));
    // The layout's placements differ, so a wrong choice shows.
    ASSERT_NE(box->kFACE_CHIP_LABEL_POSIION.x, box->kDEFAULT_LABEL_POSITION.x);
    ASSERT_NE(box->kDEFAULT_LABEL_POSITION.y, box->kNON_NAME_LABEL_POSITION.y);
    ASSERT_NE(box->kFACE_CHIP_LABEL_WIDTH, box->kDEFAULT_LABEL_WIDTH);
    ASSERT_NE(box->kFACE_CHIP_NAME_POS.x, box->kDEFAULT_NAME_POS.x);
    struct Case {
        int faceChip;
        int nameCode;
        bool faceShown;
        bool nameShown;
        Vec3 label;
        int width;
    };
    // A face moves and narrows or widens the label and moves the name plate. Without a face, the
    // name code decides: 2 keeps the default place, 0 hides the plate and uses the place for lines
    // without a name.
    const std::vector<Case> cases = {
        {3, 2, true, true, box->kFACE_CHIP_LABEL_POSIION, box->kFACE_CHIP_LABEL_WIDTH},
        {0, 2, false, true, box->kDEFAULT_LABEL_POSITION, box->kDEFAULT_LABEL_WIDTH},
        {0, 0, false, false, box->kNON_NAME_LABEL_POSITION, box->kDEFAULT_LABEL_WIDTH},
    };
    // Read before the first line is shown, because a placement may change only the label's
    // position and width.
    const float labelHeight = talkLabel->Height();
    for (const Case& c : cases) {
        VNScriptData d = Line("Line");
        d.FACE_CHIP = c.faceChip;
        d.NAME_CODE = c.nameCode;
        Show(d);
        const std::string what =
            "face " + std::to_string(c.faceChip) + ", name " + std::to_string(c.nameCode);
        EXPECT_EQ(faceChip->ActiveSelf(), c.faceShown) << what;
        EXPECT_EQ(namePlate->ActiveSelf(), c.nameShown) << what;
        EXPECT_EQ(talkLabel->GetNode()->LocalPosition().x, c.label.x) << what;
        EXPECT_EQ(talkLabel->GetNode()->LocalPosition().y, c.label.y) << what;
        EXPECT_EQ(talkLabel->Width(), static_cast<float>(c.width)) << what;
        EXPECT_EQ(talkLabel->Height(), labelHeight) << what << ": the height is kept";
        if (c.nameShown) {
            const Vec3 expect = c.faceChip ? box->kFACE_CHIP_NAME_POS : box->kDEFAULT_NAME_POS;
            EXPECT_EQ(namePlate->LocalPosition().x, expect.x) << what;
        }
        if (c.faceShown) {
            Sprite* face = faceChip->Find("Face")->GetComponent<Sprite>();
            EXPECT_EQ(face->SpriteName(), "3");
            ASSERT_NE(face->GetSpriteData(), nullptr);
            EXPECT_EQ(face->Size().x, 40.0f);
            EXPECT_EQ(face->Size().y, 30.0f);
        }
        box->Hide();
    }
}

TEST_F(ScriptBoxTest, NamePlateShowsTheSpeakersNameFromTheTextTable) {
    TextManager::Instance()->LoadJson(R"([{"INDEX": 2, "SCRIPT": {"ENGLISH": "Yuna"}}])", true, true, "test");
    // The j delimiter is needed because the text contains a closing bracket followed by a quote,
    // which would end a plain raw string early. Both tables use index 2, the name code set by
    // Line, so the text alone shows which table was read.
    TextManager::Instance()->LoadJson(R"j([{"INDEX": 2, "SCRIPT": {"ENGLISH": "Yuna (bundle)"}}])j", false,
                                      true, "test");
    Label* name = namePlate->Find("Text")->GetComponent<Label>();
    Show(Line("Hi"));
    EXPECT_EQ(name->Text(), "Yuna (bundle)");
    box->Hide();
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    Show(Line("Hi"));
    EXPECT_EQ(name->Text(), "Yuna");
}

// The type picks both the box and the label that receives the text: the two box types share one
// label at different heights, and NoneTalkBox hides the box and enables the other label.
TEST_F(ScriptBoxTest, TalkBoxByType) {
    struct Case {
        VNScriptData::kTYPE type;
        bool boxShown;
        Label* typedInto;
    };
    const std::vector<Case> cases = {
        {VNScriptData::kTYPE::BottomTalkBox, true, talkLabel},
        {VNScriptData::kTYPE::CenterTalkBox, true, talkLabel},
        {VNScriptData::kTYPE::NoneTalkBox, false, noBoxLabel},
    };
    std::vector<float> heights;
    for (const Case& c : cases) {
        VNScriptData d = Line("Text");
        d.TYPE = c.type;
        Show(d);
        box->FinishDirection();
        EXPECT_EQ(talkBox->ActiveSelf(), c.boxShown);
        EXPECT_EQ(noBoxLabel->Enabled(), !c.boxShown);
        EXPECT_EQ(StripMarkup(c.typedInto->Text()), "Text");
        // Only the types with a box are compared, which leaves two heights for the check after the
        // loop.
        if (c.boxShown) heights.push_back(talkBox->LocalPosition().y);
        box->Hide();
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NE(heights[0], heights[1]) << "bottom and centre boxes stand apart";
}

TEST_F(ScriptBoxTest, Character6PositionHoldsWhetherTheNoticeComesBeforeOrAfterThePlacement) {
    const Vec3 char6 = box->kBOX_POSITION_FOR_CHAR_6;
    VNScriptData d = Line("Six");
    Show(d);
    const Vec3 normal = talkBox->LocalPosition();
    // If both places had the same height, the checks below would pass whatever was chosen. The
    // name code is 2 here, so only the notice can move the box.
    ASSERT_NE(normal.y, char6.y);
    box->Hide();

    // The character's effects ended at once: the line is placed first, the notice comes after.
    Show(d);
    box->Notify(UIScript::kNOTIFY::UpdateChar6Position);
    EXPECT_EQ(talkBox->LocalPosition().y, char6.y);
    box->Hide();

    // The effects took time: the notice comes first, while the box is hidden for the step.
    box->Notify(UIScript::kNOTIFY::UpdateChar6Position);
    // The notice is remembered across the hidden time and used by this placement. It holds for
    // this step only, as the next Show proves.
    Show(d);
    EXPECT_EQ(talkBox->LocalPosition().y, char6.y);
    box->Hide();

    // The next step without character 6 is placed normally again.
    Show(d);
    EXPECT_EQ(talkBox->LocalPosition().y, normal.y);
    box->Hide();

    // A line spoken by character 6.
    d.NAME_CODE = 6;
    Show(d);
    EXPECT_EQ(talkBox->LocalPosition().y, char6.y);
}

TEST_F(ScriptBoxTest, CheckAutoFollowsTheStoryManagersAutomaticPlay) {
    // Turns the delay back on after SetUp switched it off, so the first check sees the starting
    // value.
    box->Initialization();
    EXPECT_TRUE(box->IsEndTypingDelay());
    StoryManager::Instance()->SetAuto(kAUTO::None);
    // The notice carries no value: the box reads the play mode from the story manager when told,
    // so SetAuto has to come first.
    box->Notify(UIScript::kNOTIFY::CheckAuto);
    EXPECT_FALSE(box->IsEndTypingDelay());
    StoryManager::Instance()->SetAuto(kAUTO::Fast);
    box->Notify(UIScript::kNOTIFY::CheckAuto);
    EXPECT_TRUE(box->IsEndTypingDelay());
    // Drops the automatic play mode, which would otherwise stay in the shared manager for later
    // tests.
    StoryManager::DisposeInstance();
}

// ==== the chat view base =============================================================================

TEST(ChattingBase, FinishEndsTheDirectionAndCallsBackOnce) {
    HeadlessEngine h;
    UIBaseChatting* chat = h.GetScene().CreateNode("chat")->AddComponent<UIBaseChatting>();
    // Hidden first, so the check below shows that UpdateUI itself makes the view active.
    chat->Hide();
    int calls = 0;
    VNScriptData d;
    chat->UpdateUI(d, [&] { ++calls; });
    EXPECT_TRUE(chat->IsEnableDirection());
    EXPECT_TRUE(chat->GetNode()->ActiveSelf());
    EXPECT_EQ(calls, 0);
    chat->FinishDirection();
    // The first call ends the direction and uses up the callback, so the second finds nothing to
    // do and the count stays at 1.
    chat->FinishDirection();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(chat->IsEnableDirection());
}

}  // namespace
