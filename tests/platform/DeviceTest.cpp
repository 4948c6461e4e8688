/*
 * Checks the facts a device gives the game: language and culture, model and version, the data
 * folder, and which links it agrees to open. The locale rules are tested first as plain functions
 * and then through DesktopDevice, which takes its input from environment variables. HeadlessDevice
 * shares the link rules but records accepted links instead of opening them, and it makes a
 * temporary data folder of its own. Environment changes are scoped, so each test hands the process
 * back as it found it.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"

namespace Quillmoth {
namespace {

using Testing::LogCapture;
using Testing::ScopedEnv;

namespace fs = std::filesystem;

// A fresh folder per test. PATH points into it (at an empty folder), so that even a faulty refusal
// can never start a real xdg-open from a test.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qm-device-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place and creates the folder, so it needs a
        // writable string, and the path is known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        fs::create_directories(m_Folder / "no-programs");
        m_Path = std::make_unique<ScopedEnv>("PATH", (m_Folder / "no-programs").c_str());
    }
    void TearDown() override {
        // Puts the real PATH back before the folder it pointed into is deleted.
        m_Path.reset();
        fs::remove_all(m_Folder);
    }

    fs::path m_Folder;                  // the test's own temporary folder
    std::unique_ptr<ScopedEnv> m_Path;  // PATH without any opener
};

// One locale string with the two answers expected for it; the language and the culture are worked
// out separately and can fall back separately.
struct LocaleCase {
    const char* locale;
    const char* language;
    const char* culture;
};

TEST(DeviceLocaleTest, LocaleGivesLanguageNameAndCulture) {
    // Encoding and modifier are cut off first: "de_DE.ISO-8859-1@euro" becomes de_DE, which gives
    // German and de-DE. A well-formed locale in a language without a name, such as nl_NL, falls
    // back to English but keeps its culture nl-NL. A malformed one loses both and becomes English
    // with en-US.
    const LocaleCase cases[] = {
        {"ko_KR.UTF-8", "Korean", "ko-KR"},
        {"en_US.UTF-8", "English", "en-US"},
        {"en_GB", "English", "en-GB"},
        {"es", "Spanish", "es"},
        {"ru-RU", "Russian", "ru-RU"},
        {"ja_JP.eucJP", "Japanese", "ja-JP"},
        {"zh_TW.UTF-8", "Chinese", "zh-TW"},
        {"fr_FR@euro", "French", "fr-FR"},
        {"de_DE.ISO-8859-1@euro", "German", "de-DE"},
        {"it_IT", "Italian", "it-IT"},
        {"pt_BR", "Portuguese", "pt-BR"},
        {"vi_VN", "Vietnamese", "vi-VN"},
        {"th_TH", "Thai", "th-TH"},
        {"id_ID", "Indonesian", "id-ID"},
        {"tr_TR.UTF-8", "Turkish", "tr-TR"},
        {"ar_EG", "Arabic", "ar-EG"},
        {"ko_kr", "Korean", "ko-KR"},     // case is normalised
        {"es_419", "Spanish", "es-419"},  // a numeric region
        {"nl_NL", "English", "nl-NL"},    // a language the game has no name for
        {"", "English", "en-US"},
        {"C", "English", "en-US"},
        {"POSIX", "English", "en-US"},
        {"C.UTF-8", "English", "en-US"},
        {"k", "English", "en-US"},       // not a language code
        {"korean", "English", "en-US"},  // a word, not a code
        {"ko_K!R", "English", "en-US"},  // garbage after the code
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(std::string("locale \"") + c.locale + "\"");
        EXPECT_EQ(Device::LanguageNameFromLocale(c.locale), c.language);
        EXPECT_EQ(Device::CultureNameFromLocale(c.locale), c.culture);
    }
}

// The first three fields are the variables in order of precedence, where null means unset; the
// last two are the expected answers.
struct EnvironmentCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* culture;
};

TEST_F(DeviceTest, DesktopLanguageComesFromTheFirstSetLocaleVariable) {
    const EnvironmentCase cases[] = {
        {"ja_JP.UTF-8", "ru_RU.UTF-8", "ko_KR.UTF-8", "Japanese", "ja-JP"},
        {nullptr, "ru_RU.UTF-8", "ko_KR.UTF-8", "Russian", "ru-RU"},
        {"", "", "ko_KR.UTF-8", "Korean", "ko-KR"},  // empty counts as unset
        {nullptr, nullptr, nullptr, "English", "en-US"},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + (c.lang ? c.lang : "(unset)"));
        // All three variables are set or cleared on every round, so the machine's own locale can't
        // leak into the result, and they are restored when the round ends.
        ScopedEnv lcAll("LC_ALL", c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        // Made after the variables are in place and dropped before they are restored, so the
        // answers hold whether the device reads them early or late.
        DesktopDevice device((m_Folder / "data").string());
        EXPECT_EQ(device.SystemLanguage(), c.language);
        EXPECT_EQ(device.CultureName(), c.culture);
    }
}

TEST_F(DeviceTest, DesktopFactsAreFilled) {
    DesktopDevice device((m_Folder / "data").string());
    EXPECT_EQ(device.PlatformName(), "Linux");
    EXPECT_FALSE(device.Model().empty());
    EXPECT_NE(device.Model().back(), '\n');  // the firmware name is trimmed
    EXPECT_FALSE(device.AppVersion().empty());
}

TEST_F(DeviceTest, DesktopDataFolderIsChosenAndCreated) {
    const fs::path given = m_Folder / "given" / "nested";
    // The device is a temporary that is gone after this line, yet the folder must remain: a
    // desktop data folder outlives its device. Neither "given" nor "nested" existed before, so
    // missing parents are created too.
    EXPECT_EQ(DesktopDevice(given.string()).DataFolder(), given.string());
    EXPECT_TRUE(fs::is_directory(given));

    const fs::path xdg = m_Folder / "xdg";
    const fs::path home = m_Folder / "home";
    {
        // With both variables set, XDG_DATA_HOME has to win over HOME.
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
        ScopedEnv homeEnv("HOME", home.c_str());
        EXPECT_EQ(fs::path(DesktopDevice().DataFolder()), xdg / "quillmoth");
        EXPECT_TRUE(fs::is_directory(xdg / "quillmoth"));
    }
    {
        // Without the XDG variable the standard place below the home folder is used, and its
        // missing parents are made as well.
        ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
        ScopedEnv homeEnv("HOME", home.c_str());
        EXPECT_EQ(fs::path(DesktopDevice().DataFolder()), home / ".local" / "share" / "quillmoth");
        EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "quillmoth"));
    }
}

TEST_F(DeviceTest, DesktopDataFolderThatCannotBeMadeIsAWarningNotACrash) {
    // An ordinary file where a parent folder is needed makes creation fail even for a user with
    // full rights, which a permission change would not.
    std::ofstream(m_Folder / "file") << "in the way";
    LogCapture log;
    DesktopDevice device((m_Folder / "file" / "data").string());
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_FALSE(fs::exists(m_Folder / "file" / "data"));
}

// Links the devices must refuse: they come from content, so only web and mail links are handed over.
const char* const kRefusedLinks[] = {
    "",
    "file:///etc/passwd",
    "javascript:alert(1)",
    "ftp://example.com/x",
    "xdg-open",
    "--help",
    "www.example.com",
    "http:",
    "https://",
    "https:///path",
    "https://example.com/\nrm -rf ~",
    "://example.com",
};

TEST_F(DeviceTest, DesktopRefusesLinksThatAreNotWebOrMail) {
    DesktopDevice device((m_Folder / "data").string());
    for (const char* link : kRefusedLinks) {
        SCOPED_TRACE(std::string("link \"") + link + "\"");
        // A fresh capture for each link ties the count of two to this link: one warning from
        // OpenURL and one from OpenMail.
        LogCapture log;
        EXPECT_FALSE(device.OpenURL(link));
        EXPECT_FALSE(device.OpenMail(link));
        EXPECT_EQ(log.Warnings().size(), 2u);
    }
}

TEST_F(DeviceTest, HeadlessRecordsAcceptedLinksInOrderAndRefusesTheRest) {
    HeadlessDevice device;
    LogCapture log;
    // The blank in the query is accepted, whereas the refused list has a link with a line break.
    EXPECT_TRUE(device.OpenURL("https://example.com/store?id=1&x=a b"));
    for (const char* link : kRefusedLinks) {
        SCOPED_TRACE(std::string("link \"") + link + "\"");
        EXPECT_FALSE(device.OpenURL(link));
    }
    EXPECT_TRUE(device.OpenMail("mailto:help@example.com?subject=Hi"));
    EXPECT_TRUE(device.OpenURL("HTTP://Example.com"));  // schemes are case-insensitive
    // Both methods feed one list, in the order of the calls, and the text is kept as given: the
    // capital letters of the last link are not folded.
    EXPECT_EQ(device.OpenedLinks(),
              (std::vector<std::string>{"https://example.com/store?id=1&x=a b",
                                        "mailto:help@example.com?subject=Hi", "HTTP://Example.com"}));
    // One warning for each refused link and no more, so the three accepted ones were silent.
    EXPECT_EQ(log.Warnings().size(), std::size(kRefusedLinks));
}

TEST_F(DeviceTest, HeadlessDataFolderIsFreshAndRemovedAtDestruction) {
    // Points temporary files into the test's own folder, so the folder that is deliberately kept
    // below is still removed by TearDown.
    ScopedEnv tmp("TMPDIR", m_Folder.c_str());
    fs::path first;
    fs::path second;
    {
        // Two devices live at once, which proves that the folder names don't collide within one
        // process.
        HeadlessDevice device;
        HeadlessDevice other;
        first = device.DataFolder();
        second = other.DataFolder();
        EXPECT_NE(first, second);
        EXPECT_EQ(first.parent_path(), m_Folder);
        EXPECT_EQ(first.filename().string().rfind("quillmoth-", 0), 0u) << first;
        ASSERT_TRUE(fs::is_directory(first));
        EXPECT_TRUE(fs::is_empty(first));
        // Whatever the run left inside goes too.
        fs::create_directories(first / "saves" / "slot1");
        std::ofstream(first / "saves" / "slot1" / "game.json") << "{}";
        // Only the second device is told to keep its folder, so the end of this block shows both
        // outcomes side by side.
        other.KeepDataFolder(true);
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::is_directory(second));
}

TEST_F(DeviceTest, HeadlessFallsBackToTmpWhenTmpdirIsUnusable) {
    // The named folder is never created, so the device can't use it and has to look elsewhere.
    ScopedEnv tmp("TMPDIR", (m_Folder / "does-not-exist").c_str());
    fs::path folder;
    {
        LogCapture log;
        HeadlessDevice device;
        folder = device.DataFolder();
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path("/tmp"));
        EXPECT_TRUE(fs::is_directory(folder));
        // The fallback is reported once, so a wrong TMPDIR is noticed although the run goes on.
        EXPECT_EQ(log.Warnings().size(), 1u);
    }
    // A folder made in the fallback place is cleaned up like any other; here TearDown would not
    // catch it, as it lies outside the test's folder.
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace Quillmoth
