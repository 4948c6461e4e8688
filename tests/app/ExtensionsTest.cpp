/*
 * Tests the application's helpers: time windows and day changes, epoch conversion, size fitting,
 * text escaping, enums, cached waits, Base64 and stored preferences. The plain tests call the
 * helpers without starting an engine, while those on PreferencesTest call Start first and work
 * with the headless engine. Tests that convert dates hold a FixedTimeZone for their whole body, so
 * the machine's own zone cannot change the results.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "../platform/TestSupport.h"
#include "AppFixture.h"
#include "app/EnumExtension.h"
#include "app/TextExtension.h"
#include "app/TimeExtension.h"
#include "app/UtilManager.h"
#include "app/YieldManager.h"
#include "data/DataManager.h"
#include "platform/EncryptManager.h"
#include "platform/PreferenceManager.h"

using namespace Quillmoth;
using Testing::AppFixture;

namespace {

// Fixes the process's time zone for the test and restores it afterwards.
struct FixedTimeZone {
    std::string m_Old;
    // Tells an unset TZ from one set to an empty text, so that the destructor can restore either.
    bool m_Had;
    explicit FixedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_Had = old != nullptr;
        // Copied at once, because a later setenv may invalidate the text getenv points to.
        if (old) m_Old = old;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new TZ now; a conversion could otherwise still use the
        // old zone.
        tzset();
    }
    ~FixedTimeZone() {
        if (m_Had)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST(Util, IsValidTime) {
    struct Case {
        int64_t st, cur, ed;
        bool valid;
    };
    // Both ends belong to the window: 100 and 200 are valid in 100 to 200, while 99 and 201 are
    // not. A start of 0 sets no lower limit. An end of 0 sets no upper limit only when the start
    // is 0 too: with a start of 100, the time 150 is refused.
    for (const Case& c :
         {Case{0, 123, 0, true}, Case{100, 99, 200, false}, Case{100, 150, 0, false}, Case{0, 150, 200, true},
          Case{100, 100, 200, true}, Case{100, 200, 200, true}, Case{100, 201, 200, false}}) {
        EXPECT_EQ(UtilManager::IsValidTime(c.st, c.cur, c.ed), c.valid)
            << c.st << " " << c.cur << " " << c.ed;
    }
}

TEST(Util, IsDifferentDayAcrossLocalMidnight) {
    FixedTimeZone tz("Asia/Seoul");  // UTC+9, no daylight saving
    // 2026-03-01 23:59 and 2026-03-02 00:01 in Seoul.
    const int64_t before = TimeExtension::ParseToEpoch({2026, 3, 1, 23, 59, 0, 0, DateTime::Kind::Local});
    const int64_t after = TimeExtension::ParseToEpoch({2026, 3, 2, 0, 1, 0, 0, DateTime::Kind::Local});
    // Times are in milliseconds, so two minutes are 120000.
    EXPECT_EQ(after - before, 120000);
    EXPECT_TRUE(UtilManager::IsDifferentDay(before, after));
    // One hour earlier is 22:59 on the same Seoul day.
    EXPECT_FALSE(UtilManager::IsDifferentDay(before, before - 3600000));
    EXPECT_TRUE(UtilManager::IsDifferentDay(before, 0));
    // The same two moments are on one day in UTC (14:59 and 15:01).
    EXPECT_EQ(TimeExtension::ParseToGMTTime(before).hour, 14);
    // ParseToLocalEpoch adds the zone's offset: 14:59 UTC comes out nine hours later than the
    // moment it was taken from.
    EXPECT_EQ(TimeExtension::ParseToLocalEpoch(TimeExtension::ParseToGMTTime(before)) - before, 9 * 3600000);
    // Milliseconds go in and seconds come out, as the second time minus the first, so a passed
    // time is negative.
    EXPECT_DOUBLE_EQ(UtilManager::GetRemainTime(before, after), 120.0);
    EXPECT_DOUBLE_EQ(UtilManager::GetRemainTime(after, before), -120.0);
}

TEST(Time, EpochRoundTripsAndNegativeTimes) {
    FixedTimeZone tz("UTC");
    const DateTime d{2024, 2, 29, 12, 34, 56, 789, DateTime::Kind::Utc};
    const int64_t ms = TimeExtension::ParseToEpoch(d);
    EXPECT_EQ(ms, 1709210096789LL);
    EXPECT_EQ(TimeExtension::ParseToGMTTime(ms), d);
    // One millisecond before the epoch is 1969-12-31 23:59:59.999. The conversion has to round
    // down, since rounding towards zero would land in 1970.
    EXPECT_EQ(TimeExtension::ParseToGMTTime(-1).year, 1969);
    EXPECT_EQ(TimeExtension::ParseToGMTTime(-1).millisecond, 999);
}

TEST(Util, SizesAndTexts) {
    // The width limits here: 512 / 1024 halves both sides, and 768 becomes 384. A size that
    // already fits, as in the next check, is not enlarged.
    EXPECT_EQ(UtilManager::FixedToMaxSize(512, 512, 1024, 768), (Vec2{512, 384}));
    EXPECT_EQ(UtilManager::FixedToMaxSize(512, 512, 100, 50), (Vec2{100, 50}));
    // A space becomes %20 rather than a plus sign, and é is escaped as its two UTF-8 bytes, C3 and
    // A9.
    EXPECT_EQ(UtilManager::EscapeURL("a b+c/é"), "a%20b%2Bc%2F%C3%A9");
    EXPECT_EQ(TextExtension::AppendLastSlash(""), "");
    EXPECT_EQ(TextExtension::AppendLastSlash("a/"), "a/");
    EXPECT_EQ(TextExtension::AppendLastSlash("a"), "a/");
    EXPECT_EQ(TextExtension::LastOfSlashString("Scripts/Story/EP_1"), "EP_1");
    EXPECT_EQ(TextExtension::LastOfSlashString("EP_1"), "EP_1");
}

TEST(Util, AnimationStatesCountFromOne) {
    Animation a;
    a.AddClip(AnimationClip("open", 1.0f));
    a.AddClip(AnimationClip("close", 0.5f));
    EXPECT_EQ(UtilManager::GetAnimationState(&a, 1)->Name(), "open");
    EXPECT_EQ(UtilManager::GetAnimationState(&a, 2)->Name(), "close");
    // With two clips, 3 is past the end and 0 lies before the first; both give null, as does a
    // null animation.
    EXPECT_EQ(UtilManager::GetAnimationState(&a, 3), nullptr);
    EXPECT_EQ(UtilManager::GetAnimationState(&a, 0), nullptr);
    EXPECT_EQ(UtilManager::GetAnimationState(nullptr, 1), nullptr);
}

TEST(Encrypt, Base64RoundTripsUtf8AndRefusesBadInput) {
    EncryptManager* e = EncryptManager::Instance();
    // Lengths 0 to 3 cover each padding case: one byte over needs two equals signs, two bytes need
    // one, and three need none.
    for (const std::string s : {"", "f", "fo", "foo", "foobar", "안녕하세요 {0}", "Привет", "¡Hola!"}) {
        EXPECT_EQ(e->DecryptBase64(e->EncryptBase64(s)), s);
    }
    EXPECT_EQ(e->EncryptBase64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(e->EncryptBase64("fo"), "Zm8=");
    // In order: a length that is no multiple of four, a character outside the alphabet, too much
    // padding, and padding before the last character in two places.
    for (const std::string bad : {"abc", "Zm9v!mFy", "Z===", "Zm=8", "=Zm8"}) {
        EXPECT_FALSE(e->DecryptBase64(bad).has_value()) << bad;
    }
}

TEST(Enums, ParseAndIsDefined) {
    EXPECT_EQ(EnumExtension::Parse<kTAG>(Enum(kTAG::MainCamera)), kTAG::MainCamera);
    EXPECT_EQ(EnumExtension::Parse<kTAG>(5), kTAG::Initialization);
    EXPECT_EQ(EnumExtension::Parse<kTAG>(std::string("UIRoot")), kTAG::UIRoot);
    EXPECT_FALSE(EnumExtension::IsDefined<kTAG>(6));
    EXPECT_TRUE(EnumExtension::IsDefined<ScreenOrientation>(Enum(ScreenOrientation::Portrait)));
    EXPECT_FALSE(EnumExtension::IsDefined<kTAG>(Enum(ScreenOrientation::AutoRotation)));
}

TEST(Yield, CachedByDuration) {
    YieldManager* y = YieldManager::Instance();
    // The manager is shared, so waits cached earlier would otherwise add to the count below.
    y->Clear();
    const WaitSeconds* a = &y->GetYield(0.5f);
    // Comparing addresses shows that the same object is returned, not merely an equal one.
    EXPECT_EQ(a, &y->GetYield(0.5f));
    y->GetYield(1.0f);
    EXPECT_EQ(y->Count(), 2u);
}

class PreferencesTest : public AppFixture {};

TEST_F(PreferencesTest, TextsRecordsAndBadStoredValues) {
    Start();
    PreferenceManager* p = PreferenceManager::Instance();
    // A missing key loads as an empty JSON object, so callers can parse the result without a
    // special case.
    EXPECT_EQ(p->Load("nothing", PreferenceManager::kTYPE::None), "{}");
    EXPECT_EQ(p->Load("nothing", PreferenceManager::kTYPE::Base64), "{}");
    p->Save("k", R"({"a":"안녕"})", PreferenceManager::kTYPE::Base64);
    EXPECT_NE(p->LoadString("k"), R"({"a":"안녕"})") << "stored encoded";
    EXPECT_EQ(p->Load("k", PreferenceManager::kTYPE::Base64), R"({"a":"안녕"})");
    {
        Testing::LogCapture log;
        // SaveString stores the text without encoding it, which leaves Load something it cannot
        // decode.
        p->SaveString("broken", "not base64!");
        EXPECT_EQ(p->Load("broken", PreferenceManager::kTYPE::Base64), "{}");
        EXPECT_TRUE(log.Contains("broken"));
    }
    SettingData s;
    s.BGM_VOLUMN = 0.25f;
    s.VIB = false;
    s.LOGIN_TYPE = SettingData::kLOGIN_TYPE::Guest;
    p->Save(s, PreferenceManager::kTYPE::None);
    EXPECT_TRUE(p->HasKey<SettingData>());
    // A record saved without a key is stored under its type's name.
    EXPECT_TRUE(p->HasKey("SettingData"));
    const SettingData back = p->Load<SettingData>(PreferenceManager::kTYPE::None);
    EXPECT_FLOAT_EQ(back.BGM_VOLUMN, 0.25f);
    EXPECT_FALSE(back.VIB);
    EXPECT_EQ(back.LOGIN_TYPE, SettingData::kLOGIN_TYPE::Guest);
    EXPECT_TRUE(SettingData{}.IS_AGE_RESTRICTED_USER());
}

TEST_F(PreferencesTest, SettingsThatAreNotJsonOrHaveWrongTypesLoadAsDefaults) {
    Start();
    PreferenceManager* p = PreferenceManager::Instance();
    {
        Testing::LogCapture log;
        p->SaveString("SettingData", "{{{ not json");
        DataManager::Instance()->LoadDefaultResources();
        EXPECT_FLOAT_EQ(DataManager::Instance()->GetSettingData().BGM_VOLUMN, 1.0f);
        // Text that does not parse gives one warning for the whole record, not one per field.
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
    {
        Testing::LogCapture log;
        // Fields are read one by one, so a wrong type costs only that field: SFX_VOLUMN keeps 0.5
        // while BGM_VOLUMN and AGE fall back to 1.0 and 0.
        p->SaveString("SettingData", R"({"BGM_VOLUMN": "loud", "SFX_VOLUMN": 0.5, "VIB": 3, "AGE": "x"})");
        DataManager::Instance()->LoadDefaultResources();
        const SettingData& s = DataManager::Instance()->GetSettingData();
        EXPECT_FLOAT_EQ(s.BGM_VOLUMN, 1.0f) << "wrong type: default";
        EXPECT_FLOAT_EQ(s.SFX_VOLUMN, 0.5f) << "the good fields still load";
        EXPECT_EQ(s.AGE, 0);
        EXPECT_TRUE(log.Contains("BGM_VOLUMN"));
    }
}

TEST_F(PreferencesTest, MailLinkCarriesTheDeviceFactsEscaped) {
    Start();
    m_Headless->GetDevice().SetModel("Test Phone");
    UtilManager::Instance()->SendToMail("help@example.com", "Need help", "Hi there", "uid-1", "Guest", 12);
    ASSERT_EQ(m_Headless->GetDevice().OpenedLinks().size(), 1u);
    const std::string link = m_Headless->GetDevice().OpenedLinks()[0];
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(link.rfind("mailto:help@example.com?subject=Need%20help&body=", 0), 0u);
    EXPECT_NE(link.find("DEVICE%20MODEL%20%3A%20Test%20Phone"), std::string::npos);
    EXPECT_NE(link.find("BUNDLE%20VERSION%20%3A%2012"), std::string::npos);
    EXPECT_EQ(link.find('+'), std::string::npos);
    EXPECT_EQ(link.find(' '), std::string::npos);
}

TEST_F(PreferencesTest, OpenURLRunsItsCallbackOnceWhenTheGameReturns) {
    Start();
    Node* n = m_Headless->GetScene().CreateNode("gm");
    (void)n;
    GameManager::Instance();
    int resumed = 0;
    UtilManager::Instance()->OpenURL("https://example.com/page", [&] { ++resumed; });
    EXPECT_EQ(m_Headless->GetDevice().OpenedLinks().back(), "https://example.com/page");
    m_Headless->SpendInBackground(5);
    // The first return has already run the callback; this second trip shows that it is not run
    // again.
    m_Headless->SpendInBackground(5);
    EXPECT_EQ(resumed, 1);
}

}  // namespace
