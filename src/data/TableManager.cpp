/*
 * Ties the lookups of TableSet to the running game by supplying what they need from outside: sheet
 * text and random numbers from Engine, purchases and time from DataManager. Loading fills the
 * tables and then runs the sale rules over the SHOP rows, and each regained focus repeats that
 * pair for SHOP alone. Without a DataManager the sale rules are skipped and the event checks
 * answer false.
 */
#include "data/TableManager.h"

#include "data/DataManager.h"
#include "data/ShopSales.h"
#include "platform/engine.h"

namespace Quillmoth {

TableManager::~TableManager() {
    // -1 means no listener was added. The engine may already be gone, and then there is nothing to
    // remove it from.
    if (m_FocusListener >= 0) {
        if (Engine* engine = Engine::Current()) engine->RemoveFocusListener(m_FocusListener);
    }
}

TableSet::SheetSource TableManager::Source() const {
    if (m_Source) return m_Source;
    return [](const std::string& path) -> std::optional<std::string> {
        Engine* engine = Engine::Current();
        if (!engine) return std::nullopt;
        return engine->GetResources().LoadText(path);
    };
}

void TableManager::LoadDefaultBundles() {
    m_Tables.Load(Source(), TableSet::GameSheets());
    CheckSaleShopData();
    Engine* engine = Engine::Current();
    // Loading again keeps the one listener. Without an engine the id stays -1, so a later load can
    // still subscribe.
    if (engine && m_FocusListener < 0) {
        m_FocusListener = engine->AddFocusListener([](bool hasFocus) {
            if (hasFocus && TableManager::HasInstance()) TableManager::Instance()->RefreshShopData();
        });
    }
}

void TableManager::RefreshShopData() {
    // The reload replaces the rows along with their ACTIVE flags, so the sale rules must run after
    // it. Row pointers taken earlier are invalid from here on.
    ReloadSheet(TableSet::kSHEET::SHOP);
    CheckSaleShopData();
}

void TableManager::ReloadSheet(TableSet::kSHEET sheet) {
    m_Tables.Load(Source(), {sheet});
}

void TableManager::CheckSaleShopData() {
    DataManager* data = DataManager::Instance();
    if (!data) return;
    ShopSales::CheckSaleShopData(m_Tables.m_ListOfShopData, m_Tables.m_ListOfCurrencySaleData,
                                 data->GetState().GetPurchaseHistory(), data->GetClock(),
                                 data->IsReviewMode());
}

int TableManager::PickMission(int excludeIndex) const {
    // Static, so successive calls without an engine continue one sequence.
    static Random fallback;
    Engine* engine = Engine::Current();
    return m_Tables.PickMission(excludeIndex, engine ? engine->GetRandom() : fallback);
}

bool TableManager::IsValidOfferwallEvent(kOFFERWALL_TYPE type) const {
    DataManager* data = DataManager::Instance();
    return data && m_Tables.IsValidOfferwallEvent(type, data->GetCurrentTime());
}

bool TableManager::IsValidOfferwallEvent(const CurrencySaleData& sale) const {
    DataManager* data = DataManager::Instance();
    if (!data) return false;
    const int64_t now = data->GetCurrentTime();
    return sale.UNIXTIME.STDT <= now && now <= sale.UNIXTIME.EDDT;
}

bool TableManager::IsAnyOfferwallEvent() const {
    DataManager* data = DataManager::Instance();
    return data && m_Tables.IsAnyOfferwallEvent(data->GetCurrentTime());
}

bool TableManager::IsValidEvent(const CurrencySaleData& sale) const {
    DataManager* data = DataManager::Instance();
    if (!data) return false;
    const int64_t now = data->GetCurrentTime();
    return sale.IsValidEvent(now, data->GetClock().ToLocal(now));
}

}  // namespace Quillmoth
