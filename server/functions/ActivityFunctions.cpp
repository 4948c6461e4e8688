/*
 * Checks the form of "PACKET", then does the rest in one transaction keyed by the caller's uid:
 * account check, player lookup, and a stamp write if the interval has passed. Both the write and
 * the skip answer with the stamp the player row then holds.
 */
#include "functions/ActivityFunctions.h"

#include "JsonLimits.h"

namespace Quillmoth {

boost::asio::awaitable<ApiReply> ActivityFunctions::UpdateActiveDT(CallContext& call) {
    if (const auto packet = call.params.find("PACKET");
        packet != call.params.end() && !packet->is_null() && !JsonLimits::DecimalString(*packet)) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument, "\"PACKET\" must be a decimal text");
    }
    const int64_t now = call.nowMs;
    const int64_t interval = call.server.config.activeWriteSeconds * 1000;
    // Capturing by reference works because this coroutine stays suspended, with its locals alive,
    // until the outcome arrives.
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        auto player = txn.FindPlayer(call.token.uid);
        if (!player)
            return TxnOutcome::Fail(CallStatus::FailedPrecondition, "the player has not signed in yet");
        TxnOutcome out;
        // With an interval of 60 s, a stamp of 1000000 and a clock of 1030000 differ by 30000 <
        // 60000, so nothing is written. A stamp of 0 skips this test and is always replaced.
        if (player->activeDt != 0 && now - player->activeDt < interval) {
            out.commit = false;
        } else {
            const int64_t expected = player->version;
            player->version = expected + 1;
            player->activeDt = now;
            // The version read above goes along with the new one, so a row changed in between
            // makes the update fail and the call ends as Aborted.
            if (!txn.UpdatePlayerStamps(*player, expected)) {
                return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during the request");
            }
        }
        out.answer = {{"ACTIVE_DT", player->activeDt}};
        return out;
    });
    co_return CallContext::FromOutcome(outcome);
}

}  // namespace Quillmoth
