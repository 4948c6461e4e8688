/*
 * Deletes the mails a client names, provided their time window no longer covers the player's local
 * time. The request is parsed completely into a set of ids before the store is touched, so a
 * malformed request costs no transaction. One transaction then checks account, player and session
 * in that order, walks the player's mails and deletes the matching ones.
 */
#include "functions/UserDataFunctions.h"

#include <set>

#include "JsonLimits.h"
#include "state/PlayerClock.h"

namespace Quillmoth {

boost::asio::awaitable<ApiReply> UserDataFunctions::ClearExpiredMail(CallContext& call) {
    static const std::set<std::string, std::less<>> kDefaultNode = {"UUID", "LOCAL_DT", "API_TYPE",
                                                                    "SERVER_VERSION", "DT"};
    std::set<int64_t> ids;
    bool valid = call.params.contains("MAIL") && call.params["MAIL"].is_object() &&
                 call.params["MAIL"].size() <= kMaxMailIds;
    for (const auto& [key, value] : call.params.items()) {
        if (!kDefaultNode.count(key) && key != "MAIL") valid = false;
    }
    // Keys are read once the outer shape has passed, so the loop never walks a missing or
    // non-object "MAIL". One bad entry refuses the whole request instead of being skipped.
    if (valid) {
        for (const auto& [key, value] : call.params["MAIL"].items()) {
            const auto id = JsonLimits::DecimalString(Json(key));
            if (!value.is_null() || !id || *id <= 0) {
                valid = false;
                break;
            }
            ids.insert(*id);
        }
    }
    if (!valid) co_return CallContext::Refusal(RefusalCode::BadParameter);
    const int64_t now = call.nowMs;
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        const auto player = txn.FindPlayer(call.token.uid);
        if (!player) return TxnOutcome::Refuse({{"ERROR", {{"CODE", int(RefusalCode::DuplicateAccess)}}}});
        if (auto refused = call.CheckSession(*player)) return std::move(*refused);
        const int64_t localNow = PlayerClock::LocalNow(now, player->tzOffsetMin);
        Json removed = Json::object();
        // Walking the player's own mails, not the requested ids, means a foreign or unknown id
        // simply matches nothing.
        for (const MailRow& mail : txn.MailsOf(player->uid)) {
            if (!ids.count(mail.mailId) || PlayerClock::InWindow(mail.stdt, mail.eddt, localNow)) continue;
            txn.DeleteMail(player->uid, mail.mailId);
            removed[std::to_string(mail.mailId)] = nullptr;
        }
        TxnOutcome out;
        // With nothing removed there is nothing to commit, yet the answer still carries an empty
        // "MAIL" object.
        out.commit = !removed.empty();
        out.answer = {{"DT", player->sessionDt}, {"MAIL", removed}};
        return out;
    });
    co_return CallContext::FromOutcome(outcome);
}

}  // namespace Quillmoth
