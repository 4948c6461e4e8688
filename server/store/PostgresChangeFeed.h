// PostgresChangeFeed.h: the ChangeFeed of the PostgreSQL store: LISTEN on the store's channel, with a
// periodic revision check as the fallback.
//
// The store sends a notification inside every transaction that changes a table set, a platform record,
// the notices or an account's standing, so it arrives exactly when that transaction commits. A
// notification can still be missed (this feed's connection was down at that moment), so every
// `checkSeconds` the feed also reads the table-set revisions and a digest of the platform records and
// reports what differs from what it last saw; after a reconnection it checks at once.
// Thread rule: Start and Stop from the owning thread; the listener runs on the feed's thread.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "store/ChangeFeed.h"

typedef struct pg_conn PGconn;

namespace Quillmoth {

class PostgresChangeFeed final : public ChangeFeed {
public:
    explicit PostgresChangeFeed(std::string conninfo, double checkSeconds = 5.0);
    ~PostgresChangeFeed() override;

    bool Start(Listener listener, std::string& error) override;
    void Stop() override;

    // Parses a notification payload ("tables:3", "platforms", "account:<uid>"); false for anything else.
    static bool ParsePayload(std::string_view payload, Change& out);

private:
    bool Connect(std::string& error);
    // Reads the revisions and digests; reports what changed since the last read when `report`.
    bool Check(bool report);
    void Loop();

    std::string m_Conninfo;
    double m_CheckSeconds;
    Listener m_Listener;
    PGconn* m_Conn = nullptr;
    std::map<std::string, std::string> m_Seen;  // "tables:<version>" → revision, "platforms" → digest
    std::atomic<bool> m_Stopping{false};
    std::thread m_Thread;
};

}  // namespace Quillmoth
