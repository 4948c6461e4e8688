/*
 * Checks the HTTP client's promise to its callers: Send returns at once, a worker carries out the
 * transfer, and the completion runs once, on the thread that calls Pump. The tests send to
 * loopback servers with scripted replies, pump until a Delivery has been filled, then pump on to
 * catch a second one. They cover connection reuse, the kinds of transport failure, cancelling and
 * destruction during transfers, requests sent from inside a completion, proxy settings and
 * progress. Where a test has to know that a request is under way, it waits on the server's count
 * and does not pump, since pumping would deliver the answer.
 */
#include "platform/net/CurlHttpClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "NetTestSupport.h"

namespace Quillmoth {
namespace {

using Testing::LoopbackServer;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::ServerReply;
using Testing::ServerRequest;

// One delivered answer, with where and when it arrived.
struct Delivery {
    int count = 0;
    HttpResponse response;
    std::thread::id thread;
};

// Keeps a reference to d, so the Delivery must neither move nor end before the request has been
// delivered or cancelled.
HttpClient::Completion Record(Delivery& d) {
    return [&d](const HttpResponse& r) {
        ++d.count;
        d.response = r;
        d.thread = std::this_thread::get_id();
    };
}

HttpRequest Post(const std::string& url, std::string body) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = url;
    r.body = std::move(body);
    r.headers.push_back({"Content-Type", "application/json"});
    return r;
}

TEST(CurlHttpClientTest, SendsTheRequestAndDeliversTheAnswerOnThePumpOnce) {
    LoopbackServer server([](const ServerRequest& r) {
        return ServerReply::Json(201, "{\"echo\":\"" + r.body + "\",\"path\":\"" + r.target + "\"}");
    });
    CurlHttpClient http;
    Delivery d;
    HttpRequest request = Post(server.BaseUrl() + "/fn/user?x=1", "abc");
    request.headers.push_back({"X-Test", "yes"});
    http.Send(std::move(request), Record(d));
    EXPECT_EQ(d.count, 0);  // never inside Send
    // A request counts as in flight until its completion has been delivered, not just until the
    // answer has arrived.
    EXPECT_EQ(http.InFlight(), 1u);

    // The answer arrives on the worker; until a pump it is not delivered.
    ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 1; }));
    // Gives the answer time to reach the client, so the zero below shows that it is held for the
    // pump and is not merely late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(d.count, 0);
    ASSERT_TRUE(PumpUntil(http, [&] { return d.count > 0; }));
    PumpFor(http, 20);

    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_TRUE(d.response.Ok());
    EXPECT_EQ(d.response.status, 201);
    EXPECT_EQ(d.response.body, "{\"echo\":\"abc\",\"path\":\"/fn/user?x=1\"}");
    EXPECT_EQ(d.response.Header("content-type"), "application/json");

    const ServerRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/fn/user?x=1");
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    EXPECT_EQ(seen.Header("x-test"), "yes");
    // An Expect header would ask the server's leave before the body is sent, which can cost an
    // extra wait.
    EXPECT_FALSE(seen.HasHeader("expect"));
    EXPECT_EQ(seen.body, "abc");
}

// Each request is delivered before the next is sent, so the connection is free again every time.
// Five requests must therefore show a single connection on both the server's and the client's
// count.
TEST(CurlHttpClientTest, ReusesOneConnectionForRequestsInTurn) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply::Json(200, "{}"); });
    CurlHttpClient http;
    for (int i = 0; i < 5; ++i) {
        Delivery d;
        http.Send(Post(server.BaseUrl() + "/fn/user", "{}"), Record(d));
        ASSERT_TRUE(PumpUntil(http, [&] { return d.count > 0; }));
        ASSERT_TRUE(d.response.Ok());
    }
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
    EXPECT_EQ(http.ConnectionsOpened(), 1u);
}

// Every way a request can fail below HTTP comes back as one clean outcome on a later pump.
TEST(CurlHttpClientTest, TransportFailuresAreDeliveredOnceAsTheirKind) {
    LoopbackServer server([](const ServerRequest& r) {
        if (r.target == "/reset")
            return ServerReply::WithMode(ServerReply::Mode::ResetMidBody, std::string(4000, 'x'));
        if (r.target == "/close") return ServerReply::WithMode(ServerReply::Mode::CloseWithoutAnswer);
        if (r.target == "/hang") return ServerReply::WithMode(ServerReply::Mode::Hang);
        return ServerReply::Json(200, std::string(1000, 'y'));
    });
    const std::string base = server.BaseUrl();
    // Speaks https to the plain HTTP port: the connection succeeds and the handshake fails, which
    // sets Tls apart from ConnectFailed.
    const std::string tlsToPlain = "https://127.0.0.1:" + std::to_string(server.Port()) + "/fn/user";
    const std::string down = "http://127.0.0.1:" + std::to_string(Testing::UnusedLoopbackPort()) + "/fn/user";
    struct Case {
        const char* name;
        HttpRequest request;
        HttpError expected;
    };
    std::vector<Case> cases;
    cases.push_back({"server down", Post(down, "{}"), HttpError::ConnectFailed});
    cases.push_back({"reset mid-answer", Post(base + "/reset", "{}"), HttpError::ConnectionLost});
    cases.push_back({"closed without answer", Post(base + "/close", "{}"), HttpError::ConnectionLost});
    HttpRequest slow = Post(base + "/hang", "{}");
    slow.timeoutMs = 200;
    cases.push_back({"time-out", slow, HttpError::Timeout});
    HttpRequest big = Post(base + "/big", "{}");
    // The server sends 1000 bytes, ten times this limit.
    big.maxResponseBytes = 100;
    cases.push_back({"answer too large", big, HttpError::TooLarge});
    cases.push_back({"https to a plain server", Post(tlsToPlain, "{}"), HttpError::Tls});
    cases.push_back({"another scheme", Post("file:///etc/passwd", ""), HttpError::InvalidRequest});
    cases.push_back({"not an address", Post("::nonsense", ""), HttpError::InvalidRequest});
    HttpRequest injected = Post(base + "/fn/user", "{}");
    // The line break would end this header on the wire and begin another one, X-Evil, so the whole
    // request has to be refused.
    injected.headers.push_back({"Authorization", "Bearer a\r\nX-Evil: 1"});
    cases.push_back({"line break in a header", injected, HttpError::InvalidRequest});

    CurlHttpClient http;
    // The callbacks refer to the deliveries, so each is allocated on its own and keeps its address
    // while the vector grows.
    std::vector<std::unique_ptr<Delivery>> deliveries;
    for (Case& c : cases) {
        deliveries.push_back(std::make_unique<Delivery>());
        http.Send(c.request, Record(*deliveries.back()));
    }
    // This includes the invalid requests: though refused without a transfer, they too wait for a
    // pump.
    for (auto& d : deliveries)
        EXPECT_EQ(d->count, 0);
    ASSERT_TRUE(PumpUntil(http, [&] {
        for (auto& d : deliveries) {
            if (d->count == 0) return false;
        }
        return true;
    }));
    PumpFor(http, 20);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Delivery& d = *deliveries[i];
        EXPECT_EQ(d.count, 1);
        EXPECT_EQ(d.thread, std::this_thread::get_id());
        EXPECT_EQ(HttpErrorName(d.response.error), std::string(HttpErrorName(cases[i].expected)))
            << d.response.errorText;
        // Holds for the oversized answer as well: although the server did reply, the caller gets
        // an error and not a truncated success.
        EXPECT_FALSE(d.response.Answered());
        EXPECT_FALSE(d.response.errorText.empty());
    }
    // The header with a line break never reached the server.
    for (const ServerRequest& r : server.Requests())
        EXPECT_FALSE(r.HasHeader("x-evil"));
}

TEST(CurlHttpClientTest, ACancelledRequestIsNeverDeliveredAndItsConnectionIsClosed) {
    LoopbackServer server(
        [](const ServerRequest&) { return ServerReply::WithMode(ServerReply::Mode::Hang); });
    CurlHttpClient http;
    Delivery d;
    const HttpRequestId id = http.Send(Post(server.BaseUrl() + "/fn/user", "{}"), Record(d));
    // Cancelling before the request has reached the server would test a different case, in which
    // there may be no connection to close.
    ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 1; }));
    http.Cancel(id);
    // The request leaves the count within Cancel, while the connection may close a moment later,
    // hence the wait on the server below.
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_TRUE(server.WaitFor([&] { return server.ConnectionsClosedByClient() == 1; }));
    PumpFor(http, 30);
    EXPECT_EQ(d.count, 0);
    http.Cancel(id);  // twice, and an unknown id: ignored
    http.Cancel(12345);
}

// An answer recorded after the cancel was asked for (a race with the worker) is dropped too.
TEST(CurlHttpClientTest, CancellingAfterTheAnswerArrivedStillDropsIt) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply::Json(200, "{}"); });
    CurlHttpClient http;
    Delivery d;
    const HttpRequestId id = http.Send(Post(server.BaseUrl() + "/fn/user", "{}"), Record(d));
    ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the outcome is recorded by now
    // By now the transfer is over and just its delivery is pending, so stopping the transfer is
    // not enough: Cancel must also take back the recorded outcome.
    http.Cancel(id);
    PumpFor(http, 20);
    EXPECT_EQ(d.count, 0);
}

TEST(CurlHttpClientTest, DestroyingTheClientWithTransfersInFlightNeitherHangsNorDelivers) {
    LoopbackServer server([](const ServerRequest& r) {
        if (r.target == "/slow") {
            ServerReply reply = ServerReply::Json(200, "{}");
            reply.delayMs = 3000;  // answers after the client is gone
            return reply;
        }
        return ServerReply::WithMode(ServerReply::Mode::Hang);
    });
    // Lives outside the block because the completions refer to it and the client ends inside.
    int delivered = 0;
    {
        CurlHttpClient http;
        for (int i = 0; i < 20; ++i) {
            // Odd numbers go to /slow and even ones to /hang, ten of each.
            http.Send(Post(server.BaseUrl() + (i % 2 ? "/slow" : "/hang"), "{}"),
                      [&delivered](const HttpResponse&) { ++delivered; });
        }
        // No reply comes for three seconds at the earliest, so reaching 20 soon takes that many
        // transfers running side by side. The destructor then meets all of them in flight.
        ASSERT_TRUE(server.WaitFor([&] { return server.RequestCount() == 20; }));
        http.Pump();
    }
    EXPECT_EQ(delivered, 0);
    // The ten hanging connections are enough to reach this number; the slow ones may still be
    // sitting out their delay on the server.
    EXPECT_TRUE(server.WaitFor([&] { return server.ConnectionsClosedByClient() >= 10; }));
}

TEST(CurlHttpClientTest, ARequestSentFromACompletionIsDeliveredOnALaterPump) {
    LoopbackServer server([](const ServerRequest&) { return ServerReply::Json(200, "{}"); });
    CurlHttpClient http;
    int first = 0;
    int second = 0;
    int deferred = 0;
    // The completion calls back into the client while Pump is running, so Pump has to tolerate new
    // requests and deferred calls being added. Whatever is added there waits for a later pump,
    // which keeps one pump from running on without end.
    http.Send(Post(server.BaseUrl() + "/a", "{}"), [&](const HttpResponse&) {
        ++first;
        http.Send(Post(server.BaseUrl() + "/b", "{}"), [&](const HttpResponse&) { ++second; });
        http.Defer([&] { ++deferred; });
    });
    ASSERT_TRUE(PumpUntil(http, [&] { return first == 1; }));
    EXPECT_EQ(second, 0);
    EXPECT_EQ(deferred, 0);  // deferred from inside a pump: the next one
    // One pump is enough for the deferred call, as it depends on no network answer.
    http.Pump();
    EXPECT_EQ(deferred, 1);
    ASSERT_TRUE(PumpUntil(http, [&] { return second == 1; }));
    PumpFor(http, 10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(deferred, 1);
}

// Sets environment variables for one test and restores them.
class ScopedEnv {
public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object, as string
    // literals do. The old value is copied before setenv, which may overwrite the storage that
    // getenv returned.
    ScopedEnv(const char* name, const std::string& value) : m_Name(name) {
        if (const char* old = getenv(name)) m_Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_Old) {
            setenv(m_Name, m_Old->c_str(), 1);
        } else {
            unsetenv(m_Name);
        }
    }

private:
    const char* m_Name;
    // Empty optional means the variable was not set. That differs from being set to "", and the
    // destructor restores either state as it was.
    std::optional<std::string> m_Old;
};

// Remote addresses go through the environment's proxy; loopback addresses never do.
TEST(CurlHttpClientTest, TakesTheProxyFromTheEnvironmentButNotForLoopback) {
    LoopbackServer proxy([](const ServerRequest&) { return ServerReply::Json(200, "{\"via\":\"proxy\"}"); });
    LoopbackServer direct(
        [](const ServerRequest&) { return ServerReply::Json(200, "{\"via\":\"direct\"}"); });
    ScopedEnv httpProxy("http_proxy", proxy.BaseUrl());
    // Both spellings are blanked so that a no_proxy list on the machine running the test cannot
    // change the route.
    ScopedEnv noProxy("no_proxy", "");
    ScopedEnv noProxyUpper("NO_PROXY", "");
    CurlHttpClient http;
    Delivery remote;
    Delivery local;
    // The proxy answers for the remote name itself: the name is never looked up here.
    http.Send(Post("http://backend.example/fn/user", "{}"), Record(remote));
    http.Send(Post(direct.BaseUrl() + "/fn/user", "{}"), Record(local));
    ASSERT_TRUE(PumpUntil(http, [&] { return remote.count > 0 && local.count > 0; }));
    EXPECT_EQ(remote.response.body, "{\"via\":\"proxy\"}") << remote.response.errorText;
    EXPECT_EQ(local.response.body, "{\"via\":\"direct\"}") << local.response.errorText;
    ASSERT_EQ(proxy.RequestCount(), 1u);
    // A proxy receives the full address in the request line, where a server reached directly sees
    // just the path, as in /fn/user.
    EXPECT_EQ(proxy.Requests()[0].target, "http://backend.example/fn/user");
    EXPECT_EQ(direct.RequestCount(), 1u);
}

// no_proxy is honoured: "0.0.0.0" (this host, reached over loopback) is not one of the addresses that
// bypass the proxy by themselves, so it goes through the proxy unless no_proxy names it.
TEST(CurlHttpClientTest, NoProxyNamesHostsThatAreReachedDirectly) {
    LoopbackServer proxy([](const ServerRequest&) { return ServerReply::Json(200, "{\"via\":\"proxy\"}"); });
    LoopbackServer direct(
        [](const ServerRequest&) { return ServerReply::Json(200, "{\"via\":\"direct\"}"); });
    ScopedEnv httpProxy("http_proxy", proxy.BaseUrl());
    ScopedEnv noProxyUpper("NO_PROXY", "");
    const std::string url = "http://0.0.0.0:" + std::to_string(direct.Port()) + "/fn/user";
    // The first round has an empty list and goes through the proxy; the second names the host and
    // goes straight to the server. One request at each server at the end confirms both routes.
    for (const char* noProxy : {"", "0.0.0.0"}) {
        SCOPED_TRACE(noProxy);
        ScopedEnv noProxyLower("no_proxy", noProxy);
        // A new client for each round, made after the variable is set, so that neither settings
        // nor an open connection carry over from the round before.
        CurlHttpClient http;
        Delivery d;
        http.Send(Post(url, "{}"), Record(d));
        ASSERT_TRUE(PumpUntil(http, [&] { return d.count > 0; }));
        EXPECT_EQ(d.response.body, *noProxy ? "{\"via\":\"direct\"}" : "{\"via\":\"proxy\"}")
            << d.response.errorText;
    }
    EXPECT_EQ(proxy.RequestCount(), 1u);
    EXPECT_EQ(direct.RequestCount(), 1u);
}

}  // namespace
}  // namespace Quillmoth

namespace Quillmoth {
namespace {

// What a progress bar reads once a frame: the body's bytes so far against the announced length,
// never more than it and never backwards; nothing once the answer was delivered or for unknown ids.
TEST(CurlHttpClientTest, ProgressCountsTheBodyAgainstItsAnnouncedLength) {
    // 3 MiB (3,145,728 bytes), large enough to give the pumps a chance to see the body partly
    // received.
    const std::string body(3 << 20, 'q');
    LoopbackServer server([&](const ServerRequest&) { return ServerReply::Text(200, body); });
    CurlHttpClient http;
    Delivery d;
    HttpRequest request;
    request.url = server.BaseUrl() + "/big";
    const HttpRequestId id = http.Send(std::move(request), Record(d));
    std::vector<HttpProgress> seen;
    ASSERT_TRUE(PumpUntil(http, [&] {
        // Samples are taken just while the answer is undelivered. Delivery resets the progress to
        // 0, which would look like a step backwards in the loop below.
        if (d.count == 0) seen.push_back(http.Progress(id));
        return d.count == 1;
    }));
    ASSERT_TRUE(d.response.Ok());
    EXPECT_EQ(d.response.body.size(), body.size());
    uint64_t last = 0;
    for (const HttpProgress& p : seen) {
        // An expected length of 0 means that it is not known yet, for example before the headers
        // have arrived. Once known it must be the full body size.
        if (p.expected != 0) {
            EXPECT_EQ(p.expected, body.size());
        }
        EXPECT_LE(p.received, body.size());
        EXPECT_GE(p.received, last);
        EXPECT_GE(p.Fraction(), 0.0f);
        EXPECT_LE(p.Fraction(), 1.0f);
        last = p.received;
    }
    EXPECT_EQ(http.Progress(id).received, 0u) << "delivered: forgotten";
    EXPECT_EQ(http.Progress(id + 100).expected, 0u);
    // 50 of 200 bytes is 0.25. With an unknown length the fraction is 0, so there is no division
    // by zero and a bar stays empty.
    EXPECT_FLOAT_EQ((HttpProgress{50, 200}).Fraction(), 0.25f);
    EXPECT_FLOAT_EQ((HttpProgress{50, 0}).Fraction(), 0.0f);
}

}  // namespace
}  // namespace Quillmoth
