// CallContext.h: what a callable function's handler is given, and the answers it can make.
//
// By the time a handler runs, the dispatch table has checked the function and API type, the envelope,
// the bearer token (signature, times, audience, issuer) and the request's default node ("UUID" equals
// the token's account; "SERVER_VERSION" names a table set when the row needs one; "DT" is a decimal
// stamp when the row needs a session). What is left to the handler: its own parameters, and inside its
// transaction the account row (CheckAccount) and the session stamp (CheckSession).
// Thread rule: one request's handler on the io thread; the transaction's work on the store thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ApiReply.h"
#include "ServerContext.h"

namespace Quillmoth {

struct CallContext {
    ServerContext& server;
    Json params;          // the request object (an empty object when there were no parameters)
    VerifiedToken token;  // the caller (empty uid for functions without a credential)
    std::shared_ptr<const ServerTables> tables;
    std::string route;               // "user/1"
    std::optional<int64_t> dt;       // the session stamp sent
    std::optional<int64_t> localDt;  // the device's local clock sent
    int64_t nowMs = 0;

    // A successful answer: {"result": "<answer as JSON text>"}.
    static ApiReply Result(const Json& answer);
    // A successful answer from its JSON text (written as the string value of "result").
    static ApiReply ResultText(std::string_view answerText);
    // A game refusal: {"result": "{\"ERROR\":{\"CODE\":n}}"}.
    static ApiReply Refusal(RefusalCode code);
    // The answer of a transaction: its failure as a callable error, else its answer as a result (a
    // refusal answer keeps its code for the metrics).
    static ApiReply FromOutcome(const TxnOutcome& outcome);

    // Inside a transaction: the account of the token must exist, be enabled and not revoked since the
    // token was issued. A failure outcome when not.
    std::optional<TxnOutcome> CheckAccount(StoreTxn& txn) const;
    // Inside a transaction: the stamp sent must be the player's current session stamp.
    std::optional<TxnOutcome> CheckSession(const PlayerRow& player) const;
};

}  // namespace Quillmoth
