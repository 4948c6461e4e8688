/*
 * Checks how a callable function call is put on the wire and how its answer, or the lack of one,
 * becomes a single CallableOutcome. A call first asks FakeTokens for an ID token, then goes
 * through CurlHttpClient to a loopback server whose handler the test supplies, and completes while
 * the test pumps the HTTP client. A 401 answer leads back to the token source for a forced refresh
 * and one more attempt. The remaining tests cover refused input, cancelling and destroying the
 * client at the points where a call can wait.
 */
#include "platform/net/CallableFunctionsClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "NetTestSupport.h"
#include "platform/net/CurlHttpClient.h"

namespace Quillmoth {
namespace {

using Testing::LoopbackServer;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::ServerReply;
using Testing::ServerRequest;

// A token source the test controls: hands out `current`; a forced refresh hands out `fresh`
// (immediately, or when the test calls Answer()).
class FakeTokens : public IdTokenSource {
public:
    std::string current = "id-1";
    std::string fresh = "id-2";
    bool answerLater = false;
    int asked = 0;
    int forced = 0;
    std::vector<TokenCallback> waiting;

    // A forced request switches `current` to `fresh` at once, even when the answer itself is held
    // back. An empty `fresh` plays a refresh that failed.
    void GetIdToken(bool forceRefresh, TokenCallback done) override {
        ++asked;
        if (forceRefresh) {
            ++forced;
            current = fresh;
        }
        if (answerLater) {
            waiting.push_back(std::move(done));
            return;
        }
        done(current);
    }
    void Answer() {
        // The list is emptied before the callbacks run, because a callback may ask for a token
        // again and add to `waiting`. They receive `current` as it is now, not as it was when they
        // asked.
        auto w = std::move(waiting);
        waiting.clear();
        for (auto& cb : w)
            cb(current);
    }
};

// Counts completions as well as keeping the last outcome, so a call that completes twice is
// noticed.
struct Result {
    int count = 0;
    CallableOutcome outcome;
};

// The callback keeps a reference to r, so the Result must stay at its address until the call has
// completed or been dropped.
FunctionsClient::Completion Record(Result& r) {
    return [&r](const CallableOutcome& o) {
        ++r.count;
        r.outcome = o;
    };
}

class CallableFunctionsClientTest : public ::testing::Test {
protected:
    // Must run before CallAndWait, which uses the client made here. The server comes first because
    // its port is part of the client's base address; the function name is appended to that, giving
    // targets such as /fn/user.
    void Start(LoopbackServer::Handler handler) {
        m_Server = std::make_unique<LoopbackServer>(std::move(handler));
        m_Client = std::make_unique<CallableFunctionsClient>(
            m_Http, FunctionsSettings{m_Server->BaseUrl() + "/fn", 5000}, &m_Tokens);
    }
    Result CallAndWait(const std::string& function, CallableData data) {
        Result r;
        m_Client->Call(function, std::move(data), Record(r));
        EXPECT_TRUE(PumpUntil(m_Http, [&] { return r.count > 0; }));
        // Pumps a little longer after the completion, so that a second one would be counted before
        // the check.
        PumpFor(m_Http, 5);
        EXPECT_EQ(r.count, 1);
        return r;
    }

    CurlHttpClient m_Http;
    FakeTokens m_Tokens;
    std::unique_ptr<LoopbackServer> m_Server;
    // Declared last and so destroyed first, while the HTTP client and the token source it points
    // to still exist.
    std::unique_ptr<CallableFunctionsClient> m_Client;
};

// Text travels as a JSON string, so its quotes are escaped inside "data", while Object is placed
// there as JSON. Empty text still yields an envelope, with "data" as an empty string.
TEST_F(CallableFunctionsClientTest, SendsTheDataAsTheProtocolsEnvelopeWithTheBearerToken) {
    Start([](const ServerRequest&) { return ServerReply::Json(200, "{\"result\":\"{}\"}"); });
    CallAndWait("user", CallableData::Text("{\"UUID\":\"u1\",\"LOCAL_DT\":\"17\",\"API_TYPE\":1}"));
    CallAndWait("onUpdateActiveDT", CallableData::Object("{\"UUID\":\"u1\",\"PACKET\":\"1735689600000\"}"));
    CallAndWait("onGetServerData", CallableData::Text(""));
    const auto seen = m_Server->Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/fn/user");
    EXPECT_EQ(seen[0].Header("content-type"), "application/json");
    EXPECT_EQ(seen[0].Header("authorization"), "Bearer id-1");
    EXPECT_EQ(seen[0].body, R"({"data":"{\"UUID\":\"u1\",\"LOCAL_DT\":\"17\",\"API_TYPE\":1}"})");
    // An object travels as an object, keys in the caller's order.
    EXPECT_EQ(seen[1].target, "/fn/onUpdateActiveDT");
    EXPECT_EQ(seen[1].body, R"({"data":{"UUID":"u1","PACKET":"1735689600000"}})");
    EXPECT_EQ(seen[2].body, R"({"data":""})");
}

TEST_F(CallableFunctionsClientTest, ACallWithoutASignedInAccountCarriesNoToken) {
    Start([](const ServerRequest&) { return ServerReply::Json(200, "{\"result\":\"{}\"}"); });
    // An empty token means that nobody is signed in. The header must then be left out, not sent as
    // "Bearer " with nothing behind it.
    m_Tokens.current.clear();
    CallAndWait("onGetServerData", CallableData::Text(""));
    EXPECT_FALSE(m_Server->Requests().at(0).HasHeader("authorization"));
}

// Each answer of the server (or its absence) maps to one outcome of the protocol.
TEST_F(CallableFunctionsClientTest, MapsEveryKindOfAnswerToTheProtocolsOutcome) {
    // `path` serves both as the function name to call and as the key by which the server picks its
    // reply.
    struct Case {
        const char* path;
        ServerReply reply;
        CallableCode code;
        std::string result;
        std::string message;
        std::string details;
    };
    // A JSON string result is unescaped once, an object comes back as its JSON text, and null is a
    // success with an empty result. An error body decides the outcome even under status 200, as in
    // "errorIn200". Where the body names no known code, the HTTP status decides: NO_SUCH_CODE with
    // 404 gives NotFound, and a bare 503 gives Unavailable with the message "HTTP 503".
    std::vector<Case> cases = {
        {"string", ServerReply::Json(200, R"({"result":"{\"ITEM\":{\"200\":{\"QTY\":5}}}"})"),
         CallableCode::Ok, R"({"ITEM":{"200":{"QTY":5}}})", "", ""},
        {"object", ServerReply::Json(200, R"({"result":{"ACTIVE_DT":1735689600000,"A":1}})"),
         CallableCode::Ok, R"({"ACTIVE_DT":1735689600000,"A":1})", "", ""},
        {"null", ServerReply::Json(200, R"({"result":null})"), CallableCode::Ok, "", "", ""},
        {"notjson", ServerReply::Text(200, "<html>hello</html>"), CallableCode::Internal, "",
         "the answer is not a JSON object", ""},
        {"noresult", ServerReply::Json(200, R"({"data":"x"})"), CallableCode::Internal, "",
         "the answer has no result", ""},
        {"html500", ServerReply::Text(500, "<html>Internal</html>"), CallableCode::Internal, "", "HTTP 500",
         ""},
        {"empty503", ServerReply::Text(503, ""), CallableCode::Unavailable, "", "HTTP 503", ""},
        {"invalid",
         ServerReply::Json(
             400, R"({"error":{"status":"INVALID_ARGUMENT","message":"bad data","details":{"k":1}}})"),
         CallableCode::InvalidArgument, "", "bad data", R"({"k":1})"},
        {"denied", ServerReply::Json(403, R"({"error":{"status":"PERMISSION_DENIED","message":"UUID"}})"),
         CallableCode::PermissionDenied, "", "UUID", ""},
        {"precondition",
         ServerReply::Json(400, R"({"error":{"status":"FAILED_PRECONDITION","message":"v"}})"),
         CallableCode::FailedPrecondition, "", "v", ""},
        {"unnamed", ServerReply::Json(404, R"({"error":{"status":"NO_SUCH_CODE","message":"gone"}})"),
         CallableCode::NotFound, "", "gone", ""},
        {"errorIn200", ServerReply::Json(200, R"({"error":{"status":"INTERNAL","message":"oops"}})"),
         CallableCode::Internal, "", "oops", ""},
    };
    Start([&cases](const ServerRequest& r) {
        for (const Case& c : cases) {
            if (r.target == std::string("/fn/") + c.path) return c.reply;
        }
        return ServerReply::Json(500, "{}");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result r = CallAndWait(c.path, CallableData::Text("{}"));
        // Compares names, not enum values, so that a failure prints something readable.
        EXPECT_EQ(CallableCodeName(r.outcome.code), std::string(CallableCodeName(c.code)));
        EXPECT_EQ(r.outcome.result, c.result);
        EXPECT_EQ(r.outcome.message, c.message);
        EXPECT_EQ(r.outcome.details, c.details);
        EXPECT_EQ(r.outcome.httpStatus, c.reply.status);
        // None of the replies is a 401, so no case may cause a second attempt.
        EXPECT_FALSE(r.outcome.retriedWithFreshToken);
    }
}

TEST_F(CallableFunctionsClientTest, TransportFailuresBecomeUnavailableOrDeadlineExceeded) {
    Start([](const ServerRequest& r) {
        if (r.target == "/fn/reset") return ServerReply::WithMode(ServerReply::Mode::ResetMidBody);
        return ServerReply::WithMode(ServerReply::Mode::Hang);
    });
    // Replaces the client from Start with one that gives up after 150 ms, so that the hanging
    // reply ends the call soon.
    m_Client = std::make_unique<CallableFunctionsClient>(
        m_Http, FunctionsSettings{m_Server->BaseUrl() + "/fn", 150}, &m_Tokens);
    const Result reset = CallAndWait("reset", CallableData::Text("{}"));
    EXPECT_EQ(reset.outcome.code, CallableCode::Unavailable);
    EXPECT_EQ(reset.outcome.transport, HttpError::ConnectionLost);
    const Result slow = CallAndWait("hang", CallableData::Text("{}"));
    EXPECT_EQ(slow.outcome.code, CallableCode::DeadlineExceeded);
    EXPECT_EQ(slow.outcome.transport, HttpError::Timeout);

    // A second client on the same HTTP client, aimed at a port where nothing listens. No answer
    // exists, so httpStatus stays 0 and the transport field carries the cause.
    CallableFunctionsClient down(
        m_Http, FunctionsSettings{"http://127.0.0.1:" + std::to_string(Testing::UnusedLoopbackPort()), 5000},
        &m_Tokens);
    Result r;
    down.Call("user", CallableData::Text("{}"), Record(r));
    ASSERT_TRUE(PumpUntil(m_Http, [&] { return r.count > 0; }));
    EXPECT_EQ(r.outcome.code, CallableCode::Unavailable);
    EXPECT_EQ(r.outcome.transport, HttpError::ConnectFailed);
    EXPECT_EQ(r.outcome.httpStatus, 0);
}

TEST_F(CallableFunctionsClientTest, RefusesABadNameOrBadDataWithoutARequestAndAFrameLater) {
    Start([](const ServerRequest&) { return ServerReply::Json(200, "{\"result\":\"{}\"}"); });
    struct Case {
        std::string function;
        CallableData data;
    };
    // The names would change the request's path or query, or leave it without a function. "[1,2]"
    // is valid JSON but no object, "{broken" is no JSON, and the bytes ff fe are not valid UTF-8,
    // which a JSON string needs.
    const std::vector<Case> cases = {
        {"../admin", CallableData::Text("{}")},
        {"user?x=1", CallableData::Text("{}")},
        {"", CallableData::Text("{}")},
        {"user", CallableData::Object("[1,2]")},
        {"user", CallableData::Object("{broken")},
        {"user", CallableData::Text(std::string("\xff\xfe", 2))},
    };
    // Sized in full beforehand: growing the vector later would move the elements that the
    // callbacks refer to.
    std::vector<Result> results(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        m_Client->Call(cases[i].function, cases[i].data, Record(results[i]));
    // Even a refusal that is known at once must not complete inside Call, so callers can rely on
    // one order of events. A single Pump then delivers them all.
    for (const Result& r : results)
        EXPECT_EQ(r.count, 0);
    m_Http.Pump();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].count, 1);
        EXPECT_EQ(results[i].outcome.code, CallableCode::InvalidArgument);
    }
    EXPECT_EQ(m_Server->RequestCount(), 0u);
}

// The server refuses "id-1" as expired and takes "id-2".
ServerReply ExpiringTokenServer(const ServerRequest& r) {
    if (r.Header("authorization") == "Bearer id-2")
        return ServerReply::Json(200, R"({"result":"{\"OK\":1}"})");
    return ServerReply::Json(401, R"({"error":{"status":"UNAUTHENTICATED","message":"token expired"}})");
}

// The first attempt carries id-1 and gets a 401, the forced refresh turns the token into id-2, and
// the same body is sent again and accepted.
TEST_F(CallableFunctionsClientTest, AnExpiredTokenIsRefreshedOnceAndTheCallSentAgain) {
    Start(ExpiringTokenServer);
    const Result r = CallAndWait("story", CallableData::Text("{\"API_TYPE\":5}"));
    EXPECT_TRUE(r.outcome.Ok());
    EXPECT_EQ(r.outcome.result, "{\"OK\":1}");
    EXPECT_TRUE(r.outcome.retriedWithFreshToken);
    EXPECT_EQ(m_Tokens.forced, 1);
    const auto seen = m_Server->Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Header("authorization"), "Bearer id-1");
    EXPECT_EQ(seen[1].Header("authorization"), "Bearer id-2");
    EXPECT_EQ(seen[0].body, seen[1].body);
}

// The retry happens at most once. With id-3 the server sees two requests, id-1 and id-3, and the
// call ends there instead of refreshing again.
TEST_F(CallableFunctionsClientTest, ASecondRefusalOrNoFreshTokenEndsTheCallWithUnauthenticated) {
    Start(ExpiringTokenServer);
    m_Tokens.fresh = "id-3";  // the refresh brings a token the server refuses too
    const Result again = CallAndWait("story", CallableData::Text("{}"));
    EXPECT_EQ(again.outcome.code, CallableCode::Unauthenticated);
    EXPECT_TRUE(again.outcome.retriedWithFreshToken);
    EXPECT_EQ(m_Server->RequestCount(), 2u);

    // The forced refresh left `current` at id-3, so it is put back. An empty fresh token leaves
    // nothing to retry with: one request goes out, making three in total, and the outcome keeps
    // the message of that first refusal.
    m_Tokens.current = "id-1";
    m_Tokens.fresh = "";  // the refresh fails
    const Result none = CallAndWait("story", CallableData::Text("{}"));
    EXPECT_EQ(none.outcome.code, CallableCode::Unauthenticated);
    EXPECT_EQ(none.outcome.message, "token expired");
    EXPECT_FALSE(none.outcome.retriedWithFreshToken);
    EXPECT_EQ(m_Server->RequestCount(), 3u);
}

TEST_F(CallableFunctionsClientTest, ACancelledCallNeverCompletesWhereverItWaits) {
    Start([](const ServerRequest& r) {
        if (r.target == "/fn/hang") return ServerReply::WithMode(ServerReply::Mode::Hang);
        return ServerReply::Json(200, "{\"result\":\"{}\"}");
    });
    // Waiting for its token: no request is ever sent.
    m_Tokens.answerLater = true;
    Result waiting;
    const CallableCallId first = m_Client->Call("user", CallableData::Text("{}"), Record(waiting));
    m_Client->Cancel(first);
    // The token source knows nothing of the cancel and still runs the callback, so the client has
    // to notice that the call is gone.
    m_Tokens.Answer();
    // In flight on the wire.
    m_Tokens.answerLater = false;
    Result inFlight;
    const CallableCallId second = m_Client->Call("hang", CallableData::Text("{}"), Record(inFlight));
    // Waits until the request has reached the server, so that the cancel hits a transfer under
    // way. The count of 1 also shows that the first call sent nothing.
    ASSERT_TRUE(m_Server->WaitFor([&] { return m_Server->RequestCount() == 1; }));
    m_Client->Cancel(second);
    // Both counts drop within Cancel itself, with no pump in between.
    EXPECT_EQ(m_Client->InFlight(), 0u);
    EXPECT_EQ(m_Http.InFlight(), 0u);
    PumpFor(m_Http, 30);
    EXPECT_EQ(waiting.count, 0);
    EXPECT_EQ(inFlight.count, 0);
    EXPECT_EQ(m_Server->Requests().at(0).target, "/fn/hang");
}

// One call is on the wire and one still waits for its token when the client goes. Destroying it
// must cancel the first in the shared HTTP client, which lives on, and leave the second's token
// callback harmless.
TEST_F(CallableFunctionsClientTest, DestroyingTheClientDropsItsCallsAndLateTokens) {
    Start([](const ServerRequest&) {
        ServerReply reply = ServerReply::Json(200, "{\"result\":\"{}\"}");
        reply.delayMs = 30;
        return reply;
    });
    Result onWire;
    Result waitingToken;
    m_Client->Call("user", CallableData::Text("{}"), Record(onWire));
    m_Tokens.answerLater = true;
    m_Client->Call("user", CallableData::Text("{}"), Record(waitingToken));
    m_Client.reset();
    EXPECT_EQ(m_Http.InFlight(), 0u);
    m_Tokens.Answer();  // the token arrives after the client is gone
    // Twice the server's delay of 30 ms, so a delivery that was not dropped would have had time to
    // arrive.
    PumpFor(m_Http, 60);
    EXPECT_EQ(onWire.count, 0);
    EXPECT_EQ(waitingToken.count, 0);
}

}  // namespace
}  // namespace Quillmoth
