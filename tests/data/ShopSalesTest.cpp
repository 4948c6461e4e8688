// The sale activation of shop rows, and the purchase-limit test it uses.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/PurchaseHistory.h"
#include "data/ShopSales.h"

namespace Quillmoth {
namespace {

using DataTest::J;

constexpr int64_t kNow = 1767225600000;  // 2026-01-01 00:00 UTC

// Shop rows 1..6, 3 and 4 sale versions of 1 and 2; row 6 starts hidden in the sheet.
std::vector<ShopData> Shops() {
    std::vector<ShopData> shops;
    for (int i = 1; i <= 6; ++i) {
        ShopData s;
        s.INDEX = i;
        s.ACTIVE = i != 6;
        shops.push_back(s);
    }
    shops[2].MAX_PURCHASE = 1;  // sale row 3 may be bought once
    return shops;
}

CurrencySaleData Sale(int64_t stdt, int64_t eddt, std::vector<std::pair<int, int>> pairs,
                      CurrencyActionData::kTYPE type = CurrencyActionData::kTYPE::SHOP) {
    CurrencySaleData sale;
    sale.ACTION.TYPE = type;
    sale.UNIXTIME = {stdt, eddt};
    for (auto [index, saleIndex] : pairs)
        sale.SHOP.push_back({index, saleIndex});
    return sale;
}

std::string Active(const std::vector<ShopData>& shops) {
    std::string s;
    for (const ShopData& shop : shops)
        s += shop.ACTIVE ? '1' : '0';
    return s;
}

class SaleActivation : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.SetServerDT(kNow);
        m_Clock.SetFixedUtcOffset(0);
    }
    std::string Apply(const std::vector<CurrencySaleData>& sales, bool review = false) {
        std::vector<ShopData> shops = Shops();
        ShopSales::CheckSaleShopData(shops, sales, m_History, m_Clock, review);
        return Active(shops);
    }
    ServerClock m_Clock;
    PurchaseHistory m_History;
};

TEST_F(SaleActivation, Rules) {
    const auto running = Sale(kNow - 1000, kNow + 1000, {{1, 3}, {2, 4}});
    const auto expired = Sale(kNow - 5000, kNow - 1000, {{1, 3}});
    const auto offerwall = Sale(0, 1, {{1, 3}}, CurrencyActionData::kTYPE::OFFERWALL);
    EXPECT_EQ(Apply({}), "111110");                  // no event: the sheet's flags
    EXPECT_EQ(Apply({running}), "001110");           // regular rows hidden while their sale runs
    EXPECT_EQ(Apply({running}, true), "111110");     // review mode: no sale changes anything
    EXPECT_EQ(Apply({expired}), "110111");           // sale row hidden, every other shown (6 too)
    EXPECT_EQ(Apply({offerwall}), "111110");         // offerwall events leave the shop alone
    EXPECT_EQ(Apply({expired, running}), "000111");  // the running sale does not show row 3 again
    EXPECT_EQ(Apply({running, expired}), "110111");  // the later expired event rewrites every row
    // Ends of the window are inclusive.
    EXPECT_EQ(Apply({Sale(kNow, kNow, {{1, 3}})}), "011110");
    // A pair naming a row the shop lacks is skipped.
    EXPECT_EQ(Apply({Sale(kNow - 1, kNow + 1, {{9, 3}, {2, 8}})}), "111110");
}

TEST_F(SaleActivation, ASoldOutSaleRowShowsTheRegularRowAgain) {
    m_History.AddRecord(3, kNow - 10, "tx");
    EXPECT_EQ(Apply({Sale(kNow - 1000, kNow + 1000, {{1, 3}, {2, 4}})}), "100110");
}

TEST_F(SaleActivation, ShopWindowsAreReadOnTheLocalWallClock) {
    m_Clock.SetFixedUtcOffset(9 * 3600 * 1000);
    // A window that starts at 08:00 local time is running at 09:00 local (00:00 UTC).
    const int64_t local8 = kNow + 8 * 3600 * 1000;
    EXPECT_EQ(Apply({Sale(local8, local8 + 7200 * 1000, {{1, 3}})}), "011110");
}

TEST(PurchaseLimits, TotalDailyAndPrerequisite) {
    ServerClock clock;
    clock.SetFixedUtcOffset(9 * 3600 * 1000);
    const int64_t now = kNow + 3 * 3600 * 1000;         // 12:00 local
    const int64_t yesterday = kNow - 10 * 3600 * 1000;  // 23:00 local the day before
    PurchaseHistory h;
    ShopData daily;
    daily.INDEX = 341;
    daily.DAILY_MAX_PURCHASE = 1;
    EXPECT_TRUE(h.IsValidProduct(daily, now, clock));
    h.AddRecord(341, yesterday, "a");
    EXPECT_TRUE(h.IsValidProduct(daily, now, clock));  // bought yesterday: open today
    h.AddRecord(341, now - 1000, "b");
    EXPECT_FALSE(h.IsValidProduct(daily, now, clock));
    EXPECT_EQ(h.CountOnDay(341, now, clock), 1);

    ShopData both = daily;
    both.MAX_PURCHASE = 2;
    both.DAILY_MAX_PURCHASE = 5;
    EXPECT_FALSE(h.IsValidProduct(both, now, clock));  // two in total

    ShopData follow;
    follow.INDEX = 332;
    follow.IF_INDEX = 330;
    EXPECT_FALSE(h.IsValidProduct(follow, now, clock));  // the prerequisite was never bought
    h.AddRecord(330, now, "");
    EXPECT_TRUE(h.IsValidProduct(follow, now, clock));
    // A record without a transaction text is never taken for a repeat; a time of 0 counts on no day.
    EXPECT_TRUE(h.AddRecord(330, 0, ""));
    EXPECT_EQ(h.Count(330), 2);
    EXPECT_EQ(h.CountOnDay(330, now, clock), 1);
}

TEST(PurchaseLimits, TheSampleSaleRunsAndTheExpiredOneShowsTheStarterPack) {
    ServerClock clock;
    clock.SetServerDT(kNow);
    std::vector<ShopData> shops = DataTest::SampleTables().m_ListOfShopData;
    ShopSales::CheckSaleShopData(shops, DataTest::SampleTables().m_ListOfCurrencySaleData, PurchaseHistory{},
                                 clock, false);
    auto active = [&](int index) {
        for (const ShopData& s : shops) {
            if (s.INDEX == index) return s.ACTIVE;
        }
        ADD_FAILURE() << "no shop row " << index;
        return false;
    };
    EXPECT_FALSE(active(302));  // replaced by its running sale
    EXPECT_TRUE(active(303));
    EXPECT_TRUE(active(330));  // its sale has ended
    EXPECT_FALSE(active(331));
}

}  // namespace
}  // namespace Quillmoth
