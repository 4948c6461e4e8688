// The game's data singletons in the headless engine: the tables from the content folder with their
// refresh on focus, the server clock on the application tick, the settings and the sign-in type.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/AppDataObserver.h"
#include "app/GameManager.h"
#include "app/GameTickSource.h"
#include "data/DataManager.h"
#include "data/TableManager.h"
#include "platform/headless/HeadlessEngine.h"

namespace Quillmoth {
namespace {

class DataGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the path unique, so tests that run side by side
        // do not share settings. A file left under the same name is removed first, or its stored
        // sign-in type would be read as this test's.
        m_Prefs = std::filesystem::temp_directory_path() /
                  ("qm-data-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(m_Prefs);
        EngineConfig c;
        c.resourceFolder = std::string(QM_SOURCE_DIR) + "/gamedata";
        c.preferencesFile = m_Prefs.string();
        m_Engine = std::make_unique<HeadlessEngine>(c, Vec2{720, 1280});
    }
    // The singletons outlive a test unless they are disposed, and the next test needs new ones on
    // its own engine. They go before the engine, and the settings file goes last.
    void TearDown() override {
        DataManager::DisposeInstance();
        TableManager::DisposeInstance();
        GameManager::DisposeInstance();
        m_Engine.reset();
        std::filesystem::remove(m_Prefs);
    }
    std::filesystem::path m_Prefs;
    std::unique_ptr<HeadlessEngine> m_Engine;
};

TEST_F(DataGame, TheServerTimeFollowsTheApplicationTickAlsoInTheBackground) {
    GameTickSource tick;
    DataManager* data = DataManager::Instance();
    data->SetTickSource(&tick);
    GameManager::Instance()->ClearTick();  // as when the server record is requested
    // DT is in milliseconds. From here on the current time is this value plus what the tick has
    // advanced.
    data->SetServerData(ParseJson(R"({"DT": 1767225600000})"));
    EXPECT_EQ(data->GetCurrentTime(), 1767225600000);
    // 60 frames of 1/60 s make one second, so the time must be about 1000 ms further on; the
    // tolerance of 20 ms leaves room for rounding and a frame more or less.
    m_Engine->StepFrames(60, 1.0 / 60.0);
    EXPECT_NEAR(static_cast<double>(data->GetCurrentTime() - 1767225600000), 1000.0, 20.0);
    m_Engine->SetFocus(false);
    m_Engine->SpendInBackground(600.0);
    m_Engine->SetFocus(true);
    // One second of frames plus 600 s in the background make 601000 ms. A clock that counted
    // frames alone would still stand near 1000.
    EXPECT_NEAR(static_cast<double>(data->GetCurrentTime() - 1767225600000), 601000.0, 20.0);
}

TEST_F(DataGame, TablesLoadFromTheContentAndTheShopIsReadAgainOnFocus) {
    DataManager* data = DataManager::Instance();
    // The server time is set before the tables are loaded, because whether the sale on 302 runs
    // depends on it.
    data->SetServerData(ParseJson(R"({"DT": 1767225600000})"));
    TableManager* tables = TableManager::Instance();
    tables->LoadDefaultBundles();
    EXPECT_EQ(tables->GetValue(30025), 86400);
    EXPECT_EQ(tables->GetCharacterDatas().size(), 6u);
    EXPECT_GE(tables->GetAttendanceDatas().size(), 14u);
    ASSERT_NE(tables->GetShopData(302), nullptr);
    EXPECT_FALSE(tables->GetShopData(302)->ACTIVE);  // its sale runs
    EXPECT_TRUE(tables->GetShopData(303)->ACTIVE);
    EXPECT_TRUE(tables->IsAnyOfferwallEvent());

    // Flags set by code are lost on the next regain of focus and computed again.
    const_cast<ShopData*>(tables->GetShopData(341))->ACTIVE = false;
    // Focus must be lost first, so that the next call is a real regain and sets off the reading.
    m_Engine->SetFocus(false);
    m_Engine->SetFocus(true);
    EXPECT_TRUE(tables->GetShopData(341)->ACTIVE);
    // Reading the sheet again must not switch 302 back on: the running sale has to be applied to
    // the new rows too.
    EXPECT_FALSE(tables->GetShopData(302)->ACTIVE);

    // In review mode no sale changes a flag.
    data->SetServerData(ParseJson(R"({"DT": 1767225600000, "PLATFORM": {"AOS": {"REVIEW_VERSION": 71}}})"));
    // The second record repeats the DT of the first and adds the PLATFORM entry, so the change of
    // 302 below comes from review mode and not from a different time.
    EXPECT_TRUE(data->IsReviewMode());
    tables->RefreshShopData();
    EXPECT_TRUE(tables->GetShopData(302)->ACTIVE);
    EXPECT_EQ(data->GetStoryPackagePurchasableDT(322), 86400);
}

TEST_F(DataGame, ASignInStoresItsTypeAndARefusedAnswerChangesNothing) {
    DataManager* data = DataManager::Instance();
    data->LoadDefaultResources();
    EXPECT_TRUE(data->GetSettingData().IS_AGE_RESTRICTED_USER());
    // Google is passed along with the refused answer, so a type of None afterwards proves that the
    // type is stored after the answer has been accepted.
    EXPECT_FALSE(data->SetUserData(ParseJson(R"({"ERROR": {"CODE": 1}})"), SettingData::kLOGIN_TYPE::Google));
    EXPECT_EQ(data->GetSettingData().LOGIN_TYPE, SettingData::kLOGIN_TYPE::None);
    EXPECT_EQ(data->GetUserData(), nullptr);

    ASSERT_TRUE(data->SetUserData(ParseJson(R"({"DT": 1, "ITEM": {"200": {"ITEM_CODE": 200, "QTY": 30}},
                                                "STORY": {}, "MISSION": {"INDEX": 0}})"),
                                  SettingData::kLOGIN_TYPE::Guest));
    EXPECT_EQ(data->GetItemQty(200), 30);
    EXPECT_EQ(data->GetSettingData().LOGIN_TYPE, SettingData::kLOGIN_TYPE::Guest);
    // The local mission pick (tables loaded) shows, the stored index stays 0.
    TableManager::Instance()->LoadDefaultBundles();
    const auto mission = data->GetUserMissionData();
    ASSERT_TRUE(mission);
    EXPECT_NE(mission->INDEX, 0);
    // The two INDEX values differ, so the mission handed out above is an object of its own. Code
    // that needs the stored index has to read it from the user data.
    EXPECT_EQ(data->GetUserData()->MISSION.INDEX, 0);
    EXPECT_NE(data->GetCurrentMissionData(), nullptr);

    // The settings were written: a new manager reads them back.
    DataManager::DisposeInstance();
    // The pointer in data belongs to the disposed manager, so the check asks for the instance
    // again.
    DataManager::Instance()->LoadDefaultResources();
    EXPECT_EQ(DataManager::Instance()->GetSettingData().LOGIN_TYPE, SettingData::kLOGIN_TYPE::Guest);
}

TEST_F(DataGame, TheShopPromptNamesTheItemThatIsShort) {
    EXPECT_EQ(AppDataObserver::ShopPromptText(200), 2046);
    EXPECT_EQ(AppDataObserver::ShopPromptText(201), 2048);
    EXPECT_EQ(AppDataObserver::ShopPromptText(211), 2049);
    // An item without a prompt of its own gets text 0.
    EXPECT_EQ(AppDataObserver::ShopPromptText(401), 0);
    // The application's observer republishes the advertisement-free flag.
    AppDataObserver observer;
    std::vector<bool> seen;
    // OnAdRemove is shared by the whole program and the listener writes to a local vector, so it
    // must be removed by its id before the test ends.
    const int id = AppDataObserver::OnAdRemove.Add([&](bool v) { seen.push_back(v); });
    DataManager* data = DataManager::Instance();
    // Set before the sign-in, otherwise the first value, false for a player without item 202,
    // would be missed.
    data->SetObserver(&observer);
    ASSERT_TRUE(data->SetUserData(ParseJson(R"({"DT": 1, "ITEM": {}, "STORY": {}})"),
                                  SettingData::kLOGIN_TYPE::Guest));
    // Gaining item 202 turns the flag to true. The exact list checked below also proves that
    // neither step reports twice.
    data->ParseToItem(ParseJson(R"({"202": {"ITEM_CODE": 202, "QTY": 1}})"), false);
    AppDataObserver::OnAdRemove.Remove(id);
    data->SetObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace Quillmoth
