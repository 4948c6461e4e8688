/*
 * Turns sheet text into typed row lists, collects the problems found on the way, and answers
 * lookups on the rows. Load asks the source for each sheet and passes the text to ReadSheet, or
 * calls MarkMissing when there is none; both replace the sheet's rows, issues, loaded flag and
 * index together. Keyed lookups go through an index of row positions for six sheets and scan the
 * list for the others. The pointers they return lead into the lists, so they hold only until that
 * sheet is read again.
 */
#include "data/TableSet.h"

#include <algorithm>
#include <charconv>

#include "platform/log.h"
#include "platform/record_simd.h"

namespace Quillmoth {

namespace {

// Empties the target before parsing and fills it only on success, so a failed read leaves no rows
// at all, neither the old ones nor a partly read set.
template <class T>
bool ReadList(std::string_view text, std::vector<T>& out, RecordIssues& issues, std::string& error) {
    out.clear();
    std::vector<T> read;
    if (!ReadRecordListText(text, read, issues, error)) return false;
    out = std::move(read);
    return true;
}

// Splits a record-issue path "[12].REWARD[0].QTY" into the element and the field.
void SplitPath(const std::string& path, int& element, std::string& field) {
    // These defaults stand for every path that does not begin with a row number: the whole path is
    // then kept as the field.
    element = -1;
    field = path;
    if (path.size() < 3 || path[0] != '[') return;
    const size_t close = path.find(']');
    if (close == std::string::npos) return;
    int n = 0;
    auto [p, ec] = std::from_chars(path.data() + 1, path.data() + close, n);
    // The number must fill the brackets completely. "[1x].QTY" stops at the x, before the closing
    // bracket, and so stays whole as the field.
    if (ec != std::errc() || p != path.data() + close) return;
    element = n;
    // For "[12].REWARD[0].QTY" the bracket closes at 3 and rest moves from 4 to 5, past the dot,
    // leaving "REWARD[0].QTY". For "[12]" rest equals the length, which substr accepts, and the
    // field is empty.
    size_t rest = close + 1;
    if (rest < path.size() && path[rest] == '.') ++rest;
    field = path.substr(rest);
}

// Maps each key to the position of its first row: emplace leaves an existing entry alone, so keys
// 5, 7, 5 give 5 at 0 and 7 at 1. Positions, unlike pointers, stay right when the whole table set
// is copied or moved.
template <class T, class Key>
void IndexFirst(const std::vector<T>& list, std::unordered_map<int, size_t>& index, Key key) {
    index.clear();
    index.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        index.emplace(key(list[i]), i);
}

// The stored position is used without a range check, so the index must be rebuilt whenever its
// list changes. An unknown key gives null.
template <class T>
const T* At(const std::vector<T>& list, const std::unordered_map<int, size_t>& index, int key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &list[it->second];
}

}  // namespace

// Leaves out the parts that do not apply: an issue with element -1 and no field reads
// "Scripts/SHOP: is missing".
std::string TableIssue::Text() const {
    std::string s = sheet + ": ";
    if (element >= 0) s += "element " + std::to_string(element) + ", ";
    if (!field.empty()) s += "field " + field + ": ";
    return s + problem;
}

// The result is both the path handed to the sheet source and the tag stored in TableIssue::sheet,
// by which ReadSheet and LogIssues find a sheet's issues.
std::string TableSet::SheetPath(kSHEET sheet) {
    const std::string name(EnumName(sheet));
    if (sheet == kSHEET::EPISODE_SELECT || sheet == kSHEET::SERVER_REWARD) return "server/" + name;
    return "Scripts/" + name;
}

const std::vector<TableSet::kSHEET>& TableSet::GameSheets() {
    // DIRECTION_SEQ, SELECT, EPISODE_SELECT and SERVER_REWARD are not in this list, so their
    // lookups find nothing unless those sheets are loaded separately.
    static const std::vector<kSHEET> sheets = {
        kSHEET::RANDOMITEM, kSHEET::CHARACTER, kSHEET::MISSION,      kSHEET::VALUE,      kSHEET::ITEM,
        kSHEET::SHOP,       kSHEET::TUTORIAL,  kSHEET::CURRENCYSALE, kSHEET::ATTENDANCE, kSHEET::SELECTITEM};
    return sheets;
}

const std::vector<TableSet::kSHEET>& TableSet::AllSheets() {
    // Built once, on the first call. The casts need the enumerators to run from 0 without gaps.
    static const std::vector<kSHEET> sheets = [] {
        std::vector<kSHEET> all;
        for (int i = 0; i < kSHEET_COUNT; ++i)
            all.push_back(static_cast<kSHEET>(i));
        return all;
    }();
    return sheets;
}

std::optional<TableSet::kSHEET> TableSet::SheetByName(std::string_view name) {
    const size_t slash = name.rfind('/');
    // Drops any folder, so "Scripts/SHOP" and "SHOP" give the same sheet. The folder itself is not
    // compared.
    if (slash != std::string_view::npos) name = name.substr(slash + 1);
    if (auto v = EnumInfoOf<kSHEET>().ValueOf(name)) return static_cast<kSHEET>(*v);
    return std::nullopt;
}

// Only appends; ReadSheet clears the sheet's older issues before calling this.
void TableSet::AddIssues(kSHEET sheet, const RecordIssues& issues) {
    const std::string path = SheetPath(sheet);
    for (const RecordIssue& issue : issues) {
        TableIssue t;
        t.sheet = path;
        SplitPath(issue.field, t.element, t.field);
        t.problem = issue.problem;
        m_Issues.push_back(std::move(t));
    }
}

// The switch only chooses the target list. The steps after it run on failure too, so that rows,
// issues, loaded flag and index all describe the same text.
bool TableSet::ReadSheet(kSHEET sheet, std::string_view text) {
    RecordIssues issues;
    std::string error;
    bool ok = false;
    switch (sheet) {
        case kSHEET::RANDOMITEM:
            ok = ReadList(text, m_ListOfRandomItemData, issues, error);
            break;
        case kSHEET::CHARACTER:
            ok = ReadList(text, m_ListOfCharacterData, issues, error);
            break;
        case kSHEET::MISSION:
            ok = ReadList(text, m_ListOfMissionData, issues, error);
            break;
        case kSHEET::VALUE:
            ok = ReadList(text, m_ListOfValueData, issues, error);
            break;
        case kSHEET::ITEM:
            ok = ReadList(text, m_ListOfItemData, issues, error);
            break;
        case kSHEET::SHOP:
            ok = ReadList(text, m_ListOfShopData, issues, error);
            break;
        case kSHEET::TUTORIAL:
            ok = ReadList(text, m_ListOfTutorialData, issues, error);
            break;
        case kSHEET::CURRENCYSALE:
            ok = ReadList(text, m_ListOfCurrencySaleData, issues, error);
            break;
        case kSHEET::ATTENDANCE:
            ok = ReadList(text, m_ListOfAttendanceData, issues, error);
            break;
        case kSHEET::SELECTITEM:
            ok = ReadList(text, m_ListOfSelectItemData, issues, error);
            break;
        case kSHEET::DIRECTION_SEQ:
            ok = ReadList(text, m_ListOfDirectionData, issues, error);
            break;
        case kSHEET::SELECT:
            ok = ReadList(text, m_ListOfSelectData, issues, error);
            break;
        case kSHEET::EPISODE_SELECT:
            ok = ReadList(text, m_ListOfEpisodeSelectData, issues, error);
            break;
        case kSHEET::SERVER_REWARD:
            ok = ReadList(text, m_ListOfServerRewardData, issues, error);
            break;
    }
    // Earlier problems of this sheet belong to the text it replaces.
    const std::string path = SheetPath(sheet);
    // Must come before the new issues are added, since they carry the same path and would be
    // erased as well.
    std::erase_if(m_Issues, [&](const TableIssue& t) { return t.sheet == path; });
    if (!ok) m_Issues.push_back(TableIssue{path, -1, "", error.empty() ? "is not a list" : error});
    AddIssues(sheet, issues);
    m_Loaded[static_cast<int>(sheet)] = ok;
    // Needed after a failed read too: the list is then empty, and old positions would point past
    // its end.
    BuildIndex(sheet);
    return ok;
}

size_t TableSet::RowCount(kSHEET sheet) const {
    switch (sheet) {
        case kSHEET::RANDOMITEM:
            return m_ListOfRandomItemData.size();
        case kSHEET::CHARACTER:
            return m_ListOfCharacterData.size();
        case kSHEET::MISSION:
            return m_ListOfMissionData.size();
        case kSHEET::VALUE:
            return m_ListOfValueData.size();
        case kSHEET::ITEM:
            return m_ListOfItemData.size();
        case kSHEET::SHOP:
            return m_ListOfShopData.size();
        case kSHEET::TUTORIAL:
            return m_ListOfTutorialData.size();
        case kSHEET::CURRENCYSALE:
            return m_ListOfCurrencySaleData.size();
        case kSHEET::ATTENDANCE:
            return m_ListOfAttendanceData.size();
        case kSHEET::SELECTITEM:
            return m_ListOfSelectItemData.size();
        case kSHEET::DIRECTION_SEQ:
            return m_ListOfDirectionData.size();
        case kSHEET::SELECT:
            return m_ListOfSelectData.size();
        case kSHEET::EPISODE_SELECT:
            return m_ListOfEpisodeSelectData.size();
        case kSHEET::SERVER_REWARD:
            return m_ListOfServerRewardData.size();
    }
    // Reached only by a value without a case above. A sheet that was not loaded also counts 0
    // rows, so the count does not tell missing from empty.
    return 0;
}

// Reads an empty list through the normal path, which clears the old rows, issues and index. The
// flag and the issue must follow that call, because ReadSheet sets the flag itself and erases the
// sheet's issues.
void TableSet::MarkMissing(kSHEET sheet) {
    ReadSheet(sheet, "[]");
    m_Loaded[static_cast<int>(sheet)] = false;
    m_Issues.push_back(TableIssue{SheetPath(sheet), -1, "", "is missing"});
}

void TableSet::Load(const SheetSource& source, const std::vector<kSHEET>& sheets, bool log) {
    for (kSHEET sheet : sheets) {
        std::optional<std::string> text = source ? source(SheetPath(sheet)) : std::nullopt;
        // Empty text counts as missing, unlike "[]", which goes to ReadSheet. Either way the loop
        // carries on with the remaining sheets.
        if (!text || text->empty()) {
            MarkMissing(sheet);
        } else {
            ReadSheet(sheet, *text);
        }
        if (log) LogIssues(sheet);
    }
}

// Logs up to limit issues of one sheet in full and only counts the rest: with a limit of 20 and 25
// issues, 20 lines are followed by one saying 5 more.
void TableSet::LogIssues(kSHEET sheet, size_t limit) const {
    const std::string path = SheetPath(sheet);
    size_t shown = 0, more = 0;
    for (const TableIssue& t : m_Issues) {
        if (t.sheet != path) continue;
        if (shown < limit) {
            Log::Warning(t.Text());
            ++shown;
        } else {
            ++more;
        }
    }
    if (more) Log::Warning(path + ": " + std::to_string(more) + " more problems");
}

void TableSet::BuildIndex(kSHEET sheet) {
    switch (sheet) {
        case kSHEET::VALUE:
            IndexFirst(m_ListOfValueData, m_ValueIndex, [](auto& r) { return r.INDEX; });
            break;
        case kSHEET::ITEM:
            IndexFirst(m_ListOfItemData, m_ItemIndex, [](auto& r) { return r.ITEM_CODE; });
            break;
        case kSHEET::SHOP:
            IndexFirst(m_ListOfShopData, m_ShopIndex, [](auto& r) { return r.INDEX; });
            break;
        case kSHEET::MISSION:
            IndexFirst(m_ListOfMissionData, m_MissionIndex, [](auto& r) { return r.INDEX; });
            break;
        case kSHEET::CHARACTER:
            IndexFirst(m_ListOfCharacterData, m_CharacterIndex, [](auto& r) { return r.INDEX; });
            break;
        case kSHEET::DIRECTION_SEQ:
            IndexFirst(m_ListOfDirectionData, m_DirectionIndex, [](auto& r) { return r.INDEX; });
            break;
        // The remaining sheets have no index and are searched row by row. A new lookup through At
        // needs its own case here.
        default:
            break;
    }
}

// ---- lookups

int TableSet::GetValue(int index) const {
    const ValueData* v = At(m_ListOfValueData, m_ValueIndex, index);
    // An absent index gives 0, which a caller cannot tell from a stored 0.
    return v ? v->VALUE : 0;
}

const ItemData* TableSet::GetItemData(int itemCode) const {
    return At(m_ListOfItemData, m_ItemIndex, itemCode);
}

ItemData::kTYPE TableSet::GetItemType(int itemCode) const {
    const ItemData* item = GetItemData(itemCode);
    return item ? item->ITEM_TYPE : ItemData::kTYPE::None;
}

std::vector<const ItemData*> TableSet::GetItemDatas(ItemData::kTYPE type) const {
    std::vector<const ItemData*> out;
    // Matches keep the sheet's row order.
    for (const ItemData& item : m_ListOfItemData) {
        if (item.ITEM_TYPE == type) out.push_back(&item);
    }
    return out;
}

const CharacterData* TableSet::GetCharacterData(int characterIndex) const {
    return At(m_ListOfCharacterData, m_CharacterIndex, characterIndex);
}

int TableSet::GetMaxFavor(int characterIndex) const {
    const CharacterData* c = GetCharacterData(characterIndex);
    return c ? c->MAX_FAVOR : 0;
}

std::string TableSet::GetIllustFileName(int directionIndex) const {
    // Searches the replays of each character in row order; the first match wins, and no match
    // gives an empty name.
    for (const CharacterData& c : m_ListOfCharacterData) {
        for (const ReplayData& r : c.REPLAY) {
            if (r.DIRECTION_INDEX == directionIndex) return r.IMAGE_NAME;
        }
    }
    return {};
}

const MissionData* TableSet::GetMissionData(int index) const {
    return At(m_ListOfMissionData, m_MissionIndex, index);
}

// Filters out the excluded mission before drawing, so one draw is enough and no retry is needed.
// Returns 0 when nothing is left, for example when the only mission is the excluded one.
int TableSet::PickMission(int excludeIndex, Random& random) const {
    std::vector<int> candidates;
    candidates.reserve(m_ListOfMissionData.size());
    for (const MissionData& m : m_ListOfMissionData) {
        if (m.INDEX != excludeIndex) candidates.push_back(m.INDEX);
    }
    if (candidates.empty()) return 0;
    // The bound passed is the count, so this relies on Range leaving out its upper end: 3
    // candidates need positions 0 to 2.
    return candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
}

const RandomItemData* TableSet::GetRandomItem(int index) const {
    // The first row with the index wins, as it does in the indexed lookups.
    for (const RandomItemData& r : m_ListOfRandomItemData) {
        if (r.INDEX == index) return &r;
    }
    return nullptr;
}

const std::vector<ItemProbData>* TableSet::GetRandomItemRewards(int index) const {
    const RandomItemData* r = GetRandomItem(index);
    // Null means there is no such row; a row without rewards gives a pointer to an empty list.
    return r ? &r->REWARD_LIST : nullptr;
}

const ShopData* TableSet::GetShopData(int index) const {
    return At(m_ListOfShopData, m_ShopIndex, index);
}

// ACTIVE is not looked at in either overload, so callers that want only active entries must test
// it themselves.
std::vector<const ShopData*> TableSet::GetShopDatas(ShopData::kTYPE type) const {
    std::vector<const ShopData*> out;
    for (const ShopData& s : m_ListOfShopData) {
        if (s.TYPE == type) out.push_back(&s);
    }
    return out;
}

std::vector<const ShopData*> TableSet::GetShopDatas(ShopData::kTAB tab) const {
    // Each tab shows a single TYPE: Goods on the Item tab, Package on any other. Rows of the tab
    // with another TYPE are left out.
    const ShopData::kTYPE wanted =
        tab == ShopData::kTAB::Item ? ShopData::kTYPE::Goods : ShopData::kTYPE::Package;
    std::vector<const ShopData*> out;
    for (const ShopData& s : m_ListOfShopData) {
        if (s.TAB == tab && s.TYPE == wanted) out.push_back(&s);
    }
    // The stable sort keeps sheet order among equals: rows A, B, C with SORT_ORDER 2, 1, 2 come
    // out as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const ShopData* a, const ShopData* b) { return a->SORT_ORDER < b->SORT_ORDER; });
    return out;
}

// Returns the first pair found in row order among the SHOP sales. The sale's time window is not
// tested here.
const CurrencyShopData* TableSet::TryGetShopSaleData(int index) const {
    for (const CurrencySaleData& sale : m_ListOfCurrencySaleData) {
        if (sale.ACTION.TYPE != CurrencyActionData::kTYPE::SHOP) continue;
        if (const CurrencyShopData* pair = sale.TryGetShopData(CurrencyShopData::kTYPE::SALE, index))
            return pair;
    }
    return nullptr;
}

std::vector<const CurrencySaleData*> TableSet::GetCurrencySaleData(CurrencyActionData::kTYPE type) const {
    std::vector<const CurrencySaleData*> out;
    for (const CurrencySaleData& sale : m_ListOfCurrencySaleData) {
        if (sale.ACTION.TYPE == type) out.push_back(&sale);
    }
    return out;
}

std::vector<const CurrencySaleData*> TableSet::GetCurrencySaleData(CurrencyActionData::kTYPE type,
                                                                   kOFFERWALL_TYPE typeName) const {
    std::vector<const CurrencySaleData*> out;
    // ACTION.VALUE holds the offerwall as text, so the row must spell the enumerator's name
    // exactly.
    const std::string_view name = EnumName(typeName);
    for (const CurrencySaleData* sale : GetCurrencySaleData(type)) {
        if (sale->ACTION.VALUE == name) out.push_back(sale);
    }
    return out;
}

bool TableSet::IsValidOfferwallEvent(kOFFERWALL_TYPE type, int64_t nowUtc) const {
    for (const CurrencySaleData* sale : GetCurrencySaleData(CurrencyActionData::kTYPE::OFFERWALL, type)) {
        // Both ends count: a window from 100 to 200 includes 100 and 200 but not 201. With several
        // rows for one offerwall, one open window is enough.
        if (sale->UNIXTIME.STDT <= nowUtc && nowUtc <= sale->UNIXTIME.EDDT) return true;
    }
    return false;
}

// The offerwalls are listed by hand, so a further type counts only once it is added here.
bool TableSet::IsAnyOfferwallEvent(int64_t nowUtc) const {
    return IsValidOfferwallEvent(kOFFERWALL_TYPE::TAPJOY, nowUtc) ||
           IsValidOfferwallEvent(kOFFERWALL_TYPE::CARROT, nowUtc);
}

const AttendanceData* TableSet::GetAttendanceData(int index) const {
    for (const AttendanceData& a : m_ListOfAttendanceData) {
        if (a.INDEX == index) return &a;
    }
    return nullptr;
}

const SelectItemData* TableSet::GetSelectItemData(int index) const {
    for (const SelectItemData& s : m_ListOfSelectItemData) {
        if (s.INDEX == index) return &s;
    }
    return nullptr;
}

const DirectionData* TableSet::GetDirectionData(int index) const {
    return At(m_ListOfDirectionData, m_DirectionIndex, index);
}

// Matches on the direction's index, and the first row for that direction wins.
const EpisodeSelectData* TableSet::GetEpisodeSelect(int directionIndex) const {
    for (const EpisodeSelectData& e : m_ListOfEpisodeSelectData) {
        if (e.DIRECTION_INDEX == directionIndex) return &e;
    }
    return nullptr;
}

// Several rows may share a type and index, so all matches are returned in sheet order; none gives
// an empty list.
std::vector<const ServerRewardData*> TableSet::GetServerRewards(ServerRewardData::kTYPE type,
                                                                int index) const {
    std::vector<const ServerRewardData*> out;
    for (const ServerRewardData& r : m_ListOfServerRewardData) {
        if (r.TYPE == type && r.INDEX == index) out.push_back(&r);
    }
    return out;
}

}  // namespace Quillmoth
