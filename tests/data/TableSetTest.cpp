// Reading sheets (bad sheets included) and the lookups of the tables.
#include <gtest/gtest.h>

#include <set>

#include "DataTestSupport.h"
#include "data/TableCheck.h"

namespace Quillmoth {
namespace {

using kSHEET = TableSet::kSHEET;

// One case per test run: the text is served as Scripts/ITEM, and the remaining fields say what the
// issue and the table must show afterwards. A case that keeps rows needs one with ITEM_CODE 200,
// because the test looks that item up whenever rowsKept is not 0.
struct BadSheetCase {
    const char* name;
    const char* text;     // the ITEM sheet's text; null for a missing sheet
    int element;          // the element the issue names (-1: the sheet)
    const char* field;    // the field it names
    const char* problem;  // part of the problem
    size_t rowsKept;      // rows still read
};

// A wrong-typed field costs the field, not the row: the element whose ITEM_CODE is "gems" is still
// counted, so two rows stay. An element that is no object is dropped, which leaves 2 of 3. The
// empty problem in the nested case matches whatever the issue says, since find("") succeeds at
// position 0.
const BadSheetCase kBadSheets[] = {
    {"not an array", R"({"ITEM_CODE": 200})", -1, "", "expected a list", 0},
    {"not JSON", R"([{"ITEM_CODE": 200)", -1, "", "not JSON", 0},
    {"an element that is not an object", R"([{"ITEM_CODE": 200}, 7, {"ITEM_CODE": 201}])", 1, "",
     "expected an object", 2},
    {"a wrong-typed field", R"([{"ITEM_CODE": 200}, {"ITEM_CODE": "gems", "ITEM_DESC": 5}])", 1, "ITEM_CODE",
     "is text, expected a number", 2},
    {"a wrong-typed nested field", R"([{"ITEM_CODE": 200, "ITEM_TYPE": {"x": 1}}])", 0, "ITEM_TYPE", "", 1},
    {"a missing sheet", nullptr, -1, "", "is missing", 0},
};

class BadSheets : public ::testing::TestWithParam<BadSheetCase> {};

TEST_P(BadSheets, AWarningNamesTheSheetElementAndFieldAndTheTableStaysUsable) {
    const BadSheetCase& c = GetParam();
    DataTest::LogCapture log;
    TableSet t;
    t.Load(
        [&](const std::string& path) -> std::optional<std::string> {
            // VALUE is well formed in all cases, so the lookup of 30000 further down shows that a
            // bad ITEM sheet does not spoil the sheet read beside it.
            if (path == "Scripts/VALUE") return std::string(R"([{"INDEX": 30000, "VALUE": 5}])");
            // A null text falls through to nullopt, which is how Load learns that the sheet does
            // not exist.
            if (path == "Scripts/ITEM" && c.text) return std::string(c.text);
            return std::nullopt;
        },
        {kSHEET::ITEM, kSHEET::VALUE});
    const TableIssue* issue = nullptr;
    // The pointer refers into the list held by the table set, so no sheet may be read again while
    // it is in use. With several ITEM issues the last one would be checked.
    for (const TableIssue& i : t.Issues()) {
        if (i.sheet == "Scripts/ITEM") issue = &i;
    }
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->element, c.element);
    EXPECT_EQ(issue->field, c.field);
    EXPECT_NE(issue->problem.find(c.problem), std::string::npos) << issue->problem;
    EXPECT_TRUE(log.Has(issue->Text())) << issue->Text();
    // Elements count from 0: the bare 7 in the list of three is "element 1".
    if (c.element >= 0) {
        EXPECT_NE(issue->Text().find("element " + std::to_string(c.element)), std::string::npos);
    }
    EXPECT_EQ(t.m_ListOfItemData.size(), c.rowsKept);
    // The other rows and the other sheets still answer.
    EXPECT_EQ(t.GetValue(30000), 5);
    if (c.rowsKept) {
        EXPECT_NE(t.GetItemData(200), nullptr);
    }
    EXPECT_EQ(t.GetItemData(999), nullptr);
    EXPECT_EQ(t.GetItemType(999), ItemData::kTYPE::None);
}

INSTANTIATE_TEST_SUITE_P(Sheets, BadSheets, ::testing::ValuesIn(kBadSheets), [](const auto& info) {
    std::string name;
    // gtest accepts letters, digits and underscores in a test name, so "not an array" becomes
    // "not_an_array". The names must stay distinct after this replacement. The cast is needed
    // because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(TableSetReading, ReadingASheetAgainReplacesItsTableAndItsProblems) {
    TableSet t;
    t.ReadSheet(kSHEET::SHOP, R"([{"INDEX": "x"}])");
    EXPECT_EQ(t.Issues().size(), 1u);
    // The issue of the first read has to be gone after this one, so issues belong to the latest
    // read of a sheet and do not pile up. Two rows with the same index are not reported as a
    // problem.
    t.ReadSheet(kSHEET::SHOP, R"([{"INDEX": 301, "ACTIVE": true}, {"INDEX": 301}])");
    EXPECT_TRUE(t.Issues().empty());
    ASSERT_NE(t.GetShopData(301), nullptr);
    EXPECT_TRUE(t.GetShopData(301)->ACTIVE);  // the first of two rows with one index
    // A sheet is found by its path with the folder as well as by its bare name. The folder is part
    // of the sheet: EPISODE_SELECT lies under server, SHOP under Scripts.
    EXPECT_EQ(TableSet::SheetByName("Scripts/SHOP"), kSHEET::SHOP);
    EXPECT_EQ(TableSet::SheetByName("SERVER_REWARD"), kSHEET::SERVER_REWARD);
    EXPECT_FALSE(TableSet::SheetByName("FOO"));
    EXPECT_EQ(TableSet::SheetPath(kSHEET::EPISODE_SELECT), "server/EPISODE_SELECT");
}

TEST(TableSetLookups, OnTheSampleTables) {
    const TableSet& t = DataTest::SampleTables();
    EXPECT_EQ(t.GetValue(30023), 172800);
    // A key without a row gives a neutral answer instead of failing: 0 here and for the favor of
    // character 9, an empty name for the picture of 999.
    EXPECT_EQ(t.GetValue(12345), 0);
    EXPECT_EQ(t.GetItemType(202), ItemData::kTYPE::Goods);
    // Code 0 is a real item type answer, Clothes, and must not be mistaken for the None that an
    // unknown code gets.
    EXPECT_EQ(t.GetItemType(0), ItemData::kTYPE::Clothes);
    EXPECT_EQ(t.GetItemDatas(ItemData::kTYPE::Puzzle).size(), 6u);
    EXPECT_EQ(t.GetMaxFavor(2), 100);
    EXPECT_EQ(t.GetMaxFavor(9), 0);
    // Ren replays 102 and 103, Dorian 102 too: the first character in order wins.
    EXPECT_EQ(t.GetIllustFileName(102), "il_harbor_meeting");
    EXPECT_EQ(t.GetIllustFileName(103), "il_letter");
    EXPECT_EQ(t.GetIllustFileName(999), "");
    EXPECT_TRUE(t.IsRandomItem(801));
    EXPECT_FALSE(t.IsRandomItem(701));
    ASSERT_NE(t.GetRandomItemRewards(801), nullptr);
    EXPECT_EQ(t.GetRandomItemRewards(801)->size(), 6u);
    EXPECT_EQ(t.GetSelectItemData(701)->SELECT_QTY, 2);
    EXPECT_EQ(t.GetAttendanceData(1)->CHARACTER_CODE, 6);
    EXPECT_GE(t.m_ListOfAttendanceData.size(), 14u);
    EXPECT_EQ(t.GetEpisodeSelect(102)->GROUP_CODES, (std::vector<int>{201, 202}));
    EXPECT_EQ(t.GetServerRewards(ServerRewardData::kTYPE::Clear, 101).size(), 1u);

    // The tabs: Goods of the Item tab, Packages of the Package tab, by sort order.
    std::vector<int> item, package;
    for (const ShopData* s : t.GetShopDatas(ShopData::kTAB::Item))
        item.push_back(s->INDEX);
    for (const ShopData* s : t.GetShopDatas(ShopData::kTAB::Package))
        package.push_back(s->INDEX);
    // The vectors compare element by element, so the order counts: 340 comes before 310, and in
    // the Package tab 202 comes last although its index is the smallest.
    EXPECT_EQ(item, (std::vector<int>{340, 341, 342, 310, 311}));
    EXPECT_EQ(package, (std::vector<int>{301, 302, 303, 330, 331, 332, 202}));
    // This overload selects by the entry's type, the two calls above by its tab.
    EXPECT_EQ(t.GetShopDatas(ShopData::kTYPE::Object).size(), 1u);

    ASSERT_NE(t.TryGetShopSaleData(303), nullptr);
    // The row is found through 303 but carries INDEX 302, and asking for 302 gives null. The
    // lookup therefore goes by the entry sold during the sale, not by the row's own INDEX.
    EXPECT_EQ(t.TryGetShopSaleData(303)->INDEX, 302);
    EXPECT_NE(t.TryGetShopSaleData(331), nullptr);  // the event's window plays no part
    EXPECT_EQ(t.TryGetShopSaleData(302), nullptr);

    // Milliseconds, handed in by the caller, so the result does not depend on the day the test
    // runs.
    const int64_t now = 1767225600000;
    EXPECT_TRUE(t.IsValidOfferwallEvent(kOFFERWALL_TYPE::TAPJOY, now));
    EXPECT_FALSE(t.IsValidOfferwallEvent(kOFFERWALL_TYPE::CARROT, now));
    // One running event is enough: TAPJOY's runs while CARROT's does not.
    EXPECT_TRUE(t.IsAnyOfferwallEvent(now));
    EXPECT_EQ(t.GetCurrencySaleData(CurrencyActionData::kTYPE::SHOP).size(), 2u);
    EXPECT_EQ(t.GetCurrencySaleData(CurrencyActionData::kTYPE::OFFERWALL, kOFFERWALL_TYPE::CARROT).size(),
              1u);
}

TEST(TableSetLookups, PickMissionNeverReturnsTheExcludedMission) {
    const TableSet& t = DataTest::SampleTables();
    Random random(11);
    std::set<int> any, withoutTwo;
    // Excluding 0 excludes nothing, so the first set must collect 1, 2 and 3. Both picks draw from
    // the same generator, and 300 rounds give each mission ample chance to turn up.
    for (int i = 0; i < 300; ++i) {
        any.insert(t.PickMission(0, random));
        withoutTwo.insert(t.PickMission(2, random));
    }
    EXPECT_EQ(any, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(withoutTwo, (std::set<int>{1, 3}));
    // Without missions there is nothing to pick, and the answer is 0.
    EXPECT_EQ(TableSet().PickMission(0, random), 0);
}

TEST(TableCrossReferences, TheSampleTablesAreSound) {
    for (const TableFinding& f : TableCheck::Check(DataTest::SampleTables()))
        ADD_FAILURE() << f.Text();
}

TEST(TableCrossReferences, BrokenReferencesNameSheetRowAndField) {
    // A copy, so the damage done below stays within this test.
    TableSet t = DataTest::SampleTables();
    t.m_ListOfShopData[0].REWARD[0].ITEM_CODE = 999;
    t.m_ListOfShopData[1].IF_INDEX = 998;
    t.m_ListOfCurrencySaleData[1].SHOP[0].SALE_INDEX = 997;
    t.m_ListOfAttendanceData[2].CHARACTER_CODE = 9;
    t.m_ListOfSelectItemData[0].REWARD_LIST[2].ITEM_CODE = 8;  // favor for a character that does not exist
    // This one change causes two findings: group 999 has no option, and the row's 201 and 999
    // differ from the 202 and 201 that the episode asks for.
    t.m_ListOfEpisodeSelectData[1].GROUP_CODES = {201, 999};
    // Reading the sheet again leaves 30000 as its single row, which is why 30031 is then reported
    // as missing.
    t.ReadSheet(kSHEET::VALUE, R"([{"INDEX": 30000, "VALUE": 1}])");
    t.m_ListOfServerRewardData.erase(t.m_ListOfServerRewardData.begin());  // the Start row
    std::set<int> texts;                                                   // no texts at all
    std::map<std::string, std::vector<int>> episodes = {{"EPISODE_01", {202, 201}}};
    // The input holds pointers to the two locals, so they must live until Check has returned.
    // Without a text set, as in the test above, no missing text is reported; with the empty set,
    // text 5200 is.
    TableCheckInput input;
    input.texts = &texts;
    input.episodeGroups = &episodes;
    std::vector<std::string> lines;
    for (const TableFinding& f : TableCheck::Check(t, input))
        lines.push_back(f.Text());
    // Looks for the exact line and ignores additional findings, because one broken reference can
    // lead to several. The list of what was found is cut at 4000 characters to keep the failure
    // readable.
    auto has = [&](const std::string& line) {
        const bool found = std::find(lines.begin(), lines.end(), line) != lines.end();
        if (!found) {
            std::string all;
            for (const std::string& l : lines)
                all += l + "\n";
            ADD_FAILURE() << "missing: " << line << "\nfound:\n" << all.substr(0, 4000);
        }
    };
    has("Scripts/SHOP: element 0 (301), field REWARD[0].ITEM_CODE: item 999 is not in Scripts/ITEM");
    has("Scripts/SHOP: element 1 (302), field IF_INDEX: shop entry 998 is not in Scripts/SHOP");
    has("Scripts/CURRENCYSALE: element 1, field SHOP[0].SALE_INDEX: shop entry 997 is not in Scripts/SHOP");
    has("Scripts/ATTENDANCE: element 2 (3), field CHARACTER_CODE: character 9 is not in Scripts/CHARACTER");
    // The code of a favor reward names a character, so 8 is looked up in CHARACTER and not in
    // ITEM.
    has("Scripts/SELECTITEM: element 0 (701), field REWARD_LIST[2].ITEM_CODE: character 8 is not in "
        "Scripts/CHARACTER");
    has("server/EPISODE_SELECT: element 1 (102), field GROUP_CODES[1]: choice group 999 has no option in "
        "Scripts/SELECT");
    has("server/EPISODE_SELECT: element 1 (102), field GROUP_CODES: does not match the choices the episode "
        "EPISODE_01 asks; derive it again");
    has("Scripts/VALUE: 30031, the value 30031 the game reads is missing");
    has("server/SERVER_REWARD: 1, has no Start row");
    has("Scripts/ITEM: element 0 (200), field ITEM_DESC: text 5200 is not in the content text table in all "
        "four "
        "languages");
}

}  // namespace
}  // namespace Quillmoth
