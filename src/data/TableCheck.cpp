/*
 * Checks loaded game tables for broken references, duplicate keys and values out of range, and
 * collects what it finds as a list. TableCheck::Check builds a Checker and runs it once; Run walks
 * the sheets block by block, and small helpers do the lookups and pass failures to Report. Nothing
 * stops at the first problem, and the tables are only read. The optional inputs widen or narrow
 * the work: an empty sheet list selects all sheets, while absent texts or episode groups switch
 * off the checks that need them.
 */
#include "data/TableCheck.h"

#include <algorithm>

#include "data/DataConstants.h"

namespace Quillmoth {

namespace {

using kSHEET = TableSet::kSHEET;

// Takes 64 bits so that codes, sums and loop indexes can all be printed through one helper.
std::string Num(int64_t v) {
    return std::to_string(v);
}

// Keeps references to the tables and the input, so both must outlive the checker. Findings gather
// in out, in the order the checks run.
class Checker {
public:
    Checker(const TableSet& t, const TableCheckInput& in) : tables(t), input(in) {}

    // Filters the sheet being checked, not the sheets it refers to: a run limited to SHOP still
    // looks up items in the ITEM table.
    bool Wanted(kSHEET sheet) const {
        return input.sheets.empty() ||
               std::find(input.sheets.begin(), input.sheets.end(), sheet) != input.sheets.end();
    }

    // An element of -1 marks a finding about the sheet as a whole, and key 0 means there is no key
    // to show; TableFinding::Text relies on both. The kind stays Reference unless the caller
    // passes another, as the text check does.
    void Report(kSHEET sheet, int element, int key, std::string field, std::string message,
                TableFinding::kKIND kind = TableFinding::kKIND::Reference) {
        out.push_back(TableFinding{TableSet::SheetPath(sheet), element, key, std::move(field),
                                   std::move(message), kind});
    }

    // ---- references
    void Item(kSHEET s, int e, int key, const std::string& field, int code) {
        if (!tables.GetItemData(code))
            Report(s, e, key, field, "item " + Num(code) + " is not in Scripts/ITEM");
    }
    // A missing item and an item of the wrong type are separate cases, so one bad code gives one
    // finding and the type is read only from an item that exists.
    void ItemOfType(kSHEET s, int e, int key, const std::string& field, int code, ItemData::kTYPE type) {
        const ItemData* item = tables.GetItemData(code);
        if (!item) {
            Report(s, e, key, field, "item " + Num(code) + " is not in Scripts/ITEM");
        } else if (item->ITEM_TYPE != type) {
            Report(s, e, key, field,
                   "item " + Num(code) + " is of type " + std::string(EnumName(item->ITEM_TYPE)) +
                       ", expected " + std::string(EnumName(type)));
        }
    }
    // The position goes into the field path, so a bad second reward is reported as
    // REWARD[1].ITEM_CODE.
    void Items(kSHEET s, int e, int key, const std::string& field, const std::vector<ItemQtyData>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            Item(s, e, key, field + "[" + Num(i) + "].ITEM_CODE", list[i].ITEM_CODE);
    }
    void Character(kSHEET s, int e, int key, const std::string& field, int index) {
        if (!tables.GetCharacterData(index))
            Report(s, e, key, field, "character " + Num(index) + " is not in Scripts/CHARACTER");
    }
    void Direction(kSHEET s, int e, int key, const std::string& field, int index) {
        if (!tables.GetDirectionData(index))
            Report(s, e, key, field, "direction " + Num(index) + " is not in Scripts/DIRECTION_SEQ");
    }
    void Shop(kSHEET s, int e, int key, const std::string& field, int index) {
        if (!tables.GetShopData(index))
            Report(s, e, key, field, "shop entry " + Num(index) + " is not in Scripts/SHOP");
    }
    // Without a text set nothing is reported. With one, code 0 is looked up like any other, so
    // callers must skip the call themselves where 0 is allowed to mean no text.
    void Text(kSHEET s, int e, int key, const std::string& field, int code) {
        if (!input.texts || input.texts->count(code)) return;
        Report(s, e, key, field,
               "text " + Num(code) + " is not in the content text table in all four languages",
               TableFinding::kKIND::Text);
    }
    // Reports each repeat and not the first holder: keys 5, 7, 5 give one finding, at element 2,
    // and a further 5 would give another. The caller supplies the function that reads the key from
    // a row.
    template <class T, class K>
    void Unique(kSHEET s, const std::vector<T>& rows, K key, const char* field) {
        std::set<int> seen;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int k = key(rows[i]);
            if (!seen.insert(k).second)
                Report(s, static_cast<int>(i), k, field,
                       std::string(field) + " " + Num(k) + " is given twice");
        }
    }

    void Run();

    const TableSet& tables;
    const TableCheckInput& input;
    std::vector<TableFinding> out;
};

// Runs the presence check first, then one block per sheet. A missing sheet does not end the run,
// so checks that would only repeat that finding test IsLoaded themselves.
void Checker::Run() {
    for (kSHEET sheet : TableSet::AllSheets()) {
        if (Wanted(sheet) && !tables.IsLoaded(sheet)) Report(sheet, -1, 0, "", "is missing or not a list");
    }

    if (Wanted(kSHEET::ITEM)) {
        const kSHEET s = kSHEET::ITEM;
        Unique(
            s, tables.m_ListOfItemData, [](const ItemData& r) { return r.ITEM_CODE; }, "ITEM_CODE");
        // Codes used from program constants must have a row of their own. No row can be pointed at
        // when one is absent, so the finding uses element -1 and gives the code as its key.
        for (int code : {DataConstants::kITEM_CASH, DataConstants::kITEM_HINT, DataConstants::kITEM_AD_REMOVE,
                         DataConstants::kITEM_TICKET}) {
            if (!tables.GetItemData(code))
                Report(s, -1, code, "", "the fixed item " + Num(code) + " is missing");
        }
        // The key would be 0 here, which Text() leaves out, so the message itself has to name the
        // item.
        if (tables.GetItemType(DataConstants::kITEM_DEFAULT_COSTUME) != ItemData::kTYPE::Clothes)
            Report(s, -1, 0, "", "the default costume (item 0, type Clothes) is missing");
        for (size_t i = 0; i < tables.m_ListOfItemData.size(); ++i) {
            const ItemData& r = tables.m_ListOfItemData[i];
            const int e = static_cast<int>(i);
            Text(s, e, r.ITEM_CODE, "ITEM_DESC", r.ITEM_DESC);
            // CHAR_CODE is checked for gifts alone, and a gift with code 1 is exempt; any other
            // code must name a character row.
            if (r.ITEM_TYPE == ItemData::kTYPE::Gift && r.CHAR_CODE != 1)
                Character(s, e, r.ITEM_CODE, "CHAR_CODE", r.CHAR_CODE);
            // An item marked as a box needs a row in the matching box sheet. The RANDOMITEM and
            // SELECTITEM blocks test the opposite direction, so a change to a box has to keep both
            // sheets in step.
            if (r.ITEM_TYPE == ItemData::kTYPE::Select && !tables.GetSelectItemData(r.ITEM_CODE))
                Report(s, e, r.ITEM_CODE, "ITEM_TYPE",
                       "select box " + Num(r.ITEM_CODE) + " has no row in Scripts/SELECTITEM");
            if (r.ITEM_TYPE == ItemData::kTYPE::Random && !tables.IsRandomItem(r.ITEM_CODE))
                Report(s, e, r.ITEM_CODE, "ITEM_TYPE",
                       "random box " + Num(r.ITEM_CODE) + " has no row in Scripts/RANDOMITEM");
        }
    }

    if (Wanted(kSHEET::SHOP)) {
        const kSHEET s = kSHEET::SHOP;
        Unique(
            s, tables.m_ListOfShopData, [](const ShopData& r) { return r.INDEX; }, "INDEX");
        for (int index : {DataConstants::kSHOP_INDEX_AD_REMOVE, DataConstants::kSHOP_INDEX_TWITTER,
                          DataConstants::kSHOP_INDEX_FACEBOOK, DataConstants::kSHOP_LOBBY_PACKAGE_INDEX_322,
                          DataConstants::kSHOP_LOBBY_PACKAGE_INDEX_323}) {
            if (!tables.GetShopData(index))
                Report(s, -1, index, "", "the fixed shop entry " + Num(index) + " is missing");
        }
        for (size_t i = 0; i < tables.m_ListOfShopData.size(); ++i) {
            const ShopData& r = tables.m_ListOfShopData[i];
            const int e = static_cast<int>(i);
            // INDEX is passed twice: once as the key that names the row, once as the text code to
            // look up for the title.
            Text(s, e, r.INDEX, "INDEX", r.INDEX);
            Text(s, e, r.INDEX, "ITEM_DESC", r.ITEM_DESC);
            // Code 0 stands for no in-game price, so looking it up would test an item the entry
            // does not ask for.
            if (r.PAYMENT.ITEM_CODE != 0) Item(s, e, r.INDEX, "PAYMENT.ITEM_CODE", r.PAYMENT.ITEM_CODE);
            Items(s, e, r.INDEX, "REWARD", r.REWARD);
            if (r.REWARD.empty()) Report(s, e, r.INDEX, "REWARD", "grants nothing");
            if (r.IF_INDEX != 0) Shop(s, e, r.INDEX, "IF_INDEX", r.IF_INDEX);
            // The window is compared when both ends are set. A start of 500 with an end of 0
            // passes, and so does a window whose ends are equal.
            if (r.STDT != 0 && r.EDDT != 0 && r.STDT > r.EDDT)
                Report(s, e, r.INDEX, "EDDT", "ends before it starts");
        }
    }

    if (Wanted(kSHEET::CHARACTER)) {
        const kSHEET s = kSHEET::CHARACTER;
        Unique(
            s, tables.m_ListOfCharacterData, [](const CharacterData& r) { return r.INDEX; }, "INDEX");
        // Characters 1 to 6 must all exist; rows with other indexes are accepted and checked like
        // the rest.
        for (int c = 1; c <= 6; ++c) {
            if (!tables.GetCharacterData(c)) Report(s, -1, c, "", "character " + Num(c) + " is missing");
        }
        for (size_t i = 0; i < tables.m_ListOfCharacterData.size(); ++i) {
            const CharacterData& r = tables.m_ListOfCharacterData[i];
            const int e = static_cast<int>(i);
            // An UNLOCK of 0 names no direction and is skipped, whereas every REPLAY entry must
            // name one.
            if (r.UNLOCK != 0) Direction(s, e, r.INDEX, "UNLOCK", r.UNLOCK);
            for (size_t k = 0; k < r.REPLAY.size(); ++k)
                Direction(s, e, r.INDEX, "REPLAY[" + Num(k) + "].DIRECTION_INDEX",
                          r.REPLAY[k].DIRECTION_INDEX);
            for (size_t k = 0; k < r.MAP_SCRIPT.size(); ++k) {
                // The test for 0 keeps an unset line from being reported, since Text() would look
                // up code 0 as well.
                if (r.MAP_SCRIPT[k].BASIC)
                    Text(s, e, r.INDEX, "MAP_SCRIPT[" + Num(k) + "].BASIC", r.MAP_SCRIPT[k].BASIC);
                if (r.MAP_SCRIPT[k].GIFT)
                    Text(s, e, r.INDEX, "MAP_SCRIPT[" + Num(k) + "].GIFT", r.MAP_SCRIPT[k].GIFT);
            }
        }
    }

    if (Wanted(kSHEET::MISSION)) {
        const kSHEET s = kSHEET::MISSION;
        Unique(
            s, tables.m_ListOfMissionData, [](const MissionData& r) { return r.INDEX; }, "INDEX");
        // The IsLoaded test keeps an absent sheet, already reported at the top, from also being
        // reported as too short.
        if (tables.IsLoaded(s) && tables.m_ListOfMissionData.size() < 2)
            Report(s, -1, 0, "", "holds fewer than two missions (a mission change needs another one)");
        for (size_t i = 0; i < tables.m_ListOfMissionData.size(); ++i) {
            const MissionData& r = tables.m_ListOfMissionData[i];
            const int e = static_cast<int>(i);
            if (r.INDEX == 0) Report(s, e, 0, "INDEX", "0 means no mission; a mission needs another index");
            Text(s, e, r.INDEX, "MISSION_STRING", r.MISSION_STRING);
            // Negative weights are reported and then counted as 0, so they cannot cancel good
            // ones: -5 and 3 sum to 3, not -2. A mission whose single reward has weight -5 gets
            // both findings. The sum is 64 bits wide so that large weights do not overflow it.
            int64_t weights = 0;
            for (size_t k = 0; k < r.REWARD.size(); ++k) {
                Item(s, e, r.INDEX, "REWARD[" + Num(k) + "].ITEM_CODE", r.REWARD[k].ITEM_CODE);
                if (r.REWARD[k].PROB < 0) Report(s, e, r.INDEX, "REWARD[" + Num(k) + "].PROB", "is negative");
                weights += std::max(r.REWARD[k].PROB, 0);
            }
            if (weights <= 0) Report(s, e, r.INDEX, "REWARD", "has no reward with a weight above 0");
        }
    }

    if (Wanted(kSHEET::VALUE)) {
        const kSHEET s = kSHEET::VALUE;
        Unique(
            s, tables.m_ListOfValueData, [](const ValueData& r) { return r.INDEX; }, "INDEX");
        for (int key : DataConstants::kALL_VALUE_KEYS) {
            if (!tables.HasValue(key))
                Report(s, -1, key, "", "the value " + Num(key) + " the game reads is missing");
        }
        // These values are themselves direction indexes. They are followed only when the value
        // exists and DIRECTION_SEQ is loaded, so a gap in either is not mistaken for a bad
        // direction. The finding carries the value's key, not the direction.
        for (int key :
             {DataConstants::kVALUE_REVIEW_EPISODE_INDEX, DataConstants::kVALUE_START_AD_IS_EPISODE_INDEX,
              DataConstants::kVALUE_SHOP_322_PACKAGE_SCENE_NUMBER,
              DataConstants::kVALUE_SHOP_323_PACKAGE_SCENE_NUMBER}) {
            if (tables.HasValue(key) && tables.IsLoaded(kSHEET::DIRECTION_SEQ))
                Direction(s, -1, key, "VALUE", tables.GetValue(key));
        }
    }

    if (Wanted(kSHEET::RANDOMITEM)) {
        const kSHEET s = kSHEET::RANDOMITEM;
        for (size_t i = 0; i < tables.m_ListOfRandomItemData.size(); ++i) {
            const RandomItemData& r = tables.m_ListOfRandomItemData[i];
            const int e = static_cast<int>(i);
            // The row's INDEX is itself an item code, so it must exist in ITEM and have the type
            // Random; a plain existence test would let an ordinary item through.
            ItemOfType(s, e, r.INDEX, "INDEX", r.INDEX, ItemData::kTYPE::Random);
            Text(s, e, r.INDEX, "DESC_STRING", r.DESC_STRING);
            for (size_t k = 0; k < r.REWARD_LIST.size(); ++k)
                Item(s, e, r.INDEX, "REWARD_LIST[" + Num(k) + "].ITEM_CODE", r.REWARD_LIST[k].ITEM_CODE);
        }
    }

    if (Wanted(kSHEET::SELECTITEM)) {
        const kSHEET s = kSHEET::SELECTITEM;
        for (size_t i = 0; i < tables.m_ListOfSelectItemData.size(); ++i) {
            const SelectItemData& r = tables.m_ListOfSelectItemData[i];
            const int e = static_cast<int>(i);
            ItemOfType(s, e, r.INDEX, "INDEX", r.INDEX, ItemData::kTYPE::Select);
            Text(s, e, r.INDEX, "DESC_STRING", r.DESC_STRING);
            // The number of picks must lie between 1 and the number of entries offered. Asking for
            // 3 out of 2 is reported, and with an empty list every quantity fails.
            if (r.SELECT_QTY <= 0 || r.SELECT_QTY > static_cast<int>(r.REWARD_LIST.size()))
                Report(s, e, r.INDEX, "SELECT_QTY",
                       "asks for " + Num(r.SELECT_QTY) + " picks out of " +
                           Num(static_cast<int64_t>(r.REWARD_LIST.size())));
            // TYPE is not part of the pair. A favor entry with code 3 and quantity 10 therefore
            // clashes with an item entry of code 3 and quantity 10, because a pick carrying just
            // those two numbers could mean either.
            std::set<std::pair<int, int>> pairs;
            for (size_t k = 0; k < r.REWARD_LIST.size(); ++k) {
                const SelectRewardData& entry = r.REWARD_LIST[k];
                const std::string field = "REWARD_LIST[" + Num(k) + "]";
                if (entry.TYPE == SelectRewardData::kTYPE::Favor) {
                    Character(s, e, r.INDEX, field + ".ITEM_CODE", entry.ITEM_CODE);
                } else if (entry.TYPE == SelectRewardData::kTYPE::Item) {
                    Item(s, e, r.INDEX, field + ".ITEM_CODE", entry.ITEM_CODE);
                } else {
                    Report(s, e, r.INDEX, field + ".TYPE", "is neither Favor (1) nor Item (2)");
                }
                if (!pairs.insert({entry.ITEM_CODE, entry.QTY}).second)
                    Report(s, e, r.INDEX, field,
                           "repeats an entry (the server matches picks by code and quantity)");
            }
        }
    }

    if (Wanted(kSHEET::ATTENDANCE)) {
        const kSHEET s = kSHEET::ATTENDANCE;
        Unique(
            s, tables.m_ListOfAttendanceData, [](const AttendanceData& r) { return r.INDEX; }, "INDEX");
        if (tables.IsLoaded(s) && !tables.GetAttendanceData(1))
            Report(s, -1, 1, "", "row 1 (the first greeting) is missing");
        // Separate from the lookup of row 1 above: a sheet holding row 1 alone passes that test
        // and fails this one.
        if (tables.IsLoaded(s) && tables.m_ListOfAttendanceData.size() < 2)
            Report(s, -1, 0, "", "has no row besides row 1 for the later greetings");
        for (size_t i = 0; i < tables.m_ListOfAttendanceData.size(); ++i) {
            const AttendanceData& r = tables.m_ListOfAttendanceData[i];
            const int e = static_cast<int>(i);
            Character(s, e, r.INDEX, "CHARACTER_CODE", r.CHARACTER_CODE);
            Text(s, e, r.INDEX, "STRING_INDEX", r.STRING_INDEX);
            Items(s, e, r.INDEX, "REWARD", r.REWARD);
            if (r.REWARD.empty())
                Report(s, e, r.INDEX, "REWARD", "grants nothing (the screen shows the first reward)");
        }
    }

    if (Wanted(kSHEET::TUTORIAL)) {
        // Tutorial findings use key 0, so the printed text identifies the row by its element
        // number alone.
        for (size_t i = 0; i < tables.m_ListOfTutorialData.size(); ++i)
            Text(kSHEET::TUTORIAL, static_cast<int>(i), 0, "STRING_INDEX",
                 tables.m_ListOfTutorialData[i].STRING_INDEX);
    }

    if (Wanted(kSHEET::CURRENCYSALE)) {
        const kSHEET s = kSHEET::CURRENCYSALE;
        for (size_t i = 0; i < tables.m_ListOfCurrencySaleData.size(); ++i) {
            const CurrencySaleData& r = tables.m_ListOfCurrencySaleData[i];
            const int e = static_cast<int>(i);
            Text(s, e, 0, "POPUP_SCRIPT.TITLE", r.POPUP_SCRIPT.TITLE);
            Text(s, e, 0, "POPUP_SCRIPT.SUB", r.POPUP_SCRIPT.SUB);
            Text(s, e, 0, "BUTTON_TEXT", r.BUTTON_TEXT);
            // Unlike the shop window, 0 gets no exemption here: a start of 500 with an end of 0 is
            // reported.
            if (r.UNIXTIME.STDT > r.UNIXTIME.EDDT) Report(s, e, 0, "UNIXTIME", "ends before it starts");
            // VALUE is read as an offerwall name for this action only; for SHOP it is not
            // examined.
            if (r.ACTION.TYPE == CurrencyActionData::kTYPE::OFFERWALL) {
                if (!EnumInfoOf<kOFFERWALL_TYPE>().ValueOf(r.ACTION.VALUE))
                    Report(s, e, 0, "ACTION.VALUE",
                           "\"" + r.ACTION.VALUE + "\" is not an offerwall (TAPJOY, CARROT)");
            } else if (r.ACTION.TYPE != CurrencyActionData::kTYPE::SHOP) {
                Report(s, e, 0, "ACTION.TYPE", "is neither OFFERWALL (1) nor SHOP (2)");
            }
            // The pairs are checked whatever the action type is, and both sides must name shop
            // entries.
            for (size_t k = 0; k < r.SHOP.size(); ++k) {
                Shop(s, e, 0, "SHOP[" + Num(k) + "].INDEX", r.SHOP[k].INDEX);
                Shop(s, e, 0, "SHOP[" + Num(k) + "].SALE_INDEX", r.SHOP[k].SALE_INDEX);
            }
        }
    }

    if (Wanted(kSHEET::DIRECTION_SEQ)) {
        const kSHEET s = kSHEET::DIRECTION_SEQ;
        for (size_t i = 0; i < tables.m_ListOfDirectionData.size(); ++i) {
            const DirectionData& r = tables.m_ListOfDirectionData[i];
            const int e = static_cast<int>(i);
            if (r.PAY.NEED_INDEX != 0) Item(s, e, r.INDEX, "PAY.NEED_INDEX", r.PAY.NEED_INDEX);
            for (size_t k = 0; k < r.IF.size(); ++k) {
                const IfData& c = r.IF[k];
                const std::string field = "IF[" + Num(k) + "].NEED_INDEX";
                // NEED_TYPE decides which table NEED_INDEX points into, so a new condition kind
                // needs its own case here or its rows are reported by the default branch. Clothes
                // is the stricter case, as the item must also have that type.
                switch (c.NEED_TYPE) {
                    case IfData::kTYPE::Favor:
                        Character(s, e, r.INDEX, field, c.NEED_INDEX);
                        break;
                    case IfData::kTYPE::Character:
                        Character(s, e, r.INDEX, field, c.NEED_INDEX);
                        break;
                    case IfData::kTYPE::Clothes:
                        ItemOfType(s, e, r.INDEX, field, c.NEED_INDEX, ItemData::kTYPE::Clothes);
                        break;
                    case IfData::kTYPE::Story:
                        Direction(s, e, r.INDEX, field, c.NEED_INDEX);
                        break;
                    default:
                        Report(s, e, r.INDEX, "IF[" + Num(k) + "].NEED_TYPE",
                               "is no condition kind; it never holds");
                }
            }
        }
    }

    // Gathered outside the SELECT block because the EPISODE_SELECT block needs it too. If it were
    // filled only when SELECT is wanted, a run limited to EPISODE_SELECT would report every group
    // code as having no option.
    std::set<int> groups;
    for (const VNSelectData& o : tables.m_ListOfSelectData)
        groups.insert(o.GROUP_CODE);
    if (Wanted(kSHEET::SELECT)) {
        const kSHEET s = kSHEET::SELECT;
        for (size_t i = 0; i < tables.m_ListOfSelectData.size(); ++i) {
            const VNSelectData& r = tables.m_ListOfSelectData[i];
            const int e = static_cast<int>(i);
            if (r.PAY.NEED_INDEX != 0) Item(s, e, r.SELECT_INDEX, "PAY.NEED_INDEX", r.PAY.NEED_INDEX);
            for (size_t k = 0; k < r.REWARD.size(); ++k) {
                const std::string field = "REWARD[" + Num(k) + "].ITEM_CODE";
                // Type 1 rewards carry a character index in ITEM_CODE; all other types are looked
                // up as items.
                if (r.REWARD[k].TYPE == 1) {
                    Character(s, e, r.SELECT_INDEX, field, r.REWARD[k].ITEM_CODE);
                } else {
                    Item(s, e, r.SELECT_INDEX, field, r.REWARD[k].ITEM_CODE);
                }
            }
        }
    }

    if (Wanted(kSHEET::EPISODE_SELECT)) {
        const kSHEET s = kSHEET::EPISODE_SELECT;
        Unique(
            s, tables.m_ListOfEpisodeSelectData, [](const EpisodeSelectData& r) { return r.DIRECTION_INDEX; },
            "DIRECTION_INDEX");
        for (size_t i = 0; i < tables.m_ListOfEpisodeSelectData.size(); ++i) {
            const EpisodeSelectData& r = tables.m_ListOfEpisodeSelectData[i];
            const int e = static_cast<int>(i);
            const DirectionData* d = tables.GetDirectionData(r.DIRECTION_INDEX);
            // Direction() repeats the failed lookup to produce the usual message. The row is then
            // left, because the steps below need the direction's file name.
            if (!d) {
                Direction(s, e, r.DIRECTION_INDEX, "DIRECTION_INDEX", r.DIRECTION_INDEX);
                continue;
            }
            for (size_t k = 0; k < r.GROUP_CODES.size(); ++k) {
                if (!groups.count(r.GROUP_CODES[k]))
                    Report(s, e, r.DIRECTION_INDEX, "GROUP_CODES[" + Num(k) + "]",
                           "choice group " + Num(r.GROUP_CODES[k]) + " has no option in Scripts/SELECT");
            }
            if (!input.episodeGroups) continue;
            auto it = input.episodeGroups->find(d->DIRECTION_FILE);
            if (it == input.episodeGroups->end())
                continue;  // an episode that is missing is reported elsewhere
            // The row's groups must equal what the episode asks, so the finding covers the whole
            // list and not a single code.
            if (it->second != r.GROUP_CODES)
                Report(
                    s, e, r.DIRECTION_INDEX, "GROUP_CODES",
                    "does not match the choices the episode " + d->DIRECTION_FILE + " asks; derive it again");
        }
        // The reverse of the loop above: it starts from the directions and finds those whose
        // episode asks choices but which have no row. Episodes that ask nothing need none. With
        // the sheet absent, every such direction would be reported, hence the IsLoaded test.
        if (input.episodeGroups && tables.IsLoaded(s)) {
            for (size_t i = 0; i < tables.m_ListOfDirectionData.size(); ++i) {
                const DirectionData& d = tables.m_ListOfDirectionData[i];
                auto it = input.episodeGroups->find(d.DIRECTION_FILE);
                if (it == input.episodeGroups->end() || it->second.empty()) continue;
                if (!tables.GetEpisodeSelect(d.INDEX))
                    Report(s, -1, d.INDEX, "", "direction " + Num(d.INDEX) + " asks choices but has no row");
            }
        }
    }

    if (Wanted(kSHEET::SERVER_REWARD)) {
        const kSHEET s = kSHEET::SERVER_REWARD;
        // Collects the purposes that occur, so the loop over the enum below can tell which are
        // absent.
        std::set<int> kinds;
        for (size_t i = 0; i < tables.m_ListOfServerRewardData.size(); ++i) {
            const ServerRewardData& r = tables.m_ListOfServerRewardData[i];
            const int e = static_cast<int>(i);
            kinds.insert(static_cast<int>(r.TYPE));
            Items(s, e, r.INDEX, "REWARD", r.REWARD);
            if (r.TYPE == ServerRewardData::kTYPE::Clear) Direction(s, e, r.INDEX, "INDEX", r.INDEX);
            // INDEX changes meaning with TYPE: for Clear it is a direction, for ClearType a member
            // of the direction kind enum.
            if (r.TYPE == ServerRewardData::kTYPE::ClearType &&
                !EnumInfoOf<DirectionData::kTYPE>().IsDefined(r.INDEX))
                Report(s, e, r.INDEX, "INDEX", "is no direction kind");
            if (r.TYPE == ServerRewardData::kTYPE::None) Report(s, e, r.INDEX, "TYPE", "has no purpose");
        }
        if (tables.IsLoaded(s)) {
            for (const auto& [name, value] : EnumInfoOf<ServerRewardData::kTYPE>().Members()) {
                const auto type = static_cast<ServerRewardData::kTYPE>(value);
                // Clear and ClearType rows are optional and None is no purpose; every other member
                // needs at least one row. A sheet with just Start and Review rows gives five
                // findings, for the values 4 to 8.
                if (type == ServerRewardData::kTYPE::None || type == ServerRewardData::kTYPE::Clear ||
                    type == ServerRewardData::kTYPE::ClearType || kinds.count(value)) {
                    continue;
                }
                Report(s, -1, value, "", "has no " + name + " row");
            }
        }
    }
}

}  // namespace

// Parts that carry nothing are left out. Element 2 with key 30 and field REWARD prints, after the
// sheet, "element 2 (30), field REWARD: grants nothing"; element -1 with key 30 prints "30, "
// before the message, and with key 0 the message follows the sheet directly.
std::string TableFinding::Text() const {
    std::string s = sheet + ": ";
    if (element >= 0) s += "element " + Num(element) + (key ? " (" + Num(key) + ")" : "") + ", ";
    if (element < 0 && key) s += Num(key) + ", ";
    if (!field.empty()) s += "field " + field + ": ";
    return s + message;
}

std::vector<TableFinding> TableCheck::Check(const TableSet& tables, const TableCheckInput& input) {
    Checker checker(tables, input);
    checker.Run();
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // list would be copied.
    return std::move(checker.out);
}

}  // namespace Quillmoth
