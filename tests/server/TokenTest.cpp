// Forged and stale ID tokens, each refused, and the account checks the store adds.
#include <gtest/gtest.h>

#include "Crypto.h"
#include "ServerTestSupport.h"
#include "identity/IdTokenService.h"
#include "identity/JwtCodec.h"
#include "identity/TokenKey.h"

namespace Quillmoth::Test {
namespace {

// Passed to Issue and Verify as the current time, so the expiry cases do not depend on the clock.
constexpr int64_t kNow = 1798800000;

// A token from a header and claims of our choosing, signed by `sign` (empty: no signature part).
std::string Forge(const Json& header, const Json& claims,
                  const std::function<std::string(const std::string&)>& sign) {
    // The signature covers the encoded text, not the JSON. Without `sign` the token still ends in
    // a dot, so it has three parts, the last one empty.
    const std::string input =
        Crypto::Base64UrlEncode(header.dump()) + "." + Crypto::Base64UrlEncode(claims.dump());
    return input + "." + (sign ? Crypto::Base64UrlEncode(sign(input)) : std::string());
}

// By default these claims are what the services below accept: same audience and issuer, `sub`
// equal to `user_id`, one hour of life. A case can then spoil one thing and expect the fault for
// just that.
Json Claims(int64_t iat = kNow, const std::string& aud = "proj", const std::string& iss = "issuer") {
    return {{"iss", iss},
            {"aud", aud},
            {"auth_time", iat},
            {"user_id", "player1"},
            {"sub", "player1"},
            {"iat", iat},
            {"exp", iat + 3600},
            {"firebase", {{"identities", Json::object()}, {"sign_in_provider", "anonymous"}}}};
}

TEST(TokenTest, ForgeriesAreRefused) {
    const auto hs = TokenKey::FromSecret(Crypto::RandomBytes(32));
    const auto rs = TokenKey::FromPem(TokenKey::GenerateRsaPem());
    ASSERT_TRUE(hs && rs);
    // In neither ring. It supplies a real RS256 signature for the case where an RS256 token meets
    // an HS256 key.
    const auto otherRsa = TokenKey::FromPem(TokenKey::GenerateRsaPem());
    TokenKeyRing hsRing, rsRing;
    hsRing.SetSigningKey(hs);
    rsRing.SetSigningKey(rs);
    const IdTokenService hsService(hsRing, "proj", "issuer");
    const IdTokenService rsService(rsRing, "proj", "issuer");
    // The secret is captured by value because the parameter is gone when the inner function runs.
    // signWith captures a reference instead, so its key must outlive the call to Forge.
    const auto hmacWith = [](const std::string& secret) {
        return [secret](const std::string& input) { return Crypto::HmacSha256(secret, input); };
    };
    const auto signWith = [](const TokenKey& key) {
        return [&key](const std::string& input) { return key.Sign(input); };
    };
    const Json hsHeader = {{"alg", "HS256"}, {"kid", hs->Kid()}, {"typ", "JWT"}};

    std::string flipped = hsService.Issue("player1", "anonymous", {}, false, kNow, kNow);
    // Swaps in a letter that surely differs: 'A' becomes 'B', anything else becomes 'A'. The 32
    // signature bytes take 43 characters, and the last one carries only 4 useful bits, so a
    // character further in is changed; there all 6 bits count.
    flipped[flipped.size() - 5] = flipped[flipped.size() - 5] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        const IdTokenService& service;
        std::string token;
        TokenFault expected;
    };
    // The exact fault is expected, which shows which check refused the token. The algorithm cases
    // carry the id of a real key, so the refusal comes from `alg` not fitting that key. In the
    // public key case anyone could compute the HMAC, so only the algorithm check stands in the
    // way. For the times, the expired token has iat = kNow - 3661 and so exp = kNow - 61, and the
    // future one has iat = kNow + 61: both lie just beyond the skew.
    const Case cases[] = {
        {"alg none, no signature", hsService, Forge({{"alg", "none"}, {"kid", hs->Kid()}}, Claims(), nullptr),
         TokenFault::Malformed},
        {"alg none with a signature", hsService,
         Forge({{"alg", "none"}, {"kid", hs->Kid()}}, Claims(),
               [](const std::string&) { return std::string("x"); }),
         TokenFault::WrongAlgorithm},
        {"HS256 token at an RS256 key (public key as the HMAC secret)", rsService,
         Forge({{"alg", "HS256"}, {"kid", rs->Kid()}}, Claims(), hmacWith(rs->PublicPem())),
         TokenFault::WrongAlgorithm},
        {"RS256 token at an HS256 key", hsService,
         Forge({{"alg", "RS256"}, {"kid", hs->Kid()}}, Claims(), signWith(*otherRsa)),
         TokenFault::WrongAlgorithm},
        {"unknown key id", hsService, Forge({{"alg", "HS256"}, {"kid", "hs-0000"}}, Claims(), hmacWith("x")),
         TokenFault::UnknownKey},
        {"no key id", hsService, Forge({{"alg", "HS256"}}, Claims(), hmacWith("x")), TokenFault::Malformed},
        {"expired", hsService, Forge(hsHeader, Claims(kNow - 3600 - 61), signWith(*hs)), TokenFault::Expired},
        {"issued in the future", hsService, Forge(hsHeader, Claims(kNow + 61), signWith(*hs)),
         TokenFault::NotYetValid},
        {"wrong audience", hsService, Forge(hsHeader, Claims(kNow, "other"), signWith(*hs)),
         TokenFault::WrongAudience},
        {"wrong issuer", hsService, Forge(hsHeader, Claims(kNow, "proj", "evil"), signWith(*hs)),
         TokenFault::WrongIssuer},
        {"one flipped signature byte", hsService, flipped, TokenFault::BadSignature},
        {"signed by another secret", hsService, Forge(hsHeader, Claims(), hmacWith(std::string(32, 'z'))),
         TokenFault::BadSignature},
        {"sub differs from user_id", hsService,
         Forge(
             hsHeader,
             [] {
                 // `sub` stays "player1", so the two names of the user disagree under a valid
                 // signature.
                 Json c = Claims();
                 c["user_id"] = "someone";
                 return c;
             }(),
             signWith(*hs)),
         TokenFault::BadSubject},
        {"not three parts", hsService, "abc.def", TokenFault::Malformed},
        {"padding in base64url", hsService, Forge(hsHeader, Claims(), signWith(*hs)) + "=",
         TokenFault::Malformed},
    };
    for (const Case& c : cases) {
        // New for each case, so a uid left by an earlier token cannot hide or cause a failure.
        VerifiedToken out;
        EXPECT_EQ(c.service.Verify(c.token, kNow, out), c.expected) << c.what;
        // A refused token must leave no uid behind, even for a caller that overlooks the fault.
        EXPECT_TRUE(out.uid.empty()) << c.what;
    }
    // The genuine tokens of both algorithms pass, within the skew.
    VerifiedToken out;
    // Checked 3659 seconds after issue, which must still pass; the expired case above is 61
    // seconds past its end and must not. Together they hold the skew to about a minute.
    EXPECT_EQ(hsService.Verify(hsService.Issue("player1", "anonymous", {}, false, kNow, kNow),
                               kNow + 3600 + 59, out),
              TokenFault::None);
    EXPECT_EQ(out.uid, "player1");
    EXPECT_EQ(
        rsService.Verify(rsService.Issue("player1", "google.com", {{"google.com", "g1"}}, true, kNow, kNow),
                         kNow, out),
        TokenFault::None);
    // The `true` given to Issue comes back as `op`; the HS256 token above was issued with false.
    EXPECT_TRUE(out.op);
}

TEST(TokenTest, RotationKeepsOldTokensValidUntilTheyExpire) {
    const auto oldKey = TokenKey::FromSecret(Crypto::RandomBytes(32));
    const auto newKey = TokenKey::FromSecret(Crypto::RandomBytes(32));
    TokenKeyRing before, after;
    before.SetSigningKey(oldKey);
    after.SetSigningKey(newKey);
    // The new ring signs with newKey but still verifies with oldKey. Without this line, tokens
    // issued before the change would be refused at once.
    after.AddVerifyKey(oldKey);
    const IdTokenService oldService(before, "proj", "issuer"), newService(after, "proj", "issuer");
    VerifiedToken out;
    const std::string old = oldService.Issue("p", "anonymous", {}, false, kNow, kNow);
    EXPECT_EQ(newService.Verify(old, kNow, out), TokenFault::None);
    // The other direction fails: a ring that has not been given the new key cannot check its
    // tokens. UnknownKey rather than BadSignature shows that the key is looked up by its id.
    EXPECT_EQ(oldService.Verify(newService.Issue("p", "anonymous", {}, false, kNow, kNow), kNow, out),
              TokenFault::UnknownKey);
}

TEST(TokenTest, KeyFilesAreSecrets) {
    const std::string dir = MakeTempDir();
    std::string error;
    const auto created = TokenKey::CreateOrLoad(dir + "/token-key", error);
    ASSERT_TRUE(created) << error;
    // The mask keeps the nine read, write and execute bits, so the file must have exactly mode
    // 0600.
    EXPECT_EQ(std::filesystem::status(dir + "/token-key").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto reloaded = TokenKey::CreateOrLoad(dir + "/token-key", error);
    ASSERT_TRUE(reloaded);
    // The same key id shows that the second call loaded the file instead of making a new key.
    EXPECT_EQ(reloaded->Kid(), created->Kid());
    // Turns 0600 into 0640. One extra read bit for the group is enough for the file to be refused.
    std::filesystem::permissions(dir + "/token-key", std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    EXPECT_FALSE(TokenKey::FromFile(dir + "/token-key", true, true, error));
    EXPECT_NE(error.find("readable by group"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The tokens here are genuine and fresh, so signature and expiry give no reason to refuse them;
// the answers depend on the state of the account. Sign-up comes first, as the tokens must date
// from before the changes.
TEST(TokenTest, DeletedDisabledAndRevokedAccountsAreRefusedByFunctions) {
    TestServer server;
    const auto deleted = server.SignUp();
    const auto disabled = server.SignUp();
    const auto revoked = server.SignUp();
    ASSERT_EQ(server.Identity("delete", {{"idToken", deleted.idToken}}).status, 200);
    // Changes one account in a transaction and waits for its completion callback, so the next call
    // to the server sees the new state. The wait also keeps `done` and `change` alive while the
    // callbacks use them. `uid` must name an existing account.
    const auto edit = [&](const std::string& uid, const std::function<void(AccountRow&)>& change) {
        std::promise<void> done;
        server.Context().store->Transact(
            uid,
            [&](StoreTxn& txn) {
                auto a = txn.FindAccount(uid);
                change(*a);
                txn.UpdateAccount(*a);
                return TxnOutcome{};
            },
            [&](TxnOutcome&&) { done.set_value(); });
        done.get_future().get();
    };
    edit(disabled.uid, [](AccountRow& a) { a.disabled = true; });
    // Tokens issued before validSince count as revoked. The 100 seconds put it clearly after the
    // sign-up, which may have happened within the same second.
    edit(revoked.uid, [&](AccountRow& a) { a.validSince = server.Context().NowSeconds() + 100; });
    struct Case {
        const char* what;
        TestServer::Player player;
        int status;
    };
    // A disabled account gets 403, while a deleted or revoked one gets 401, the same kind of
    // answer as for a bad token.
    for (const Case& c :
         {Case{"deleted", deleted, 401}, Case{"disabled", disabled, 403}, Case{"revoked", revoked, 401}}) {
        const HttpAnswer a = server.Call("user", TestServer::Node(c.player, 1), c.player.idToken);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        // The refusal must come before the function's answer, so no result may slip out beside the
        // error status.
        EXPECT_FALSE(a.json().contains("result")) << c.what;
    }
    // A disabled account cannot refresh either.
    const HttpAnswer r =
        server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", disabled.refreshToken}});
    // The refresh token was issued before the account was disabled, so this path has to look at
    // the account as well.
    EXPECT_EQ(r.json()["error"]["message"], "USER_DISABLED");
}

}  // namespace
}  // namespace Quillmoth::Test
