/*
 * Runs a request's change on one player's state and builds the reply from what the change touched.
 * The editing methods write to the StateDoc at once and note paths, item codes, overrides and
 * mails in member lists. Run looks at those lists to decide whether the row must be written, and
 * BuildAnswer turns them into the reply. The objects live for one run of the transaction lambda,
 * so a retry starts from a freshly loaded row and empty lists.
 */
#include "functions/PlayerUpdate.h"

#include <algorithm>
#include <limits>

#include "JsonLimits.h"
#include "data/TableSet.h"
#include "state/PlayerClock.h"
#include "state/WirePlayerState.h"

namespace Quillmoth {

namespace {

// Quantities are computed as int64 and capped here, so they fit an int32 when stored.
constexpr int64_t kMaxQty = std::numeric_limits<int32_t>::max();
constexpr std::string_view kServerOnlyKey = "SERVER";

Json RefusalAnswer(RefusalCode code) {
    return {{"ERROR", {{"CODE", int(code)}}}};
}

// The value at `path` inside `root`, objects made on the way (a non-object step becomes an object).
Json& Make(Json& root, const PlayerUpdate::Path& path) {
    Json* at = &root;
    for (const std::string& key : path) {
        if (!at->is_object()) *at = Json::object();
        // For a missing key operator[] inserts null, which the next turn of the loop makes an
        // object. The last step stays null until the caller assigns it.
        at = &(*at)[key];
    }
    return *at;
}

// A path counts as its own prefix. STORY.FAVOR.2 has the prefix STORY.FAVOR, but not the other way
// round.
bool HasPrefix(const PlayerUpdate::Path& path, const PlayerUpdate::Path& prefix) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

// Keeps references only, so the object must not outlive the row and state in Run's lambda.
PlayerUpdate::PlayerUpdate(const CallContext& call, StoreTxn& txn, PlayerRow& row, StateDoc& state)
    : m_Call(call), m_Txn(txn), m_Row(row), m_State(state) {}

boost::asio::awaitable<ApiReply> PlayerUpdate::Run(CallContext& call, Change change) {
    const CallContext& c = call;
    TxnOutcome outcome = co_await call.server.Transact(call.token.uid, [&](StoreTxn& txn) -> TxnOutcome {
        if (auto fault = c.CheckAccount(txn)) return std::move(*fault);
        auto found = txn.FindPlayer(c.token.uid);
        if (!found) {
            // No state yet: the caller never signed in, so it cannot hold a session stamp.
            TxnOutcome out = TxnOutcome::Refuse(
                RefusalAnswer(c.dt ? RefusalCode::DuplicateAccess : RefusalCode::BadParameter));
            out.message = "the player has not signed in";
            return out;
        }
        if (auto refused = c.CheckSession(*found)) {
            refused->message = c.dt ? "the session stamp is not the current one" : "no session stamp";
            return std::move(*refused);
        }
        PlayerRow row = std::move(*found);
        StateDoc state;
        // This moves the text out of row.doc, which must be refilled from state.Text() before a
        // full write.
        if (!state.Load(std::move(row.doc)))
            return TxnOutcome::Fail(CallStatus::DataLoss, "the stored player state is unreadable");
        const int64_t expected = row.version;
        // Done before the change so that LocalNow works with the offset settled here.
        const bool clockMoved = PlayerClock::Update(row.tzOffsetMin, row.tzPinnedUntil, c.localDt, c.nowMs);
        PlayerUpdate update(c, txn, row, state);
        if (auto refusal = change(update)) {
            TxnOutcome out = TxnOutcome::Refuse(RefusalAnswer(refusal->code));
            out.message = std::move(refusal->why);
            return out;
        }
        // Edit returns a reference and cannot refuse by itself, so it sets a flag that is checked
        // once the change has ended.
        if (update.m_Inexpressible) {
            return TxnOutcome::Fail(CallStatus::Internal,
                                    "a request edited inside a collection it emptied (no answer can say so)");
        }
        Json answer = update.m_Deleted ? Json::object() : update.BuildAnswer();
        // The state is parsed member by member, so a bad member may show up only in the change or
        // in BuildAnswer. The check therefore comes after both and before any write.
        if (state.Malformed())
            return TxnOutcome::Fail(CallStatus::DataLoss, "the stored player state is unreadable");
        // Leaves before the write below, since the row it would update has been deleted.
        if (update.m_Deleted) {
            TxnOutcome out;
            out.answer = Json::object();
            return out;
        }
        // The item and mail methods do not set m_Changed, so their lists are tested too. For a
        // mail this matters because the raised mailSeq is saved only with the row.
        const bool changed = update.m_Changed || !update.m_Items.empty() || !update.m_UsedItems.empty() ||
                             !update.m_NewMails.empty();
        if (changed || clockMoved) {
            // With 7 loaded, the row is written as 8, provided the stored version is still 7.
            row.version = expected + 1;
            bool written = false;
            if (changed) {
                row.doc = state.Text();
                written = txn.UpdatePlayer(row, expected);
            } else {
                // Only the clock moved: the state text is left alone, and row.doc is not filled at
                // this point.
                written = txn.UpdatePlayerStamps(row, expected);
            }
            if (!written)
                return TxnOutcome::Fail(CallStatus::Aborted, "the player changed during the request");
        }
        TxnOutcome out;
        out.answer = std::move(answer);
        return out;
    });
    ApiReply reply = CallContext::FromOutcome(outcome);
    // Beside an Ok status the message is no error text but a refusal's reason, so it goes into the
    // note.
    if (outcome.status == CallStatus::Ok && !outcome.message.empty()) reply.note = outcome.message;
    co_return reply;
}

std::optional<int32_t> PlayerUpdate::IntParam(std::string_view key) const {
    const auto it = m_Call.params.find(key);
    if (it == m_Call.params.end()) return std::nullopt;
    return JsonLimits::Int32(*it);
}

std::optional<std::string> PlayerUpdate::StringParam(std::string_view key, size_t maxBytes) const {
    const auto it = m_Call.params.find(key);
    if (it == m_Call.params.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    // The limit counts bytes, and a longer text gives none instead of being cut. With 256, 85
    // three-byte characters (255 bytes) pass and 86 (258) do not.
    if (text.size() > maxBytes) return std::nullopt;
    return text;
}

const TableSet& PlayerUpdate::Data() const {
    return m_Call.tables->Tables();
}

const Json* PlayerUpdate::Get(const Path& path) const {
    return m_State.Find(path);
}

int64_t PlayerUpdate::Number(const Path& path) const {
    const Json* value = m_State.Find(path);
    return value && value->is_number_integer() ? value->get<int64_t>() : 0;
}

const Json& PlayerUpdate::State() const {
    return m_State.Whole();
}

int64_t PlayerUpdate::LocalNow() const {
    return PlayerClock::LocalNow(m_Call.nowMs, m_Row.tzOffsetMin);
}

Json& PlayerUpdate::Edit(const Path& path) {
    m_Changed = true;
    for (const Path& reset : m_Resets) {
        if (HasPrefix(path, reset)) m_Inexpressible = true;
    }
    // Only the path is noted. BuildAnswer reads the value after the change has ended, so what the
    // caller assigns through the returned reference is answered.
    Show(path);
    return m_State.Make(path);
}

Json& PlayerUpdate::EditHidden(const Path& path) {
    m_Changed = true;
    Path full = {std::string(kServerOnlyKey)};
    full.insert(full.end(), path.begin(), path.end());
    return m_State.Make(full);
}

void PlayerUpdate::Show(const Path& path) {
    if (!path.empty() && path.front() == kServerOnlyKey) return;
    for (const Path& shown : m_Shown) {
        if (HasPrefix(path, shown)) return;  // already answered whole
    }
    // Keeps the list free of paths that lie inside one another: STORY.FAVOR.2 followed by
    // STORY.FAVOR leaves only STORY.FAVOR.
    std::erase_if(m_Shown, [&](const Path& shown) { return HasPrefix(shown, path); });
    m_Shown.push_back(path);
}

void PlayerUpdate::Reset(const Path& path) {
    m_Changed = true;
    m_State.Make(path) = Json::object();
    // Overrides are laid over shown values, so this null also hides entries edited inside the path
    // before the reset. Only edits made after it fail the request.
    AnswerOnly(path, nullptr);
    m_Resets.push_back(path);
}

void PlayerUpdate::AnswerOnly(const Path& path, Json value) {
    // A later value replaces earlier ones at or below the same path.
    std::erase_if(m_Overrides, [&](const auto& o) { return HasPrefix(o.first, path); });
    m_Overrides.emplace_back(path, std::move(value));
}

int64_t PlayerUpdate::Held(int32_t itemCode) const {
    return Number({"ITEM", std::to_string(itemCode), "QTY"});
}

// Takes the new absolute total, not a difference, and keeps other members of an existing entry.
// The code is listed once however often the item changes.
void PlayerUpdate::ChangeItem(const char* collection, int32_t itemCode, int64_t total) {
    Json& entry = m_State.Make({collection, std::to_string(itemCode)});
    if (!entry.is_object()) entry = Json::object();
    entry["ITEM_CODE"] = itemCode;
    entry["QTY"] = total;
    entry["DT"] = m_Call.nowMs;
    std::vector<int32_t>& changed = std::string_view(collection) == "ITEM" ? m_Items : m_UsedItems;
    if (std::find(changed.begin(), changed.end(), itemCode) == changed.end()) changed.push_back(itemCode);
}

void PlayerUpdate::Ledger(int32_t itemCode, int64_t delta, int64_t total) {
    m_Txn.AppendLedger({m_Row.uid, m_Call.route, itemCode, delta, total, m_Call.nowMs});
}

bool PlayerUpdate::Spend(int32_t itemCode, int64_t qty) {
    const int64_t held = Held(itemCode);
    // Tested before the first write, so false leaves the state and the ledger untouched. A
    // quantity of 0 is also false.
    if (qty <= 0 || held < qty) return false;
    ChangeItem("ITEM", itemCode, held - qty);
    const int64_t spent = Number({"USED_ITEM", std::to_string(itemCode), "QTY"});
    // Only this counter is capped. Spending 2 of 5 leaves ITEM at 3 and writes a ledger row with
    // -2 and 3.
    ChangeItem("USED_ITEM", itemCode, std::min(kMaxQty, spent + qty));
    Ledger(itemCode, -qty, held - qty);
    return true;
}

void PlayerUpdate::Grant(int32_t itemCode, int64_t qty, bool obtained) {
    if (qty <= 0) return;
    const int64_t held = std::max<int64_t>(0, Held(itemCode));
    // Capping qty first keeps the sum far from int64 overflow. Holding 2147483600 and granting 100
    // gives 2147483647, and the ledger records 47.
    const int64_t total = std::min(kMaxQty, held + std::min(qty, kMaxQty));
    // Already at the cap: no ledger row, and the item is not listed as obtained.
    if (total == held) return;
    ChangeItem("ITEM", itemCode, total);
    Ledger(itemCode, total - held, total);
    if (obtained && std::find(m_Obtained.begin(), m_Obtained.end(), itemCode) == m_Obtained.end())
        m_Obtained.push_back(itemCode);
}

void PlayerUpdate::GrantAll(const std::vector<ItemQtyData>& rewards, int64_t times, bool obtained) {
    for (const ItemQtyData& r : rewards) {
        if (r.QTY > 0 && times > 0) Grant(r.ITEM_CODE, int64_t(r.QTY) * times, obtained);
    }
}

int64_t PlayerUpdate::AddMail(Json record) {
    // Raised on the loaded row, so a rollback or retry does not use up an id. With mailSeq at 4
    // the new mail gets 5.
    const int64_t id = ++m_Row.mailSeq;
    record["MAIL_ID"] = id;
    const int64_t stdt = record.value("STDT", int64_t(0));
    const int64_t eddt = record.value("EDDT", int64_t(0));
    // The replace handler swaps invalid UTF-8 for a substitute character, where dump() would throw
    // by default.
    m_Txn.InsertMail(
        {m_Row.uid, id, record.dump(-1, ' ', false, Json::error_handler_t::replace), stdt, eddt});
    m_NewMails.emplace_back(id, std::move(record));
    return id;
}

void PlayerUpdate::DeleteAccount() {
    m_Txn.DeleteAccount(m_Row.uid);
    m_Deleted = true;
}

// Collects the parts in layers, each laid over the one before: shown paths, items, overrides, new
// mails. It then copies them out in the state's key order.
Json PlayerUpdate::BuildAnswer() {
    const auto at = [&](const Path& path) {
        const Json* value = m_State.Find(path);
        return value ? *value : Json();
    };
    Json parts = Json::object();
    for (const Path& path : m_Shown)
        Make(parts, path) = at(path);
    for (const int32_t code : m_Items)
        parts["ITEM"][std::to_string(code)] = at({"ITEM", std::to_string(code)});
    for (const int32_t code : m_UsedItems)
        parts["USED_ITEM"][std::to_string(code)] = at({"USED_ITEM", std::to_string(code)});
    for (const auto& [path, value] : m_Overrides)
        Make(parts, path) = value;
    for (const auto& [id, record] : m_NewMails) {
        Json& mail = parts["MAIL"];
        const std::string key = std::to_string(id);
        // Erasing first makes the assignment append the key, so new mails stay last even when MAIL
        // is shown whole.
        if (mail.is_object()) mail.erase(key);
        mail[key] = record;
    }

    Json answer = Json::object();
    answer["DT"] = m_Row.sessionDt;
    if (!m_Obtained.empty()) {
        Json& obtained = answer["OBTAIN_ITEM"];
        // Read from the final state, so an item granted twice appears once with its last total.
        for (const int32_t code : m_Obtained)
            obtained[std::to_string(code)] = at({"ITEM", std::to_string(code)});
    }
    for (const std::string_view key : WirePlayerState::KeyOrder()) {
        // DT is already set to the session stamp and must not be replaced by a part of that name.
        if (key == "DT") continue;
        const auto it = parts.find(key);
        if (it != parts.end()) answer[std::string(key)] = std::move(*it);
    }
    for (auto& [key, value] : parts.items()) {  // answer-only keys the state does not name
        if (!answer.contains(key) && key != kServerOnlyKey) answer[key] = value;
    }
    return answer;
}

}  // namespace Quillmoth
