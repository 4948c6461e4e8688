/*
 * Checks when a session hands out its ID token, when it refreshes first, and what it keeps or
 * drops if the refresh fails or answers too late. The fixture's tests drive time and the identity
 * service by hand: moving m_Now ages the token, and a call to Answer delivers one refresh result.
 * A request goes from Ask through GetIdToken into FakeAuth::Refresh, where it parks until the test
 * answers it. The last test replaces the fake with the real clients and a loopback server to run
 * the same path over HTTP.
 */
#include "platform/authsession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "NetTestSupport.h"
#include "platform/net/CallableFunctionsClient.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/IdentityClient.h"

namespace Quillmoth {
namespace {

using Testing::LoopbackServer;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::ServerReply;
using Testing::ServerRequest;

// An identity client whose refresh answers wait until the test gives them.
class FakeAuth : public AuthClient {
public:
    // Holds one entry for each refresh started, so its size tells a refresh shared by several
    // callers from two separate ones.
    std::vector<std::string> refreshedWith;
    std::vector<RefreshCompletion> pending;

    // The session tests use no account operations, so these drop their completions; a test that
    // waited on one would get no answer.
    void SignUpAnonymous(SignInCompletion) override {}
    void SignInWithCredential(const ProviderCredential&, SignInCompletion) override {}
    void LinkWithCredential(const std::string&, const ProviderCredential&, SignInCompletion) override {}
    void Lookup(const std::string&, LookupCompletion) override {}
    void DeleteAccount(const std::string&, Completion) override {}
    void Refresh(const std::string& refreshToken, RefreshCompletion done) override {
        refreshedWith.push_back(refreshToken);
        pending.push_back(std::move(done));
    }

    // Answers the oldest waiting refresh. The completion is moved out and erased before it runs,
    // because it may start another refresh, and the push_back in Refresh could move the vector's
    // elements under a running callback.
    void Answer(const AuthRefreshResult& result) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }
    // An empty refreshToken plays a server that sent no new one. The lifetime in seconds counts
    // from the moment of the answer, not from the sign-in.
    static AuthRefreshResult Tokens(std::string localId, std::string idToken, std::string refreshToken,
                                    int64_t seconds = 3600) {
        AuthRefreshResult r;
        r.tokens = {std::move(localId), std::move(idToken), std::move(refreshToken), seconds};
        return r;
    }
    static AuthRefreshResult Failure(AuthErrorKind kind, std::string message) {
        AuthRefreshResult r;
        r.error.kind = kind;
        r.error.message = std::move(message);
        return r;
    }
};

class AuthSessionTest : public ::testing::Test {
protected:
    // The clock reads m_Now at the time of each call, so a test ages the token just by adding
    // milliseconds to it.
    AuthSessionTest() : m_Session(m_Auth, [this] { return m_Now; }) {}

    // The token GetIdToken hands out; "(waiting)" while it has not answered.
    std::shared_ptr<std::string> Ask(bool force = false) {
        // The callback shares ownership of the string, so it still has somewhere to write when the
        // caller has dropped its own pointer, as in `EXPECT_EQ(*Ask(), ...)` on a refresh that is
        // still open.
        auto out = std::make_shared<std::string>("(waiting)");
        m_Session.GetIdToken(force, [out](const std::string& t) { *out = t; });
        return out;
    }

    int64_t m_Now = 1'000'000;
    FakeAuth m_Auth;
    // Declared after m_Now and m_Auth because it uses both: it is built last and destroyed first.
    AuthSession m_Session;
};

TEST_F(AuthSessionTest, HandsOutTheTokenUntilFiveMinutesBeforeItExpiresThenRefreshesFirst) {
    m_Session.SignIn({"L", "ID1", "RT1", 3600});
    EXPECT_EQ(*Ask(), "ID1");
    m_Now += (3600 - 301) * 1000;  // 5 min 1 s left
    EXPECT_EQ(*Ask(), "ID1");
    EXPECT_TRUE(m_Auth.refreshedWith.empty());
    m_Now += 2000;  // 4 min 59 s left
    auto token = Ask();
    EXPECT_EQ(*token, "(waiting)");
    ASSERT_EQ(m_Auth.refreshedWith, std::vector<std::string>{"RT1"});
    m_Auth.Answer(FakeAuth::Tokens("L", "ID2", "RT2"));
    EXPECT_EQ(*token, "ID2");
    EXPECT_EQ(m_Session.RefreshToken(), "RT2");  // a rotated refresh token is kept
    // The expiry is reckoned from the clock when the answer came: 3600 s after m_Now, which by
    // then is 3301 s past the sign-in.
    EXPECT_EQ(m_Session.IdTokenExpiresAtMs(), m_Now + 3600 * 1000);
}

// Five minutes would cover the whole life of a 60 s token and force a refresh for every request.
// Half the life is used instead: with 31 s left the token is served, with 30 s left it is renewed.
TEST_F(AuthSessionTest, AShortLivedTokenIsRenewedHalfwayThroughItsLife) {
    m_Session.SignIn({"L", "ID1", "RT1", 60});
    m_Now += 29'000;
    EXPECT_EQ(*Ask(), "ID1");
    m_Now += 1'000;
    EXPECT_EQ(*Ask(), "(waiting)");
}

TEST_F(AuthSessionTest, CallersDuringOneRefreshShareItAndAForcedAskRefreshesAFreshToken) {
    m_Session.SignIn({"L", "ID1", "RT1", 3600});
    int changes = 0;
    // Set after SignIn, so the count covers just what the refresh changes.
    m_Session.SetChangedHandler([&] { ++changes; });
    auto a = Ask(true);
    auto b = Ask(true);
    auto c = Ask(false);  // fresh, so served at once
    EXPECT_EQ(*c, "ID1");
    EXPECT_EQ(m_Auth.refreshedWith.size(), 1u);
    m_Auth.Answer(FakeAuth::Tokens("L", "ID2", ""));
    EXPECT_EQ(*a, "ID2");
    EXPECT_EQ(*b, "ID2");
    EXPECT_EQ(m_Session.RefreshToken(), "RT1");  // no new refresh token: the old one stays
    EXPECT_EQ(changes, 1);
}

// A margin refresh that fails in transport falls back on the old token while it is valid: at 3500
// s there are 100 s left, so ID1 is served. A forced request gets an empty string, since its
// caller has asked for something other than the token in hand. At 3700 s the token is 100 s past
// its end and a plain request comes back empty too.
TEST_F(AuthSessionTest, WithoutANetworkAnUnexpiredTokenStillServesButNotAForcedOne) {
    m_Session.SignIn({"L", "ID1", "RT1", 3600});
    m_Now += 3500 * 1000;  // inside the margin, not yet expired
    auto plain = Ask();
    m_Auth.Answer(FakeAuth::Failure(AuthErrorKind::Transport, "ConnectFailed"));
    EXPECT_EQ(*plain, "ID1");
    auto forced = Ask(true);
    m_Auth.Answer(FakeAuth::Failure(AuthErrorKind::Transport, "ConnectFailed"));
    EXPECT_EQ(*forced, "");
    m_Now += 200 * 1000;  // expired now
    auto late = Ask();
    m_Auth.Answer(FakeAuth::Failure(AuthErrorKind::Transport, "ConnectFailed"));
    EXPECT_EQ(*late, "");
    EXPECT_TRUE(m_Session.IsSignedIn());  // the account stays for the next try
}

TEST_F(AuthSessionTest, ARefreshRefusedForGoodSignsOutButABadAnswerDoesNot) {
    // These rejections mean the refresh token will not work again, so the session drops the
    // account, reports one change and gives the waiter an empty token.
    for (const char* message :
         {"USER_DISABLED", "USER_NOT_FOUND", "TOKEN_EXPIRED", "INVALID_REFRESH_TOKEN"}) {
        SCOPED_TRACE(message);
        m_Session.SignIn({"L", "ID1", "RT1", 3600});
        int changes = 0;
        m_Session.SetChangedHandler([&] { ++changes; });
        auto token = Ask(true);
        m_Auth.Answer(FakeAuth::Failure(AuthErrorKind::Rejected, message));
        EXPECT_EQ(*token, "");
        EXPECT_FALSE(m_Session.IsSignedIn());
        EXPECT_EQ(m_Session.RefreshToken(), "");
        EXPECT_EQ(changes, 1);
        // The handler refers to this round's `changes`, which ends here while m_Session lives on
        // into the next SignIn.
        m_Session.SetChangedHandler({});
    }
    m_Session.SignIn({"L", "ID1", "RT1", 3600});
    auto other = Ask(true);
    // An answer for another localId is taken as a bad answer, not as a new account: the waiter
    // gets nothing and the stored tokens stay as they were.
    m_Auth.Answer(FakeAuth::Tokens("SOMEONE-ELSE", "IDX", "RTX"));
    EXPECT_EQ(*other, "");
    EXPECT_EQ(m_Session.LocalId(), "L");
    EXPECT_EQ(m_Session.IdToken(), "ID1");
    EXPECT_EQ(m_Session.RefreshToken(), "RT1");
}

TEST_F(AuthSessionTest, SigningOutOrInDuringARefreshDiscardsItsAnswer) {
    m_Session.SignIn({"L", "ID1", "RT1", 3600});
    auto first = Ask(true);
    m_Session.SignOut();
    // SignOut itself releases the waiter; the refresh is still unanswered at this point.
    EXPECT_EQ(*first, "");
    m_Auth.Answer(FakeAuth::Tokens("L", "ID2", "RT2"));
    EXPECT_FALSE(m_Session.IsSignedIn());
    EXPECT_EQ(*Ask(), "");  // signed out: at once, no refresh

    m_Session.SignIn({"A", "IDA", "RTA", 3600});
    auto second = Ask(true);
    // The refresh for A is still open when B signs in. If its answer were stored, B's session
    // would carry A's tokens.
    m_Session.SignIn({"B", "IDB", "RTB", 3600});
    m_Auth.Answer(FakeAuth::Tokens("A", "IDA2", "RTA2"));
    EXPECT_EQ(*second, "");
    EXPECT_EQ(m_Session.LocalId(), "B");
    EXPECT_EQ(m_Session.IdToken(), "IDB");
}

TEST_F(AuthSessionTest, RestoreTakesUpASavedAccountByItsRefreshToken) {
    // Starts at a value other than the expected one, so that None below proves the completion
    // wrote it.
    AuthErrorKind kind = AuthErrorKind::BadAnswer;
    bool done = false;
    m_Session.Restore("L", "SAVED", [&](const AuthError& e) {
        done = true;
        kind = e.kind;
    });
    EXPECT_TRUE(m_Session.IsSignedIn());
    EXPECT_EQ(*Ask(), "(waiting)");  // no ID token yet: waits for the same refresh
    ASSERT_EQ(m_Auth.refreshedWith, std::vector<std::string>{"SAVED"});
    m_Auth.Answer(FakeAuth::Tokens("L", "ID1", "RT2"));
    EXPECT_TRUE(done);
    EXPECT_EQ(kind, AuthErrorKind::None);
    EXPECT_EQ(m_Session.IdToken(), "ID1");
    EXPECT_EQ(m_Session.RefreshToken(), "RT2");
}

// The client outlives the session and still holds its refresh completion. Running it must not
// touch the destroyed session, and the waiter is called neither by the destructor nor by the late
// answer.
TEST(AuthSessionDestroyedTest, ARefreshAnsweringAfterTheSessionIsGoneIsIgnored) {
    FakeAuth auth;
    int called = 0;
    {
        AuthSession session(auth);
        session.SignIn({"L", "ID1", "RT1", 3600});
        session.GetIdToken(true, [&](const std::string&) { ++called; });
    }
    auth.Answer(FakeAuth::Tokens("L", "ID2", "RT2"));
    EXPECT_EQ(called, 0);
}

// The whole path over loopback: a callable request meets a token the server finds expired (its
// clock has moved on), the session refreshes through the token endpoint, and the call is sent again.
TEST(AuthSessionOverLoopbackTest, ARequestWithATokenTheServerFindsExpiredRefreshesAndSucceedsOnce) {
    int refreshes = 0;
    LoopbackServer server([&refreshes](const ServerRequest& r) {
        // Compares the start of the target only, so a query string after the path does not matter.
        if (r.target.rfind("/securetoken/v1/token", 0) == 0) {
            ++refreshes;
            if (r.body != "grant_type=refresh_token&refresh_token=RT1") return ServerReply::Json(400, "{}");
            return ServerReply::Json(200, R"({"id_token":"ID2","refresh_token":"RT2","expires_in":"3600",)"
                                          R"("user_id":"L","project_id":"p","token_type":"Bearer"})");
        }
        if (r.Header("authorization") == "Bearer ID2")
            return ServerReply::Json(200, R"({"result":"{\"DONE\":1}"})");
        return ServerReply::Json(401, R"({"error":{"status":"UNAUTHENTICATED","message":"expired"}})");
    });
    CurlHttpClient http;
    IdentityClient identity(http, IdentitySettings::ForServer(server.BaseUrl() + "/", "k", "p"));
    AuthSession session(identity);
    // With an hour left the session sees no need to refresh, so the first call goes out with ID1.
    // The 401 is what makes the functions client ask for a forced refresh.
    session.SignIn({"L", "ID1", "RT1", 3600});  // fresh by the device's clock
    CallableFunctionsClient functions(http, FunctionsSettings::ForServer(server.BaseUrl(), "p", "local"),
                                      &session);

    int count = 0;
    CallableOutcome outcome;
    functions.Call("user", CallableData::Text("{\"API_TYPE\":8}"), [&](const CallableOutcome& o) {
        ++count;
        outcome = o;
    });
    ASSERT_TRUE(PumpUntil(http, [&] { return count > 0; }));
    // Pumps on after the first completion, so that a second delivery would show in the count.
    PumpFor(http, 10);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(outcome.Ok()) << outcome.message;
    EXPECT_EQ(outcome.result, "{\"DONE\":1}");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(session.IdToken(), "ID2");
    EXPECT_EQ(session.RefreshToken(), "RT2");
    EXPECT_EQ(server.RequestCount(), 3u);  // call, refresh, call again
}

}  // namespace
}  // namespace Quillmoth
