/*
 * Serves the operator's calls that list, replace and publish table sets and platform records. Each
 * call checks its parameters before it opens a transaction, and the store work runs in a lambda
 * handed to Transact under a fixed key instead of a player's uid. The lambda passes its results
 * out through the outcome's answer. The copies held in memory, server.tables and serverData,
 * change only after an Ok outcome, so a failed transaction leaves what is being served as it was.
 */
#include "functions/OperatorFunctions.h"

#include "JsonLimits.h"
#include "ServerLog.h"
#include "tables/PlatformRecordCheck.h"

namespace Quillmoth {

namespace asio = boost::asio;

namespace {

// Absent, not an int32 and negative all give nullopt, so callers need one error for the three
// cases. 0 is accepted, -1 is not.
std::optional<int32_t> ServerVersionOf(const Json& params) {
    const auto it = params.find("SERVER_VERSION");
    if (it == params.end()) return std::nullopt;
    const auto v = JsonLimits::Int32(*it);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

}  // namespace

asio::awaitable<ApiReply> OperatorFunctions::CheckServerData(CallContext& call) {
    const auto version = ServerVersionOf(call.params);
    if (!version)
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "\"SERVER_VERSION\" must be a whole number ≥ 0");
    TxnOutcome outcome = co_await call.server.Transact("#tables", [&](StoreTxn& txn) {
        // Starts as an object so that a version without rows answers {} and not null.
        Json tables = Json::object();
        for (const TableRow& row : txn.ServerTables(*version)) {
            tables[row.name] = {{"SHA256", row.sha256},
                                {"ROWS", row.rows},
                                {"BYTES", int64_t(row.body.size())},
                                {"UPLOADED_AT", row.uploadedMs}};
        }
        TxnOutcome out;
        // The lambda only reads, so there is nothing to commit.
        out.commit = false;
        out.answer = {
            {"SERVER_VERSION", *version}, {"REVISION", txn.TableSetRevision(*version)}, {"TABLE", tables}};
        return out;
    });
    co_return CallContext::FromOutcome(outcome);
}

// The rows are built before the transaction because the store may run the lambda again after a
// conflict; a second run then writes the same rows. The lambda captures by reference, which holds
// because this coroutine's frame lives until Transact has finished. The caller must keep the
// string behind by alive for as long.
asio::awaitable<TxnOutcome> OperatorFunctions::Install(ServerContext& server,
                                                       std::shared_ptr<ServerTables> set,
                                                       const std::string& by) {
    // Read once, so all rows of the set carry the same upload time.
    const int64_t now = server.nowMs();
    std::vector<TableRow> rows;
    for (const auto& [name, text] : set->Sheets()) {
        // Each sheet needs its manifest entry: at() throws for a name that is not there.
        const SheetInfo& info = set->Manifest().at(name);
        rows.push_back({set->ServerVersion(), name, text, info.sha256, info.rows, now, by});
    }
    TxnOutcome outcome = co_await server.Transact("#tables", [&](StoreTxn& txn) {
        TxnOutcome out;
        out.answer = {{"SERVER_VERSION", set->ServerVersion()},
                      {"REVISION", txn.ReplaceTableSet(set->ServerVersion(), rows)}};
        return out;
    });
    if (outcome.status == CallStatus::Ok) {
        // The revision comes out of the transaction, so the set gets it only now, and before Put,
        // so that whoever takes the set from server.tables finds the revision filled in.
        set->SetRevision(outcome.answer["REVISION"].get<int64_t>());
        server.tables.Put(set);
        ServerLog::Info("tables.installed", {{"serverVersion", set->ServerVersion()},
                                             {"revision", set->Revision()},
                                             {"sheets", int64_t(rows.size())},
                                             {"by", by}});
    }
    co_return outcome;
}

asio::awaitable<ApiReply> OperatorFunctions::UploadServerData(CallContext& call) {
    const auto version = ServerVersionOf(call.params);
    if (!version)
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "\"SERVER_VERSION\" must be a whole number ≥ 0");
    const auto table = call.params.find("TABLE");
    if (table == call.params.end() || !table->is_object() || table->empty()) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "\"TABLE\" must be an object of sheet texts");
    }
    std::map<std::string, std::string> sheets;
    std::vector<std::string> problems;
    for (const auto& [name, text] : table->items()) {
        if (!text.is_string()) {
            // Problems are collected instead of returning at the first: {"A": 1, "B": 2} reports
            // both names.
            problems.push_back(name + ": is not a text");
            continue;
        }
        sheets[name] = text.get<std::string>();
    }
    std::shared_ptr<ServerTables> set;
    // With a problem already found the parser is not run and set stays null, so non-text entries
    // and a refusal by the parser share the branch below.
    if (problems.empty()) set = call.server.tableParser->Parse(*version, sheets, problems);
    if (!set) {
        ServerLog::Warn("tables.refused",
                        {{"serverVersion", *version}, {"problems", int64_t(problems.size())}});
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "the table set was refused; nothing changed",
                                      Json{{"PROBLEMS", problems}});
    }
    TxnOutcome outcome = co_await Install(call.server, set, call.token.uid);
    if (outcome.status == CallStatus::Ok) {
        Json names = Json::array();
        // sheets is a std::map, so the names come out in key order, not in upload order.
        for (const auto& [name, text] : sheets)
            names.push_back(name);
        outcome.answer["TABLE"] = names;
    }
    co_return CallContext::FromOutcome(outcome);
}

asio::awaitable<ApiReply> OperatorFunctions::UploadServerPlatformData(CallContext& call) {
    // Read as Json first because the typed value() throws when the member exists with another
    // type. A number here becomes the default text, which Check then judges.
    const std::string platform =
        call.params.value("PLATFORM", Json("")).is_string() ? call.params.value("PLATFORM", "") : "";
    const auto data = call.params.find("DATA");
    if (data == call.params.end() || !data->is_string()) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "\"DATA\" must be the platform record's JSON text");
    }
    std::vector<std::string> problems;
    const Json record =
        PlatformRecordCheck::Check(platform, data->get<std::string>(), call.server.tables.Versions(),
                                   call.server.config.buildVersion, problems);
    // A discarded value is how Check reports a refusal; the reasons are in problems.
    if (record.is_discarded()) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                      "the platform record was refused; nothing changed",
                                      Json{{"PROBLEMS", problems}});
    }
    // Stores the checked record written out again, not the text as uploaded.
    const PlatformRow row{platform, record.dump(), call.nowMs, call.token.uid};
    TxnOutcome outcome = co_await call.server.Transact("#platforms", [&](StoreTxn& txn) {
        txn.PutPlatform(row);
        Json all = Json::object();
        // Read back after the put and in the same transaction, so the list already includes the
        // new row.
        for (const PlatformRow& p : txn.Platforms())
            all[p.platform] = JsonLimits::Parse(p.record, 16);
        TxnOutcome out;
        // This answer only carries the records to Rebuild below; the operator is sent just the
        // platform's name.
        out.answer = all;
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return CallContext::FromOutcome(outcome);
    call.server.serverData.Rebuild(outcome.answer, Json::object());
    ServerLog::Info("platform.uploaded", {{"platform", platform}, {"by", call.token.uid}});
    co_return CallContext::Result({{"PLATFORM", platform}});
}

}  // namespace Quillmoth
