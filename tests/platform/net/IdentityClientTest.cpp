/*
 * Exercises IdentityClient over real HTTP: a LoopbackServer plays the identity and token services,
 * and CurlHttpClient carries the requests. A typical test hands a canned reply to Start, lets Run
 * issue one operation and pump the HTTP client until the callback fires, then checks the parsed
 * result and the request the server recorded. Handlers run on server threads while callbacks
 * arrive through pumping on the test thread, so state captured by a handler is changed only
 * between runs. The later tests cover refusals, malformed answers, token lifetimes and what may
 * appear in the log.
 */
#include "platform/net/IdentityClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "NetTestSupport.h"
#include "platform/TestSupport.h"
#include "platform/net/CurlHttpClient.h"

namespace Quillmoth {
namespace {

using Testing::LogCapture;
using Testing::LoopbackServer;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::ServerReply;
using Testing::ServerRequest;

// Distinctive secrets, to check that none reaches the log.
const std::string kIdToken = "eyJhbGciOiJIUzI1NiJ9.secret-id-token.sig";
// The slashes, plus signs and equals signs in these two values change under percent-encoding, so
// an encoded copy would not match the plain constant. The word "secret" inside each survives
// encoding, which is why the log test also searches for that word alone.
const std::string kRefreshToken = "refresh/secret+token=";
const std::string kGoogleToken = "google.secret+token/x";

// Holds one HTTP client, server and identity client per test. Tests that use m_Client or
// LastRequest must call Start first, because both pointers are null until then; the table of
// failures builds its own server and client instead.
class IdentityClientTest : public ::testing::Test {
protected:
    // The server has to exist before the settings are filled, since its address supplies both base
    // URLs. One base URL ends in a slash and the other does not, yet the tests expect a single
    // slash before "v1" in both targets, so both spellings are covered. The space in the API key
    // shows that the key is encoded in the query: "test key" must arrive as "test%20key".
    void Start(LoopbackServer::Handler handler, std::string projectId = "quillmoth-test") {
        m_Server = std::make_unique<LoopbackServer>(std::move(handler));
        IdentitySettings settings;
        settings.identityBaseUrl = m_Server->BaseUrl() + "/identitytoolkit/";
        settings.tokenBaseUrl = m_Server->BaseUrl() + "/securetoken";
        settings.apiKey = "test key";
        settings.projectId = std::move(projectId);
        m_Client = std::make_unique<IdentityClient>(m_Http, settings);
    }
    // Runs one operation to its answer (exactly once, a pump later).
    template <class Result, class Op>
    Result Run(Op op) {
        // The callback captures these two locals by reference, so it must not fire after Run has
        // returned. If no answer comes, the expectations fail and the caller receives a
        // default-constructed result.
        int count = 0;
        Result result;
        op([&](const Result& r) {
            ++count;
            result = r;
        });
        // Starting an operation must not call back from inside the call itself; answers are
        // delivered only while the HTTP client is being pumped.
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(PumpUntil(m_Http, [&] { return count > 0; }));
        // Pumping a little longer after the first answer gives a wrongly repeated callback the
        // chance to arrive, which the count of exactly one would then expose.
        PumpFor(m_Http, 5);
        EXPECT_EQ(count, 1);
        return result;
    }
    // Needs at least one recorded request, because back() on an empty vector is undefined. After a
    // Run that got its answer this holds, as the server records a request before it calls the
    // handler. The result is a copy, so it stays valid when more requests come in.
    ServerRequest LastRequest() const { return m_Server->Requests().back(); }

    // Declared first and therefore destroyed last: the identity client built on it goes first,
    // then the server joins its threads, and only then does the HTTP client go away.
    CurlHttpClient m_Http;
    std::unique_ptr<LoopbackServer> m_Server;
    std::unique_ptr<IdentityClient> m_Client;
};

// The lifetime comes as a quoted string here, and the tests expect the number 3600 from it. The
// line break inside the raw string is plain JSON whitespace.
const char* kSignInAnswer =
    R"({"kind":"identitytoolkit#SignupNewUserResponse","idToken":"ID1","refreshToken":"RT1",
    "expiresIn":"3600","localId":"L1"})";

TEST_F(IdentityClientTest, SignUpSendsOnlyReturnSecureTokenAndReadsTheAccount) {
    Start([](const ServerRequest&) { return ServerReply::Json(200, kSignInAnswer); });
    const auto r = Run<AuthSignInResult>([&](auto done) { m_Client->SignUpAnonymous(done); });
    ASSERT_TRUE(r.Ok()) << r.error.message;
    EXPECT_EQ(r.tokens.localId, "L1");
    EXPECT_EQ(r.tokens.idToken, "ID1");
    EXPECT_EQ(r.tokens.refreshToken, "RT1");
    EXPECT_EQ(r.tokens.expiresInSeconds, 3600);
    const ServerRequest seen = LastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/identitytoolkit/v1/accounts:signUp?key=test%20key");
    EXPECT_EQ(seen.Header("content-type"), "application/json");
    // Compared as text rather than as parsed JSON, so an extra field, a changed field order or
    // added whitespace fails the test.
    EXPECT_EQ(seen.body, R"({"returnSecureToken":true})");
    // The key in the query is the only credential of this call; no authorization header may go
    // with it.
    EXPECT_FALSE(seen.HasHeader("authorization"));
}

// The exact signInWithIdp body of each provider, for sign-in and for linking.
TEST_F(IdentityClientTest, SignInWithIdpCarriesTheProvidersCredentialInItsPostBody) {
    Start([](const ServerRequest&) {
        return ServerReply::Json(200, R"({"federatedId":"g-123","providerId":"google.com","localId":"L2",
            "email":"a@b.c","displayName":"Ann","idToken":"ID2","refreshToken":"RT2","expiresIn":"3600",
            "isNewUser":true})");
    });
    // An empty linkToken selects a plain sign-in; any other value is passed to LinkWithCredential
    // as the ID token of the account to link to.
    struct Case {
        const char* name;
        ProviderCredential credential;
        std::string linkToken;
        std::string body;
    };
    // The credential is encoded as a form value first and then placed in a JSON string, so
    // "g.tok+en/1" becomes "g.tok%2Ben%2F1" and the "&" in the Facebook token becomes "%26"; left
    // raw, that "&" would split the token into two form fields. Facebook's token travels as
    // access_token, the other two as id_token. Linking differs from signing in only by the leading
    // idToken field.
    const std::vector<Case> cases = {
        {"google", ProviderCredential::Google("g.tok+en/1"), "",
         R"({"requestUri":"http://localhost","postBody":"id_token=g.tok%2Ben%2F1&providerId=google.com",)"
         R"("returnSecureToken":true,"returnIdpCredential":true})"},
        {"facebook", ProviderCredential::Facebook("EAAB&x=1"), "",
         R"({"requestUri":"http://localhost","postBody":"access_token=EAAB%26x%3D1&providerId=facebook.com",)"
         R"("returnSecureToken":true,"returnIdpCredential":true})"},
        {"apple", ProviderCredential::Apple("apple.jwt"), "",
         R"({"requestUri":"http://localhost","postBody":"id_token=apple.jwt&providerId=apple.com",)"
         R"("returnSecureToken":true,"returnIdpCredential":true})"},
        {"link google", ProviderCredential::Google("g2"), "GUEST-ID-TOKEN",
         R"({"idToken":"GUEST-ID-TOKEN","requestUri":"http://localhost","postBody":"id_token=g2&providerId=google.com",)"
         R"("returnSecureToken":true,"returnIdpCredential":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Run<AuthSignInResult>([&](auto done) {
            if (c.linkToken.empty()) {
                m_Client->SignInWithCredential(c.credential, done);
            } else {
                m_Client->LinkWithCredential(c.linkToken, c.credential, done);
            }
        });
        ASSERT_TRUE(r.Ok()) << r.error.message;
        EXPECT_EQ(r.tokens.localId, "L2");
        EXPECT_EQ(r.tokens.idToken, "ID2");
        // Expected for the Facebook and Apple cases too, because the server gives the same answer
        // each time: the result's provider is read from the answer, not copied from the credential
        // that was sent.
        EXPECT_EQ(r.providerId, "google.com");
        EXPECT_EQ(r.federatedId, "g-123");
        EXPECT_EQ(r.email, "a@b.c");
        EXPECT_TRUE(r.isNewUser);
        const ServerRequest seen = LastRequest();
        EXPECT_EQ(seen.target, "/identitytoolkit/v1/accounts:signInWithIdp?key=test%20key");
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST_F(IdentityClientTest, LookupReadsTheAccountAndItsProvidersInOrder) {
    Start([](const ServerRequest&) {
        return ServerReply::Json(200,
                                 R"({"kind":"identitytoolkit#GetAccountInfoResponse","users":[{"localId":"L3",
            "email":"p@q.r","emailVerified":true,"displayName":"Pat","createdAt":"1735689600000",
            "lastLoginAt":"1735689700000","providerUserInfo":[{"providerId":"facebook.com","federatedId":"fb-9",
            "rawId":"9"},{"providerId":"google.com","federatedId":"g-1","email":"p@q.r"},{"rawId":"no provider"},
            5]}]})");
    });
    const auto r = Run<AuthLookupResult>([&](auto done) { m_Client->Lookup("ID3", done); });
    ASSERT_TRUE(r.Ok()) << r.error.message;
    EXPECT_EQ(LastRequest().target, "/identitytoolkit/v1/accounts:lookup?key=test%20key");
    EXPECT_EQ(LastRequest().body, R"({"idToken":"ID3"})");
    EXPECT_EQ(r.account.localId, "L3");
    EXPECT_EQ(r.account.email, "p@q.r");
    EXPECT_TRUE(r.account.emailVerified);
    // The answer has no "disabled" field, so this checks that a missing flag reads as false.
    EXPECT_FALSE(r.account.disabled);
    // The service sends its timestamps as quoted millisecond counts; this value is above the
    // 32-bit range, so it also needs a 64-bit field.
    EXPECT_EQ(r.account.createdAtMs, 1735689600000);
    EXPECT_EQ(r.account.lastLoginAtMs, 1735689700000);
    // Of the four entries in the answer, the object without a providerId and the bare number 5 are
    // dropped, while the other two keep their order. The size is asserted rather than expected
    // because the lines below index into the vector.
    ASSERT_EQ(r.account.providers.size(), 2u);  // entries without a provider id are passed over
    EXPECT_EQ(r.account.providers[0].providerId, "facebook.com");
    EXPECT_EQ(r.account.providers[0].federatedId, "fb-9");
    EXPECT_EQ(r.account.providers[1].providerId, "google.com");
}

TEST_F(IdentityClientTest, RefreshSendsAFormAndReadsTheSnakeCaseAnswer) {
    // The lifetime of 1800 differs from the 3600 used when a lifetime cannot be read, so the check
    // below cannot pass by way of that fallback. The project_id equals the one Start configures; a
    // different one makes the refresh fail, as the failure table shows.
    Start([](const ServerRequest&) {
        return ServerReply::Json(200, R"({"access_token":"ID4","expires_in":"1800","token_type":"Bearer",
            "refresh_token":"RT4","id_token":"ID4","user_id":"L4","project_id":"quillmoth-test"})");
    });
    const auto r = Run<AuthRefreshResult>([&](auto done) { m_Client->Refresh("RT/3+x", done); });
    ASSERT_TRUE(r.Ok()) << r.error.message;
    const ServerRequest seen = LastRequest();
    EXPECT_EQ(seen.target, "/securetoken/v1/token?key=test%20key");
    EXPECT_EQ(seen.Header("content-type"), "application/x-www-form-urlencoded");
    // The token is form-encoded: "RT/3+x" becomes "RT%2F3%2Bx". An unencoded plus sign would be
    // read as a space by a form decoder.
    EXPECT_EQ(seen.body, "grant_type=refresh_token&refresh_token=RT%2F3%2Bx");
    EXPECT_EQ(r.tokens.idToken, "ID4");
    EXPECT_EQ(r.tokens.refreshToken, "RT4");
    EXPECT_EQ(r.tokens.localId, "L4");
    EXPECT_EQ(r.tokens.expiresInSeconds, 1800);
    EXPECT_EQ(r.projectId, "quillmoth-test");
}

TEST_F(IdentityClientTest, DeleteSendsTheIdTokenAndSucceedsOnAnyTwoHundred) {
    Start([](const ServerRequest&) {
        return ServerReply::Json(200, R"({"kind":"identitytoolkit#DeleteAccountResponse"})");
    });
    const auto r = Run<AuthResult>([&](auto done) { m_Client->DeleteAccount("ID5", done); });
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(LastRequest().target, "/identitytoolkit/v1/accounts:delete?key=test%20key");
    EXPECT_EQ(LastRequest().body, R"({"idToken":"ID5"})");
}

// Failures of every operation: the service's refusals by their code, and answers that are not the
// protocol's as BadAnswer.
TEST_F(IdentityClientTest, MapsRefusalsAndBrokenAnswersToTheirErrors) {
    struct Case {
        const char* name;
        ServerReply reply;
        // Hides the result type of each operation. The lambdas below pass on only r.error, so
        // operations with different result types fit in one table and can all be run through
        // Run<AuthError>.
        std::function<void(IdentityClient&, std::function<void(const AuthError&)>)> op;
        AuthErrorKind kind;
        std::string message;
        std::string detail;
    };
    auto signUp = [](IdentityClient& c, std::function<void(const AuthError&)> done) {
        c.SignUpAnonymous([done](const AuthSignInResult& r) { done(r.error); });
    };
    auto link = [](IdentityClient& c, std::function<void(const AuthError&)> done) {
        c.LinkWithCredential("ID", ProviderCredential::Google("g"),
                             [done](const AuthSignInResult& r) { done(r.error); });
    };
    auto lookup = [](IdentityClient& c, std::function<void(const AuthError&)> done) {
        c.Lookup("ID", [done](const AuthLookupResult& r) { done(r.error); });
    };
    auto refresh = [](IdentityClient& c, std::function<void(const AuthError&)> done) {
        c.Refresh("RT", [done](const AuthRefreshResult& r) { done(r.error); });
    };
    auto remove = [](IdentityClient& c, std::function<void(const AuthError&)> done) {
        c.DeleteAccount("ID", [done](const AuthResult& r) { done(r.error); });
    };
    // The same code appears at the top and in the nested errors list; the expected message is that
    // code alone, with an empty detail.
    const std::string errorBody =
        R"({"error":{"code":400,"message":"INVALID_ID_TOKEN","errors":[{"message":"INVALID_ID_TOKEN",)"
        R"("domain":"global","reason":"invalid"}]}})";
    // A refusal is recognised by its content and not only by its status: the link case answered
    // with 200 but carrying an errorMessage counts as Rejected, just like its 400 twin. In the
    // other direction, a 500 without an error body is BadAnswer. A message such as "CODE : text"
    // is split at the colon, with the code going to message and the text to detail, both without
    // the spaces around it.
    std::vector<Case> cases = {
        {"lookup refused", ServerReply::Json(400, errorBody), lookup, AuthErrorKind::Rejected,
         "INVALID_ID_TOKEN", ""},
        {"delete refused", ServerReply::Json(400, errorBody), remove, AuthErrorKind::Rejected,
         "INVALID_ID_TOKEN", ""},
        {"message with detail",
         ServerReply::Json(
             400, R"({"error":{"code":400,"message":"TOO_MANY_ATTEMPTS_TRY_LATER : wait a minute"}})"),
         signUp, AuthErrorKind::Rejected, "TOO_MANY_ATTEMPTS_TRY_LATER", "wait a minute"},
        {"refresh of a disabled account",
         ServerReply::Json(400, R"({"error":{"code":400,"message":"USER_DISABLED"}})"), refresh,
         AuthErrorKind::Rejected, "USER_DISABLED", ""},
        {"link to a taken provider account (400)",
         ServerReply::Json(400, R"({"error":{"code":400,"message":"FEDERATED_USER_ID_ALREADY_LINKED"}})"),
         link, AuthErrorKind::Rejected, "FEDERATED_USER_ID_ALREADY_LINKED", ""},
        {"link to a taken provider account (200 with errorMessage)",
         ServerReply::Json(200, R"({"federatedId":"g-1","providerId":"google.com",)"
                                R"("errorMessage":"FEDERATED_USER_ID_ALREADY_LINKED","oauthIdToken":"x"})"),
         link, AuthErrorKind::Rejected, "FEDERATED_USER_ID_ALREADY_LINKED", ""},
        {"sign-up without tokens", ServerReply::Json(200, R"({"localId":"L"})"), signUp,
         AuthErrorKind::BadAnswer, "the answer lacks the account id or its tokens", ""},
        {"sign-up answer not JSON", ServerReply::Text(200, "<html>"), signUp, AuthErrorKind::BadAnswer,
         "the answer is not a JSON object", ""},
        {"lookup without users", ServerReply::Json(200, R"({"users":[]})"), lookup, AuthErrorKind::BadAnswer,
         "the answer names no account", ""},
        {"500 page", ServerReply::Text(500, "<html>oops</html>"), lookup, AuthErrorKind::BadAnswer,
         "HTTP 500 without an error body", ""},
        {"refresh without user", ServerReply::Json(200, R"({"id_token":"I","refresh_token":"R"})"), refresh,
         AuthErrorKind::BadAnswer, "the answer lacks the account id or the ID token", ""},
        {"refresh for another project",
         ServerReply::Json(200, R"({"id_token":"I","refresh_token":"R","user_id":"U","project_id":"other"})"),
         refresh, AuthErrorKind::BadAnswer, "the answer is for project \"other\", not \"quillmoth-test\"",
         ""},
        {"reset", ServerReply::WithMode(ServerReply::Mode::ResetMidBody), refresh, AuthErrorKind::Transport,
         "", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own server and client. The handler refers to c, which outlives the
        // server because it belongs to the table, and the client is declared after the server so
        // that it is destroyed first. Both use the fixture's m_Http, since that is the client Run
        // pumps.
        LoopbackServer server([&c](const ServerRequest&) { return c.reply; });
        IdentitySettings settings{server.BaseUrl(), server.BaseUrl(), "k", "quillmoth-test", 5000};
        IdentityClient client(m_Http, settings);
        const AuthError e = Run<AuthError>([&](auto done) { c.op(client, done); });
        // Compared as integers so that a mismatch prints readable numbers.
        EXPECT_EQ(static_cast<int>(e.kind), static_cast<int>(c.kind));
        // A connection lost halfway has no complete answer to judge, so only the transport error
        // is compared, not the message, detail or status.
        if (c.kind == AuthErrorKind::Transport) {
            EXPECT_EQ(e.transport, HttpError::ConnectionLost);
        } else {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.detail, c.detail);
            // The status is kept for BadAnswer as well as for Rejected, including the 200 answers
            // that turn out unusable.
            EXPECT_EQ(e.httpStatus, c.reply.status);
        }
    }
}

TEST_F(IdentityClientTest, AnUnreadableLifetimeFallsBackToAnHourAndAHugeOneIsCapped) {
    std::string answer;
    // The handler reads answer by reference at each request, so one server serves all three
    // bodies. Each assignment happens while no request is under way.
    Start([&answer](const ServerRequest&) { return ServerReply::Json(200, answer); });
    answer = R"({"idToken":"I","refreshToken":"R","localId":"L","expiresIn":"soon"})";
    LogCapture log;
    EXPECT_EQ(
        Run<AuthSignInResult>([&](auto done) { m_Client->SignUpAnonymous(done); }).tokens.expiresInSeconds,
        3600);
    EXPECT_TRUE(log.AnyWarningContains("expiresIn"));
    // Twenty nines exceed the 64-bit integer range, so this value counts as unreadable and gives
    // the fallback of 3600, not the cap.
    answer = R"({"idToken":"I","refreshToken":"R","localId":"L","expiresIn":"99999999999999999999"})";
    EXPECT_EQ(
        Run<AuthSignInResult>([&](auto done) { m_Client->SignUpAnonymous(done); }).tokens.expiresInSeconds,
        3600);
    // An unquoted number is accepted too. It is readable but too large, so it is cut to seven
    // days, 604800 seconds.
    answer = R"({"idToken":"I","refreshToken":"R","localId":"L","expiresIn":99999999})";
    EXPECT_EQ(
        Run<AuthSignInResult>([&](auto done) { m_Client->SignUpAnonymous(done); }).tokens.expiresInSeconds,
        7 * 24 * 3600);
}

// Secrets appear neither in successful runs nor in failures, nor does the API key's query.
TEST_F(IdentityClientTest, NoTokenOrKeyReachesTheLog) {
    bool fail = false;
    Start([&fail](const ServerRequest&) {
        if (fail) return ServerReply::Json(400, R"({"error":{"code":400,"message":"INVALID_ID_TOKEN"}})");
        // One body serves both sign-in, with its camel-case names, and refresh, with its
        // snake-case ones. The unreadable expiresIn provokes a warning even on success, and lookup
        // fails on this body because it names no users.
        return ServerReply::Json(200, "{\"idToken\":\"" + kIdToken + "\",\"refreshToken\":\"" +
                                          kRefreshToken +
                                          "\",\"localId\":\"L\",\"expiresIn\":\"x\",\"id_token\":\"" +
                                          kIdToken + "\",\"user_id\":\"L\"}");
    });
    LogCapture log;
    for (int round = 0; round < 2; ++round) {
        // The first round answers with 200 and the second refuses every operation, so the same
        // calls pass through both the success and the error paths.
        fail = round == 1;
        Run<AuthSignInResult>([&](auto done) {
            m_Client->SignInWithCredential(ProviderCredential::Google(kGoogleToken), done);
        });
        Run<AuthSignInResult>([&](auto done) {
            m_Client->LinkWithCredential(kIdToken, ProviderCredential::Facebook(kGoogleToken), done);
        });
        Run<AuthLookupResult>([&](auto done) { m_Client->Lookup(kIdToken, done); });
        Run<AuthRefreshResult>([&](auto done) { m_Client->Refresh(kRefreshToken, done); });
        Run<AuthResult>([&](auto done) { m_Client->DeleteAccount(kIdToken, done); });
    }
    // With the server stopped, the next refresh fails at the transport level, which adds that path
    // to the log. The fixture's destructor stops the server again without harm, as a repeated Stop
    // returns at once.
    m_Server->Stop();
    Run<AuthRefreshResult>([&](auto done) { m_Client->Refresh(kRefreshToken, done); });
    // Guards the checks below: on a log that captured nothing they would pass without proving
    // anything.
    EXPECT_GT(log.Count(LogLevel::Warning), 5);
    // Besides the full tokens, the loop looks for "secret", which also catches shortened or
    // encoded copies, and for "key=", which would reveal a logged request URL.
    for (const std::string& secret :
         {kIdToken, kRefreshToken, kGoogleToken, std::string("secret"), std::string("key=")}) {
        EXPECT_FALSE(log.Contains(secret)) << secret;
    }
}

}  // namespace
}  // namespace Quillmoth
