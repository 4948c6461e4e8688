// TableManager.h: the game's static tables: one TableSet read from the content bundle, with the
// shop's run-time ACTIVE flags and every lookup the screens use.
//
// LoadDefaultBundles reads the sheets (RANDOMITEM, CHARACTER, MISSION, VALUE, ITEM, SHOP, TUTORIAL,
// CURRENCYSALE, then ATTENDANCE and SELECTITEM) through the installed sheet source, applies the
// sale rules (ShopSales) and listens for focus: each regain of focus re-reads SHOP and applies the
// sale rules again, so a sale that started or ended in the background shows on return. The sale
// rules read the player's purchases, the clock and the review switch from DataManager.
// Lookups never log and find nothing on tables not loaded yet.
// Thread rule: main thread only.
#pragma once

#include <string>
#include <vector>

#include "data/TableSet.h"
#include "platform/SingletonObject.h"

namespace Quillmoth {

class TableManager : public SingletonObject<TableManager> {
public:
    TableManager() = default;
    ~TableManager();
    TableManager(const TableManager&) = delete;
    TableManager& operator=(const TableManager&) = delete;

    // Where sheets are read from (the content bundle, installed by start-up); by default the
    // engine's built-in resources.
    void SetSheetSource(TableSet::SheetSource source) { m_Source = std::move(source); }

    void LoadDefaultBundles();
    void RefreshShopData();
    void CheckSaleShopData();
    // Reads one sheet again (the attendance and select-box screens read theirs when they open).
    void ReloadSheet(TableSet::kSHEET sheet);
    const TableSet& Tables() const { return m_Tables; }
    // Replaces the tables (tests and tools).
    void SetTables(TableSet tables) { m_Tables = std::move(tables); }

    int GetValue(int index) const { return m_Tables.GetValue(index); }
    const ItemData* GetItemData(int itemCode) const { return m_Tables.GetItemData(itemCode); }
    ItemData::kTYPE GetItemType(int itemCode) const { return m_Tables.GetItemType(itemCode); }
    std::vector<const ItemData*> GetItemDatas(ItemData::kTYPE type) const {
        return m_Tables.GetItemDatas(type);
    }
    const std::vector<CharacterData>& GetCharacterDatas() const { return m_Tables.m_ListOfCharacterData; }
    const CharacterData* GetCharacterData(int index) const { return m_Tables.GetCharacterData(index); }
    int GetMaxFavor(int characterIndex) const { return m_Tables.GetMaxFavor(characterIndex); }
    std::string GetIllustFileName(int directionIndex) const {
        return m_Tables.GetIllustFileName(directionIndex);
    }
    const std::vector<MissionData>& GetMissionDatas() const { return m_Tables.m_ListOfMissionData; }
    const MissionData* GetMissionData(int index) const { return m_Tables.GetMissionData(index); }
    // Drawn from the engine's random source.
    int PickMission(int excludeIndex) const;
    bool IsRandomItem(int index) const { return m_Tables.IsRandomItem(index); }
    const std::vector<ItemProbData>* GetRandomItemRewards(int index) const {
        return m_Tables.GetRandomItemRewards(index);
    }
    const ShopData* GetShopData(int index) const { return m_Tables.GetShopData(index); }
    const std::vector<ShopData>& GetShopDatas() const { return m_Tables.m_ListOfShopData; }
    std::vector<const ShopData*> GetShopDatas(ShopData::kTYPE type) const {
        return m_Tables.GetShopDatas(type);
    }
    std::vector<const ShopData*> GetShopDatas(ShopData::kTAB tab) const { return m_Tables.GetShopDatas(tab); }
    const CurrencyShopData* TryGetShopSaleData(int index) const { return m_Tables.TryGetShopSaleData(index); }
    const std::vector<CurrencySaleData>& GetCurrencySaleData() const {
        return m_Tables.m_ListOfCurrencySaleData;
    }
    std::vector<const CurrencySaleData*> GetCurrencySaleData(CurrencyActionData::kTYPE type) const {
        return m_Tables.GetCurrencySaleData(type);
    }
    std::vector<const CurrencySaleData*> GetCurrencySaleData(CurrencyActionData::kTYPE type,
                                                             kOFFERWALL_TYPE name) const {
        return m_Tables.GetCurrencySaleData(type, name);
    }
    // By the server time now (DataManager's clock).
    bool IsValidOfferwallEvent(kOFFERWALL_TYPE type) const;
    bool IsValidOfferwallEvent(const CurrencySaleData& data) const;
    bool IsAnyOfferwallEvent() const;
    // The event window by the clocks now (SHOP: local wall clock, OFFERWALL: UTC).
    bool IsValidEvent(const CurrencySaleData& data) const;
    const std::vector<TutorialData>& GetTutorialDatas() const { return m_Tables.m_ListOfTutorialData; }
    const std::vector<AttendanceData>& GetAttendanceDatas() const { return m_Tables.m_ListOfAttendanceData; }
    const std::vector<SelectItemData>& GetSelectItemDatas() const { return m_Tables.m_ListOfSelectItemData; }

private:
    TableSet::SheetSource Source() const;

    TableSet m_Tables;               // the tables; SHOP's ACTIVE flags rewritten by the sale rules
    TableSet::SheetSource m_Source;  // the installed sheet source, if any
    int m_FocusListener = -1;        // the engine focus listener, once subscribed
};

}  // namespace Quillmoth
