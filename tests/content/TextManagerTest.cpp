// The text tables and the language choice: reading rules of a table (duplicates, elements without
// an id or a script, a missing column), the two tables, random and formatted texts, the text
// initializer, and which language is current and how the choice is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "../platform/TestSupport.h"
#include "app/AssetBundleSetting.h"
#include "app/ResourceManager.h"
#include "content/BundleManager.h"
#include "content/LocalizationSettings.h"
#include "content/TextInitializer.h"
#include "content/TextManager.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/label.h"
#include "platform/layout.h"

using namespace Quillmoth;

namespace {

// One table with every reading rule in it.
const char* const kTable = R"([
  {"INDEX": 1, "SCRIPT": {"ENGLISH": "Start", "KOREAN": "시작"}},
  {"INDEX": 2, "SCRIPT": {"ENGLISH": "first"}},
  {"INDEX": 2, "SCRIPT": {"ENGLISH": "second", "KOREAN": "두 번째"}},
  {"SCRIPT": {"ENGLISH": "no id"}},
  {"INDEX": 4},
  {"INDEX": 5, "SCRIPT": {"KOREAN": "한국어만"}},
  {"INDEX": 6, "SCRIPT": {"ENGLISH": "Hi {0}"}, "NOTE": "ignored"},
  "not an element",
  {"INDEX": "seven", "SCRIPT": {"ENGLISH": "unreadable id"}}
])";

// Every test gets its own folder, which serves both as the engine's resource folder and as the
// home of its preference file. SetUp creates no engine: the test calls Start itself, so it can
// first write the configuration that engine will see. Saved needs a running engine, so Start must
// come before it.
class TextManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("qm-text-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier process with the same id would otherwise be read as this test's
        // resources or saved language.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        Forget();
    }
    void TearDown() override {
        // The engine goes before the folder, because its preference file lies in there.
        m_Headless.reset();
        Forget();
        std::filesystem::remove_all(m_Folder);
    }
    // These three keep their state for the whole process. Without dropping it, the tables,
    // language and bundle setting of one test would reach the next. It runs before and after each
    // test, so a test relies on neither the one before it nor what ran earlier in the process.
    static void Forget() {
        TextManager::DisposeInstance();
        LocalizationSettings::Reset();
        AssetBundleSetting::Reset();
    }
    // A fresh engine over this test's resources and preference file, with a device language.
    HeadlessEngine& Start(const std::string& language = "English", const std::string& culture = "en-US") {
        // Assigning the new engine directly would build it while the old one still lives.
        // Resetting first means that two engines do not exist at once, and that the new one opens
        // the preference file after the old one has gone.
        m_Headless.reset();
        // The current language has to be decided again from the new device and the preference
        // file. The text tables are not dropped here, only in Forget.
        LocalizationSettings::Reset();
        EngineConfig c;
        c.resourceFolder = m_Folder.string();
        c.preferencesFile = (m_Folder / "prefs.json").string();
        m_Headless = std::make_unique<HeadlessEngine>(c);
        // The device values are set before Start returns, so the first question a test asks about
        // the language already sees them.
        m_Headless->GetDevice().SetSystemLanguage(language);
        m_Headless->GetDevice().SetCultureName(culture);
        return *m_Headless;
    }
    // A second write to the same path replaces the file, which the tests with a list of
    // configurations rely on. The stream is a temporary that closes at the end of its statement,
    // so the text is on disk when the caller goes on to Start.
    void Write(const std::string& relative, const std::string& text) {
        const auto p = m_Folder / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // An empty result stands for no saved choice, which is how the language tests tell a language
    // taken from the device from one that was set.
    std::string Saved() {
        return m_Headless->GetEngine().GetPreferences().GetString("Quillmoth_Localization");
    }
    // Fetched anew at each use, because Forget disposes the instance and a kept pointer would
    // outlive it.
    static TextManager* Texts() { return TextManager::Instance(); }

    std::filesystem::path m_Folder;              // resources and preferences of this test
    std::unique_ptr<HeadlessEngine> m_Headless;  // the engine
};

// ==== table reading ================================================================================

TEST_F(TextManagerTest, ReadingRulesOfATable) {
    Start();
    // Capturing begins after Start, so the count below holds only warnings of the table.
    Testing::LogCapture log;
    // The first flag picks the table: true fills the local one, false the bundle one. The last
    // argument is the name that the warnings carry. The load succeeds although several elements
    // are unusable, so a bad element costs only itself.
    ASSERT_TRUE(Texts()->LoadJson(kTable, true, true, "table T"));
    struct Case {
        int id;
        const char* text;
    };
    // Id 2 stands in the table twice and the later element wins. Ids 4, 5 and 99 all read as an
    // empty text although only 5 is stored, so the lookup alone cannot tell an empty text from a
    // missing one; the count below does.
    for (Case c : {Case{1, "Start"}, Case{2, "second"}, Case{4, ""}, Case{5, ""}, Case{6, "Hi {0}"},
                   Case{0, ""}, Case{7, ""}, Case{99, ""}, Case{-1, ""}}) {
        EXPECT_EQ(Texts()->GetLocalText(c.id), c.text) << "id " << c.id;
    }
    // 1, 2, 5 (an empty text: no English column) and 6; the element without an id is not id 0,
    // the one without a script is not stored.
    EXPECT_EQ(Texts()->LocalCount(), 4u);
    EXPECT_EQ(Texts()->BundleCount(), 0u) << "the local table only";
    // Warnings are given for each kind of problem, not for each element: the element without an id
    // and the one with "seven" share a single line, so five bad elements give four warnings. The
    // unknown key NOTE and the missing English column give none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    for (const char* part :
         {"not objects", "without \"SCRIPT\"", "without a number \"INDEX\"", "more than once"}) {
        EXPECT_TRUE(log.AnyWarningContains(part)) << part;
    }
    for (const std::string& w : log.Warnings())
        EXPECT_NE(w.find("table T"), std::string::npos) << w;
}

TEST_F(TextManagerTest, TheColumnIsTheLanguageAtLoadTime) {
    // The same table as before, now read through its Korean column, so id 5 has a text and id 6
    // has none.
    Start("Korean", "ko-KR");
    Testing::LogCapture quiet;  // the table's own problems are the first test's
    Texts()->LoadJson(kTable, true, true);
    EXPECT_EQ(Texts()->GetLocalText(1), "시작");
    EXPECT_EQ(Texts()->GetLocalText(2), "두 번째");
    EXPECT_EQ(Texts()->GetLocalText(5), "한국어만");
    // A missing column gives an empty text; the English one is not used in its place.
    EXPECT_EQ(Texts()->GetLocalText(6), "") << "no Korean column";
    // Only the chosen column is kept while reading, so changing the language does not alter the
    // loaded texts. They follow once the table is loaded again, as the last two lines show.
    LocalizationSettings::SetLanguage("English");
    EXPECT_EQ(Texts()->GetLocalText(1), "시작") << "a loaded table keeps its language";
    Texts()->LoadJson(kTable, true, true);
    EXPECT_EQ(Texts()->GetLocalText(1), "Start");
}

TEST_F(TextManagerTest, LoadingFromResourcesClearsOnlyWhatReads) {
    Write("Scripts/A.json",
          R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "a1"}}, {"INDEX": 2, "SCRIPT": {"ENGLISH": "a2"}}])");
    Write("Scripts/B.json",
          R"([{"INDEX": 2, "SCRIPT": {"ENGLISH": "b2"}}, {"INDEX": 3, "SCRIPT": {"ENGLISH": "b3"}}])");
    // The text stops in the middle of an element, so the file exists but cannot be parsed.
    Write("Scripts/BROKEN.json", R"([{"INDEX": 1, "SCRIPT": )");
    Start();
    Texts()->LoadLocalTextFile("Scripts/A", true);
    // Without clearing, the two tables merge: 1 from A, 2 from both with B winning, and 3 from B,
    // which makes three entries.
    Texts()->LoadLocalTextFile("Scripts/B", false);
    EXPECT_EQ(Texts()->GetLocalText(1), "a1") << "kept without clearing";
    EXPECT_EQ(Texts()->GetLocalText(2), "b2") << "replaced by the later load";
    EXPECT_EQ(Texts()->GetLocalText(3), "b3");
    Testing::LogCapture log;
    // Both loads ask for clearing, yet the three entries stay. The old table may therefore be
    // dropped only after the new text has been read and parsed; clearing first would leave the
    // player without texts.
    Texts()->LoadLocalTextFile("Scripts/MISSING", true);
    Texts()->LoadLocalTextFile("Scripts/BROKEN", true);
    EXPECT_EQ(Texts()->LocalCount(), 3u) << "a missing or broken table leaves the table as it was";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.AnyWarningContains("Scripts/MISSING"));
    EXPECT_TRUE(log.AnyWarningContains("Scripts/BROKEN"));
    // The same request with a readable file does clear: id 1 came from A alone and goes, leaving
    // ids 2 and 3.
    Texts()->LoadLocalTextFile("Scripts/B", true);
    EXPECT_EQ(Texts()->GetLocalText(1), "") << "cleared first";
    EXPECT_EQ(Texts()->LocalCount(), 2u);
}

TEST_F(TextManagerTest, TheShippedLocalTableLoadsCleanly) {
    // Start would point the engine at the empty test folder, so this test builds its own over the
    // resources that ship with the program.
    EngineConfig c;
    c.resourceFolder = Resources::DefaultResourceFolder();
    m_Headless = std::make_unique<HeadlessEngine>(c);
    for (const char* language : {"English", "Korean", "Spanish", "Russian"}) {
        m_Headless->GetDevice().SetSystemLanguage(language);
        Testing::LogCapture log;
        Texts()->LoadLocalTextFile(TextManager::kLOCAL_TEXT_PATH, true);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << language;
        // A missing column raises no warning, as id 5 of the first test shows, so the warning
        // count alone would not notice one. Id 1 is looked up for that reason.
        EXPECT_NE(Texts()->GetLocalText(1), "") << language;
    }
}

TEST_F(TextManagerTest, TheBundleTableIsApartAndComesFromTheScriptsBundle) {
    Start();
    Texts()->LoadJson(R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "local"}}])", true, true);
    Testing::LogCapture log;
    // With no bundle open, the load gives one warning and leaves the bundle table empty.
    Texts()->LoadBundleTextFile(kBUNDLE::Scripts, TextManager::kBUNDLE_TEXT_PATH, ".json", true);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "no bundle is open";
    EXPECT_EQ(Texts()->BundleCount(), 0u);
    // A build that reads its JSON texts from the data sheets reaches the bundle table the same way.
    Write("Settings/AssetBundleSetting.json", R"({"m_SheetType": 2})");
    // The load above may already have read the setting, so it is dropped to let the file just
    // written take effect.
    AssetBundleSetting::Reset();
    // The sheet text is stored under the path without the extension; the load passes ".json"
    // separately and still finds it.
    ResourceManager::Instance()->SetSheetText(TextManager::kBUNDLE_TEXT_PATH,
                                              R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "bundle"}}])");
    Texts()->LoadBundleTextFile(kBUNDLE::Scripts, TextManager::kBUNDLE_TEXT_PATH, ".json", true);
    // Id 1 is in both tables with different texts, so a mix-up between them would show here or in
    // the next line.
    EXPECT_EQ(Texts()->GetBundleText(1), "bundle");
    EXPECT_EQ(Texts()->GetLocalText(1), "local");
    EXPECT_EQ(Texts()->GetBundleText(2), "");
    Texts()->DisposeObject();
    EXPECT_EQ(Texts()->LocalCount() + Texts()->BundleCount(), 0u) << "disposal empties both tables";
}

TEST_F(TextManagerTest, RandomTextsDrawEveryIdOfTheRangeAndNothingElse) {
    Start();
    // Ids 9 and 13 lie just outside the range drawn below, so a range that is one too wide at
    // either end would put t9 or t13 into the set.
    Texts()->LoadJson(
        R"([{"INDEX": 9, "SCRIPT": {"ENGLISH": "t9"}}, {"INDEX": 10, "SCRIPT": {"ENGLISH": "t10"}},
            {"INDEX": 11, "SCRIPT": {"ENGLISH": "t11"}}, {"INDEX": 12, "SCRIPT": {"ENGLISH": "t12"}},
            {"INDEX": 13, "SCRIPT": {"ENGLISH": "t13"}}])",
        false, true);
    std::set<std::string> drawn, reversed;
    // With three equally likely ids, the chance that a given one is missing after 300 draws is
    // (2/3)^300, about 10^-53, so the comparison with the full set does not fail by bad luck.
    for (int i = 0; i < 300; ++i) {
        drawn.insert(Texts()->GetRandomBundleText(10, 12));
        // The bounds may come in either order, and both ends belong to the range.
        reversed.insert(Texts()->GetRandomBundleText(12, 10));
    }
    const std::set<std::string> expected{"t10", "t11", "t12"};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(reversed, expected);
    EXPECT_EQ(Texts()->GetRandomBundleText(11, 11), "t11");
    EXPECT_EQ(Texts()->GetRandomBundleText(20, 21), "") << "absent ids";
    EXPECT_EQ(Texts()->GetRandomLocalText(10, 12), "") << "the other table";
}

TEST_F(TextManagerTest, FormattedTextsFillTheirPlaceholders) {
    Start();
    Testing::LogCapture quiet;
    Texts()->LoadJson(kTable, true, true);
    // The placeholder number is the position in the argument list, so {0} takes "Mina".
    EXPECT_EQ(Texts()->GetLocalFormat(6, {"Mina"}), "Hi Mina");
    EXPECT_EQ(Texts()->GetLocalFormat(6, {}), "Hi {0}") << "a missing argument leaves the placeholder";
    // Only the local table was loaded, so id 6 is absent here and formatting an absent text gives
    // an empty one.
    EXPECT_EQ(Texts()->GetBundleFormat(6, {"Mina"}), "");
}

TEST_F(TextManagerTest, TheTextInitializerFillsItsLabelAndRemovesItself) {
    Start();
    // Each id exists in one table only, so reading the wrong table would give an empty label and
    // not a text that looks right.
    Texts()->LoadJson(R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "from local"}}])", true, true);
    Texts()->LoadJson(R"([{"INDEX": 2, "SCRIPT": {"ENGLISH": "from bundle"}}])", false, true);
    // Two ways to find the label: Title's initializer has no "label" and fills the Label on its
    // own node, while Filler has no Label itself and names the node Other. Filler also leaves out
    // "textType".
    const nlohmann::json layout = nlohmann::json::parse(R"({
      "name": "Root",
      "children": [
        {"name": "Title", "components": [{"type": "Label", "text": "placeholder"},
                                         {"type": "TextInitializer", "textCode": 1, "textType": "Local"}]},
        {"name": "Other", "components": [{"type": "Label", "text": "placeholder"}]},
        {"name": "Filler", "components": [{"type": "TextInitializer", "label": "Other", "textCode": 2}]}
      ]})");
    Testing::LogCapture log;
    Node* root = Layout::Instantiate(layout, "Test/Texts", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    // The texts are checked before any step, so they must be in place when Instantiate returns and
    // the placeholder is not seen for a frame.
    EXPECT_EQ(root->Find("Title")->GetComponent<Label>()->Text(), "from local");
    EXPECT_EQ(root->Find("Other")->GetComponent<Label>()->Text(), "from bundle") << "Bundle is the default";
    // The removal is checked only after a step of the engine, while the filled texts did not need
    // one.
    m_Headless->Step();
    EXPECT_EQ(root->Find("Title")->GetComponent<TextInitializer>(), nullptr);
    EXPECT_EQ(root->Find("Filler")->GetComponent<TextInitializer>(), nullptr);
    EXPECT_NE(root->Find("Title")->GetComponent<Label>(), nullptr) << "the label stays";
}

// ==== the language choice ==========================================================================

TEST_F(TextManagerTest, TheCurrentLanguageOfADeviceWithoutASavedChoice) {
    struct Case {
        const char* device;   // the device's language name
        const char* culture;  // its culture
        bool hindiExtra;      // Hindi is an extra language of the configuration
        const char* expected;
    };
    // The culture is compared with the extra languages even when the device names a supported
    // language: "English" with hi-IN gives Hindi, while "English" with en-GB stays English.
    // Without Hindi in the extra list, hi-IN falls to the default.
    const Case cases[] = {
        {"Korean", "ko-KR", false, "Korean"},        {"Spanish", "es-MX", false, "Spanish"},
        {"French", "fr-FR", true, "English"},         // not supported: the default
        {"Unknown", "Hindi (India)", true, "Hindi"},  // the culture's English name
        {"Unknown", "hi-IN", true, "Hindi"},          // the culture's code
        {"English", "hi-IN", true, "Hindi"},          // the desktop device's name for it
        {"Unknown", "hi-IN", false, "English"},       // not an extra language here
        {"Unknown", "sw-KE", true, "English"},        // no extra language at all
        {"English", "en-GB", true, "English"},
    };
    for (const Case& c : cases) {
        // The second extra entry has a number where a name belongs. It has to be passed over
        // without a warning and without losing Hindi before it.
        Write("LocalizationSettings.json",
              std::string(
                  R"({"m_List": [{"m_Language": "English", "m_IsDefault": true}, {"m_Language": "Korean"},
                                         {"m_Language": "Spanish"}], "m_UnknownLanguageList": )") +
                  (c.hindiExtra ? R"([{"m_Language": "Hindi"}, {"m_Language": 34}])" : "[]") + "}");
        // A new start for each row drops the language decided for the row before.
        Start(c.device, c.culture);
        Testing::LogCapture log;
        EXPECT_EQ(LocalizationSettings::GetCurrentLanguage(), c.expected) << c.device << " " << c.culture;
        EXPECT_EQ(Saved(), "") << "a choice from the device is not saved";
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

TEST_F(TextManagerTest, TheChoiceIsSavedReadBackAndKeptEvenWhenNoLongerListed) {
    Start("Korean", "ko-KR");
    // Korean already is the current language through the device, so setting it changes nothing and
    // writes nothing.
    LocalizationSettings::SetLanguage("Korean");
    EXPECT_EQ(Saved(), "") << "the current language is not saved again";
    LocalizationSettings::SetLanguage("Russian");
    EXPECT_EQ(Saved(), "Russian");
    EXPECT_EQ(LocalizationSettings::GetSaveData(), "Russian");

    // A new run over the same preference file, with Russian gone from the languages.
    Write("LocalizationSettings.json", R"({"m_List": [{"m_Language": "English", "m_IsDefault": true}]})");
    // The three sources now disagree: the file says Russian, the device Korean, and the list holds
    // only English. Getting Russian shows that the saved name is taken before the device is asked
    // and is not checked against the list.
    Start("Korean", "ko-KR");
    EXPECT_EQ(LocalizationSettings::GetCurrentLanguage(), "Russian") << "a saved name is used unchanged";
    EXPECT_TRUE(LocalizationSettings::IsCurrentLanguage("Russian"));
    // The column comes from the saved name too, so a language that has left the list still reads
    // its texts from a table that has them.
    Texts()->LoadJson(R"([{"INDEX": 1, "SCRIPT": {"ENGLISH": "Hello", "RUSSIAN": "Привет"}}])", true, true);
    EXPECT_EQ(Texts()->GetLocalText(1), "Привет");
    EXPECT_EQ(Texts()->LanguageName(), "Russian");

    // French is not in the list, so the default English takes its place, and that is the name
    // written to the file.
    LocalizationSettings::SetLanguage("French");
    EXPECT_EQ(Saved(), "English") << "an unsupported choice saves the supported one";
}

TEST_F(TextManagerTest, SystemLanguageOfAnExtraLanguageIsUnknown) {
    Write("LocalizationSettings.json", R"({"m_List": [{"m_Language": "English", "m_IsDefault": true},
                                                     {"m_Language": "Korean"}],
                                          "m_UnknownLanguageList": [{"m_Language": "Hindi"}]})");
    Start("Unknown", "hi-IN");
    EXPECT_EQ(LocalizationSettings::GetCurrentLanguage(), "Hindi");
    // An extra language has no system language of its own, so callers get "Unknown" here although
    // the current language is Hindi. A listed language such as Korean gives its own name.
    EXPECT_EQ(LocalizationSettings::GetCurrentSystemLanguage(), "Unknown");
    LocalizationSettings::SetLanguage("Korean");
    EXPECT_EQ(LocalizationSettings::GetCurrentSystemLanguage(), "Korean");
    // The key of a table's column is the language name in capitals.
    EXPECT_EQ(LocalizationSettings::ColumnKey("Korean"), "KOREAN");
}

TEST_F(TextManagerTest, BrokenConfigurationsFallBackSafely) {
    struct Case {
        const char* json;
        const char* defaultLanguage;  // GetDefaultLanguage afterwards
        size_t languages;             // entries of m_List
        int warnings;
    };
    // A list without a default uses its first entry, and one with two defaults the first of them,
    // each with a warning. An entry with an empty name is dropped silently, so that list counts
    // one. Where no usable list is left, four built-in languages with English as default take
    // over.
    const Case cases[] = {
        {R"({"m_List": [{"m_Language": "Korean", "m_IsDefault": true}, {"m_Language": "English"}]})",
         "Korean", 2, 0},
        {R"({"m_List": [{"m_Language": "Korean"}, {"m_Language": "English"}]})", "Korean", 2,
         1},  // no default
        {R"({"m_List": [{"m_Language": "Korean", "m_IsDefault": true},
                        {"m_Language": "English", "m_IsDefault": true}]})",
         "Korean", 2, 1},                        // two defaults
        {R"({"m_List": []})", "English", 4, 1},  // no language
        {R"({"m_List": [{"m_Language": ""}, {"m_Language": "Spanish", "m_IsDefault": true}]})", "Spanish", 1,
         0},
        {R"({"m_List": 5})", "English", 4, 1},  // wrong type
        {R"([1, 2])", "English", 4, 1},         // not an object
        {R"({"m_List": [)", "English", 4, 1},   // not JSON
    };
    for (const Case& c : cases) {
        Write("LocalizationSettings.json", c.json);
        // French is in none of the lists, so the current language has to fall through to the
        // default of each row.
        Start("French", "fr-FR");
        Testing::LogCapture log;
        EXPECT_EQ(LocalizationSettings::GetDefaultLanguage(), c.defaultLanguage) << c.json;
        EXPECT_EQ(LocalizationSettings::GetLanguageDataList().size(), c.languages) << c.json;
        EXPECT_EQ(LocalizationSettings::GetCurrentLanguage(), c.defaultLanguage) << c.json;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.json;
    }
}

}  // namespace
