/*
 * Maps a function name and API type to a table row and runs that row's handler once the request
 * has passed the checks the row asks for. The constructor fills the table; Handle looks up the
 * row, gathers the parameters, token, table set and stamps into a CallContext, and stops at the
 * first check that fails. The row's fields decide which checks apply, so a new function needs a
 * row and a handler but no change to Handle.
 */
#include "functions/CallableApi.h"

#include "JsonLimits.h"
#include "functions/ActivityFunctions.h"
#include "functions/CallableEnvelope.h"
#include "functions/OperatorFunctions.h"
#include "functions/ServerDataFunctions.h"
#include "functions/StoryFunctions.h"
#include "functions/UserDataFunctions.h"
#include "functions/UserFunctions.h"

namespace Quillmoth {

namespace asio = boost::asio;

CallableApi::CallableApi(ServerContext& context) : m_Context(context) {
    // Shorthand for player rows with the default node. Leaving out the handler stores an empty
    // one, which Handle answers as Unimplemented; the shop, mission and mail loops below rely on
    // that.
    const auto game = [&](std::string_view function, int apiType, Handler handler = {}) {
        m_Rows.push_back({function, apiType, Credential::Player, true, std::move(handler)});
    };
    m_Rows.push_back({"onGetServerData", -1, Credential::None, false, ServerDataFunctions::GetServerData});
    m_Rows.push_back({"onUpdateActiveDT", -1, Credential::Player, false, ActivityFunctions::UpdateActiveDT});
    m_Rows.push_back(
        {"checkServerData", -1, Credential::Operator, false, OperatorFunctions::CheckServerData});
    m_Rows.push_back(
        {"uploadServerData", -1, Credential::Operator, false, OperatorFunctions::UploadServerData});
    m_Rows.push_back({"uploadServerPlatformData", -1, Credential::Operator, false,
                      OperatorFunctions::UploadServerPlatformData});
    game("user", 1, UserFunctions::SignIn);
    // The last value sets neverSent, so this type gets a refusal and not the Unimplemented reply
    // its empty handler would otherwise give.
    m_Rows.push_back({"user", 2, Credential::Player, true, {}, true});
    game("user", 3, UserFunctions::PuzzleReward);
    game("user", 4, UserFunctions::EquipClothes);
    game("user", 5, UserFunctions::ShareSns);
    game("user", 6, UserFunctions::Review);
    game("user", 7, UserFunctions::ExchangePuzzlePiece);
    game("user", 8, UserFunctions::TutorialClear);
    game("user", 12, UserFunctions::Attendance);
    game("user", 13, UserFunctions::AccountDrop);
    m_Rows.push_back({"story", 1, Credential::Player, true, {}, true});
    game("story", 2, StoryFunctions::SendGift);
    game("story", 3, StoryFunctions::SelectBuy);
    game("story", 4, StoryFunctions::SelectReward);
    game("story", 5, StoryFunctions::Start);
    game("story", 6, StoryFunctions::InputName);
    game("story", 7, StoryFunctions::Reset);
    game("story", 8, StoryFunctions::UseHint);
    game("story", 9, StoryFunctions::Skip);
    game("story", 10, StoryFunctions::ObtainEpisodeReward);
    game("story", 11, StoryFunctions::Clear);
    for (int type = 1; type <= 4; ++type)
        game("shop", type);
    for (int type = 1; type <= 5; ++type)
        game("mission", type);
    for (int type = 1; type <= 3; ++type)
        game("mail", type);
    // Type 0 is a real API type, unlike -1, so this request must carry "API_TYPE": 0.
    game("onUpdateUserData", 0, UserDataFunctions::ClearExpiredMail);
}

bool CallableApi::KnownFunction(std::string_view function) const {
    for (const Row& row : m_Rows) {
        if (row.function == function) return true;
    }
    return false;
}

// The first match wins, and a row with -1 matches whatever type is asked for, so typed rows added
// after it under the same name would not be reached. The pointer leads into m_Rows and Handle
// keeps it across a co_await; adding a row meanwhile could reallocate the vector and leave it
// dangling.
const CallableApi::Row* CallableApi::Find(std::string_view function, int apiType) const {
    for (const Row& row : m_Rows) {
        if (row.function == function && (row.apiType == apiType || row.apiType == -1)) return &row;
    }
    return nullptr;
}

asio::awaitable<ApiReply> CallableApi::Handle(std::string_view function, const InboundRequest& request) {
    const auto& msg = request.message;
    if (!KnownFunction(function)) {
        // The name comes from the request, so the reply repeats at most 64 characters of it.
        co_return ApiReply::CallError(CallStatus::NotFound,
                                      "no function named " + std::string(function).substr(0, 64));
    }
    if (msg.method() != boost::beast::http::verb::post) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument, "callable functions take POST");
    }
    Json params;
    const EnvelopeFault fault =
        CallableEnvelope::Parse(msg[boost::beast::http::field::content_type], msg.body(), params);
    if (fault != EnvelopeFault::None) {
        co_return ApiReply::CallError(CallStatus::InvalidArgument, CallableEnvelope::FaultMessage(fault));
    }
    // Makes "no parameters" an empty object, so the lookups by key below work without a null case.
    if (params.is_null()) params = Json::object();

    // The API type: functions with one read it from the request object.
    const bool typed = !Find(function, -1) || Find(function, -1)->apiType != -1;
    // A search for -1 finds only a row stored with -1. "onGetServerData" has one and keeps -1
    // here; "user" has none, so it counts as typed and must send its type.
    int apiType = -1;
    if (typed) {
        // A missing type and one that is not a 32-bit whole number end the same way, before the
        // token is looked at.
        const auto type = params.contains("API_TYPE") ? JsonLimits::Int32(params["API_TYPE"]) : std::nullopt;
        if (!type)
            co_return ApiReply::CallError(CallStatus::InvalidArgument, "\"API_TYPE\" must be a whole number");
        apiType = *type;
    }
    const Row* row = Find(function, apiType);
    // The clock is read once, so the token check and the handler work with the same instant.
    CallContext call{m_Context,    std::move(params), {}, nullptr, std::string(function), std::nullopt,
                     std::nullopt, m_Context.nowMs()};
    // The type becomes part of the route: "user" with type 3 gives "user/3".
    if (typed) call.route += "/" + std::to_string(apiType);

    // An unknown API type has no row and so no credential to ask for; it passes over this block
    // and is answered just after it.
    if (row && row->credential != Credential::None) {
        const std::string_view auth = msg[boost::beast::http::field::authorization];
        // "Bearer " is 7 characters, so a length of at least 8 means some token text follows. The
        // scheme is matched with exact case.
        if (auth.size() < 8 || auth.substr(0, 7) != "Bearer ") {
            co_return ApiReply::CallError(CallStatus::Unauthenticated, "an ID token is required");
        }
        // Verify takes the time in seconds, hence the division. The token it fills in supplies the
        // uid used from here on.
        const TokenFault tokenFault = m_Context.tokens->Verify(auth.substr(7), call.nowMs / 1000, call.token);
        if (tokenFault != TokenFault::None) {
            ApiReply r = ApiReply::CallError(CallStatus::Unauthenticated, "the ID token is not valid");
            // The client reads only that the token is not valid; the exact fault goes into the
            // note.
            r.note = std::string("token ") + TokenFaultName(tokenFault);
            co_return r;
        }
        if (row->credential == Credential::Operator && !call.token.op) {
            co_return ApiReply::CallError(CallStatus::PermissionDenied, "an operator credential is required");
        }
    }
    if (!row) {
        co_return ApiReply::CallError(
            CallStatus::InvalidArgument,
            "\"" + std::string(function) + "\" has no API type " + std::to_string(apiType));
    }
    // Must come before the handler test, because the neverSent rows have empty handlers too.
    if (row->neverSent) co_return CallContext::Refusal(RefusalCode::Unsupported);
    if (!row->handler) {
        co_return ApiReply::CallError(CallStatus::Unimplemented,
                                      "\"" + call.route + "\" is not offered by this server version");
    }
    // The identity comes from the token; "UUID" must name the same account.
    if (row->credential == Credential::Player) {
        const auto uuid = call.params.find("UUID");
        // The order matters: get_ref throws when the value is not a string, so absence and type
        // are ruled out first.
        if (uuid == call.params.end() || !uuid->is_string() ||
            uuid->get_ref<const std::string&>() != call.token.uid) {
            co_return ApiReply::CallError(CallStatus::PermissionDenied,
                                          "\"UUID\" is not the signed-in account");
        }
    }
    if (row->defaultNode) {
        const auto version = call.params.find("SERVER_VERSION");
        const auto number = version == call.params.end() ? std::nullopt : JsonLimits::Int32(*version);
        // The context holds the set by shared pointer, so an upload during the request does not
        // change the tables this handler sees.
        if (number) call.tables = m_Context.tables.Get(*number);
        if (!call.tables) {
            co_return ApiReply::CallError(CallStatus::FailedPrecondition,
                                          "\"SERVER_VERSION\" names no table set of this server");
        }
        for (const char* key : {"LOCAL_DT", "DT"}) {
            const auto it = call.params.find(key);
            // An absent or null stamp is not an error here; the optional stays empty, and
            // CheckSession refuses it for handlers that need a session.
            if (it == call.params.end() || it->is_null()) continue;
            const auto value = JsonLimits::DecimalString(*it);
            if (!value) {
                co_return ApiReply::CallError(CallStatus::InvalidArgument,
                                              "\"" + std::string(key) + "\" must be a decimal text");
            }
            (std::string_view(key) == "DT" ? call.dt : call.localDt) = value;
        }
    }
    // The handler gets call by reference; it lives in this coroutine's frame, which lasts until
    // the handler has finished.
    ApiReply reply = co_await row->handler(call);
    // A uid set by the handler is kept; otherwise the token's is used, which is empty for rows
    // without a credential.
    if (reply.uid.empty()) reply.uid = call.token.uid;
    reply.route = "fn:" + call.route;
    co_return reply;
}

}  // namespace Quillmoth
