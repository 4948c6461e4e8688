// The identity protocol as a table: each step of a player's life, the endpoint, the status, and the
// answer's keys or error message.
#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace Quillmoth::Test {
namespace {

std::string Message(const HttpAnswer& a) {
    const Json j = a.json();
    return j.is_object() && j.contains("error") ? j["error"].value("message", "") : "";
}

void ExpectKeys(const HttpAnswer& a, std::initializer_list<const char*> keys) {
    const Json j = a.json();
    ASSERT_TRUE(j.is_object()) << a.body;
    for (const char* k : keys)
        EXPECT_TRUE(j.contains(k)) << "missing " << k << " in " << a.body;
}

std::vector<std::string> Providers(const HttpAnswer& lookup) {
    std::vector<std::string> out;
    const Json j = lookup.json();
    for (const Json& p : j["users"][0]["providerUserInfo"])
        out.push_back(p["providerId"]);
    return out;
}

TEST(IdentityTest, APlayersLifeThroughEveryEndpoint) {
    TestServer server;
    // Sign-up (anonymous).
    const HttpAnswer up = server.Identity("signUp", {{"returnSecureToken", true}});
    ASSERT_EQ(up.status, 200) << up.body;
    ExpectKeys(up, {"kind", "idToken", "refreshToken", "expiresIn", "localId"});
    EXPECT_EQ(up.json()["expiresIn"], "3600");
    const std::string guest = up.json()["localId"];
    const std::string guestToken = up.json()["idToken"];
    const std::string refresh = up.json()["refreshToken"];

    // Lookup before linking: no providers.
    HttpAnswer look = server.Identity("lookup", {{"idToken", guestToken}});
    ASSERT_EQ(look.status, 200) << look.body;
    EXPECT_EQ(look.json()["users"][0]["localId"], guest);
    EXPECT_TRUE(Providers(look).empty());

    // Sign-in with a provider, new and returning.
    const std::string other = server.ProviderToken("google.com", "g-other");
    const HttpAnswer newIdp =
        server.Identity("signInWithIdp", {{"requestUri", "http://localhost"},
                                          {"postBody", "id_token=" + other + "&providerId=google.com"},
                                          {"returnSecureToken", true}});
    ASSERT_EQ(newIdp.status, 200) << newIdp.body;
    ExpectKeys(newIdp,
               {"federatedId", "providerId", "localId", "idToken", "refreshToken", "expiresIn", "isNewUser"});
    EXPECT_EQ(newIdp.json()["isNewUser"], true);
    const std::string otherUid = newIdp.json()["localId"];
    const HttpAnswer again = server.Identity(
        "signInWithIdp",
        {{"requestUri", "http://localhost"},
         {"postBody", "id_token=" + server.ProviderToken("google.com", "g-other") + "&providerId=google.com"},
         {"returnSecureToken", true}});
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["isNewUser"], false);
    EXPECT_EQ(again.json()["localId"], otherUid);

    // Link: the guest keeps its user id.
    const HttpAnswer link = server.Identity(
        "signInWithIdp",
        {{"requestUri", "http://localhost"},
         {"idToken", guestToken},
         {"postBody", "id_token=" + server.ProviderToken("google.com", "g-guest") + "&providerId=google.com"},
         {"returnSecureToken", true}});
    ASSERT_EQ(link.status, 200) << link.body;
    EXPECT_EQ(link.json()["localId"], guest);
    // Linking a provider account that belongs to someone else is refused.
    const HttpAnswer taken = server.Identity(
        "signInWithIdp", {{"requestUri", "http://localhost"},
                          {"idToken", guestToken},
                          {"postBody", "access_token=" + server.ProviderToken("facebook.com", "fb-x") +
                                           "&providerId=facebook.com"}});
    ASSERT_EQ(taken.status, 200) << taken.body;  // a second provider of its own is fine
    const HttpAnswer stolen = server.Identity(
        "signInWithIdp", {{"requestUri", "http://localhost"},
                          {"idToken", guestToken},
                          {"postBody", "id_token=" + server.ProviderToken("google.com", "g-other") +
                                           "&providerId=google.com"}});
    EXPECT_EQ(stolen.status, 400);
    EXPECT_EQ(Message(stolen), "FEDERATED_USER_ID_ALREADY_LINKED");

    // Lookup after linking lists the providers in link order; a sign-in with the linked provider finds the
    // guest.
    look = server.Identity("lookup", {{"idToken", guestToken}});
    EXPECT_EQ(Providers(look), (std::vector<std::string>{"google.com", "facebook.com"}));
    const HttpAnswer viaGoogle = server.Identity(
        "signInWithIdp", {{"requestUri", "http://localhost"},
                          {"postBody", "id_token=" + server.ProviderToken("google.com", "g-guest") +
                                           "&providerId=google.com"}});
    EXPECT_EQ(viaGoogle.json()["localId"], guest);

    // Refresh, form-encoded and JSON.
    const HttpAnswer form = server.RefreshToken("grant_type=refresh_token&refresh_token=" + refresh,
                                                "application/x-www-form-urlencoded");
    ASSERT_EQ(form.status, 200) << form.body;
    ExpectKeys(form, {"access_token", "expires_in", "token_type", "refresh_token", "id_token", "user_id",
                      "project_id"});
    EXPECT_EQ(form.json()["user_id"], guest);
    const HttpAnswer json =
        server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", refresh}});
    EXPECT_EQ(json.status, 200) << json.body;
    const std::string refreshedToken = form.json()["id_token"];

    // Delete, then everything after it.
    const HttpAnswer del = server.Identity("delete", {{"idToken", refreshedToken}});
    ASSERT_EQ(del.status, 200) << del.body;
    ExpectKeys(del, {"kind"});
    struct After {
        const char* what;
        HttpAnswer answer;
        const char* message;
    };
    const After after[] = {
        {"lookup", server.Identity("lookup", {{"idToken", guestToken}}), "USER_NOT_FOUND"},
        {"refresh", server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", refresh}}),
         "INVALID_REFRESH_TOKEN"},
        {"delete again", server.Identity("delete", {{"idToken", guestToken}}), "USER_NOT_FOUND"},
        {"update", server.Identity("update", {{"idToken", guestToken}, {"displayName", "x"}}),
         "USER_NOT_FOUND"},
    };
    for (const After& a : after) {
        EXPECT_EQ(a.answer.status, 400) << a.what;
        EXPECT_EQ(Message(a.answer), a.message) << a.what << ": " << a.answer.body;
    }
    // The provider account is free again: signing in with it makes a new account.
    const HttpAnswer fresh = server.Identity(
        "signInWithIdp", {{"requestUri", "http://localhost"},
                          {"postBody", "id_token=" + server.ProviderToken("google.com", "g-guest") +
                                           "&providerId=google.com"}});
    EXPECT_EQ(fresh.json()["isNewUser"], true);
    EXPECT_NE(fresh.json()["localId"], guest);
    // The game functions refuse the deleted account's still-unexpired token.
    const HttpAnswer call = server.Call("user", TestServer::Node({guest, guestToken, ""}, 1), guestToken);
    EXPECT_EQ(call.status, 401) << call.body;
}

TEST(IdentityTest, RefusalsOfTheProtocol) {
    TestServer server([](ServerConfig& c) { c.signUpPerMinute = 1, c.signUpBurst = 2; });
    struct Case {
        const char* what;
        HttpAnswer answer;
        const char* message;
    };
    const Case cases[] = {
        {"wrong API key", server.Identity("signUp", {{"returnSecureToken", true}}, "wrong"),
         "API key not valid. Please pass a valid API key."},
        {"missing refresh token", server.Identity("token", {{"grant_type", "refresh_token"}}),
         "MISSING_REFRESH_TOKEN"},
        {"wrong grant", server.Identity("token", {{"grant_type", "password"}, {"refresh_token", "x"}}),
         "INVALID_GRANT_TYPE"},
        {"unknown refresh token",
         server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", "nope"}}),
         "INVALID_REFRESH_TOKEN"},
        {"forged ID token", server.Identity("lookup", {{"idToken", "a.b.c"}}), "INVALID_ID_TOKEN"},
        {"provider credential not signed by the stand-in",
         server.Identity("signInWithIdp",
                         {{"postBody", "id_token=eyJhbGciOiJub25lIn0.e30.&providerId=google.com"}}),
         "INVALID_IDP_RESPONSE : the provider credential could not be verified"},
        {"unsupported provider",
         server.Identity("signInWithIdp", {{"postBody", "id_token=x&providerId=example.com"}}),
         "INVALID_PROVIDER_ID : Provider Id is not supported."},
        {"weak password", server.Identity("signUp", {{"email", "a@example.org"}, {"password", "123"}}),
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"bad e-mail", server.Identity("signUp", {{"email", "nobody"}, {"password", "123456"}}),
         "INVALID_EMAIL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, 400) << c.what;
        EXPECT_EQ(Message(c.answer), c.message) << c.what << ": " << c.answer.body;
        const Json j = c.answer.json();
        EXPECT_EQ(j["error"]["code"], 400) << c.what;
        EXPECT_EQ(j["error"]["errors"][0]["message"], c.message) << c.what;
    }
    // Anonymous sign-ups per address: the burst, then refusals.
    EXPECT_EQ(server.Identity("signUp", {{"returnSecureToken", true}}).status, 200);
    EXPECT_EQ(server.Identity("signUp", {{"returnSecureToken", true}}).status, 200);
    EXPECT_EQ(Message(server.Identity("signUp", {{"returnSecureToken", true}})),
              "TOO_MANY_ATTEMPTS_TRY_LATER");
}

TEST(IdentityTest, EmailAccountsAndPasswordChange) {
    TestServer server;
    const HttpAnswer up = server.Identity("signUp", {{"email", "mina@example.org"}, {"password", "lantern"}});
    ASSERT_EQ(up.status, 200) << up.body;
    EXPECT_EQ(Message(server.Identity("signUp", {{"email", "mina@example.org"}, {"password", "lantern"}})),
              "EMAIL_EXISTS");
    EXPECT_EQ(Message(server.Identity("signInWithPassword",
                                      {{"email", "mina@example.org"}, {"password", "wrong!"}})),
              "INVALID_PASSWORD");
    EXPECT_EQ(
        Message(server.Identity("signInWithPassword", {{"email", "nobody@example.org"}, {"password", "x"}})),
        "EMAIL_NOT_FOUND");
    const HttpAnswer in =
        server.Identity("signInWithPassword", {{"email", "mina@example.org"}, {"password", "lantern"}});
    ASSERT_EQ(in.status, 200);
    EXPECT_EQ(in.json()["registered"], true);
    // A new password ends the older sessions: the earlier refresh token no longer works.
    const std::string oldRefresh = in.json()["refreshToken"];
    const HttpAnswer changed = server.Identity(
        "update", {{"idToken", in.json()["idToken"]}, {"password", "harbour"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(
        Message(server.Identity("token", {{"grant_type", "refresh_token"}, {"refresh_token", oldRefresh}})),
        "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(server.Identity("signInWithPassword", {{"email", "mina@example.org"}, {"password", "harbour"}})
                  .status,
              200);
}

TEST(IdentityTest, ProvidersWithoutAKeySetAreRefused) {
    TestServer server([](ServerConfig& c) { c.providerMode.clear(); });
    std::string error;
    auto key = TokenKey::FromSecret(std::string(32, 'k'));
    const std::string token = ProviderVerifier::MintLocalToken(*key, TestServer::kProject, "google.com",
                                                               "g-1", server.Context().NowSeconds());
    const HttpAnswer a =
        server.Identity("signInWithIdp", {{"postBody", "id_token=" + token + "&providerId=google.com"}});
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(Message(a), "OPERATION_NOT_ALLOWED : The identity provider configuration is not found.");
}

}  // namespace
}  // namespace Quillmoth::Test
