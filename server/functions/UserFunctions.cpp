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
    const ServerTables& tables = *call.tables;
    const PlayerStateModel& model = *call.server.playerModel;
    const int64_t now = call.nowMs;
    // The transaction does the storage only; the state's JSON is read and the answer built after it,
    // off the store's thread.
    std::string doc;
    std::vector<MailRow> mails;
    PlayerRow stamps;
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) {
        if (auto fault = call.CheckAccount(txn)) return std::move(*fault);
        auto existing = txn.FindPlayer(call.token.uid);
        PlayerRow player;
        bool wholeRow = !existing;
        if (existing) {
            player = std::move(*existing);
            if (!name.empty()) {
                Json state = JsonLimits::Parse(player.doc, 64);
                if (!state.is_object())
                    return TxnOutcome::Fail(CallStatus::DataLoss, "the stored player state is unreadable");
                if (state.value("NAME", "").empty()) {
                    state["NAME"] = name;
                    player.doc = state.dump(-1, ' ', false, Json::error_handler_t::replace);
                    wholeRow = true;
                }
            }
        } else {
            std::vector<ItemGrant> grants;
            Json state = model.NewPlayerState(tables, now, missionDraw, grants);
            if (!name.empty()) state["NAME"] = name;
            player.uid = call.token.uid;
            player.doc = state.dump(-1, ' ', false, Json::error_handler_t::replace);
            for (const ItemGrant& g : grants) {
                const int64_t total = state["ITEM"][std::to_string(g.itemCode)]["QTY"].get<int64_t>();
                txn.AppendLedger({player.uid, call.route, g.itemCode, g.qty, total, now});
            }
        }
        PlayerClock::Update(player.tzOffsetMin, player.tzPinnedUntil, call.localDt, now);
        player.sessionDt = std::max(now, player.sessionDt + 1);
        if (existing) {
            const int64_t expected = player.version;
            player.version = expected + 1;
            const bool written =
                wholeRow ? txn.UpdatePlayer(player, expected) : txn.UpdatePlayerStamps(player, expected);
            if (!written) return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during sign-in");
        } else {
            player.version = 1;
            txn.InsertPlayer(player);
        }
        mails = txn.MailsOf(player.uid);
        doc = std::move(player.doc);
        stamps = std::move(player);
        return TxnOutcome{};
    });
    if (outcome.status != CallStatus::Ok) co_return CallContext::FromOutcome(outcome);
    const std::string answer = model.SignInAnswer(doc, stamps.sessionDt, stamps.activeDt, mails);
    if (answer.empty())
        co_return ApiReply::CallError(CallStatus::DataLoss, "the stored player state is unreadable");
    co_return CallContext::ResultText(answer);
}

}  // namespace Quillmoth
