/*
 * Stores purchases per shop index and answers whether an entry may still be bought. Data enters as
 * a JSON object through Add, which checks every key and hands each purchase to AddRecord. The
 * counting and limit methods then read the stored lists through Find, where null means nothing was
 * bought. Day counts depend on the clock passed in, so the same history can give another answer
 * under another time zone.
 */
#include "data/PurchaseHistory.h"

#include "data/ServerClock.h"
#include "data/ShopData.h"
#include "platform/log.h"

namespace Quillmoth {

namespace {

bool ParseInt64(std::string_view text, int64_t& out) {
    return RecordDetail::ParseDecimalKey(text, out) == MapAccess::KeyResult::Done;
}

}  // namespace

int PurchaseHistory::Add(const Json& purchase) {
    if (purchase.is_null()) return 0;
    if (!purchase.is_object()) {
        Log::Warning("PURCHASE: is not an object; the purchase history is unchanged");
        return 0;
    }
    int added = 0;
    for (const auto& [key, times] : purchase.items()) {
        int64_t index = 0;
        // The key is parsed in 64 bits and tested against the 32-bit range before the cast to int
        // below, so a key such as 4294967297 is skipped and cannot turn into shop index 1.
        if (!ParseInt64(key, index) || index < INT32_MIN || index > INT32_MAX) {
            Log::Warning("PURCHASE: the key \"" + key + "\" is not a shop index; skipped");
            continue;
        }
        if (!times.is_object()) {
            if (!times.is_null()) Log::Warning("PURCHASE." + key + ": is not an object; skipped");
            continue;
        }
        for (const auto& [timeKey, transaction] : times.items()) {
            int64_t dt = 0;
            if (!ParseInt64(timeKey, dt)) {
                Log::Warning("PURCHASE." + key + ": the key \"" + timeKey + "\" is not a time; skipped");
                continue;
            }
            // A null transaction leaves the text empty; other non-string values are kept as their
            // JSON dump, so they too can be matched as duplicates.
            std::string text;
            if (transaction.is_string()) {
                text = transaction.get<std::string>();
            } else if (!transaction.is_null()) {
                text = transaction.dump();
            }
            added += AddRecord(static_cast<int>(index), dt, text) ? 1 : 0;
        }
    }
    return added;
}

// Looking up the index creates its list, and a new list is empty, so its first record is always
// added and no empty list stays in the map. Records without text skip the duplicate test and are
// added every time.
bool PurchaseHistory::AddRecord(int shopIndex, int64_t dt, const std::string& transaction) {
    std::vector<PurchaseRecord>& list = m_Records[shopIndex];
    if (!transaction.empty()) {
        for (const PurchaseRecord& r : list) {
            if (r.TRANSACTION == transaction) return false;
        }
    }
    list.push_back(PurchaseRecord{dt, transaction});
    return true;
}

const std::vector<PurchaseRecord>* PurchaseHistory::Find(int shopIndex) const {
    auto it = m_Records.find(shopIndex);
    return it == m_Records.end() ? nullptr : &it->second;
}

int PurchaseHistory::Count(int shopIndex) const {
    const std::vector<PurchaseRecord>* list = Find(shopIndex);
    return list ? static_cast<int>(list->size()) : 0;
}

int PurchaseHistory::CountOnDay(int shopIndex, int64_t nowUtc, const ServerClock& clock) const {
    const std::vector<PurchaseRecord>* list = Find(shopIndex);
    if (!list) return 0;
    const int64_t today = clock.LocalDay(nowUtc);
    int n = 0;
    for (const PurchaseRecord& r : *list) {
        // Each record is converted with the UTC offset at its own time, so a change of offset
        // between two purchases does not shift the day.
        if (r.DT != 0 && clock.LocalDay(r.DT) == today) ++n;
    }
    return n;
}

bool PurchaseHistory::IsValidProduct(const ShopData& shop, int64_t nowUtc, const ServerClock& clock) const {
    // The prerequisite holds whether or not this entry was bought before (an entry whose
    // prerequisite was never bought is sold out).
    if (shop.IF_INDEX != 0 && Count(shop.IF_INDEX) == 0) return false;
    return IsWithinLimits(shop, nowUtc, clock);
}

bool PurchaseHistory::IsWithinLimits(const ShopData& shop, int64_t nowUtc, const ServerClock& clock) const {
    const std::vector<PurchaseRecord>* list = Find(shop.INDEX);
    if ((shop.MAX_PURCHASE == 0 && shop.DAILY_MAX_PURCHASE == 0) || !list) return true;
    // The total includes records with time 0, which the daily count leaves out. With MAX_PURCHASE
    // 3, two records pass and a third closes the entry.
    if (shop.MAX_PURCHASE != 0 && static_cast<int>(list->size()) >= shop.MAX_PURCHASE) return false;
    if (shop.DAILY_MAX_PURCHASE != 0 && CountOnDay(shop.INDEX, nowUtc, clock) >= shop.DAILY_MAX_PURCHASE) {
        return false;
    }
    return true;
}

Json PurchaseHistory::ToJson() const {
    Json out = Json::object();
    for (const auto& [index, list] : m_Records) {
        Json times = Json::object();
        for (const PurchaseRecord& r : list)
            times[std::to_string(r.DT)] = r.TRANSACTION;
        out[std::to_string(index)] = std::move(times);
    }
    return out;
}

}  // namespace Quillmoth
