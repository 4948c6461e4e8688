// PlayerUpdate.h: one request's change of one player's state, in one store transaction.
//
// PlayerUpdate::Run(call, change) is the whole life of a game request that changes a player:
//  (1) one transaction under the player's key: the account (CheckAccount), the player row (none: the
//      player never signed in, answered like a stale session), the session stamp (CheckSession);
//  (2) the stored state is read (unreadable: DATA_LOSS, nothing written);
//  (3) `change` runs on a PlayerUpdate over that state. It reads and edits the state only through the
//      operations below, which record what the answer must carry. It returns a refusal (code and
//      reason) or nothing;
//  (4) a refusal writes nothing: the transaction is rolled back whole (ledger rows and mails included),
//      the code is answered ({"ERROR":{"CODE":n}}) and the reason goes to the request's log line;
//  (5) otherwise, when anything changed, the row is written with the version check (a mismatch is
//      ABORTED) and the answer is built from the changed parts of the state:
//        "DT" (the session stamp, unchanged), "OBTAIN_ITEM" (new totals of the granted items, in the
//        order they were first granted), then the changed top-level keys in the state's order: ITEM and
//        USED_ITEM with the absolute totals of the changed entries only (a spent-out item is QTY 0,
//        never null), other keys at the depth they were edited (a whole key, or one entry of a
//        collection such as STORY.FAVOR.2), "MAIL" with the new mails last, in the order made. The
//        server-only key "SERVER" is never answered.
// Invariants: every change of an item's quantity appends one ledger row {request, code, delta, total
// after}, so the ledger of a player sums to the totals held; a total never goes below 0 nor above the
// int32 range (a grant that would pass it is capped, and the ledger records what was granted).
// `change` may run more than once (the store retries a conflicting transaction): it must be a pure
// function of the request and the state. Draw random numbers before Run and capture them. A change that
// captures anything is first named (`PlayerUpdate::Change change = [..](PlayerUpdate& u) {..};` then
// `co_await Run(call, std::move(change))`): GCC 12 destroys a capturing lambda's temporaries twice when
// they are made inside a co_await expression.
// Thread rule: Run on an io thread; `change` runs on a store thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ItemQtyData.h"
#include "functions/CallContext.h"
#include "state/StateDoc.h"

namespace Quillmoth {

class TableSet;

// Why a request is refused: its code, and a short reason for the log.
struct Refusal {
    RefusalCode code;
    std::string why;
};

class PlayerUpdate {
public:
    using Change = std::function<std::optional<Refusal>(PlayerUpdate&)>;
    using Path = std::vector<std::string>;

    // Runs `change` for the caller of `call` as described above and makes the reply.
    static boost::asio::awaitable<ApiReply> Run(CallContext& call, Change change);

    // ---- parameters (the request object; false/none when absent or of the wrong type)
    // An integral number within int32.
    std::optional<int32_t> IntParam(std::string_view key) const;
    // A string of at most `maxBytes` bytes.
    std::optional<std::string> StringParam(std::string_view key, size_t maxBytes = 64) const;

    // ---- context
    const CallContext& Call() const { return m_Call; }
    const ServerTables& Tables() const { return *m_Call.tables; }
    const TableSet& Data() const;
    int64_t Now() const { return m_Call.nowMs; }
    // Server time in the player's pinned local frame.
    int64_t LocalNow() const;
    const PlayerRow& Row() const { return m_Row; }
    StoreTxn& Txn() { return m_Txn; }

    // ---- the state (its wire form; read and parsed member by member, see StateDoc)
    // The value at `path`, or null when absent. Valid until the next edit.
    const Json* Get(const Path& path) const;
    // The integer at `path`; 0 when absent or not an integer.
    int64_t Number(const Path& path) const;
    // The whole state, parsed: slow on a large state; prefer Get.
    const Json& State() const;
    // The value at `path` for editing (objects are made on the way); the answer carries it at that depth.
    // Valid until a later call reaches a proper prefix of `path`.
    Json& Edit(const Path& path);
    // The value at `path` below the server-only key "SERVER" for editing (a change, never answered; the
    // sign-in answer does not carry it either).
    Json& EditHidden(const Path& path);
    // Answers the value at `path` as it is, without counting it as a change.
    void Show(const Path& path);
    // Empties the collection at `path` (an empty object in the state) and answers it as null. The client
    // cannot be told "emptied, then this entry" in one answer, so an Edit inside `path` after it fails the
    // request (INTERNAL, nothing written).
    void Reset(const Path& path);
    // An answer-only value at `path` (a value the state does not keep, e.g. what a request granted).
    void AnswerOnly(const Path& path, Json value);

    // ---- items ("held" is the ITEM collection)
    int64_t Held(int32_t itemCode) const;
    // Spends `qty` (> 0) of an item: ITEM down, USED_ITEM up, both answered, one ledger row. False, and
    // nothing changed, when fewer are held.
    bool Spend(int32_t itemCode, int64_t qty);
    // Grants `qty` (> 0) of an item: ITEM up, answered, one ledger row; listed in OBTAIN_ITEM when
    // `obtained`.
    void Grant(int32_t itemCode, int64_t qty, bool obtained = true);
    // Grants each reward in order, its quantity times `times` (entries with QTY <= 0 are skipped).
    void GrantAll(const std::vector<ItemQtyData>& rewards, int64_t times = 1, bool obtained = true);

    // ---- mail
    // Creates a mail in the player's mailbox: the next mail id, the record with "MAIL_ID" set; answered
    // after every other mail of the answer. Returns the id.
    int64_t AddMail(Json record);

    // ---- the account
    // Deletes the account with the player and everything keyed by them (links, refresh tokens, mail);
    // the answer is {}.
    void DeleteAccount();

    // A refusal with its reason.
    static std::optional<Refusal> Refuse(RefusalCode code, std::string why) {
        return Refusal{code, std::move(why)};
    }

private:
    PlayerUpdate(const CallContext& call, StoreTxn& txn, PlayerRow& row, StateDoc& state);

    void ChangeItem(const char* collection, int32_t itemCode, int64_t total);
    void Ledger(int32_t itemCode, int64_t delta, int64_t total);
    Json BuildAnswer();

    const CallContext& m_Call;
    StoreTxn& m_Txn;
    PlayerRow& m_Row;
    StateDoc& m_State;
    bool m_Changed = false;
    bool m_Deleted = false;
    bool m_Inexpressible = false;  // an edit inside a collection this request emptied
    std::vector<Path> m_Resets;
    std::vector<Path> m_Shown;                       // answered at this depth, in order
    std::vector<std::pair<Path, Json>> m_Overrides;  // answer-only values and nulls
    std::vector<int32_t> m_Items, m_UsedItems;       // changed entries, in order
    std::vector<int32_t> m_Obtained;                 // granted, in order of the first grant
    std::vector<std::pair<int64_t, Json>> m_NewMails;
};

}  // namespace Quillmoth
