#include "functions/UserFunctions.h"

#include "Crypto.h"
#include "JsonLimits.h"
#include "state/PlayerClock.h"

namespace Quillmoth {

boost::asio::awaitable<ApiReply> UserFunctions::SignIn(CallContext& call) {
    std::string name;
    if (const auto it = call.params.find("NAME"); it != call.params.end() && !it->is_null()) {
        std::string trimmed;
        if (it->is_string() && call.server.playerModel->ValidName(it->get<std::string>(), trimmed))
            name = trimmed;
    }
    const std::string draw = Crypto::RandomBytes(8);
    uint64_t missionDraw = 0;
    for (unsigned char c : draw)
        missionDraw = (missionDraw << 8) | c;
    const TableSet& tables = *call.tables;
    const PlayerStateModel& model = *call.server.playerModel;
    const int64_t now = call.nowMs;
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        auto existing = txn.FindPlayer(call.token.uid);
        PlayerRow player;
        Json state;
        if (existing) {
            player = std::move(*existing);
            state = JsonLimits::Parse(player.doc, 64);
            if (!state.is_object())
                return TxnOutcome::Fail(CallStatus::DataLoss, "the stored player state is unreadable");
        } else {
            std::vector<ItemGrant> grants;
            state = model.NewPlayerState(tables, now, missionDraw, grants);
            player.uid = call.token.uid;
            for (const ItemGrant& g : grants) {
                const int64_t total = state["ITEM"][std::to_string(g.itemCode)]["QTY"].get<int64_t>();
                txn.AppendLedger({player.uid, call.route, g.itemCode, g.qty, total, now});
            }
        }
        if (!name.empty() && state.value("NAME", "").empty()) state["NAME"] = name;
        PlayerClock::Update(player.tzOffsetMin, player.tzPinnedUntil, call.localDt, now);
        player.sessionDt = std::max(now, player.sessionDt + 1);
        player.doc = state.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (existing) {
            const int64_t expected = player.version;
            player.version = expected + 1;
            if (!txn.UpdatePlayer(player, expected)) {
                return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during sign-in");
            }
        } else {
            player.version = 1;
            txn.InsertPlayer(player);
        }
        TxnOutcome out;
        out.answer = model.SignInAnswer(state, player.sessionDt, player.activeDt, txn.MailsOf(player.uid));
        return out;
    });
    co_return CallContext::FromOutcome(outcome);
}

}  // namespace Quillmoth
