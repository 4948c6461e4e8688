// Store.h: the one storage interface of the server, with an engine behind it (SQLite, PostgreSQL).
//
// Invariants every engine keeps and every caller relies on:
//  (1) One request = one call of Transact. Its work runs inside one transaction that commits whole or
//      not at all: when the work returns an outcome with commit = false, or any statement of it fails,
//      nothing it wrote remains.
//  (2) A transaction names one lock key: the player's account id, or a fixed key ("#tables",
//      "#platforms") for global records. Everything a transaction reads or writes under a player's key
//      belongs to that player, so an engine with row locks (PostgreSQL: SELECT ... FOR UPDATE on the
//      account row first) serialises exactly the requests of one player. Identity work that finds the
//      account through another key (a provider link, a refresh token, an e-mail) locks the key it was
//      given and re-reads the account row it found.
//  (3) `done` runs after the transaction is durable (committed with the engine's durable setting), on a
//      store thread. Nothing is answered before that, so an answered request survives a crash.
//  (4) The work may run more than once (an engine retries on a serialisation conflict); it must keep no
//      effects outside its return value: no replies, metrics or cache writes inside.
//  (5) Several transactions may share one engine commit (group commit); each still keeps (1): a failing
//      neighbour does not undo the others.
//  (6) The ledger is append-only: no statement of the interface updates or deletes a ledger row.
// Thread rule: Transact may be called from any thread; work runs on store threads only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CallStatus.h"
#include "platform/record.h"

namespace Quillmoth {

struct AccountRow {
    std::string uid;
    int64_t createdMs = 0;
    int64_t lastLoginMs = 0;
    int64_t lastRefreshMs = 0;
    bool disabled = false;
    int64_t validSince = 0;  // seconds; ID tokens issued before it are refused
    bool op = false;         // operator credential
    bool anonymous = true;
    std::string email;         // empty when none
    std::string passwordHash;  // empty when none
    std::string displayName;
};

struct ProviderLinkRow {
    std::string providerId;
    std::string federatedId;
    std::string uid;
    std::string email;
    std::string displayName;
    int64_t linkedMs = 0;
};

struct PlayerRow {
    std::string uid;
    int64_t version = 0;      // bumped by every write
    std::string doc;          // the player's state in its wire form (JSON text, without mail)
    int64_t sessionDt = 0;    // the session stamp "DT"
    int64_t activeDt = 0;     // last activity stamp
    int32_t tzOffsetMin = 0;  // the player-local frame
    int64_t tzPinnedUntil = 0;
    int64_t mailSeq = 0;  // the last mail id given out
};

struct MailRow {
    std::string uid;
    int64_t mailId = 0;
    std::string record;  // the MailData record, JSON text
    int64_t stdt = 0;
    int64_t eddt = 0;
};

struct LedgerRow {
    std::string uid;
    std::string request;  // "user/1" and the like
    int32_t itemCode = 0;
    int64_t delta = 0;  // + granted, − spent
    int64_t total = 0;  // quantity held after the change
    int64_t dt = 0;
};

struct TableRow {
    int32_t serverVersion = 0;
    std::string name;
    std::string body;
    std::string sha256;  // hex of the body
    int64_t rows = 0;
    int64_t uploadedMs = 0;
    std::string uploadedBy;
};

struct PlatformRow {
    std::string platform;  // "AOS", "IOS"
    std::string record;    // JSON text
    int64_t uploadedMs = 0;
    std::string uploadedBy;
};

// What a transaction's work returns: whether to commit, and the answer handed to `done`.
struct TxnOutcome {
    bool commit = true;
    CallStatus status = CallStatus::Ok;  // a protocol failure to answer (commit is then false)
    std::string message;                 // its message
    Json answer;                         // the answer value
    Json details;                        // details of a failure

    static TxnOutcome Fail(CallStatus status, std::string message, Json details = nullptr) {
        TxnOutcome out;
        out.commit = false;
        out.status = status;
        out.message = std::move(message);
        out.details = std::move(details);
        return out;
    }
    // A refusal that is an answer: nothing written, the answer given.
    static TxnOutcome Refuse(Json answer) {
        TxnOutcome out;
        out.commit = false;
        out.answer = std::move(answer);
        return out;
    }
};

// The statements of one transaction. A failing statement marks the transaction failed (Failed()); the
// engine then rolls it back whatever the work returns, and answers INTERNAL.
class StoreTxn {
public:
    virtual ~StoreTxn() = default;

    virtual std::optional<AccountRow> FindAccount(const std::string& uid) = 0;
    virtual std::optional<AccountRow> FindAccountByEmail(const std::string& email) = 0;
    virtual void InsertAccount(const AccountRow& row) = 0;
    virtual void UpdateAccount(const AccountRow& row) = 0;
    // Deletes the account and everything keyed by it (links, refresh tokens, player, mail); not the ledger.
    virtual void DeleteAccount(const std::string& uid) = 0;

    virtual std::optional<ProviderLinkRow> FindProviderLink(const std::string& providerId,
                                                            const std::string& federatedId) = 0;
    virtual std::vector<ProviderLinkRow> ProviderLinksOf(const std::string& uid) = 0;
    virtual void InsertProviderLink(const ProviderLinkRow& row) = 0;
    virtual void DeleteProviderLink(const std::string& uid, const std::string& providerId) = 0;

    // Refresh tokens are kept only as the SHA-256 of the token.
    virtual void InsertRefreshToken(const std::string& hash, const std::string& uid, int64_t issuedMs) = 0;
    virtual std::optional<std::string> RefreshTokenOwner(const std::string& hash) = 0;
    virtual void DeleteRefreshTokens(const std::string& uid) = 0;

    virtual std::optional<PlayerRow> FindPlayer(const std::string& uid) = 0;
    virtual void InsertPlayer(const PlayerRow& row) = 0;
    // Writes the row if its stored version is `expectedVersion`; false (and nothing written) otherwise.
    virtual bool UpdatePlayer(const PlayerRow& row, int64_t expectedVersion) = 0;
    // The same for the row's stamps only (version, session, activity, the local frame), not its state.
    virtual bool UpdatePlayerStamps(const PlayerRow& row, int64_t expectedVersion) = 0;

    virtual std::vector<MailRow> MailsOf(const std::string& uid) = 0;  // ascending mail id
    virtual void InsertMail(const MailRow& row) = 0;
    virtual void DeleteMail(const std::string& uid, int64_t mailId) = 0;

    virtual void AppendLedger(const LedgerRow& row) = 0;
    virtual std::vector<LedgerRow> LedgerOf(const std::string& uid) = 0;

    virtual std::vector<TableRow> ServerTables(int32_t serverVersion) = 0;
    virtual std::vector<int32_t> TableSetVersions() = 0;
    virtual int64_t TableSetRevision(int32_t serverVersion) = 0;
    // Replaces every table of the version and bumps its revision; returns the new revision.
    virtual int64_t ReplaceTableSet(int32_t serverVersion, const std::vector<TableRow>& rows) = 0;

    virtual std::vector<PlatformRow> Platforms() = 0;
    virtual void PutPlatform(const PlatformRow& row) = 0;

    virtual bool Failed() const = 0;
};

struct StoreStats {
    int64_t transactions = 0;  // transactions run
    int64_t rolledBack = 0;    // transactions whose work asked for no commit or failed
    int64_t commits = 0;       // engine commits (several transactions each under group commit)
    int64_t failedCommits = 0;
    int64_t queued = 0;  // transactions waiting now
};

class Store {
public:
    using Work = std::function<TxnOutcome(StoreTxn&)>;
    using Done = std::function<void(TxnOutcome&&)>;

    virtual ~Store() = default;

    virtual bool Open(std::string& error) = 0;
    // Runs `work` in one transaction under `lockKey`, then `done` with its outcome (invariants above).
    virtual void Transact(std::string lockKey, Work work, Done done) = 0;
    // Finishes the queued transactions and closes the engine.
    virtual void Close() = 0;
    virtual StoreStats Stats() const = 0;
};

}  // namespace Quillmoth
