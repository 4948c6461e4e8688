// PlayerState.h: one player's state (UserData and purchase history) with the merge rules that apply
// server answers to it, and the queries that screens and the story ask of it.
//
// A plain value: the game's DataManager holds one; the server builds one per request (from the
// stored state, with that request's table revision and clock) and writes it back. It reads the
// tables, the clock and the review switch through pointers set by its owner (SetTables, SetClock,
// SetReviewMode) and tells screens of changes only through an installed DataObserver.
//
// Answers (JSON, ordered trees): the sign-in answer holds every key and replaces the state
// (SetUserData); every later answer holds only the keys that changed and merges (ApplyAnswer, or
// the single steps ParseTo...). Merge rules, each on one node (a missing node changes nothing):
//   ITEM       per key that is a number: find the held entry of that code or append one, overwrite
//              it with the value; 202 sets the advertisement-free flag (and, outside review mode,
//              records one purchase of entry 202 while it may still be bought); with effects, 200,
//              201 and 211 notify the counter bar. A null or non-object value is a malformed entry:
//              warned about, the held entry kept (never a deletion).
//   USED_ITEM  the same, without the special code and without notifications.
//   STORY      TEMP_FAVOR and TEMP_REWARD are discarded; GIFT, FAVOR, CLEAR, CRITICAL: an object
//              merges, null empties the list, absent keeps it; CRITICAL entries once known never
//              change; PURCHASE_SELECT and PURCHASE_STORY add the indexes not yet held; then the
//              scalars SCENE_NUMBER, REWARD_SCENE_NUMBER, ROUND.
//   SHARE      CLOTHES then ILLUST: find or append the entry of that kind and index, overwrite it.
//   MAIL       per mail id: null removes that mail, an object overwrites it or appends a new one;
//              afterwards CheckNewMail, even for an empty object.
//   OBTAIN_ITEM  read before ITEM is applied: per code, the new total minus the quantity held.
//
// Display-only local rules (the server decides the real ones): the mission picked when the stored
// mission index is 0 is kept apart and never becomes the state's MISSION.INDEX; "same day" and window
// rules read the local calendar of the clock.
// Thread rule: one thread at a time per object.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DataObserver.h"
#include "data/DirectionData.h"
#include "data/ItemData.h"
#include "data/MissionData.h"
#include "data/PurchaseHistory.h"
#include "data/ServerClock.h"
#include "data/UserData.h"
#include "platform/random.h"
#include "platform/record.h"

namespace Quillmoth {

class TableSet;

class PlayerState {
public:
    QM_NESTED_ENUM(kGIFT_STATE, Usable = 0, InvalidItem = 1, InvalidTarget = 2, Duplicate = 3)

    // The keys every sign-in answer holds; an answer without one of them (or with "ERROR") is refused.
    static const std::vector<std::string>& RequiredSignInKeys();

    // ---- context (not owned; null tables or clock read as empty tables and time 0)
    void SetTables(const TableSet* tables) { m_Tables = tables; }
    void SetClock(const ServerClock* clock) { m_Clock = clock; }
    void SetReviewMode(bool review) { m_ReviewMode = review; }
    void SetObserver(DataObserver* observer) { m_Observer = observer; }
    const TableSet* Tables() const { return m_Tables; }

    // ---- the whole state
    // Replaces the state from a sign-in answer. Refuses (false, warning, state unchanged) an answer
    // that is not an object, holds "ERROR", or lacks a required key.
    bool SetUserData(const Json& answer);
    // Applies a later answer: USED_ITEM, ITEM (with effects), STORY, SHARE, MAIL, PURCHASE, then the
    // remaining keys over the scalars and records of UserData. Refuses (false) an answer that is not
    // an object or holds "ERROR", and any answer before a sign-in.
    bool ApplyAnswer(const Json& answer);
    // Forgets the player (sign-out).
    void Clear();
    bool HasUserData() const { return m_UserData.has_value(); }
    const UserData* GetUserData() const { return m_UserData ? &*m_UserData : nullptr; }
    // For the few fields the client sets itself (the name after an ending, ACTIVE_DT after a stamp).
    UserData* GetMutableUserData() { return m_UserData ? &*m_UserData : nullptr; }
    const PurchaseHistory& GetPurchaseHistory() const { return m_Purchases; }
    bool IsAdFree() const { return m_AdFree; }
    // The state in the form of a sign-in answer (every key; collections keyed by index).
    Json ToSignInAnswer() const;

    // ---- merge steps (no effect before a sign-in)
    void ParseToItem(const Json& node, bool isShowEffect);
    void ParseToUsedItem(const Json& node);
    void ParseToStory(const Json& node);
    void ParseToShare(const Json& node);
    void ParseToMail(const Json& node);
    void ParseToPurchase(const Json& node);
    // The received items of an "OBTAIN_ITEM" node, in answer order; none when the node is missing
    // (null) or not an object. Call before the answer's ITEM is applied.
    std::optional<std::deque<ItemQtyData>> ParseToObtainItem(const Json& node) const;

    // ---- queries ("held" means ITEM)
    int GetItemQty(int itemCode) const;
    int GetUsedItemQty(int itemCode) const;
    // Held QTY >= qty; when short and `isShowShopPopup`, the observer's ShowShopPrompt.
    bool HasItemQty(int itemCode, int qty, bool isShowShopPopup = false) const;
    bool HasItemQty(const PayData& pay, bool isShowShopPopup = false) const {
        return HasItemQty(pay.NEED_INDEX, pay.NEED_QTY, isShowShopPopup);
    }
    std::vector<ItemQtyData> GetUserItems(ItemData::kTYPE type) const;
    int GetDuplicatePuzzlePieceQty() const;
    kGIFT_STATE IsUsableGiftItem(int itemCode, int characterIndex) const;
    int GetFavor(int characterIndex) const;
    bool HasSelect(int index) const;
    bool HasPurchaseSelect(int selectIndex) const;
    bool HasPurchaseStory(int storyIndex) const;
    bool IsPurchaseStoryAll(int index) const { return HasPurchaseStory(index); }
    // Cleared in the current round.
    bool IsClearStory(int index) const;
    // Cleared in any round.
    bool IsClearStoryAll(int index) const;
    const UserClearData* GetClearData(int index) const;
    bool IsSuccessCritical(int index) const;
    // The clear record of `directionIndex` lists option `index`.
    bool IsSelectedIndex(int directionIndex, int index) const;
    bool IsEarnEpisodeReward() const;
    bool IsEndingCondition(const DirectionData* data) const;
    // Attendance may be taken: never taken, or the last one on another local day than now.
    bool IsValidAttendance() const;
    bool HasInstagramShare(UserShareData::kTYPE type, int index) const;
    bool HasTwitterShare(UserShareData::kTYPE type, int index) const;
    // Mail pointers stay valid until the next merge.
    const MailData* GetLastMailData() const;
    std::vector<const MailData*> GetValidMailList() const;
    bool IsNewMail() const;
    // The mission the player sees: the stored one, or while the stored index is 0, a local pick
    // (drawn once, kept until an answer brings a mission). Never what a request sends.
    int GetDisplayMissionIndex(Random& random);
    const MissionData* GetCurrentMissionData(Random& random);
    // (MISSION.EDDT - now) / 1000, truncated toward zero.
    int64_t GetRemainMissionSeconds() const;
    std::optional<ItemQtyData> GetCurrentMissionReward(Random& random);
    // Seconds the timed package 322 or 323 stays on offer, or -1; 86400 in review mode.
    int64_t GetStoryPackagePurchasableDT(int shopIndex) const;

    int64_t Now() const { return m_Clock ? m_Clock->GetCurrentTime() : 0; }

private:
    void SetAdFree(bool adFree);
    void RebuildIndexes();
    void MergeItems(const Json& node, bool isUsed, bool isShowEffect);
    void MergeGift(const Json& node);
    void MergeFavor(const Json& node);
    void MergeClear(const Json& node);
    void MergeCritical(const Json& node);
    static void MergeIndexTimes(const Json& node, std::vector<IndexTimeData>& list, const char* name);
    void MergeShares(const Json& node, UserShareData::kTYPE type, const char* name);

    std::optional<UserData> m_UserData;  // none until a sign-in
    PurchaseHistory m_Purchases;         // purchases by shop index
    bool m_AdFree = false;               // an item 202 arrived since the sign-in
    int m_DisplayMission = 0;            // local pick shown while MISSION.INDEX is 0

    // Positions in the lists, by key (first entry of each).
    std::unordered_map<int, size_t> m_ItemIndex, m_UsedItemIndex, m_ClearIndex;
    std::unordered_map<int64_t, size_t> m_MailIndex;

    const TableSet* m_Tables = nullptr;    // static tables
    const ServerClock* m_Clock = nullptr;  // server time
    bool m_ReviewMode = false;             // the build is in store review
    DataObserver* m_Observer = nullptr;    // the application's observer, if any
};

}  // namespace Quillmoth
