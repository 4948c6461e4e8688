// Operator uploads: refused whole on any fault, the previous table set and platform record still served.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

// Drives a TestServer through its operator calls and checks that a refused upload gets status 400
// and leaves the served data as it was. SampleTable gathers the sample sheets into one object, and
// each table case breaks a copy of it in one place; Platform builds the version records for the
// platform calls. In both refusal tests a good upload has to come first, because its result is the
// state that the refused ones are compared with. A further test loads the tables from their
// folders at start, without an upload.
Json SampleTable() {
    Json table = Json::object();
    for (const std::string& dir : SampleTableDirs()) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            std::ostringstream text;
            text << in.rdbuf();
            // The key is the file's stem and the value its raw text, not parsed JSON, so ITEM.json
            // becomes the entry ITEM. Keeping text lets a case put in a sheet that does not parse.
            // A stem found in two folders keeps the text read last.
            table[entry.path().stem().string()] = text.str();
        }
    }
    return table;
}

// Each pair is a version code and the table set it uses: {71, 1} gives the key 1.71 with
// VERSION_CODE 71 and SERVER_VERSION 1. Two pairs with the same code would share one key, the
// later replacing the earlier.
Json Platform(int essential, std::initializer_list<std::pair<int, int>> entries) {
    Json versions = Json::object();
    for (const auto& [code, server] : entries) {
        versions["1." + std::to_string(code)] = {
            {"VERSION_CODE", code}, {"SERVER_VERSION", server}, {"BUNDLE_VERSION", 3}, {"STATE", "Release"}};
    }
    return {{"ESSENTIAL_VERSION", essential},
            {"REVIEW_VERSION", 0},
            {"URL", "https://example.org/app"},
            {"VERSION", versions}};
}

TEST(UploadTest, BrokenUploadsAreRefusedWholeAndThePreviousSetStays) {
    TestServer server;
    const auto op = server.Operator();
    const Json good = SampleTable();
    const HttpAnswer first =
        server.Call("uploadServerData", {{"SERVER_VERSION", 2}, {"TABLE", good}}, op.idToken);
    ASSERT_EQ(first.status, 200) << first.body;
    const int64_t revision = first.result()["REVISION"];
    const auto before = server.Context().tables.Get(2);
    ASSERT_TRUE(before);

    // Changes a copy, so each case starts from the good tables and differs from them by its own
    // change alone.
    const auto edited = [&](const std::function<void(Json&)>& change) {
        Json t = good;
        change(t);
        return t;
    };
    const auto editSheet = [&](const char* sheet, const std::function<void(Json&)>& change) {
        return edited([&](Json& t) {
            Json rows = Json::parse(t[sheet].get<std::string>());
            change(rows);
            t[sheet] = rows.dump();
        });
    };
    struct Case {
        const char* what;
        Json table;
        const char* problem;  // a part of one reported problem
    };
    const Case cases[] = {
        {"broken JSON", edited([](Json& t) { t["MISSION"] = "[{\"INDEX\": 1,"; }),
         "MISSION: is not JSON text"},
        {"an unknown sheet", edited([](Json& t) { t["WEAPONS"] = "[]"; }),
         "WEAPONS: is not a sheet of this game"},
        {"a dangling reference",
         editSheet("SHOP", [](Json& rows) { rows[0]["REWARD"][0]["ITEM_CODE"] = 999; }),
         "Scripts/SHOP: element 0 (101), field REWARD[0].ITEM_CODE: item 999 is not in Scripts/ITEM"},
        {"a missing VALUE key", editSheet("VALUE", [](Json& rows) { rows.erase(rows.begin()); }),
         "Scripts/VALUE: 30000, the value 30000 the game reads is missing"},
        {"a wrong-typed key field", editSheet("ITEM", [](Json& rows) { rows[1]["ITEM_CODE"] = "200"; }),
         "Scripts/ITEM: element 1, field ITEM_CODE: is text, expected a number"},
        {"a wrong-typed field the server itself never reads",
         editSheet("CHARACTER", [](Json& rows) { rows[1]["MAX_FAVOR"] = "100"; }),
         "Scripts/CHARACTER: element 1, field MAX_FAVOR: is text"},
        {"a fixed shop entry the game opens missing",
         editSheet("SHOP", [](Json& rows) { rows.erase(rows.end() - 1); }),
         "the fixed shop entry 323 is missing"},
        {"a random box without its rewards", edited([](Json& t) { t["RANDOMITEM"] = "[]"; }),
         "random box 7001 has no row in Scripts/RANDOMITEM"},
        {"no ITEM sheet", edited([](Json& t) { t.erase("ITEM"); }), "ITEM: is missing"},
    };
    for (const Case& c : cases) {
        const HttpAnswer a =
            server.Call("uploadServerData", {{"SERVER_VERSION", 2}, {"TABLE", c.table}}, op.idToken);
        EXPECT_EQ(a.status, 400) << c.what;
        const Json j = a.json();
        EXPECT_EQ(j["error"]["status"], "INVALID_ARGUMENT") << c.what;
        // One change can cause several problems, so the expected text has to be part of just one
        // of those reported.
        bool found = false;
        for (const Json& p : j["error"]["details"]["PROBLEMS"])
            found |= p.get<std::string>().find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << a.body;
        EXPECT_EQ(server.Context().tables.Get(2), before) << c.what;
    }
    const HttpAnswer check = server.Call("checkServerData", {{"SERVER_VERSION", 2}}, op.idToken);
    // The same revision as after the first upload shows that none of the nine refused ones was
    // stored.
    EXPECT_EQ(check.result()["REVISION"], revision);
    EXPECT_EQ(check.result()["TABLE"].size(), good.size());
    EXPECT_EQ(check.result()["TABLE"]["ITEM"]["SHA256"].get<std::string>().size(), 64u);
    EXPECT_TRUE(
        server.Call("checkServerData", {{"SERVER_VERSION", 77}}, op.idToken).result()["TABLE"].empty());
}

TEST(UploadTest, TheSampleTablesLoadAtStartWithTheGamesRules) {
    const std::string root = QM_SOURCE_DIR;
    TestServer server([&](ServerConfig& c) {
        // The set comes from these two folders; no upload is made in this test.
        c.tableDirs = {root + "/gamedata/Scripts", root + "/gamedata/server"};
    });
    const auto set = server.Context().tables.Get(server.Context().config.tablesVersion);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->Tables().Issues().empty());
    EXPECT_FALSE(set->Tables().m_ListOfShopData.empty());
    EXPECT_FALSE(set->Tables().m_ListOfEpisodeSelectData.empty());
    EXPECT_EQ(set->ItemType(0), int32_t(ItemData::kTYPE::Clothes));
    EXPECT_GE(set->MissionIndexes().size(), 2u);
    EXPECT_FALSE(set->StartingItems().empty());
}

TEST(UploadTest, PlatformRecordsWithoutThisBuildsEntryAreRefused) {
    TestServer server;
    const auto op = server.Operator();
    const auto upload = [&](const Json& record) {
        return server.Call("uploadServerPlatformData", {{"PLATFORM", "AOS"}, {"DATA", record.dump()}},
                           op.idToken);
    };
    ASSERT_EQ(upload(Platform(70, {{70, 1}, {71, 1}})).status, 200);
    const Json served =
        server.Raw("onGetServerData", R"({"data":""})", {{"Content-Type", "application/json"}}).result();
    ASSERT_EQ(served["PLATFORM"]["AOS"]["VERSION"].size(), 2u);
    struct Case {
        const char* what;
        Json record;
    };
    // Apart from the empty URL this record names build 71 and table set 1, as the accepted one
    // does, so the address is what gets it refused.
    Json noUrl = Platform(71, {{71, 1}});
    noUrl["URL"] = "";
    // The gap case has entries for 69 and 71 but none for 70, and the next one points build 71 at
    // table set 5, which this test never uploads.
    for (const Case& c :
         {Case{"no entry for this build", Platform(70, {{70, 1}})},
          Case{"a gap between essential and newest", Platform(69, {{69, 1}, {71, 1}})},
          Case{"an entry naming no table set", Platform(71, {{71, 5}})}, Case{"no store address", noUrl},
          Case{"two entries for one build", [] {
                   // An object can hold the key 1.71 once, so the duplicate is made by turning
                   // VERSION into an array with the same entry twice.
                   Json r = Platform(71, {{71, 1}});
                   r["VERSION"] = Json::array({r["VERSION"]["1.71"], r["VERSION"]["1.71"]});
                   return r;
               }()}}) {
        const HttpAnswer a = upload(c.record);
        EXPECT_EQ(a.status, 400) << c.what << ": " << a.body;
    }
    // The record has none of the faults tried above, so the refusal comes from the platform name.
    const HttpAnswer wrongPlatform =
        server.Call("uploadServerPlatformData",
                    {{"PLATFORM", "PC"}, {"DATA", Platform(71, {{71, 1}}).dump()}}, op.idToken);
    EXPECT_EQ(wrongPlatform.status, 400);
    // Read by the same call as the accepted record, so the two answers can be compared directly
    // after six refusals.
    const Json still =
        server.Raw("onGetServerData", R"({"data":""})", {{"Content-Type", "application/json"}}).result();
    EXPECT_EQ(still["PLATFORM"], served["PLATFORM"]);
}

}  // namespace
}  // namespace Quillmoth::Test
