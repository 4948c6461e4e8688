/*
 * Keeps one player's state from server answers and answers the game's questions about it.
 * SetUserData replaces the whole state from a sign-in answer, while ApplyAnswer merges a later
 * answer into it; both pass the nodes to the ParseTo methods, which turn objects keyed by number
 * into vectors. Four hash maps hold vector positions for items, used items, clear records and
 * mails, so a change to one of those vectors must keep its map in step. Queries read the maps and
 * vectors, with the tables and the clock supplied from outside. ToSignInAnswer writes the state
 * back in the keyed form.
 */
#include "data/PlayerState.h"

#include <algorithm>

#include "data/DataConstants.h"
#include "data/TableSet.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

// Reads a JSON object key as an int. The range test refuses a key such as "2147483648" instead of
// letting the cast change its value, and `out` is written only on success.
bool ParseInt32(std::string_view text, int& out) {
    int64_t v = 0;
    if (RecordDetail::ParseDecimalKey(text, v) != MapAccess::KeyResult::Done || v < INT32_MIN ||
        v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Mail ids use the full 64-bit range, so they skip the narrowing that ParseInt32 does.
bool ParseInt64(std::string_view text, int64_t& out) {
    return RecordDetail::ParseDecimalKey(text, out) == MapAccess::KeyResult::Done;
}

// The member `key` of an object node, or null.
const Json* Member(const Json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

void LogIssues(const char* source, const char* record, const RecordIssues& issues) {
    if (!issues.empty()) LogRecordIssues(source, record, issues);
}

// Stands in when no tables are set, so the queries can do their lookups without a null test each
// time. It is static because callers hold it by reference.
const TableSet& EmptyTables() {
    static const TableSet empty;
    return empty;
}

}  // namespace

// SetUserData accepts an integer or a string for "DT" and wants an object for the other keys, so a
// key added here must be an object as well or get its own test there.
const std::vector<std::string>& PlayerState::RequiredSignInKeys() {
    static const std::vector<std::string> keys = {"DT", "ITEM", "STORY"};
    return keys;
}

// ---- the whole state

bool PlayerState::SetUserData(const Json& answer) {
    if (!answer.is_object()) {
        Log::Warning("SetUserData: the sign-in answer is not an object; the player's state is unchanged");
        return false;
    }
    if (answer.contains("ERROR")) {
        Log::Warning("SetUserData: the sign-in answer holds ERROR; the player's state is unchanged");
        return false;
    }
    for (const std::string& key : RequiredSignInKeys()) {
        const Json* v = Member(answer, key.c_str());
        const bool ok = v && (key == "DT" ? v->is_number_integer() || v->is_string() : v->is_object());
        if (!ok) {
            Log::Warning("SetUserData: the sign-in answer lacks " + key +
                         "; the player's state is unchanged");
            return false;
        }
    }
    m_Purchases.Clear();
    // This must come before the ITEM merge, which sets the flag again when the new player's items
    // include code 202.
    SetAdFree(false);
    m_UserData.emplace();
    m_DisplayMission = 0;
    RecordIssues issues;
    ReadRecord(*m_UserData, answer, issues);
    LogIssues("sign-in answer", "UserData", issues);
    // The maps still hold the previous player's positions here. The merges below look entries up
    // through them, so they have to be rebuilt before the first merge.
    RebuildIndexes();
    // Effects are off because a sign-in loads the whole stock; the counters get no update calls
    // from here.
    if (const Json* n = Member(answer, "ITEM")) ParseToItem(*n, false);
    if (const Json* n = Member(answer, "USED_ITEM")) ParseToUsedItem(*n);
    if (const Json* n = Member(answer, "STORY")) ParseToStory(*n);
    if (const Json* n = Member(answer, "SHARE")) ParseToShare(*n);
    if (const Json* n = Member(answer, "MAIL")) ParseToMail(*n);
    if (const Json* n = Member(answer, "PURCHASE")) ParseToPurchase(*n);
    // Sent even without a PURCHASE node, because the history was cleared above and the observer
    // has to hear of that too.
    if (m_Observer) m_Observer->OnPurchaseHistoryChanged();
    return true;
}

// Merges the nodes an answer carries and leaves the parts it doesn't name. Unlike sign-in it
// clears nothing first, and it merges ITEM with effects on, so the counters are told.
bool PlayerState::ApplyAnswer(const Json& answer) {
    if (!m_UserData) {
        Log::Warning("ApplyAnswer: no player is signed in; the answer is not applied");
        return false;
    }
    if (!answer.is_object() || answer.contains("ERROR")) return false;
    if (const Json* n = Member(answer, "USED_ITEM")) ParseToUsedItem(*n);
    if (const Json* n = Member(answer, "ITEM")) ParseToItem(*n, true);
    if (const Json* n = Member(answer, "STORY")) ParseToStory(*n);
    if (const Json* n = Member(answer, "SHARE")) ParseToShare(*n);
    if (const Json* n = Member(answer, "MAIL")) ParseToMail(*n);
    if (const Json* n = Member(answer, "PURCHASE")) ParseToPurchase(*n);
    RecordIssues issues;
    ReadRecord(*m_UserData, answer, issues);
    LogIssues("answer", "UserData", issues);
    // Once the server has stored a mission, the local pick is dropped. If the stored index later
    // returns to 0, a new pick is made instead of showing the old one again.
    if (m_UserData->MISSION.INDEX != 0) m_DisplayMission = 0;
    return true;
}

// The record goes first, so RebuildIndexes finds no player and leaves the maps empty. The observer
// hears of the cleared advertisement flag, but gets no call for the purchase history.
void PlayerState::Clear() {
    m_UserData.reset();
    m_Purchases.Clear();
    m_DisplayMission = 0;
    SetAdFree(false);
    RebuildIndexes();
}

// Setting true twice reports once, but clearing is reported even when the flag was already false.
// A new sign-in therefore always passes the cleared flag to the observer.
void PlayerState::SetAdFree(bool adFree) {
    const bool changed = m_AdFree != adFree;
    m_AdFree = adFree;
    if (m_Observer && (changed || !adFree)) m_Observer->OnAdRemoveChanged(adFree);
}

// Rebuilds the four position maps from the vectors. emplace keeps the first position when a number
// occurs twice, so a lookup finds the earliest entry. With no player the maps stay empty, and
// GetItemQty, GetUsedItemQty and GetClearData rely on that: they read m_UserData without a null
// test once a position is found.
void PlayerState::RebuildIndexes() {
    m_ItemIndex.clear();
    m_UsedItemIndex.clear();
    m_ClearIndex.clear();
    m_MailIndex.clear();
    if (!m_UserData) return;
    const UserData& u = *m_UserData;
    for (size_t i = 0; i < u.ITEM.size(); ++i)
        m_ItemIndex.emplace(u.ITEM[i].ITEM_CODE, i);
    for (size_t i = 0; i < u.USED_ITEM.size(); ++i)
        m_UsedItemIndex.emplace(u.USED_ITEM[i].ITEM_CODE, i);
    for (size_t i = 0; i < u.STORY.CLEAR.size(); ++i)
        m_ClearIndex.emplace(u.STORY.CLEAR[i].INDEX, i);
    for (size_t i = 0; i < u.MAIL.size(); ++i)
        m_MailIndex.emplace(u.MAIL[i].MAIL_ID, i);
}

// ---- merges

void PlayerState::ParseToItem(const Json& node, bool isShowEffect) {
    MergeItems(node, false, isShowEffect);
}

void PlayerState::ParseToUsedItem(const Json& node) {
    MergeItems(node, true, false);
}

// Shared merge for held and used items. The node is keyed by item code, and each value is read
// over the entry of that code, so a quantity is replaced, not added. Codes the node doesn't name
// stay as they are.
void PlayerState::MergeItems(const Json& node, bool isUsed, bool isShowEffect) {
    if (!m_UserData || node.is_null()) return;
    const char* name = isUsed ? "USED_ITEM" : "ITEM";
    if (!node.is_object()) {
        Log::Warning(std::string(name) + ": is not an object; the items are unchanged");
        return;
    }
    std::vector<ItemQtyData>& list = isUsed ? m_UserData->USED_ITEM : m_UserData->ITEM;
    std::unordered_map<int, size_t>& index = isUsed ? m_UsedItemIndex : m_ItemIndex;
    // Reserving on the first fill avoids repeated growth when a sign-in brings the whole stock.
    if (list.empty()) {
        list.reserve(node.size());
        index.reserve(node.size());
    }
    RecordIssues issues;
    bool cash = false, hint = false, ticket = false;
    for (const auto& [key, value] : node.items()) {
        int code = 0;
        // Keys that are not a 32-bit number are passed over without a warning.
        if (!ParseInt32(key, code)) continue;
        if (!value.is_object()) {
            // A null or a non-object has no meaning for an item: the held entry stays as it was.
            Log::Warning(std::string(name) + "." + key + ": is " +
                         (value.is_null() ? "null" : "not an object") +
                         ", a malformed entry; the held entry is kept");
            continue;
        }
        // The size before the push is the position the new entry will get: with 3 entries held, a
        // new code is mapped to 3 and pushed into slot 3. The two lines must stay together.
        auto [it, added] = index.try_emplace(code, list.size());
        if (added) list.push_back(ItemQtyData{code, 0, 0});
        ItemQtyData& entry = list[it->second];
        ReadRecord(entry, value, issues);
        // The key decides the code. If the value's own ITEM_CODE could win, the map would lead to
        // an entry of another code.
        entry.ITEM_CODE = code;
        if (isUsed) continue;
        // The arrival of this item sets the flag whatever its quantity is.
        if (code == DataConstants::kITEM_AD_REMOVE) {
            SetAdFree(true);
            // The item also counts as a purchase of shop entry 202, so a record is added to the
            // history, except in review mode. With a table row and a clock, IsValidProduct has to
            // accept the entry first; if either is absent that test is skipped.
            if (!m_ReviewMode) {
                const ShopData* shop =
                    m_Tables ? m_Tables->GetShopData(DataConstants::kSHOP_INDEX_AD_REMOVE) : nullptr;
                const bool buyable =
                    !shop || m_Clock == nullptr || m_Purchases.IsValidProduct(*shop, Now(), *m_Clock);
                if (buyable && m_Purchases.AddRecord(DataConstants::kSHOP_INDEX_AD_REMOVE, Now(), {}) &&
                    m_Observer) {
                    m_Observer->OnPurchaseHistoryChanged();
                }
            }
        }
        // Naming the code is enough to mark its counter, even if the quantity stays equal. The
        // calls wait until after the loop, so the observer reads the state with every entry of the
        // node merged.
        if (isShowEffect) {
            cash |= code == DataConstants::kITEM_CASH;
            hint |= code == DataConstants::kITEM_HINT;
            ticket |= code == DataConstants::kITEM_TICKET;
        }
    }
    LogIssues(name, "ItemQtyData", issues);
    if (m_Observer) {
        if (cash) m_Observer->UpdateCash();
        if (hint) m_Observer->UpdateHint();
        if (ticket) m_Observer->UpdateTicket();
    }
}

// A part that is absent leaves its list alone, null empties it, an object is merged, and anything
// else is refused with a warning. The two purchase lists differ: null leaves them unchanged.
void PlayerState::ParseToStory(const Json& node) {
    if (!m_UserData || node.is_null()) return;
    if (!node.is_object()) {
        Log::Warning("STORY: is not an object; the story progress is unchanged");
        return;
    }
    StoryData& story = m_UserData->STORY;
    // TEMP_FAVOR and TEMP_REWARD are not part of the state; the scalar read below ignores them.
    struct Part {
        const char* key;
        void (PlayerState::*merge)(const Json&);
        void (*empty)(StoryData&);
    };
    // Each row pairs a key with its merge method and with the function that empties its list. A
    // new keyed list needs a row here and its own conversion in ToSignInAnswer.
    static const Part parts[] = {
        {"GIFT", &PlayerState::MergeGift, [](StoryData& s) { s.GIFT.clear(); }},
        {"FAVOR", &PlayerState::MergeFavor, [](StoryData& s) { s.FAVOR.clear(); }},
        {"CLEAR", &PlayerState::MergeClear, [](StoryData& s) { s.CLEAR.clear(); }},
        {"CRITICAL", &PlayerState::MergeCritical, [](StoryData& s) { s.CRITICAL.clear(); }},
    };
    for (const Part& part : parts) {
        const Json* v = Member(node, part.key);
        if (!v) continue;
        if (v->is_null()) {
            part.empty(story);
            // The positions must go with the list; otherwise GetClearData would index into an
            // empty vector.
            if (std::string_view(part.key) == "CLEAR") m_ClearIndex.clear();
        } else if (v->is_object()) {
            (this->*part.merge)(*v);
        } else {
            Log::Warning(std::string("STORY.") + part.key +
                         ": is not an object or null; the list is unchanged");
        }
    }
    if (const Json* v = Member(node, "PURCHASE_SELECT"))
        MergeIndexTimes(*v, story.PURCHASE_SELECT, "PURCHASE_SELECT");
    if (const Json* v = Member(node, "PURCHASE_STORY"))
        MergeIndexTimes(*v, story.PURCHASE_STORY, "PURCHASE_STORY");
    RecordIssues issues;
    ReadRecord(story, node, issues);
    LogIssues("STORY", "StoryData", issues);
}

// The node maps a character to an object whose keys are item codes; the values under those keys
// are ignored. Merging only adds: {"3": {"501": 0}} adds 501 to character 3 once, and a repeat of
// it changes nothing.
void PlayerState::MergeGift(const Json& node) {
    std::vector<GiftData>& gifts = m_UserData->STORY.GIFT;
    for (const auto& [charKey, items] : node.items()) {
        int character = 0;
        if (!ParseInt32(charKey, character)) continue;
        auto it = std::find_if(gifts.begin(), gifts.end(),
                               [&](const GiftData& g) { return g.CHAR_CODE == character; });
        if (it == gifts.end()) {
            gifts.push_back(GiftData{character, {}});
            // push_back may move the vector's storage, so the iterator is taken again.
            it = gifts.end() - 1;
        }
        // The character's entry exists by now, even if its value is not an object and brings no
        // items.
        if (!items.is_object()) continue;
        for (const auto& [itemKey, unused] : items.items()) {
            (void)unused;
            int code = 0;
            if (!ParseInt32(itemKey, code)) continue;
            if (std::find(it->ITEM.begin(), it->ITEM.end(), code) == it->ITEM.end()) it->ITEM.push_back(code);
        }
    }
}

// One entry per character. A character not yet listed starts at 0 before its value is read.
void PlayerState::MergeFavor(const Json& node) {
    std::vector<IndexQtyData>& favor = m_UserData->STORY.FAVOR;
    RecordIssues issues;
    for (const auto& [key, value] : node.items()) {
        int character = 0;
        if (!ParseInt32(key, character)) continue;
        auto it = std::find_if(favor.begin(), favor.end(),
                               [&](const IndexQtyData& f) { return f.INDEX == character; });
        if (it == favor.end()) {
            favor.push_back(IndexQtyData{character, 0});
            it = favor.end() - 1;
        }
        ReadRecord(*it, value, issues);
        // Restores the key as the index, so a differing INDEX inside the value can't turn this
        // entry into another character's.
        it->INDEX = character;
    }
    LogIssues("STORY.FAVOR", "IndexQtyData", issues);
}

// Merges clear records keyed by direction number, adding a position to m_ClearIndex with each new
// record. A value that is not an object leaves the held record unchanged, and null counts as such
// here, though a null CLEAR node empties the whole list.
void PlayerState::MergeClear(const Json& node) {
    std::vector<UserClearData>& clears = m_UserData->STORY.CLEAR;
    if (clears.empty()) {
        clears.reserve(node.size());
        m_ClearIndex.reserve(node.size());
    }
    RecordIssues issues;
    for (const auto& [key, value] : node.items()) {
        int direction = 0;
        if (!ParseInt32(key, direction)) continue;
        if (!value.is_object()) {
            Log::Warning("STORY.CLEAR." + key + ": is not an object; the clear record is unchanged");
            continue;
        }
        auto [it, added] = m_ClearIndex.try_emplace(direction, clears.size());
        if (added) clears.push_back(UserClearData{direction, 0, 0, {}});
        UserClearData& entry = clears[it->second];
        // SELECT arrives as an object whose keys are the chosen options, so {"501": 0, "502": 0}
        // becomes the list 501, 502. It replaces the options held from an earlier answer; without
        // the object this step leaves them.
        if (const Json* select = Member(value, "SELECT"); select && select->is_object()) {
            entry.SELECT.clear();
            entry.SELECT.reserve(select->size());
            for (const auto& [optionKey, unused] : select->items()) {
                (void)unused;
                int option = 0;
                if (ParseInt32(optionKey, option)) entry.SELECT.push_back(option);
            }
        }
        ReadRecord(entry, value, issues);
        // m_ClearIndex was filled with the key, so the record has to carry the same number.
        entry.INDEX = direction;
    }
    LogIssues("STORY.CLEAR", "UserClearData", issues);
}

// The first outcome recorded for a direction stays. If false is held and true arrives later, the
// entry keeps 0 until a null CRITICAL node empties the list.
void PlayerState::MergeCritical(const Json& node) {
    std::vector<IndexQtyData>& critical = m_UserData->STORY.CRITICAL;
    for (const auto& [key, value] : node.items()) {
        int direction = 0;
        if (!ParseInt32(key, direction)) continue;
        if (!value.is_boolean()) {
            Log::Warning("STORY.CRITICAL." + key + ": is not true or false; skipped");
            continue;
        }
        const bool known = std::any_of(critical.begin(), critical.end(),
                                       [&](const IndexQtyData& c) { return c.INDEX == direction; });
        if (!known) critical.push_back(IndexQtyData{direction, value.get<bool>() ? 1 : 0});
    }
}

// Takes the keys only: a new index is stored with time 0, and an index already held is left as it
// is. The HasPurchase queries need no more than the presence of an index.
void PlayerState::MergeIndexTimes(const Json& node, std::vector<IndexTimeData>& list, const char* name) {
    if (node.is_null()) return;
    if (!node.is_object()) {
        Log::Warning(std::string("STORY.") + name + ": is not an object; the list is unchanged");
        return;
    }
    for (const auto& [key, unused] : node.items()) {
        (void)unused;
        int index = 0;
        if (!ParseInt32(key, index)) continue;
        const bool held =
            std::any_of(list.begin(), list.end(), [&](const IndexTimeData& e) { return e.INDEX == index; });
        if (!held) list.push_back(IndexTimeData{index, 0});
    }
}

// Both kinds of share go into one vector. Either key may be absent, which leaves the shares of
// that kind unchanged.
void PlayerState::ParseToShare(const Json& node) {
    if (!m_UserData || node.is_null()) return;
    if (!node.is_object()) {
        Log::Warning("SHARE: is not an object; the shares are unchanged");
        return;
    }
    if (const Json* v = Member(node, "CLOTHES")) MergeShares(*v, UserShareData::kTYPE::Clothes, "CLOTHES");
    if (const Json* v = Member(node, "ILLUST")) MergeShares(*v, UserShareData::kTYPE::Illust, "ILLUST");
}

void PlayerState::MergeShares(const Json& node, UserShareData::kTYPE type, const char* name) {
    if (!node.is_object()) return;
    std::vector<UserShareData>& shares = m_UserData->SHARE;
    RecordIssues issues;
    for (const auto& [key, value] : node.items()) {
        int index = 0;
        if (!ParseInt32(key, index)) continue;
        // Type and index together identify a share, so clothes 12 and illustration 12 are two
        // entries.
        auto it = std::find_if(shares.begin(), shares.end(),
                               [&](const UserShareData& s) { return s.TYPE == type && s.INDEX == index; });
        if (it == shares.end()) {
            UserShareData fresh;
            fresh.TYPE = type;
            fresh.INDEX = index;
            shares.push_back(fresh);
            it = shares.end() - 1;
        }
        ReadRecord(*it, value, issues);
        // The value must not change the identity it was found by, so both parts are written again
        // after the read.
        it->TYPE = type;
        it->INDEX = index;
    }
    LogIssues((std::string("SHARE.") + name).c_str(), "UserShareData", issues);
}

// Merges mails by id: null deletes the mail, an object adds it or updates it, and other values are
// refused. Once a player is signed in, the observer is called whatever the node is, even null, so
// that its new-mail mark is checked again.
void PlayerState::ParseToMail(const Json& node) {
    if (!m_UserData) return;
    if (node.is_object()) {
        std::vector<MailData>& mails = m_UserData->MAIL;
        if (mails.empty()) {
            mails.reserve(node.size());
            m_MailIndex.reserve(node.size());
        }
        RecordIssues issues;
        bool removed = false;
        for (const auto& [key, value] : node.items()) {
            int64_t id = 0;
            if (!ParseInt64(key, id)) continue;
            if (value.is_null()) {
                const size_t before = mails.size();
                std::erase_if(mails, [&](const MailData& m) { return m.MAIL_ID == id; });
                if (mails.size() != before) {
                    removed = true;
                    // Deleting shifts the mails behind the gap. With ids 7, 8 and 9 at positions
                    // 0, 1 and 2, removing 7 moves 8 to 0 and 9 to 1, so the old positions would
                    // lead to the wrong mail. The rebuild costs one pass per deleted mail.
                    m_MailIndex.clear();
                    for (size_t i = 0; i < mails.size(); ++i)
                        m_MailIndex.emplace(mails[i].MAIL_ID, i);
                }
                continue;
            }
            if (!value.is_object()) {
                Log::Warning("MAIL." + key + ": is not an object or null; the mail is unchanged");
                continue;
            }
            // New mails go to the end, which is the place GetLastMailData reads.
            auto [it, added] = m_MailIndex.try_emplace(id, mails.size());
            if (added) mails.emplace_back();
            MailData& mail = mails[it->second];
            ReadRecord(mail, value, issues);
            mail.MAIL_ID = id;
        }
        (void)removed;
        LogIssues("MAIL", "MailData", issues);
    } else if (!node.is_null()) {
        Log::Warning("MAIL: is not an object; the mailbox is unchanged");
    }
    if (m_Observer) m_Observer->CheckNewMail();
}

// The observer is called only when Add reports more than zero, so a node that adds no record
// causes no refresh.
void PlayerState::ParseToPurchase(const Json& node) {
    if (!m_UserData || node.is_null()) return;
    if (m_Purchases.Add(node) > 0 && m_Observer) m_Observer->OnPurchaseHistoryChanged();
}

// Builds the queue of received items without changing the state. No result means the node was null
// or not an object; an object without usable entries gives an empty queue instead.
std::optional<std::deque<ItemQtyData>> PlayerState::ParseToObtainItem(const Json& node) const {
    if (node.is_null() || node.is_discarded()) return std::nullopt;
    if (!node.is_object()) {
        Log::Warning("OBTAIN_ITEM: is not an object; no received items");
        return std::nullopt;
    }
    std::deque<ItemQtyData> queue;
    RecordIssues issues;
    for (const auto& [key, value] : node.items()) {
        int code = 0;
        if (!ParseInt32(key, code)) continue;
        if (!value.is_object()) {
            Log::Warning("OBTAIN_ITEM." + key + ": is not an object; skipped");
            continue;
        }
        ItemQtyData item;
        ReadRecord(item, value, issues);
        // The key is only a fallback here: a code inside the value wins, unlike in MergeItems.
        if (item.ITEM_CODE == 0) item.ITEM_CODE = code;
        // The quantity is taken as a new total and reduced by what is held: 80 in the node with 30
        // held gives 50 received. Once the ITEM merge has raised the stock to 80, the same node
        // would give 0, so the order of the two calls matters.
        item.QTY -= GetItemQty(code);
        queue.push_back(item);
    }
    LogIssues("OBTAIN_ITEM", "ItemQtyData", issues);
    return queue;
}

// ---- queries

int PlayerState::GetItemQty(int itemCode) const {
    auto it = m_ItemIndex.find(itemCode);
    return it == m_ItemIndex.end() ? 0 : m_UserData->ITEM[it->second].QTY;
}

int PlayerState::GetUsedItemQty(int itemCode) const {
    auto it = m_UsedItemIndex.find(itemCode);
    return it == m_UsedItemIndex.end() ? 0 : m_UserData->USED_ITEM[it->second].QTY;
}

// An item without an entry fails even for a quantity of 0, while an entry holding 0 passes that
// check. The shop prompt is sent only on a shortfall and only when the caller asks for it.
bool PlayerState::HasItemQty(int itemCode, int qty, bool isShowShopPopup) const {
    const bool held = m_ItemIndex.count(itemCode) != 0;
    if (held && GetItemQty(itemCode) >= qty) return true;
    if (isShowShopPopup && m_Observer) m_Observer->ShowShopPrompt(itemCode);
    return false;
}

// Returns copies, in the order of the stored list. Entries used up to 0 stay in the state but are
// left out here.
std::vector<ItemQtyData> PlayerState::GetUserItems(ItemData::kTYPE type) const {
    std::vector<ItemQtyData> out;
    if (!m_UserData) return out;
    const TableSet& tables = m_Tables ? *m_Tables : EmptyTables();
    for (const ItemQtyData& item : m_UserData->ITEM) {
        if (item.QTY != 0 && tables.GetItemType(item.ITEM_CODE) == type) out.push_back(item);
    }
    return out;
}

// Counts what exceeds one of each piece: quantities 3, 1 and 2 give 2 + 0 + 1 = 3.
int PlayerState::GetDuplicatePuzzlePieceQty() const {
    if (!m_UserData) return 0;
    const TableSet& tables = m_Tables ? *m_Tables : EmptyTables();
    int total = 0;
    for (const ItemQtyData& item : m_UserData->ITEM) {
        if (item.QTY > 1 && tables.GetItemType(item.ITEM_CODE) == ItemData::kTYPE::Puzzle)
            total += item.QTY - 1;
    }
    return total;
}

// The tests run in a fixed order: an unknown item first, then a gift already given to this
// character, then the target. An item given before is therefore reported as Duplicate even if its
// character doesn't match.
PlayerState::kGIFT_STATE PlayerState::IsUsableGiftItem(int itemCode, int characterIndex) const {
    const TableSet& tables = m_Tables ? *m_Tables : EmptyTables();
    const ItemData* item = tables.GetItemData(itemCode);
    if (!item) return kGIFT_STATE::InvalidItem;
    if (m_UserData) {
        for (const GiftData& g : m_UserData->STORY.GIFT) {
            if (g.CHAR_CODE == characterIndex &&
                std::find(g.ITEM.begin(), g.ITEM.end(), itemCode) != g.ITEM.end()) {
                return kGIFT_STATE::Duplicate;
            }
        }
    }
    if (item->CHAR_CODE == 1 || item->CHAR_CODE == characterIndex) return kGIFT_STATE::Usable;
    return kGIFT_STATE::InvalidTarget;
}

int PlayerState::GetFavor(int characterIndex) const {
    if (!m_UserData) return 0;
    for (const IndexQtyData& f : m_UserData->STORY.FAVOR) {
        if (f.INDEX == characterIndex) return f.QTY;
    }
    return 0;
}

// Looks in the player's own SELECT list, not in the options kept with the clear records, which
// IsSelectedIndex reads.
bool PlayerState::HasSelect(int index) const {
    if (!m_UserData) return false;
    const auto& list = m_UserData->SELECT;
    return std::any_of(list.begin(), list.end(), [&](const IndexTimeData& e) { return e.INDEX == index; });
}

bool PlayerState::HasPurchaseSelect(int selectIndex) const {
    if (!m_UserData) return false;
    const auto& list = m_UserData->STORY.PURCHASE_SELECT;
    return std::any_of(list.begin(), list.end(),
                       [&](const IndexTimeData& e) { return e.INDEX == selectIndex; });
}

bool PlayerState::HasPurchaseStory(int storyIndex) const {
    if (!m_UserData) return false;
    const auto& list = m_UserData->STORY.PURCHASE_STORY;
    return std::any_of(list.begin(), list.end(),
                       [&](const IndexTimeData& e) { return e.INDEX == storyIndex; });
}

// The pointer leads into the CLEAR vector, so it must not be kept across a merge, a sign-in or
// Clear.
const UserClearData* PlayerState::GetClearData(int index) const {
    auto it = m_ClearIndex.find(index);
    return it == m_ClearIndex.end() ? nullptr : &m_UserData->STORY.CLEAR[it->second];
}

// Holds only for the current round. A direction last cleared in round 1 gives false here once the
// story is in round 2, while IsClearStoryAll still gives true.
bool PlayerState::IsClearStory(int index) const {
    const UserClearData* clear = GetClearData(index);
    return clear && clear->ROUND == m_UserData->STORY.ROUND;
}

bool PlayerState::IsClearStoryAll(int index) const {
    return GetClearData(index) != nullptr;
}

bool PlayerState::IsSuccessCritical(int index) const {
    if (!m_UserData) return false;
    for (const IndexQtyData& c : m_UserData->STORY.CRITICAL) {
        if (c.INDEX == index) return c.QTY != 0;
    }
    return false;
}

// Looks in the options kept with the direction's clear record, so a direction without such a
// record gives false for any option.
bool PlayerState::IsSelectedIndex(int directionIndex, int index) const {
    const UserClearData* clear = GetClearData(directionIndex);
    return clear && std::find(clear->SELECT.begin(), clear->SELECT.end(), index) != clear->SELECT.end();
}

bool PlayerState::IsEarnEpisodeReward() const {
    return m_UserData && m_UserData->STORY.REWARD_SCENE_NUMBER != 0;
}

// True only for Ending and Hidden rows whose conditions all hold; such a row without conditions
// passes at once. A null row gives false.
bool PlayerState::IsEndingCondition(const DirectionData* data) const {
    if (!data) return false;
    if (data->TYPE != DirectionData::kTYPE::Ending && data->TYPE != DirectionData::kTYPE::Hidden)
        return false;
    for (const IfData& c : data->IF) {
        bool holds = false;
        switch (c.NEED_TYPE) {
            case IfData::kTYPE::Favor:
                holds = GetFavor(c.NEED_INDEX) >= c.NEED_QTY;
                break;
            case IfData::kTYPE::Clothes:
                // Passes false so that testing an ending never opens the shop.
                holds = HasItemQty(c.NEED_INDEX, c.NEED_QTY, false);
                break;
            case IfData::kTYPE::Story:
                // A clear from any round counts for an ending.
                holds = IsClearStoryAll(c.NEED_INDEX);
                break;
            // None, Character and unknown kinds end up here, so a row that carries one of them
            // can't be met.
            default:
                holds = false;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// A player who has not attended yet may do so even without a clock. Otherwise the last attendance
// must fall on another local day than now, so a few minutes across local midnight are enough.
bool PlayerState::IsValidAttendance() const {
    if (!m_UserData) return false;
    const int64_t last = m_UserData->ATTENDANCE.DT;
    if (last == 0) return true;
    if (!m_Clock) return false;
    return !m_Clock->IsSameLocalDay(last, m_Clock->GetCurrentTime());
}

bool PlayerState::HasInstagramShare(UserShareData::kTYPE type, int index) const {
    if (!m_UserData) return false;
    for (const UserShareData& s : m_UserData->SHARE) {
        if (s.TYPE == type && s.INDEX == index) return s.INSTAGRAM_DT != 0;
    }
    return false;
}

bool PlayerState::HasTwitterShare(UserShareData::kTYPE type, int index) const {
    if (!m_UserData) return false;
    for (const UserShareData& s : m_UserData->SHARE) {
        if (s.TYPE == type && s.INDEX == index) return s.TWITTER_DT != 0;
    }
    return false;
}

// The pointer is valid until the mail list next changes.
const MailData* PlayerState::GetLastMailData() const {
    if (!m_UserData || m_UserData->MAIL.empty()) return nullptr;
    return &m_UserData->MAIL.back();
}

// Lists the mails whose contents have not been taken yet. The pointers lead into the MAIL vector,
// so a later mail merge can leave them dangling; use the list before applying another answer.
std::vector<const MailData*> PlayerState::GetValidMailList() const {
    std::vector<const MailData*> out;
    if (!m_UserData) return out;
    for (const MailData& m : m_UserData->MAIL) {
        if (m.OBTAIN_DT == 0) out.push_back(&m);
    }
    return out;
}

// Opening and taking are separate times: a mail that was opened but not taken is no longer new,
// yet GetValidMailList still returns it.
bool PlayerState::IsNewMail() const {
    if (!m_UserData) return false;
    const auto& mails = m_UserData->MAIL;
    return std::any_of(mails.begin(), mails.end(), [](const MailData& m) { return m.OPEN_DT == 0; });
}

// The server's mission wins. While its index is 0 a local pick is made once and kept, so repeated
// calls show the same mission instead of a new one each time. If the pick itself gives 0, the next
// call tries again.
int PlayerState::GetDisplayMissionIndex(Random& random) {
    if (!m_UserData) return 0;
    if (m_UserData->MISSION.INDEX != 0) return m_UserData->MISSION.INDEX;
    if (m_DisplayMission == 0 && m_Tables) m_DisplayMission = m_Tables->PickMission(0, random);
    return m_DisplayMission;
}

const MissionData* PlayerState::GetCurrentMissionData(Random& random) {
    const int index = GetDisplayMissionIndex(random);
    return m_Tables ? m_Tables->GetMissionData(index) : nullptr;
}

// Milliseconds become whole seconds, with the fraction cut towards zero: 1500 ms left gives 1, and
// 2500 ms past the end gives -2. Callers have to expect negative values.
int64_t PlayerState::GetRemainMissionSeconds() const {
    if (!m_UserData) return 0;
    return (m_UserData->MISSION.EDDT - Now()) / 1000;
}

// Draws one reward by weight, and draws again on each call. Weights below 0 count as 0, and a
// mission whose weights add up to 0 gives no reward.
std::optional<ItemQtyData> PlayerState::GetCurrentMissionReward(Random& random) {
    const MissionData* mission = GetCurrentMissionData(random);
    if (!mission) return std::nullopt;
    int64_t sum = 0;
    for (const MissionRewardData& r : mission->REWARD)
        sum += std::max(r.PROB, 0);
    // Range takes an int, so a larger sum is refused before the cast below could cut it.
    if (sum <= 0 || sum > INT32_MAX) return std::nullopt;
    int64_t draw = random.Range(0, static_cast<int>(sum));
    for (const MissionRewardData& r : mission->REWARD) {
        // Walks the weights until the draw falls below 0. With weights 50, 30 and 20 and a draw of
        // 65, the first leaves 15 and the second -15, so the second reward is returned.
        draw -= std::max(r.PROB, 0);
        if (draw < 0) return r.Item();
    }
    return std::nullopt;
}

// Seconds left to buy a story package, or -1 when it isn't offered. The window opens when a set
// direction is cleared and lasts for a set duration, both read from the VALUE sheet. Review mode
// skips all of this and returns a fixed 86400.
int64_t PlayerState::GetStoryPackagePurchasableDT(int shopIndex) const {
    if (m_ReviewMode) return 86400;
    const TableSet& tables = m_Tables ? *m_Tables : EmptyTables();
    // A package that can no longer be bought ends here. Without a table row or a clock this test
    // is skipped, and the window alone decides.
    if (const ShopData* shop = tables.GetShopData(shopIndex); shop && m_Clock) {
        if (!m_Purchases.IsValidProduct(*shop, Now(), *m_Clock)) return -1;
    }
    int sceneKey = 0, durationKey = 0;
    if (shopIndex == DataConstants::kSHOP_LOBBY_PACKAGE_INDEX_322) {
        sceneKey = DataConstants::kVALUE_SHOP_322_PACKAGE_SCENE_NUMBER;
        durationKey = DataConstants::kVALUE_SHOP_322_PACKAGE_DURATION;
    } else if (shopIndex == DataConstants::kSHOP_LOBBY_PACKAGE_INDEX_323) {
        sceneKey = DataConstants::kVALUE_SHOP_323_PACKAGE_SCENE_NUMBER;
        durationKey = DataConstants::kVALUE_SHOP_323_PACKAGE_DURATION;
    } else {
        return -1;
    }
    // The sheet value serves as the direction number whose clear record starts the window.
    const UserClearData* clear = GetClearData(tables.GetValue(sceneKey));
    if (!clear) return -1;
    const int64_t duration = tables.GetValue(durationKey);
    if (duration == 0 || clear->DT == 0) return -1;
    // The duration is in seconds and the times are in milliseconds. A clear at 1000000 with a
    // duration of 3600 and now at 2000000 gives (1000000 + 3600000 - 2000000) / 1000 = 2600. After
    // the end the result is 0 or below.
    return (clear->DT + duration * 1000 - Now()) / 1000;
}

// ---- the sign-in form

Json PlayerState::ToSignInAnswer() const {
    Json out = Json::object();
    if (!m_UserData) return out;
    const UserData& u = *m_UserData;
    out = WriteRecord(u);
    auto items = [](const std::vector<ItemQtyData>& list) {
        Json j = Json::object();
        for (const ItemQtyData& i : list)
            j[std::to_string(i.ITEM_CODE)] = WriteRecord(i);
        return j;
    };
    out["ITEM"] = items(u.ITEM);
    out["USED_ITEM"] = items(u.USED_ITEM);
    Json story = WriteRecord(u.STORY);
    Json clear = Json::object();
    for (const UserClearData& c : u.STORY.CLEAR) {
        Json entry = WriteRecord(c);
        Json select = Json::object();
        // MergeClear reads only the option keys, so the clear time is merely the value that goes
        // with each.
        for (int option : c.SELECT)
            select[std::to_string(option)] = c.DT;
        entry["SELECT"] = std::move(select);
        clear[std::to_string(c.INDEX)] = std::move(entry);
    }
    story["CLEAR"] = std::move(clear);
    Json critical = Json::object();
    // Written as true or false because MergeCritical skips any other kind of value, the stored 1
    // and 0 included.
    for (const IndexQtyData& c : u.STORY.CRITICAL)
        critical[std::to_string(c.INDEX)] = c.QTY != 0;
    story["CRITICAL"] = std::move(critical);
    Json favor = Json::object();
    for (const IndexQtyData& f : u.STORY.FAVOR)
        favor[std::to_string(f.INDEX)] = WriteRecord(f);
    story["FAVOR"] = std::move(favor);
    Json gift = Json::object();
    for (const GiftData& g : u.STORY.GIFT) {
        Json given = Json::object();
        // MergeGift looks at the keys alone, so 0 just fills the place of a value.
        for (int code : g.ITEM)
            given[std::to_string(code)] = 0;
        gift[std::to_string(g.CHAR_CODE)] = std::move(given);
    }
    story["GIFT"] = std::move(gift);
    auto indexTimes = [](const std::vector<IndexTimeData>& list) {
        Json j = Json::object();
        for (const IndexTimeData& e : list)
            j[std::to_string(e.INDEX)] = WriteRecord(e);
        return j;
    };
    story["PURCHASE_SELECT"] = indexTimes(u.STORY.PURCHASE_SELECT);
    story["PURCHASE_STORY"] = indexTimes(u.STORY.PURCHASE_STORY);
    out["STORY"] = std::move(story);
    // Both kinds are present even when there are no shares, so the result has the same shape for
    // every player.
    Json share = {{"CLOTHES", Json::object()}, {"ILLUST", Json::object()}};
    for (const UserShareData& s : u.SHARE) {
        share[s.TYPE == UserShareData::kTYPE::Clothes ? "CLOTHES" : "ILLUST"][std::to_string(s.INDEX)] =
            WriteRecord(s);
    }
    out["SHARE"] = std::move(share);
    Json mail = Json::object();
    for (const MailData& m : u.MAIL)
        mail[std::to_string(m.MAIL_ID)] = WriteRecord(m);
    out["MAIL"] = std::move(mail);
    // The purchase history lives outside the player record, so the record written at the top
    // doesn't contain it.
    out["PURCHASE"] = m_Purchases.ToJson();
    return out;
}

}  // namespace Quillmoth
