// The screens that accompany an episode, built from the game's own templates: the option bar, the
// story log and its slots, the episode logo and the debug view.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../platform/TestSupport.h"
#include "app/OverlayFixture.h"
#include "platform/atlas.h"
#include "presentation/SpriteManager.h"
#include "story/StoryManager.h"
#include "story/UIDebug.h"
#include "story/UILog.h"
#include "story/UILogSlot.h"
#include "story/UIScript.h"
#include "story/UIStoryLogo.h"
#include "story/UIStoryOption.h"
#include "story/VNTools.h"

using namespace Quillmoth;
using namespace Quillmoth::Testing;

namespace {

using kTYPE = DirectionData::kTYPE;

// The story manager with the end of an episode written down instead of carried out.
class RecordingStoryManager : public StoryManager {
public:
    // The defaulted equality lets a test compare the whole list at once, so an extra or missing
    // call fails just as a wrong argument does.
    struct Finish {
        VNStoryData::kESCAPE escape;
        bool giveUp;
        bool operator==(const Finish&) const = default;
    };
    std::vector<Finish> finishes;  // every FinishEpisode call, in order
    // The base version is not called, so the episode and its layers stay as they were and the test
    // can go on after an ending.
    void FinishEpisode(VNStoryData::kESCAPE escape, bool giveUp) override {
        finishes.push_back({escape, giveUp});
    }
};

// The option bar of a player who has finished the story `s_Rounds` times.
class StoryOptionAfterRounds : public UIStoryOption {
public:
    // Static because the layout loader creates the bar, so the value has to be in place before the
    // object exists. It also outlives the fixture, which is why the tests that set it put it back
    // to 0 at their end.
    static inline int s_Rounds = 0;
    // The same name is registered with the component registry and written into the copied
    // template; the three have to agree.
    const char* ClassName() const override { return "StoryOptionAfterRounds"; }

protected:
    int FinishedRoundCount() const override { return s_Rounds; }
};

class StoryScreensTest : public OverlayFixture {
protected:
    RecordingStoryManager* story = nullptr;
    GameManager* gm = nullptr;

    // The logged lines and the name provider are static and may be left from an earlier test, so
    // they are reset first. Atlas and texts are in place before a test builds its first layer.
    void SetUp() override {
        OverlayFixture::SetUp();
        UILog::Clear();
        UIScript::SetUserNameProvider(nullptr);
        gm = GameManager::Instance();
        PutStoryAtlas();
        // Codes 1 to 3 are the names of the speakers, and 7001 is the default index of
        // Direction(), whose text is the episode name. The built-in table is a separate one,
        // loaded with true in the slot test.
        LoadTexts(false, {{UIStoryOption::kTEXT_LEAVE_EPISODE, "Leave this episode?"},
                          {1, "You"},
                          {2, "Mina"},
                          {3, "Jun"},
                          {7001, "The Lantern by the Door"}});
        // Adding the component makes it the instance, as the next line checks, so screens that ask
        // for StoryManager::Instance() reach the recorder.
        story = m_Headless->GetScene().CreateNode("StoryManager")->AddComponent<RecordingStoryManager>();
        ASSERT_EQ(StoryManager::Instance(), story);
    }
    // Static state and the sprite manager are cleared while the app still stands; the base fixture
    // takes the app down last.
    void TearDown() override {
        UILog::Clear();
        UIScript::SetUserNameProvider(nullptr);
        SpriteManager::DisposeInstance();
        OverlayFixture::TearDown();
    }

    // A stand-in for the story atlas (drawn elsewhere): the log boxes and the digits of the image font.
    void PutStoryAtlas() {
        // Four bytes for each of the 64 x 64 pixels, all 255: an opaque white picture.
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        auto atlas =
            std::make_shared<Atlas>("Atlas/Story", Texture::FromRGBA(64, 64, px.data(), "story-stand-in"));
        std::vector<std::string> names{"log_box_1", "log_box_2"};
        for (int d = 0; d <= 9; ++d)
            names.push_back("imagefont_" + std::to_string(d));
        for (const std::string& n : names) {
            // All twelve sprites take the same 48 x 64 region, which is enough because the tests
            // compare sprite names and sizes, not pixels.
            SpriteData s;
            s.name = n;
            s.w = 48;
            s.h = 64;
            atlas->Add(s);
        }
        m_Headless->GetEngine().GetAtlases().Put("Atlas/Story", atlas);
    }
    // Name code 0 stands for narration, 1 for the player and the others for speakers. Only the
    // English text is filled in.
    static VNStoryData Rec(int index, int nameCode, std::string line) {
        VNStoryData d;
        d.INDEX = index;
        d.SCRIPT.NAME_CODE = nameCode;
        d.SCRIPT.ENGLISH = std::move(line);
        d.SCRIPT.TYPE = VNScriptData::kTYPE::BottomTalkBox;
        return d;
    }
    // The 0 is dropped with the rest of the record; AddLog and UpdateUI take the index as an
    // argument of their own.
    static VNScriptData Line(int nameCode, std::string text) {
        return Rec(0, nameCode, std::move(text)).SCRIPT;
    }
    // The index doubles as the text code of the episode name, and the scene is the number that the
    // logo draws in digits.
    static DirectionData Direction(kTYPE type, int scene, int index = 7001) {
        DirectionData d;
        d.INDEX = index;
        d.TYPE = type;
        d.SCENE_NUMBER.CURRENT = scene;
        d.DIRECTION_FILE = "Episode_03";
        return d;
    }
    // The layer is looked up by its type after the push, so T has to be the component type named
    // in the template. Callers check the result for null before they use it.
    template <class T>
    T* PushLayer(const std::string& path) {
        gm->Push<T>(path);
        return gm->GetObject<T>();
    }
    UIStoryOption* PushOption() { return PushLayer<UIStoryOption>(Constants::kPREFAB_UI_STORY_OPTION); }
    // A copy of the option bar's template whose bar is a StoryOptionAfterRounds.
    void WriteOptionWithRounds() {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/Prefabs/UI/Story/UIStoryOption.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string json = text.str();
        // Only the type name is swapped, so fields, children and positions remain those of the
        // game's template. The search is exact, spaces included; if it finds nothing, the
        // assertion leaves this helper before replace, which would throw on npos.
        const std::string from = R"("type": "UIStoryOption")";
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos);
        json.replace(at, from.size(), R"("type": "StoryOptionAfterRounds")");
        Write("Test/OptionAfterRounds.json", json);
        // A local static is initialised once in the process, so the type is registered a single
        // time although several tests call this helper.
        static const bool registered = [] {
            ComponentRegistry::Instance().Register<StoryOptionAfterRounds>("StoryOptionAfterRounds");
            return true;
        }();
        (void)registered;
    }
    // The slot texts of the open log, top to bottom.
    static std::vector<std::string> SlotTexts(const UILog* log) {
        std::vector<std::string> out;
        for (const Ref<UILogSlot>& s : log->ListOfLog())
            out.push_back(s->LabelOfScript()->Text());
        return out;
    }
    void PlayEpisode(std::vector<VNStoryData> records) {
        story->SetListOfStoryData(std::move(records));
        // Play shows the first record at once, so the current index is 1 when this returns.
        story->Play(StoryManager::kSCRIPT_TYPE::Script);
    }
};

// ==== templates ======================================================================================

TEST_F(StoryScreensTest, EveryTemplateBuildsWithEveryFieldReadAndEveryReferenceFound) {
    // With this switch on, a template field that no component reads is reported as a warning,
    // which the capture below collects.
    LayoutLoader::SetReportUnknownFields(true);
    for (const char* path : {Constants::kPREFAB_UI_STORY_OPTION, Constants::kPREFAB_UI_STORY_LOG,
                             Constants::kPREFAB_UI_STORY_LOG_SLOT, Constants::kPREFAB_UI_STORY_LOGO,
                             Constants::kPREFAB_UI_STORY_DEBUG}) {
        // A new capture for each template ties a warning to its path. Comparing the whole list
        // with an empty one prints the warnings when it fails.
        LogCapture log;
        Node* node = Layout::Instantiate(path, m_Root);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_NE(node->GetComponent<SObject>(), nullptr) << path;
        EXPECT_EQ(log.Warnings(), std::vector<std::string>()) << path;
    }
    // The switch is global to the loader, so it goes back off for whatever runs next.
    LayoutLoader::SetReportUnknownFields(false);
    Node* logo = Layout::Instantiate(Constants::kPREFAB_UI_STORY_LOGO, m_Root);
    std::vector<kTYPE> kinds;
    for (const auto& e : logo->GetComponent<UIStoryLogo>()->ListEpisodeLogo()) {
        kinds.push_back(e.EPISODE_TYPE);
        // A kind that lacks its logo or its animation would end at once without showing anything,
        // so the real template has to supply both for each entry.
        EXPECT_TRUE(e.LOGO && e.LOGO_ANIMATION) << EnumName(e.EPISODE_TYPE);
    }
    EXPECT_EQ(kinds, (std::vector<kTYPE>{kTYPE::Prologue, kTYPE::Main, kTYPE::Critical, kTYPE::Ending,
                                         kTYPE::Hidden, kTYPE::Gift, kTYPE::Special, kTYPE::Memory}));
}

// ==== the line store =================================================================================

TEST_F(StoryScreensTest, TheFirstLineOfAnIndexStaysAndInsertionOrderIsKept) {
    // Index 2 comes after 5, so a store sorted by index would fail here. The second 5 has another
    // speaker and text, so a replaced entry would be noticed.
    UILog::AddLog(5, Line(2, "five"));
    UILog::AddLog(2, Line(0, "two"));
    UILog::AddLog(5, Line(3, "five again"));
    UILog::AddLog(9, Line(1, "nine"));
    std::vector<std::pair<int, std::string>> got;
    for (const auto& [i, d] : UILog::Lines())
        got.emplace_back(i, d.ENGLISH);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{5, "five"}, {2, "two"}, {9, "nine"}}));
    UILog::Clear();
    EXPECT_TRUE(UILog::Lines().empty());
    UILog::AddLog(5, Line(3, "after the clear"));
    ASSERT_EQ(UILog::Lines().size(), 1u) << "an index is free again once the store is emptied";
    EXPECT_EQ(UILog::Lines()[0].second.ENGLISH, "after the clear");
}

// ==== the log screen =================================================================================

TEST_F(StoryScreensTest, ASkipLogsEachLineOnceAndTheLogListsThemInOrderEveryTimeItOpens) {
    // This name takes the place of {0} in the third record.
    UIScript::SetUserNameProvider([] { return UIScript::UserNames{"Amy", {}}; });
    Node* boxNode = Layout::Instantiate(Constants::kPREFAB_UI_STORY_SCRIPT, m_Root);
    auto* box = boxNode->GetComponent<UIScript>();
    box->Initialization();
    // The real dialogue box takes the script place here, so that the line it shows reaches the log
    // as it does in the game.
    story->SetLayers(nullptr, nullptr, nullptr, nullptr, box, nullptr);
    UIStoryOption* bar = PushOption();
    ASSERT_NE(bar, nullptr);
    // The name codes 2, 0, 1 and 3 cover a speaker, narration, the player and a second speaker;
    // they give the names Mina, none, You and Jun below.
    PlayEpisode({Rec(1, 2, "Mina speaks."), Rec(2, 0, "Rain fell."), Rec(3, 1, "Hi {0}."),
                 Rec(4, 3, "Jun answers.")});
    ASSERT_EQ(UILog::Lines().size(), 1u) << "the first line is shown and logged";
    // None of the four records holds the skip up, so it runs from 1 to the last one.
    story->Skip();
    EXPECT_EQ(story->GetCurrentIndex(), 4);
    std::vector<int> indices;
    for (const auto& [i, d] : UILog::Lines())
        indices.push_back(i);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4})) << "the shown line and the merged ones, each once";

    const std::vector<std::string> lines{"Mina speaks.", "Rain fell.", "Hi Amy.", "Jun answers."};
    // Kept across both openings, to compare the slots by identity and to look at them after the
    // log has closed.
    std::vector<Ref<UILogSlot>> firstSlots;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // Discards the sounds of earlier steps, so that the next call returns only those of the
        // tap.
        TakeSounds();
        TapOn(bar->GetNode()->Find("Bar/Log"));
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
        UILog* log = gm->GetObject<UILog>();
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(gm->IsTop<UILog>()) << "taps no longer reach the story";
        EXPECT_EQ(SlotTexts(log), lines);
        std::vector<std::string> names;
        for (const Ref<UILogSlot>& s : log->ListOfLog())
            names.push_back(s->LabelOfName()->Text());
        EXPECT_EQ(names, (std::vector<std::string>{"Mina", "", "You", "Jun"}));
        // Top to bottom without gaps or overlaps, the first slot at the content's top.
        float top = 0.0f;
        // Position plus Top() is the upper edge of a slot inside the content. y grows upwards, so
        // each height is subtracted: heights of 100 and 80 would put the edges at 0, -100 and
        // -180.
        for (const Ref<UILogSlot>& s : log->ListOfLog()) {
            EXPECT_NEAR(s->GetNode()->LocalPosition().y + s->Top(), top, 0.01f);
            EXPECT_GT(s->Height(), 0.0f);
            top -= s->Height();
        }
        EXPECT_FLOAT_EQ(log->GetScrollView()->ScrollAmount(), log->GetScrollView()->MaxScroll())
            << "the list opens at its newest line";
        if (opening == 0) {
            firstSlots = log->ListOfLog();
        } else {
            EXPECT_EQ(log->ListOfLog(), firstSlots) << "the same pooled slots serve the second opening";
        }

        BackKey();
        EXPECT_FALSE(gm->HasKey<UILog>());
        EXPECT_TRUE(gm->HasKey<UIStoryOption>()) << "the back key closes only the log";
        EXPECT_FALSE(gm->IsActivePopup()) << "and does not ask about leaving";
        EXPECT_TRUE(story->finishes.empty());
        EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CANCEL"});
        // As many idle slots as lines means that the closed log kept none and lost none.
        EXPECT_EQ(PoolManager::Instance()->IdleCount<UILogSlot>(), lines.size());
        for (const Ref<UILogSlot>& s : firstSlots) {
            ASSERT_TRUE(s);
            EXPECT_EQ(s->BoxCollider()->Size(), Vec2(0.0f, 0.0f)) << "a released slot catches no touch";
        }
    }
}

TEST_F(StoryScreensTest, ALongLogOpensAtItsNewestLineOnAnOpaquePanel) {
    // Odd lines are spoken and even ones are narration, so both slot forms are stacked. The log
    // must be longer than the view, because with nothing to scroll the oldest and the newest
    // position would be the same.
    for (int i = 1; i <= 30; ++i)
        UILog::AddLog(i, Line(i % 2 ? 2 : 0, "Line number " + std::to_string(i) + " of the long evening."));
    UILog* log = PushLayer<UILog>(Constants::kPREFAB_UI_STORY_LOG);
    ASSERT_NE(log, nullptr);
    ScrollView* scroll = log->GetScrollView();
    ASSERT_GT(scroll->MaxScroll(), 0.0f) << "thirty lines do not fit the view";
    EXPECT_FLOAT_EQ(scroll->ScrollAmount(), scroll->MaxScroll()) << "the newest line shows, not the oldest";
    const Widget* dim = log->GetNode()->Find("Dim")->GetComponent<Widget>();
    ASSERT_NE(dim, nullptr);
    EXPECT_FLOAT_EQ(dim->Alpha(), 1.0f) << "the dialogue behind does not show through the log";
}

TEST_F(StoryScreensTest, SlotsPlaceSpeakersLeftAndThePlayerAndNarrationRight) {
    // Built-in resources: face chips are whole pictures and names come from the built-in table.
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    LoadTexts(true, {{1, "You"}, {2, "Mina"}});
    for (const char* face : {"Textures/FaceChip/1", "Textures/FaceChip/2"}) {
        // Each picture is filed under a path that ends in the name code. There is none for 0, as
        // narration shows no face.
        std::vector<uint8_t> px(128 * 96 * 4, 180);
        m_Headless->GetEngine().GetTextures().Put(face, Texture::FromRGBA(128, 96, px.data(), face));
    }
    UILogSlot* slot =
        Layout::Instantiate(Constants::kPREFAB_UI_STORY_LOG_SLOT, m_Root)->GetComponent<UILogSlot>();
    ASSERT_NE(slot, nullptr);
    Label* line = slot->LabelOfScript();
    // Taken before the first update: the placements must leave the width alone, and the right edge
    // is worked out from it below.
    const float width = line->Width();

    struct Case {
        int nameCode;
        bool left;         // frame and line on the left
        const char* name;  // name label
        const char* box;   // speech box sprite
    };
    // The same slot in turn, so every placement is checked after every other one.
    const Case cases[] = {{2, true, "Mina", "log_box_1"},
                          {0, false, "", "log_box_2"},
                          {1, false, "You", "log_box_1"},
                          {2, true, "Mina", "log_box_1"},
                          {1, false, "You", "log_box_1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("NAME_CODE " + std::to_string(c.nameCode));
        slot->UpdateUI(40 + c.nameCode,
                       Line(c.nameCode, "A line long enough to wrap onto a second row of the log."));
        EXPECT_TRUE(slot->GetNode()->ActiveSelf());
        Node* frame = slot->SpriteOfFrame()->GetNode();
        EXPECT_EQ(frame->ActiveSelf(), c.nameCode != 0);
        // Narration is checked too: its frame is hidden but still moved to the right-hand place.
        EXPECT_EQ(frame->LocalPosition(), c.left ? slot->kLEFT_FACE_POSITION : slot->kRIGHT_FACE_POSITION);
        EXPECT_EQ(line->GetPivot(), Pivot::TopLeft);
        const Vec3 at = line->GetNode()->LocalPosition();
        if (c.left) {
            EXPECT_EQ(at, slot->kLEFT_SCRIPT_POSITION) << "the line starts beside the face";
        } else {
            // Placed by its top-right corner; the pivot went back to top-left without moving it.
            EXPECT_FLOAT_EQ(at.x + width, slot->kRIGHT_SCRIPT_POSITION.x);
            EXPECT_FLOAT_EQ(at.y, slot->kRIGHT_SCRIPT_POSITION.y);
        }
        EXPECT_EQ(line->Width(), width);
        EXPECT_EQ(line->GetColor(), c.nameCode == 0 ? slot->kMONOLOGUE_TEXT_COLOR : Color(1, 1, 1, 1));
        EXPECT_EQ(slot->LabelOfName()->Text(), c.name);
        EXPECT_EQ(slot->SpriteOfFace()->Enabled(), c.nameCode != 0);
        // The longer side decides the scale: 56 / 128 = 0.4375, and 96 * 0.4375 = 42.
        if (c.nameCode != 0) {
            EXPECT_EQ(slot->SpriteOfFace()->Size(), Vec2(56.0f, 42.0f)) << "128 x 96 fitted to the 56 cell";
        }
        EXPECT_EQ(slot->SpriteOfScriptBox()->SpriteName(), c.box);
        // The touch box: the whole screen wide, centred at 0, spanning every widget plus the space.
        TouchArea* touch = slot->BoxCollider();
        EXPECT_FLOAT_EQ(touch->Size().x, 720.0f);
        EXPECT_FLOAT_EQ(touch->Center().x, 0.0f);
        EXPECT_FLOAT_EQ(slot->Height(), touch->Size().y);
        // A speaker's slot reaches from the face frame's top to the speech box's bottom; narration
        // (no frame) from the box's top.
        const Sprite* box = slot->SpriteOfScriptBox();
        // The speech box hangs below the line's node, so its y is added to the line's to get a
        // position in the slot. Half its height leads from its centre to an edge.
        const float boxBottom =
            line->GetNode()->LocalPosition().y + box->GetNode()->LocalPosition().y - box->Height() * 0.5f;
        const float top = c.nameCode != 0 ? frame->LocalPosition().y + slot->SpriteOfFrame()->Height() * 0.5f
                                          : line->GetNode()->LocalPosition().y +
                                                box->GetNode()->LocalPosition().y + box->Height() * 0.5f;
        // The space is split evenly above and below the widgets. With a top at 40, a bottom at -60
        // and a space of 20, Top() is 50 and Height() is 120.
        EXPECT_NEAR(slot->Top(), top + slot->kSPACE_HEIGHT * 0.5f, 0.01f);
        EXPECT_NEAR(slot->Height(), top - boxBottom + slot->kSPACE_HEIGHT, 0.01f);
        EXPECT_GT(line->Height(), 30.0f) << "the line grew to two rows and the box with it";
        EXPECT_NEAR(box->Height(), line->Height() + 28.0f, 0.01f);
    }
}

// ==== the option bar =================================================================================

TEST_F(StoryScreensTest, TheAutoButtonTogglesBetweenNoneAndFastWithTheMark) {
    UIStoryOption* bar = PushOption();
    ASSERT_NE(bar, nullptr);
    Node* button = bar->GetNode()->Find("Bar/Auto");
    Node* mark = bar->RootOfAutoMark();
    EXPECT_FALSE(mark->ActiveSelf());
    // Manager and mark are both checked after each tap, since a button that changed only one of
    // them would leave the bar showing the wrong state.
    TapOn(button);
    EXPECT_EQ(story->Auto(), kAUTO::Fast);
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    TapOn(button);
    EXPECT_EQ(story->Auto(), kAUTO::None);
    EXPECT_FALSE(mark->ActiveSelf());
    // Automatic play changed elsewhere shows on the next refresh; any automatic speed toggles off.
    story->SetAuto(kAUTO::Fast2x);
    gm->Notify<UIStoryOption>(UIStoryOption::kNOTIFY::RefreshAuto);
    EXPECT_TRUE(mark->ActiveSelf());
    // A toggle that knew only Fast would switch from Fast2x to Fast here. Reaching None shows that
    // anything other than None counts as on.
    TapOn(button);
    EXPECT_EQ(story->Auto(), kAUTO::None);
    EXPECT_FALSE(mark->ActiveSelf());
}

TEST_F(StoryScreensTest, LeaveAndSkipAreOfferedByModeAndFinishedRounds) {
    WriteOptionWithRounds();
    struct Case {
        bool builtIn;
        int rounds;
        bool leave, skip;
    };
    // Leave depends on the mode alone, while skip also needs a finished round. The built-in case
    // with one round shows that rounds do not outweigh the mode.
    for (const Case& c : {Case{false, 0, true, false}, Case{false, 1, true, true},
                          Case{true, 1, false, false}, Case{true, 0, false, false}}) {
        SCOPED_TRACE(std::string(c.builtIn ? "built-in" : "bundle") + ", rounds " + std::to_string(c.rounds));
        StoryManager::Instance()->SetResourcePath(c.builtIn ? VNTools::kRESOURCE_PATH::ResourcesFolder
                                                            : VNTools::kRESOURCE_PATH::AseetBundle);
        // Mode and rounds are set before the push, because the bar decides on its buttons as it
        // opens and nothing here tells it to look again.
        StoryOptionAfterRounds::s_Rounds = c.rounds;
        auto* bar = PushLayer<StoryOptionAfterRounds>("Test/OptionAfterRounds");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->RootOfEscapeButton()->ActiveSelf(), c.leave);
        EXPECT_EQ(bar->RootOfSkip()->ActiveSelf(), c.skip);
        // PushLayer finds a layer by its type, so this bar has to go before the next case pushes
        // another of the same type.
        gm->Pop<StoryOptionAfterRounds>();
        m_Headless->Step();
    }
    StoryOptionAfterRounds::s_Rounds = 0;
}

// A rectangle from its centre and size.
Rect Around(Vec2 centre, Vec2 size) {
    // A Rect starts at its lowest x and y: centre (100, 50) and size (40, 20) give a start of (80,
    // 40).
    return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
}
// The comparisons are strict, so rectangles that only share an edge, such as 0 to 10 and 10 to 20,
// do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}
// at() throws when an element is missing, so a changed template fails the test instead of passing
// as a zero.
Vec2 PairOf(const nlohmann::json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

TEST_F(StoryScreensTest, TheBarPacksItsShownButtonsFromTheRightAndStaysAboveTheTopTalkBox) {
    WriteOptionWithRounds();
    // The dialogue box at its highest place (under a floating character), from its own template:
    // its frame, and its name plate at both name places (with and without a face chip).
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/resources/Prefabs/UI/Story/UIScript.json");
    // With exceptions turned off, a missing or broken file gives a discarded value, which is no
    // object, and the assertion below stops the test.
    const nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(script.is_object());
    nlohmann::json fields, talkBox;
    for (const auto& c : script["components"])
        if (c["type"] == "UIScript") fields = c;
    // Both values start as null and stay so if the template has no such component or child, which
    // the assertion after the loop catches.
    for (const auto& n : script["children"])
        if (n["name"] == "TalkBox") talkBox = n;
    ASSERT_TRUE(fields.is_object() && talkBox.is_object());
    // The size stands in the first component of the named child or, when the child has no
    // components, in that of its own first child.
    auto childSize = [&](const char* name) {
        for (const auto& n : talkBox["children"]) {
            if (n["name"] != name) continue;
            const nlohmann::json& owner = n.contains("components") ? n : n["children"][0];
            return PairOf(owner["components"][0]["size"]);
        }
        // An ASSERT would not compile in a lambda that returns a value, so the failure is recorded
        // and an empty size returned.
        ADD_FAILURE() << "no " << name << " in the talk box";
        return Vec2{};
    };
    const Vec2 box = PairOf(fields["boxPositionForChar6"]);
    // The name places are offsets from the talk box, so they are added to its position. Checking
    // both keeps the buttons clear with and without a face chip.
    const std::vector<Rect> talkBoxParts = {
        Around(box, childSize("Frame")),
        Around(box + PairOf(fields["defaultNamePos"]), childSize("Name")),
        Around(box + PairOf(fields["faceChipNamePos"]), childSize("Name")),
    };

    struct Case {
        bool builtIn;
        int rounds;
        std::vector<std::string> shown;  // the buttons shown, left to right
    };
    // In the second case Skip is missing from the middle of the right group, so Auto has to move
    // right to close the gap. In the third, Escape is gone as well.
    const std::vector<Case> cases = {
        {false, 1, {"Escape", "Auto", "Skip", "Log"}},
        {false, 0, {"Escape", "Auto", "Log"}},
        {true, 1, {"Auto", "Log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtIn ? "built-in" : "bundle") + ", rounds " + std::to_string(c.rounds));
        StoryManager::Instance()->SetResourcePath(c.builtIn ? VNTools::kRESOURCE_PATH::ResourcesFolder
                                                            : VNTools::kRESOURCE_PATH::AseetBundle);
        StoryOptionAfterRounds::s_Rounds = c.rounds;
        auto* bar = PushLayer<StoryOptionAfterRounds>("Test/OptionAfterRounds");
        ASSERT_NE(bar, nullptr);
        std::vector<std::string> shown;
        std::vector<Rect> rects;
        // The names are in their order on the bar, so the rectangles come out sorted from left to
        // right, as the gap check needs. Hidden buttons are left out.
        for (const char* name : {"Escape", "Auto", "Skip", "Log"}) {
            Node* node = bar->GetNode()->Find(std::string("Bar/") + name);
            ASSERT_NE(node, nullptr) << name;
            if (!node->ActiveInHierarchy()) continue;
            // Transforming the zero point gives the node's origin in world coordinates, which is
            // taken as the centre of the button.
            const Vec3 centre = node->WorldMatrix().TransformPoint(Vec3{});
            shown.push_back(name);
            rects.push_back(Around({centre.x, centre.y}, node->GetComponent<Widget>()->Size()));
        }
        EXPECT_EQ(shown, c.shown);
        // The right group ends at the right edge with one gap between neighbours: no holes.
        const size_t firstRight = shown.front() == "Escape" ? 1 : 0;
        ASSERT_GT(rects.size(), firstRight);
        // The screen is 720 wide and centred at 0, so its right edge is at 360 and the bar ends 12
        // short of it.
        EXPECT_FLOAT_EQ(rects.back().XMax(), 348.0f);
        for (size_t k = firstRight + 1; k < rects.size(); ++k) {
            EXPECT_FLOAT_EQ(rects[k].x - rects[k - 1].XMax(), 7.0f) << shown[k - 1] << " to " << shown[k];
        }
        for (size_t k = 0; k < rects.size(); ++k) {
            for (const Rect& part : talkBoxParts)
                EXPECT_FALSE(Overlap(rects[k], part)) << shown[k] << " covers the top talk box";
        }
        gm->Pop<StoryOptionAfterRounds>();
        m_Headless->Step();
    }
    StoryOptionAfterRounds::s_Rounds = 0;
}

TEST_F(StoryScreensTest, TheSkipButtonSkipsToTheNextStop) {
    WriteOptionWithRounds();
    // Without a finished round the skip button is hidden and could not be tapped.
    StoryOptionAfterRounds::s_Rounds = 1;
    auto* bar = PushLayer<StoryOptionAfterRounds>("Test/OptionAfterRounds");
    ASSERT_NE(bar, nullptr);
    // None of these records makes a skip stop, so the next stop is the last one, and the index
    // goes from 1 to 3.
    PlayEpisode({Rec(1, 2, "one"), Rec(2, 2, "two"), Rec(3, 2, "three")});
    EXPECT_EQ(story->GetCurrentIndex(), 1);
    TakeSounds();
    TapOn(bar->RootOfSkip());
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CONFIRM"});
    EXPECT_EQ(story->GetCurrentIndex(), 3);
    StoryOptionAfterRounds::s_Rounds = 0;
}

TEST_F(StoryScreensTest, TheBackKeyAsksBeforeLeavingAndYesGivesTheEpisodeUp) {
    UIStoryOption* bar = PushOption();
    ASSERT_NE(bar, nullptr);
    // The sound of opening the bar, if any, is dropped so that only the back key's is compared
    // below.
    TakeSounds();
    BackKey();
    UIPopUp* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->MessageLabel()->Text(), "Leave this episode?");
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"CANCEL"});
    TapOn(popup->Buttons().at(0)->GetNode());  // no
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_TRUE(story->finishes.empty()) << "no: the episode goes on";
    EXPECT_TRUE(gm->HasKey<UIStoryOption>());

    TapOn(bar->RootOfEscapeButton());  // the leave button asks the same question
    popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    TapOn(popup->Buttons().at(1)->GetNode());  // yes
    // One entry after two questions: the first, answered with no, added nothing. The flag true
    // marks the episode as given up.
    EXPECT_EQ(story->finishes,
              (std::vector<RecordingStoryManager::Finish>{{VNStoryData::kESCAPE::None, true}}))
        << "leaving is giving up: no clear is sent for it";
}

TEST_F(StoryScreensTest, InBuiltInResourceModeTheBackKeyDoesNothing) {
    // The mode is set before the bar opens, as its buttons depend on it too.
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    ASSERT_NE(PushOption(), nullptr);
    // Emptied first, so that the check for silence below speaks only of the back key.
    TakeSounds();
    BackKey();
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_TRUE(story->finishes.empty());
    EXPECT_TRUE(gm->HasKey<UIStoryOption>());
}

// ==== the episode logo ===============================================================================

TEST_F(StoryScreensTest, AMainEpisodeLogoShowsTheSceneDigitsCallsBackOnceAndPopsAfterATenth) {
    auto* logo = PushLayer<UIStoryLogo>(Constants::kPREFAB_UI_STORY_LOGO);
    ASSERT_NE(logo, nullptr);
    int calls = 0;
    logo->UpdateUI(Direction(kTYPE::Main, 7), [&] { ++calls; });
    // The number is drawn with two digits and a leading zero: scene 7 becomes 0 and 7.
    ASSERT_EQ(logo->ArraySpriteFont().size(), 2u);
    EXPECT_EQ(logo->ArraySpriteFont()[0]->SpriteName(), "imagefont_0");
    EXPECT_EQ(logo->ArraySpriteFont()[1]->SpriteName(), "imagefont_7");
    EXPECT_EQ(logo->LabelEpisodeName()->Text(), "The Lantern by the Door");
    const Animation* animation = nullptr;
    for (const auto& e : logo->ListEpisodeLogo()) {
        EXPECT_EQ(e.LOGO->ActiveSelf(), e.EPISODE_TYPE == kTYPE::Main) << EnumName(e.EPISODE_TYPE);
        if (e.EPISODE_TYPE == kTYPE::Main) animation = e.LOGO_ANIMATION.Get();
    }
    // A current clip right after UpdateUI shows that the logo's animation has been started.
    ASSERT_TRUE(animation && animation->CurrentClip());
    // Read from the clip, so that the waits below follow the template if its animation is made
    // longer or shorter.
    const double length = animation->CurrentClip()->Length();

    m_Headless->RunFor(length - 0.1);
    EXPECT_EQ(calls, 0) << "not before the animation ends";
    // The loop ends on the very frame of the callback, so the waits that follow are measured from
    // it. The limit of 30 frames keeps a callback that does not come from hanging the test.
    for (int frame = 0; frame < 30 && calls == 0; ++frame)
        m_Headless->Step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gm->HasKey<UIStoryLogo>()) << "the logo stays a tenth of a second longer";
    // After 0.05 s the tenth is not over; another 0.1 s makes 0.15 s, and the layer has to be
    // gone.
    m_Headless->RunFor(0.05);
    EXPECT_TRUE(gm->HasKey<UIStoryLogo>());
    m_Headless->RunFor(0.1);
    EXPECT_FALSE(gm->HasKey<UIStoryLogo>());
    // A further second shows that neither the finished animation nor the pop calls back again.
    m_Headless->RunFor(1.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(StoryScreensTest, TheNamePlateIsColouredByKindAndOnlyThatKindsLogoShows) {
    struct Case {
        kTYPE type;
        std::optional<Color> color;  // none: the layout's colour stays
    };
    const Case cases[] = {{kTYPE::Prologue, std::nullopt},
                          {kTYPE::Main, Color::FromBytes(174, 48, 61)},
                          {kTYPE::Critical, Color::FromBytes(234, 15, 44)},
                          {kTYPE::Ending, Color::FromBytes(174, 12, 250)},
                          {kTYPE::Hidden, Color::FromBytes(252, 188, 0)},
                          {kTYPE::Gift, Color::FromBytes(253, 0, 198)},
                          {kTYPE::Special, Color::FromBytes(253, 0, 198)},
                          {kTYPE::Memory, Color::FromBytes(253, 0, 198)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.type));
        auto* logo = PushLayer<UIStoryLogo>(Constants::kPREFAB_UI_STORY_LOGO);
        ASSERT_NE(logo, nullptr);
        // Read before UpdateUI, since that may recolour the plate. Prologue sets no colour of its
        // own and is compared with this value.
        const Color layoutColor = logo->SpriteOfNameBG()->GetColor();
        logo->UpdateUI(Direction(c.type, 3), [] {});
        EXPECT_EQ(logo->SpriteOfNameBG()->GetColor(), c.color.value_or(layoutColor));
        for (const auto& e : logo->ListEpisodeLogo())
            EXPECT_EQ(e.LOGO->ActiveSelf(), e.EPISODE_TYPE == c.type);
        gm->Pop<UIStoryLogo>();
        m_Headless->Step();
    }
}

TEST_F(StoryScreensTest, SceneNumbersBeyondTwoDigitsShowNinetyNine) {
    struct Case {
        int scene;
        const char* tens;
        const char* ones;
    };
    // 42 splits into 42 / 10 = 4 and 42 % 10 = 2. From 100 on the digits stay at 99, so 123 does
    // not turn into 23, and a negative scene shows 00.
    for (const Case& c : {Case{0, "imagefont_0", "imagefont_0"}, Case{42, "imagefont_4", "imagefont_2"},
                          Case{99, "imagefont_9", "imagefont_9"}, Case{100, "imagefont_9", "imagefont_9"},
                          Case{123, "imagefont_9", "imagefont_9"}, Case{-3, "imagefont_0", "imagefont_0"}}) {
        SCOPED_TRACE(c.scene);
        auto* logo = PushLayer<UIStoryLogo>(Constants::kPREFAB_UI_STORY_LOGO);
        ASSERT_NE(logo, nullptr);
        logo->UpdateUI(Direction(kTYPE::Main, c.scene), [] {});
        EXPECT_EQ(logo->ArraySpriteFont()[0]->SpriteName(), c.tens);
        EXPECT_EQ(logo->ArraySpriteFont()[1]->SpriteName(), c.ones);
        gm->Pop<UIStoryLogo>();
        m_Headless->Step();
    }
}

TEST_F(StoryScreensTest, AKindWithoutALogoOrWithoutAnAnimationCallsBackAndPopsAtOnce) {
    // Critical has a logo but no animation, and Gift is not in the list at all, which gives the
    // two ways to have nothing to play. Main is complete, so the list is not empty.
    Write("Test/LogoSome.json", R"({
      "name": "LogoSome",
      "components": [{ "type": "Panel", "depth": 450 },
                     { "type": "UIStoryLogo",
                       "listEpisodeLogo": [{ "EPISODE_TYPE": "Main", "LOGO": "Main", "LOGO_ANIMATION": "Main" },
                                           { "EPISODE_TYPE": "Critical", "LOGO": "Critical" }] }],
      "children": [
        { "name": "Main", "components": [{ "type": "Animation", "defaultClip": "In",
            "clips": [{ "name": "In", "length": 0.5, "events": [{ "time": 0.5, "name": "EndAnimationEvent" }] }] }] },
        { "name": "Critical" }
      ]
    })");
    for (kTYPE type : {kTYPE::Gift, kTYPE::Critical}) {
        SCOPED_TRACE(EnumName(type));
        auto* logo = PushLayer<UIStoryLogo>("Test/LogoSome");
        ASSERT_NE(logo, nullptr);
        int calls = 0;
        // No frame is stepped before the checks, so both the callback and the pop have to happen
        // inside this call. The layer is popped by then, and the logo pointer is not used again.
        logo->UpdateUI(Direction(type, 4), [&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(gm->HasKey<UIStoryLogo>());
        // Time runs on to show that no delayed end calls back a second time.
        m_Headless->RunFor(1.0);
        EXPECT_EQ(calls, 1);
    }
}

// ==== the debug view =================================================================================

TEST_F(StoryScreensTest, TheDebugViewShowsTheFileTheBranchAndThePosition) {
    auto* view = Layout::Instantiate(Constants::kPREFAB_UI_STORY_DEBUG, m_Root)->GetComponent<UIDebug>();
    ASSERT_NE(view, nullptr);
    // The view is instantiated directly and not pushed as a layer, so the test initialises it by
    // hand.
    view->Initialization();
    // The view takes the file name from the manager's current direction and not from the record.
    story->SetCurrentDirection(Direction(kTYPE::Main, 3));
    VNStoryData record = Rec(12, 2, "line");
    record.SCRIPT.SELECT_TYPE = 2;
    int calls = 0;
    // The record's index over the total fills the gauge: 12 / 48 = 0.25.
    view->UpdateUI(record, 48, [&] { ++calls; });
    EXPECT_EQ(view->GetLabel()->Text(), "FILE : Episode_03\nSELECT TYPE : 2\n12/48");
    EXPECT_FLOAT_EQ(view->SpriteOfGauge()->FillAmount(), 0.25f);
    EXPECT_TRUE(view->GetRoot()->ActiveSelf());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(view->IsEnableDirection());
    // A total of 0 would make the share 12 / 0, so the gauge has to be held at 0.
    view->UpdateUI(record, 0, [&] { ++calls; });
    EXPECT_FLOAT_EQ(view->SpriteOfGauge()->FillAmount(), 0.0f) << "an episode without records";

    // Built-in resources: nothing to name; the chain still goes on.
    StoryManager::Instance()->SetResourcePath(VNTools::kRESOURCE_PATH::ResourcesFolder);
    view->UpdateUI(record, 48, [&] { ++calls; });
    EXPECT_FALSE(view->GetRoot()->ActiveSelf());
    // One call for each of the three updates: the hidden view calls back too, or the episode would
    // stop at it.
    EXPECT_EQ(calls, 3);
}

TEST_F(StoryScreensTest, ThePlayerHandsEveryRecordToAnAttachedDebugView) {
    story->SetCurrentDirection(Direction(kTYPE::Main, 3));
    // Attached before the episode starts, so that the first record already reaches the view.
    story->OnDebug<UIDebug>(Constants::kPREFAB_UI_STORY_DEBUG);
    auto* view = gm->GetObject<UIDebug>();
    ASSERT_NE(view, nullptr);
    PlayEpisode({Rec(1, 2, "one"), Rec(2, 2, "two"), Rec(3, 2, "three")});
    // The total is the number of records handed over, here 3.
    EXPECT_EQ(view->GetLabel()->Text(), "FILE : Episode_03\nSELECT TYPE : 0\n1/3");
    // The test does not update the view itself, so a label of 2/3 can only come from the player
    // passing the next record on.
    story->MoveToNext(false);
    EXPECT_EQ(view->GetLabel()->Text(), "FILE : Episode_03\nSELECT TYPE : 0\n2/3");
}

}  // namespace
