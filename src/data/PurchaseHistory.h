// PurchaseHistory.h: per shop entry, the times of its past purchases, for the purchase limits and
// sold-out slots.
//
// Filled from the "PURCHASE" object of the player's state: keys are shop indexes in decimal, each
// value an object whose keys are purchase times in milliseconds and whose values are transaction
// texts. One record is added per time key; a record with a non-empty transaction text is not added
// again when the entry already holds a record with that text. A sign-in empties the history first.
// Keys that are not numbers and values of the wrong type are skipped with a warning.
//
// IsValidProduct is the purchase-limit test: total limit, daily limit (local calendar day of the
// clock; a time of 0 never counts) and the prerequisite entry IF_INDEX. The server decides the
// same limits with its own clock; the client's answer is for display.
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

class ServerClock;
struct ShopData;

struct PurchaseRecord {
    int64_t DT = 0;           // purchase time, epoch ms
    std::string TRANSACTION;  // transaction text; may be empty
};

class PurchaseHistory {
public:
    void Clear() { m_Records.clear(); }
    // Adds the records of a "PURCHASE" object; returns how many were added (not an object: 0, with a
    // warning).
    int Add(const Json& purchase);
    // Adds one record (de-duplicated by a non-empty transaction text); returns whether it was added.
    bool AddRecord(int shopIndex, int64_t dt, const std::string& transaction);

    // The records of an entry, or null.
    const std::vector<PurchaseRecord>* Find(int shopIndex) const;
    int Count(int shopIndex) const;
    // Purchases of an entry on the local calendar day of `nowUtc`.
    int CountOnDay(int shopIndex, int64_t nowUtc, const ServerClock& clock) const;
    bool IsEmpty() const { return m_Records.empty(); }
    const std::map<int, std::vector<PurchaseRecord>>& All() const { return m_Records; }

    // The purchase-limit test of an entry at `nowUtc`: the prerequisite entry, then the limits.
    bool IsValidProduct(const ShopData& shop, int64_t nowUtc, const ServerClock& clock) const;
    // Only the total and daily limits (what the sale rules ask of a sale entry).
    bool IsWithinLimits(const ShopData& shop, int64_t nowUtc, const ServerClock& clock) const;

    // The "PURCHASE" object of this history (time keys in decimal).
    Json ToJson() const;

private:
    std::map<int, std::vector<PurchaseRecord>> m_Records;  // by shop index, in the order added
};

}  // namespace Quillmoth
