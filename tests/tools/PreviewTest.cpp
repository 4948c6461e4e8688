// The writers' episode preview: a headless run through a free choice to the end, broken episode
// files refused with a message that names the problem, and reloading at the record on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "check/ContentCheck.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/input.h"
#include "preview/PreviewRun.h"
#include "preview/PreviewSession.h"
#include "story/StoryManager.h"
#include "story/UILog.h"

using namespace Quillmoth;
namespace fs = std::filesystem;

namespace {

// Record 1 asks choice 901; its options' captions are 2 (mark 1) and 4 (mark 2), the branches are
// 3 and 5, the common part is 6. Taking the first option shows 1, 3 and 6.
constexpr const char* kChoiceEpisode = R"([
  {"INDEX": 1, "SCRIPT": {"ENGLISH": "Morning. Which way?", "TYPE": 1}, "SELECT": {"GROUP_CODE": 901}},
  {"INDEX": 2, "SCRIPT": {"ENGLISH": "Left", "SELECT_TYPE": 1}},
  {"INDEX": 3, "SCRIPT": {"ENGLISH": "You went left.", "SELECT_TYPE": 1, "TYPE": 1}},
  {"INDEX": 4, "SCRIPT": {"ENGLISH": "Right", "SELECT_TYPE": 2}},
  {"INDEX": 5, "SCRIPT": {"ENGLISH": "You went right.", "SELECT_TYPE": 2, "TYPE": 1}},
  {"INDEX": 6, "SCRIPT": {"ENGLISH": "The end.", "TYPE": 1}}
])";
// Both rows carry GROUP_CODE 901, which is what record 1 asks for. BUTTON_INDEX names the record
// that holds an option's caption, so 2 leads to "Left" and 4 to "Right".
constexpr const char* kChoiceTable = R"([
  {"GROUP_CODE": 901, "SELECT_INDEX": 9011, "BUTTON_INDEX": 2},
  {"GROUP_CODE": 901, "SELECT_INDEX": 9012, "BUTTON_INDEX": 4}
])";

// An episode of plain lines, INDEX 1 upwards.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text = "[";
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes in front of each element except the first, so no comma is left before
        // the closing bracket. Lines({"a", "b"}) gives INDEX 1 for "a" and INDEX 2 for "b". The
        // text is pasted in unescaped, so a line with a quote or a backslash in it would break the
        // JSON.
        text += (i ? ",\n" : "\n") + std::string(R"(  {"INDEX": )") + std::to_string(i + 1) +
                R"(, "SCRIPT": {"ENGLISH": ")" + lines[i] + R"(", "TYPE": 1}})";
    }
    return text + "\n]";
}

// Gives each test a folder of its own on disk, with helpers to fill it and to build the options of
// a headless run.
class PreviewTest : public ::testing::Test {
protected:
    fs::path m_Folder;  // this test's episode files and shots

    void SetUp() override {
        // The process id and the test name together keep tests apart when several of them run at
        // once in separate processes.
        m_Folder =
            fs::temp_directory_path() / ("qm-preview-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that died before TearDown may have left under the same name, since
        // process ids come round again. A missing folder is no error here.
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // Replaces a file of the same name, which the reload tests use as "saving an edit". The
    // temporary stream closes at the end of its statement, so the text is on disk before the path
    // is returned. Binary mode keeps the line ends and odd bytes as the test wrote them.
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = m_Folder / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Sets the pace that the frame numbers in the tests are worked out from: a tap at frames 20,
    // 40, 60 and so on, with a stop at 3000 frames. Tests change single fields afterwards.
    PreviewOptions Headless(const fs::path& episode) {
        PreviewOptions o;
        o.headless = true;
        o.tapEvery = 20;
        o.maxFrames = 3000;
        o.episode = episode.string();
        return o;
    }
    // A directory is listed in no fixed order, so the names go into a set and compare the same way
    // on each system.
    std::set<std::string> Files(const fs::path& dir) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
};

// ==== the headless run =============================================================================

TEST_F(PreviewTest, HeadlessRunTakesTheFirstOptionAndEndsWithOneShotPerRecord) {
    const fs::path episode = Write("EP_PREVIEW.json", kChoiceEpisode);
    // The table has to lie in the episode's own folder for group 901 to be found.
    Write("SELECT.json", kChoiceTable);
    PreviewOptions o = Headless(episode);
    o.shotsDir = (m_Folder / "shots").string();
    o.shotEveryRecord = true;
    std::ostringstream out;
    const PreviewOutcome r = RunHeadlessPreview(o, out);
    EXPECT_EQ(r.exitCode, 0) << out.str();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.recordsShown, 3) << "1, the first option's branch 3, the common 6";
    EXPECT_NE(out.str().find("3 records shown"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("ended after record 6"), std::string::npos) << out.str();
    // Comparing the whole set also shows that the captions 2 and 4 and the untaken branch 5 left
    // no picture behind.
    EXPECT_EQ(Files(o.shotsDir),
              (std::set<std::string>{"record-0001.png", "record-0003.png", "record-0006.png"}));
    // A shot could exist by name and still be empty, so its size is looked at too.
    for (const std::string& name : Files(o.shotsDir))
        EXPECT_GT(fs::file_size(fs::path(o.shotsDir) / name), 1000u);
}

TEST_F(PreviewTest, WithoutOneShotPerRecordEveryTapGetsAFrameAndTheFrameLimitFails) {
    const fs::path episode = Write("EP_LINES.json", Lines({"one", "two", "three", "four"}));
    PreviewOptions o = Headless(episode);
    o.shotsDir = (m_Folder / "frames").string();
    o.maxFrames = 50;  // taps at 20 and 40: not enough for four lines
    std::ostringstream out;
    const PreviewOutcome r = RunHeadlessPreview(o, out);
    // The exit codes differ by cause: 0 for an episode that ended, 1 for a run that gave up on the
    // way, 3 for an episode that could not be started.
    EXPECT_EQ(r.exitCode, 1) << out.str();
    EXPECT_FALSE(r.ended);
    EXPECT_NE(out.str().find("frame limit"), std::string::npos) << out.str();
    // With shotEveryRecord left off, the shots are named after the frame of the tap instead of the
    // record. Fifty frames at one tap per 20 leave room for exactly two.
    EXPECT_EQ(Files(o.shotsDir), (std::set<std::string>{"frame-000020.png", "frame-000040.png"}));
}

TEST_F(PreviewTest, AChoiceWithoutOptionsStopsAsStuckInsteadOfRunningToTheLimit) {
    // No SELECT.json beside the file and no such group in the game's table: nothing to tap.
    const fs::path episode = Write("EP_NOOPTIONS.json", R"([
      {"INDEX": 1, "SCRIPT": {"ENGLISH": "Pick", "TYPE": 1}, "SELECT": {"GROUP_CODE": 987654}},
      {"INDEX": 2, "SCRIPT": {"ENGLISH": "after", "TYPE": 1}}])");
    PreviewOptions o = Headless(episode);
    o.stuckTaps = 5;
    // Set far out of reach, so that only the count of useless taps can end this run.
    o.maxFrames = 100000;
    std::ostringstream out;
    const PreviewOutcome r = RunHeadlessPreview(o, out);
    EXPECT_EQ(r.exitCode, 1) << out.str();
    // Five taps at 20 frames each take 100 frames; the bound of 140 leaves two more tap intervals
    // of slack.
    EXPECT_LT(r.frames, 20 * 7) << "given up after the allowed taps";
    EXPECT_NE(out.str().find("on record 1 (Select)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("the choice shows no option button"), std::string::npos) << out.str();
}

// ==== broken files =================================================================================

TEST_F(PreviewTest, BrokenEpisodeFilesAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file at all
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a missing file", nullptr, "does not exist"},
        {"an empty file", "  \n", "is empty"},
        {"a syntax error names the line", "[\n {\"INDEX\": 1,\n }\n]",
         "not valid JSON: parse error at line 3"},
        {"an object instead of a list", R"({"INDEX": 1})", "must hold a list of records"},
        {"an empty list", "[]", "has no records"},
        {"a list of no records", "[1, \"two\"]", "has no records"},
        {"no record 1", R"([{"INDEX": 2, "SCRIPT": {"ENGLISH": "x"}}])", "no record with INDEX 1"},
        {"a record whose INDEX is text", R"([{"INDEX": 1}, {"INDEX": 2}, {"INDEX": "three"}, {"INDEX": 4}])",
         ": element 3: INDEX is text, expected a number; this record cannot be played"},
        {"an element that is not a record", R"([{"INDEX": 1}, 7, {"INDEX": 2}])",
         ": element 2: is not a record object; the game skips it; this record cannot be played"},
        {"a record without INDEX", R"([{"INDEX": 1}, {"SCRIPT": {"ENGLISH": "x"}}])",
         ": element 2: has no INDEX above 0; records are numbered from 1; this record cannot be played"},
        {"a binary file", "\x89PNG\r\n\x1A\n\x01\xFE", "is not valid JSON: parse error at line 1"},
    };
    for (const Case& c : cases) {
        const fs::path p = m_Folder / "EP_CASE.json";
        // Each case reuses one file name, so the previous case's file must go first; otherwise a
        // case with no text would read that one instead of finding nothing.
        fs::remove(p);
        if (c.text) Write("EP_CASE.json", c.text);
        const EpisodeText e = ReadEpisodeFile(p);
        EXPECT_NE(e.error.find(c.message), std::string::npos) << c.what << ": " << e.error;
        EXPECT_NE(e.error.find(p.string()), std::string::npos) << c.what << ": the file is named";
        EXPECT_TRUE(e.records.empty()) << c.what;
        // The message is meant for one line of a terminal. The binary case has all four of these
        // bytes in its file, and the multi-line case has line feeds, so either would show if the
        // file's content were copied into the message as it is.
        for (const char bad : {'\x89', '\xFE', '\r', '\n'})
            EXPECT_EQ(e.error.find(bad), std::string::npos)
                << c.what << ": raw bytes are escaped: " << e.error;
    }
    // The same path reads well as soon as its content is good, so an earlier refusal does not
    // stick to the file name.
    Write("EP_CASE.json", Lines({"fine"}));
    EXPECT_EQ(ReadEpisodeFile(m_Folder / "EP_CASE.json").records.size(), 1u);
}

TEST_F(PreviewTest, ThePreviewAndTheCheckerReportTheSameRecordsInTheSameWords) {
    // One content folder with one episode: record 3 has a wrong-typed field, element 5 an INDEX
    // that is not a number (so it has no INDEX to be named by), record 6 a wrong-typed field too, and
    // element 7 is no record at all.
    const fs::path folder = m_Folder / "content";
    // The checker is handed the content root, not the episode, so the file has to sit at
    // Scripts/Story below it.
    fs::create_directories(folder / "Scripts/Story");
    const fs::path file = folder / "Scripts/Story/EP_FORMAT.json";
    std::ofstream(file) << R"([{"INDEX": 1}, {"INDEX": 2}, {"INDEX": 3, "SCRIPT": {"SPEED": "fast"}},
        {"INDEX": 4}, {"INDEX": "five"}, {"INDEX": 6, "BG": {"EFFECT": "sideways"}}, "seven"])";
    const std::string where = file.string();
    // A record with a usable INDEX is named by it ("record 3"), and one without is named by its
    // place in the list ("element 5"). The file path leads each text.
    const std::set<std::string> expected = {
        where + ": record 3: SCRIPT.SPEED is text, expected a number",
        where + ": element 5: INDEX is text, expected a number",
        where + ": record 6: BG.EFFECT names no member: \"sideways\"",
        where + ": element 7: is not a record object; the game skips it",
    };

    std::set<std::string> checked;
    for (const ContentFinding& f : ContentCheck({folder.string()}).Run()) {
        // Findings of other kinds are left out, as only problems of records and their fields are
        // compared with the preview's. The set also means that order and repeats do not count.
        if (f.kind == ContentFinding::kKIND::BadField) checked.insert(f.Text());
    }
    EXPECT_EQ(checked, expected);

    // The preview names the same records the same way; the unreadable one is why it refuses.
    const EpisodeText e = ReadEpisodeFile(file);
    std::set<std::string> previewed;
    for (const ContentFinding& f : e.findings)
        previewed.insert(f.Text());
    EXPECT_EQ(previewed, expected);
    // Records 3 and 6 have bad fields but do not cause the refusal. Elements 5 and 7 are both
    // unplayable, and the error quotes the first of them, with the reason added to the finding's
    // own text.
    EXPECT_EQ(e.error, where + ": element 5: INDEX is text, expected a number; this record cannot be played");
}

TEST_F(PreviewTest, ABrokenEpisodeOrAnUnknownNameEndsTheRunWithExitCodeThree) {
    const fs::path broken = Write("EP_BROKEN.json", "[{\"INDEX\": 1,,}]");
    std::ostringstream out;
    const PreviewOutcome r = RunHeadlessPreview(Headless(broken), out);
    EXPECT_EQ(r.exitCode, 3);
    // The file is refused before a single frame is stepped.
    EXPECT_EQ(r.frames, 0);
    EXPECT_NE(out.str().find("is not valid JSON"), std::string::npos) << out.str();

    std::ostringstream out2;
    // Here the episode is given as a bare name instead of a path. The message shows the place in
    // the game's content where such a name is looked for.
    const PreviewOutcome unknown = RunHeadlessPreview(Headless("NO_SUCH_EPISODE_ANYWHERE"), out2);
    EXPECT_EQ(unknown.exitCode, 3);
    EXPECT_NE(out2.str().find("Scripts/Story/NO_SUCH_EPISODE_ANYWHERE.json"), std::string::npos)
        << out2.str();
}

// ==== reloading ====================================================================================

class PreviewSessionTest : public PreviewTest {
protected:
    // The engine is made before the session and outlives it: Start builds them in that order and
    // TearDown releases them in reverse, with the folder removed last.
    std::unique_ptr<HeadlessEngine> m_Engine;
    std::unique_ptr<PreviewSession> m_Session;

    void TearDown() override {
        m_Session.reset();
        m_Engine.reset();
        PreviewTest::TearDown();
    }
    // Builds the engine and a started session for the episode and returns the session's player. An
    // empty language leaves the option unset.
    StoryManager* Start(const fs::path& episode, std::string language = {}) {
        m_Engine = std::make_unique<HeadlessEngine>();
        PreviewOptions o = Headless(episode);
        o.language = std::move(language);
        m_Session = std::make_unique<PreviewSession>(o);
        // EXPECT is used because an ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(m_Session->Start()) << m_Session->Error();
        return m_Session->Story();
    }
    // Taps until the player is on `index` (each tap finishes the line or moves on).
    void TapTo(int index) {
        // Does nothing when the player is already on `index`. The cap of 20 taps turns a player
        // that never arrives into a failed test instead of an endless loop.
        for (int i = 0; i < 20 && m_Session->Story()->GetCurrentIndex() != index; ++i) {
            // The tap point is asked for anew each round, because the place to tap can change
            // between a line and a choice's buttons. It must exist here, since it is dereferenced
            // unchecked.
            m_Engine->Tap(m_Engine->DesignToScreen(*m_Session->TapPoint()));
            m_Engine->StepFrames(20);
            m_Session->Observe();
        }
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_EQ(m_Session->Story()->GetCurrentIndex(), index);
    }
};

TEST_F(PreviewSessionTest, FromStartsAtTheGivenRecordAndRestartsThereAndAMissingOneIsRefused) {
    const fs::path episode = Write("EP_FROM.json", Lines({"one", "two", "three", "four", "five"}));
    m_Engine = std::make_unique<HeadlessEngine>();
    PreviewOptions o = Headless(episode);
    o.from = 4;
    m_Session = std::make_unique<PreviewSession>(o);
    ASSERT_TRUE(m_Session->Start()) << m_Session->Error();
    StoryManager* sm = m_Session->Story();
    m_Engine->StepFrames(5);
    m_Session->Observe();
    EXPECT_EQ(sm->GetCurrentIndex(), 4);
    TapTo(5);
    // A restart goes back to the record given by `from`, which is 4 here, and not to record 1. The
    // player fetched before it is still the one in use afterwards.
    ASSERT_TRUE(m_Session->Restart());
    m_Engine->StepFrames(5);
    EXPECT_EQ(sm->GetCurrentIndex(), 4);

    m_Session.reset();
    m_Engine = std::make_unique<HeadlessEngine>();
    // The episode has only records 1 to 5, so 9 cannot be found and Start fails instead of
    // choosing another record.
    o.from = 9;
    m_Session = std::make_unique<PreviewSession>(o);
    EXPECT_FALSE(m_Session->Start());
    EXPECT_EQ(m_Session->Error(), episode.string() + ": has no record with INDEX 9 to start from (--from)");
}

TEST_F(PreviewSessionTest, AReloadRebuildsTheRecordOnScreenFromTheNewFile) {
    const fs::path episode = Write("EP_RELOAD.json", Lines({"one", "two", "three", "four"}));
    StoryManager* sm = Start(episode);
    TapTo(3);
    // The edit changes the line on screen and adds a fifth record, so the text of record 3 and the
    // move of LastIndex from 4 to 5 both show that the new file is in use.
    Write("EP_RELOAD.json", Lines({"one", "two", "THREE, edited", "four", "five"}));
    ASSERT_TRUE(m_Session->Reload()) << m_Session->Error();
    EXPECT_EQ(sm->GetCurrentIndex(), 3);
    EXPECT_EQ(sm->State(), StoryManager::kSTATE::Talk);
    EXPECT_EQ(sm->TryGetStoryData(3)->SCRIPT.ENGLISH, "THREE, edited");
    EXPECT_EQ(sm->LastIndex(), 5);
    TapTo(4);  // and the episode goes on from there

    // A save that does not read keeps the episode as it was.
    Write("EP_RELOAD.json", "[{\"INDEX\": 1, ");
    EXPECT_FALSE(m_Session->Reload());
    EXPECT_NE(m_Session->Error().find("not valid JSON"), std::string::npos) << m_Session->Error();
    // Position and length are still those of the last file that was read well: record 4 of 5.
    EXPECT_EQ(sm->GetCurrentIndex(), 4);
    EXPECT_EQ(sm->LastIndex(), 5);

    // An edit that removes the record on screen goes back to the nearest one before it.
    Write("EP_RELOAD.json", Lines({"one", "two"}));
    // The player stood on record 4, and the new file ends at 2. Records 4 and 3 are both gone, so
    // 2 is the nearest one left.
    ASSERT_TRUE(m_Session->Reload());
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    // Three reloads were tried; the refused one is not counted.
    EXPECT_EQ(m_Session->ReloadCount(), 2);
}

TEST_F(PreviewSessionTest, ASavedFileIsNoticedByThePollAndABranchStaysABranch) {
    const fs::path episode = Write("EP_POLL.json", kChoiceEpisode);
    Write("SELECT.json", kChoiceTable);
    StoryManager* sm = Start(episode);
    TapTo(3);  // the first option's branch
    ASSERT_EQ(sm->State(), StoryManager::kSTATE::SelectTalk);
    EXPECT_FALSE(m_Session->ReloadIfChanged()) << "nothing changed";

    std::string edited = kChoiceEpisode;
    // Old and new text are both 14 characters long, so the file keeps its size and only its time
    // and content differ.
    edited.replace(edited.find("You went left."), 14, "You went LEFT.");
    Write("EP_POLL.json", edited);
    // Moves the file time clearly ahead, as two writes in quick succession can get the same time
    // on a file system with coarse stamps.
    fs::last_write_time(episode, fs::last_write_time(episode) + std::chrono::seconds(2));
    bool reloaded = false;
    // Sixty steps of 1/60 second make one second, enough for about two looks at the file. The loop
    // ends at the first reload.
    for (int i = 0; i < 60 && !reloaded; ++i) {  // the file is looked at twice a second
        m_Engine->Step(1.0 / 60.0);
        reloaded = m_Session->ReloadIfChanged();
    }
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(sm->GetCurrentIndex(), 3);
    EXPECT_EQ(sm->State(), StoryManager::kSTATE::SelectTalk) << "still inside the option's branch";
    TapTo(6);  // the other option's branch is passed over
}

TEST_F(PreviewSessionTest, TheLanguageOptionPicksTheColumnOfTheLines) {
    const fs::path episode = Write(
        "EP_LANG.json", R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "Hello", "KOREAN": "안녕", "TYPE": 1}}])");
    StoryManager* sm = Start(episode, "Korean");
    EXPECT_EQ(sm->GetText(1), "안녕");
    // Both are released before the second Start, session first. Start assigns over m_Engine, which
    // would otherwise build the new engine while the old one still exists.
    m_Session.reset();
    m_Engine.reset();
    sm = Start(episode);
    EXPECT_EQ(sm->GetText(1), "Hello") << "the choice is not kept for the next run";
}

TEST_F(PreviewSessionTest, TheWindowKeysPlayTheEpisode) {
    StoryManager* sm = Start(Write("EP_KEYS.json", Lines({"one", "two", "three", "four", "five"})));
    std::ostringstream out;
    // The keys work through a component on a node of the engine's scene, so they act only while
    // frames are stepped. It reports what it does to `out`.
    m_Engine->GetScene().CreateNode("keys")->AddComponent<PreviewWindowKeys>(m_Session.get(), &out);
    // Holds the key down for exactly one step, so one press acts once, then gives the player 60
    // frames to settle before the test looks.
    auto press = [&](Key key) {
        m_Engine->PressKey(key);
        m_Engine->Step();
        m_Engine->ReleaseKey(key);
        m_Engine->StepFrames(60);
    };
    // Without this wait the first tap would only finish the line that is still typing, and the
    // player would stay on record 1.
    m_Engine->StepFrames(60);  // the first line types out
    press(Key::Space);
    EXPECT_EQ(sm->GetCurrentIndex(), 2) << "space is a tap";
    press(Key::S);
    EXPECT_EQ(sm->GetCurrentIndex(), 5) << "skip runs to the next stop: here the last record";
    press(Key::R);
    EXPECT_EQ(sm->GetCurrentIndex(), 1) << "from the start";
    press(Key::A);
    EXPECT_EQ(sm->Auto(), kAUTO::Fast);
    // These frames pass with no key pressed, so any progress comes from automatic play. The second
    // press of A then turns it off again.
    m_Engine->StepFrames(240);
    EXPECT_GT(sm->GetCurrentIndex(), 1) << "automatic play moves on by itself";
    press(Key::A);
    EXPECT_EQ(sm->Auto(), kAUTO::None);
    press(Key::L);
    EXPECT_TRUE(GameManager::Instance()->HasKey<UILog>());
    press(Key::L);
    EXPECT_FALSE(GameManager::Instance()->HasKey<UILog>());
    // Checked before Back is pressed, to show that none of the earlier keys asked to quit.
    EXPECT_FALSE(m_Engine->GetEngine().IsQuitRequested());
    press(Key::Back);
    EXPECT_TRUE(m_Engine->GetEngine().IsQuitRequested());
    EXPECT_NE(out.str().find("automatic play on"), std::string::npos) << out.str();
}

// ==== the command line =============================================================================

TEST(PreviewArguments, RefusesWhatDoesNotMakeARun) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // "" : accepted
    };
    // Both ways of giving a value are covered, "--from 0" and "--from=12". A number can be well
    // formed and still be refused for its range, as with a tap on every single frame or a frame
    // time of 0.
    const std::vector<Case> cases = {
        {{"--headless", "EP.json"}, ""},
        {{"--headless", "--tap-every", "1", "EP.json"}, "--tap-every"},
        {{"--dt", "0", "EP.json"}, "--dt"},
        {{"--shot-every-record", "EP.json"}, "needs --shots"},
        {{"A.json", "B.json"}, "one episode file"},
        {{}, "no episode file"},
        {{"--frames", "3", "EP.json"}, "unknown option"},
        {{"--max-frames"}, "--max-frames wants a value"},
        {{"--max-frames", "abc", "EP.json"}, "--max-frames wants a whole number"},
        {{"--from", "0", "EP.json"}, "--from wants a whole number"},
        {{"--from=12", "EP.json"}, ""},
    };
    for (const Case& c : cases) {
        // The program's name takes the first place, as in main, so the real arguments start at
        // position 1.
        std::vector<const char*> argv{"quillmoth-preview"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PreviewOptions o;
        std::string error;
        const bool ok = ParsePreviewArguments(static_cast<int>(argv.size()), argv.data(), o, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        // Searching for an empty string succeeds in any text, so for the accepted cases this line
        // checks nothing and the one above decides.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    PreviewOptions o;
    std::string error;
    // Sixteen entries with the program name included; the count passed below must be changed along
    // with the list. EP_1 is neither an option nor an option's value, and so becomes the episode.
    const char* argv[] = {"p",
                          "--headless",
                          "--dt",
                          "0.05",
                          "--tap-every",
                          "12",
                          "--max-frames",
                          "99",
                          "--shots",
                          "out",
                          "--shot-every-record",
                          "--resources",
                          "res",
                          "--lang",
                          "Korean",
                          "EP_1"};
    ASSERT_TRUE(ParsePreviewArguments(16, argv, o, error)) << error;
    EXPECT_TRUE(o.headless && o.shotEveryRecord);
    EXPECT_DOUBLE_EQ(o.dt, 0.05);
    EXPECT_EQ(o.tapEvery, 12);
    EXPECT_EQ(o.maxFrames, 99);
    EXPECT_EQ(o.shotsDir, "out");
    EXPECT_EQ(o.resources, "res");
    EXPECT_EQ(o.language, "Korean");
    EXPECT_EQ(o.episode, "EP_1");
}

}  // namespace
