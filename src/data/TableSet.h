// TableSet.h: one complete set of the game's static tables, read from the sheets' texts, with the
// lookups of every table.
//
// A TableSet is a plain value: the game's TableManager holds one, the server holds one per
// uploaded revision (many players read it at once; nothing here changes after loading), and
// quillmoth-check reads one from the content folders. Sheets (each a JSON array of objects whose
// keys are the record's field names):
//
//   Scripts/ITEM, SHOP, CHARACTER, MISSION, VALUE, RANDOMITEM, TUTORIAL, CURRENCYSALE   static tables
//   Scripts/ATTENDANCE, Scripts/SELECTITEM                                             engagement
//   Scripts/DIRECTION_SEQ, Scripts/SELECT                                              the story's
//   server/EPISODE_SELECT, server/SERVER_REWARD                                        server-only
//
// Reading: absent keys keep defaults, unknown keys are ignored, enumerations are integers. A sheet
// that is missing, not JSON or not an array gives an empty list; an element that is not an object
// is skipped; a field of the wrong type keeps its default. Each problem is kept as a TableIssue
// naming the sheet, the element and the field, and logged once per sheet; the rest of the table
// stays usable. Lookups return the first match in sheet order (kept in hash indexes built after
// each read) and never log.
// Thread rule: loading on one thread; a loaded set may be read from any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/AttendanceData.h"
#include "data/CharacterData.h"
#include "data/CurrencySaleData.h"
#include "data/DirectionData.h"
#include "data/EpisodeSelectData.h"
#include "data/ItemData.h"
#include "data/MissionData.h"
#include "data/RandomItemData.h"
#include "data/SelectItemData.h"
#include "data/ServerRewardData.h"
#include "data/ShopData.h"
#include "data/TutorialData.h"
#include "data/VNStoryData.h"
#include "data/ValueData.h"
#include "platform/random.h"

namespace Quillmoth {

// One problem found while reading a sheet.
struct TableIssue {
    std::string sheet;    // sheet path ("Scripts/ITEM")
    int element = -1;     // element position in the sheet; -1 for the whole sheet
    std::string field;    // dotted field path inside the element ("REWARD[0].QTY"); "" for none
    std::string problem;  // what was wrong
    // "Scripts/ITEM: element 3, field ITEM_CODE: is text, expected a number"
    std::string Text() const;
};

class TableSet {
public:
    QM_NESTED_ENUM(kSHEET, RANDOMITEM = 0, CHARACTER = 1, MISSION = 2, VALUE = 3, ITEM = 4, SHOP = 5,
                   TUTORIAL = 6, CURRENCYSALE = 7, ATTENDANCE = 8, SELECTITEM = 9, DIRECTION_SEQ = 10,
                   SELECT = 11, EPISODE_SELECT = 12, SERVER_REWARD = 13)
    static constexpr int kSHEET_COUNT = 14;

    // The text of a sheet by its path, or none when it is missing.
    using SheetSource = std::function<std::optional<std::string>(const std::string& path)>;

    // "Scripts/ITEM"; the server-only tables are "server/EPISODE_SELECT", "server/SERVER_REWARD".
    static std::string SheetPath(kSHEET sheet);
    // The sheets of the static tables in the game's loading order (RANDOMITEM, CHARACTER, MISSION,
    // VALUE, ITEM, SHOP, TUTORIAL, CURRENCYSALE), then ATTENDANCE and SELECTITEM.
    static const std::vector<kSHEET>& GameSheets();
    // Every sheet (what the server's upload and the content check read).
    static const std::vector<kSHEET>& AllSheets();
    // The sheet named by its upload name ("ITEM") or path ("Scripts/ITEM").
    static std::optional<kSHEET> SheetByName(std::string_view name);

    // Reads one sheet from its text, replacing that table. Returns false (with an issue, the table
    // empty) when the text is not JSON or not an array.
    bool ReadSheet(kSHEET sheet, std::string_view text);
    // Marks a sheet as missing (an issue; the table empty).
    void MarkMissing(kSHEET sheet);
    // Reads each sheet from the source, a missing one marked; logs each sheet's issues when `log`.
    void Load(const SheetSource& source, const std::vector<kSHEET>& sheets, bool log = true);
    // Whether the sheet was read (present and a list), even with element problems.
    bool IsLoaded(kSHEET sheet) const { return m_Loaded[static_cast<int>(sheet)]; }
    const std::vector<TableIssue>& Issues() const { return m_Issues; }
    // The rows read from a sheet.
    size_t RowCount(kSHEET sheet) const;
    void LogIssues(kSHEET sheet, size_t limit = 20) const;

    // ---- tables, in sheet order
    std::vector<RandomItemData> m_ListOfRandomItemData;
    std::vector<CharacterData> m_ListOfCharacterData;
    std::vector<MissionData> m_ListOfMissionData;
    std::vector<ValueData> m_ListOfValueData;
    std::vector<ItemData> m_ListOfItemData;
    std::vector<ShopData> m_ListOfShopData;
    std::vector<TutorialData> m_ListOfTutorialData;
    std::vector<CurrencySaleData> m_ListOfCurrencySaleData;
    std::vector<AttendanceData> m_ListOfAttendanceData;
    std::vector<SelectItemData> m_ListOfSelectItemData;
    std::vector<DirectionData> m_ListOfDirectionData;
    std::vector<VNSelectData> m_ListOfSelectData;
    std::vector<EpisodeSelectData> m_ListOfEpisodeSelectData;
    std::vector<ServerRewardData> m_ListOfServerRewardData;

    // ---- lookups (first match in sheet order; null, 0 or empty when none)
    // VALUE of the key; 0 when absent.
    int GetValue(int index) const;
    bool HasValue(int index) const { return m_ValueIndex.count(index) != 0; }
    const ItemData* GetItemData(int itemCode) const;
    ItemData::kTYPE GetItemType(int itemCode) const;
    std::vector<const ItemData*> GetItemDatas(ItemData::kTYPE type) const;
    const CharacterData* GetCharacterData(int characterIndex) const;
    int GetMaxFavor(int characterIndex) const;
    // IMAGE_NAME of the first replay row, over all characters in order, for the direction.
    std::string GetIllustFileName(int directionIndex) const;
    const MissionData* GetMissionData(int index) const;
    // A uniformly drawn mission index other than `excludeIndex`; 0 when there is none.
    int PickMission(int excludeIndex, Random& random) const;
    bool IsRandomItem(int index) const { return GetRandomItem(index) != nullptr; }
    const RandomItemData* GetRandomItem(int index) const;
    const std::vector<ItemProbData>* GetRandomItemRewards(int index) const;
    const ShopData* GetShopData(int index) const;
    std::vector<const ShopData*> GetShopDatas(ShopData::kTYPE type) const;
    // The entries of a tab: TYPE Goods for the Item tab, Package for any other; sorted by SORT_ORDER
    // (stable). ACTIVE is not filtered.
    std::vector<const ShopData*> GetShopDatas(ShopData::kTAB tab) const;
    // The pair of a SHOP event whose SALE_INDEX is `index` (the windows play no part), or null.
    const CurrencyShopData* TryGetShopSaleData(int index) const;
    std::vector<const CurrencySaleData*> GetCurrencySaleData(CurrencyActionData::kTYPE type) const;
    std::vector<const CurrencySaleData*> GetCurrencySaleData(CurrencyActionData::kTYPE type,
                                                             kOFFERWALL_TYPE typeName) const;
    // An OFFERWALL event for the offerwall inside its window at `nowUtc`.
    bool IsValidOfferwallEvent(kOFFERWALL_TYPE type, int64_t nowUtc) const;
    bool IsAnyOfferwallEvent(int64_t nowUtc) const;
    const AttendanceData* GetAttendanceData(int index) const;
    const SelectItemData* GetSelectItemData(int index) const;
    const DirectionData* GetDirectionData(int index) const;
    const EpisodeSelectData* GetEpisodeSelect(int directionIndex) const;
    // The reward rows of a purpose and index, in sheet order.
    std::vector<const ServerRewardData*> GetServerRewards(ServerRewardData::kTYPE type, int index = 0) const;

private:
    void AddIssues(kSHEET sheet, const RecordIssues& issues);
    void BuildIndex(kSHEET sheet);

    bool m_Loaded[kSHEET_COUNT] = {};  // per sheet: read as a list
    std::vector<TableIssue> m_Issues;  // every problem, in reading order

    // First position of each key in its table.
    std::unordered_map<int, size_t> m_ValueIndex, m_ItemIndex, m_ShopIndex, m_MissionIndex, m_CharacterIndex,
        m_DirectionIndex;
};

}  // namespace Quillmoth
