#include "identity/IdentityApi.h"

#include <algorithm>

#include "Crypto.h"
#include "JsonLimits.h"
#include "ServerLog.h"

namespace Quillmoth {

namespace asio = boost::asio;

namespace {

constexpr const char* kExpiresIn = "3600";

// application/x-www-form-urlencoded into a map; repeated names keep the last value.
std::map<std::string, std::string> ParseForm(std::string_view text) {
    std::map<std::string, std::string> out;
    const auto decode = [](std::string_view in) {
        std::string s;
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] == '+') {
                s += ' ';
            } else if (in[i] == '%' && i + 2 < in.size() && std::isxdigit(uint8_t(in[i + 1])) &&
                       std::isxdigit(uint8_t(in[i + 2]))) {
                s += char(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                s += in[i];
            }
        }
        return s;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                out[decode(pair)] = "";
            } else {
                out[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
            }
        }
        start = end + 1;
    }
    return out;
}

std::string Str(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ValidEmail(const std::string& email) {
    const size_t at = email.find('@');
    if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string::npos || email.find('.', at) == std::string::npos) {
        return false;
    }
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7F) return false;
    }
    return true;
}

struct NewRefresh {
    std::string token;  // handed to the client once
    std::string hash;   // what the store keeps
};

NewRefresh MakeRefresh() {
    NewRefresh r;
    r.token = Crypto::Base64UrlEncode(Crypto::RandomBytes(32));
    r.hash = Crypto::Hex(Crypto::Sha256(r.token));
    return r;
}

// What a signed-in account's token is made from, read inside the transaction.
Json TokenFacts(const AccountRow& account, const std::vector<ProviderLinkRow>& links,
                const std::string& provider) {
    Json ids = Json::array();
    for (const auto& l : links)
        ids.push_back({l.providerId, l.federatedId});
    return {{"uid", account.uid}, {"op", account.op},       {"provider", provider},
            {"identities", ids},  {"email", account.email}, {"displayName", account.displayName}};
}

Json ProviderInfo(const AccountRow& account, const std::vector<ProviderLinkRow>& links) {
    Json list = Json::array();
    for (const auto& l : links) {
        Json entry = {{"providerId", l.providerId}, {"federatedId", l.federatedId}, {"rawId", l.federatedId}};
        if (!l.email.empty()) entry["email"] = l.email;
        if (!l.displayName.empty()) entry["displayName"] = l.displayName;
        list.push_back(entry);
    }
    if (!account.email.empty() && !account.passwordHash.empty()) {
        list.push_back({{"providerId", "password"},
                        {"federatedId", account.email},
                        {"email", account.email},
                        {"rawId", account.email}});
    }
    return list;
}

// Fails an identity transaction with an identity error message.
TxnOutcome IdentityFail(const std::string& message) {
    return TxnOutcome::Fail(CallStatus::InvalidArgument, message);
}

// The error answer of a failed transaction: its identity message, or a storage failure.
ApiReply FromOutcome(const TxnOutcome& outcome) {
    if (outcome.status == CallStatus::InvalidArgument) return IdentityApi::Error(outcome.message);
    ApiReply r =
        IdentityApi::Error(outcome.status == CallStatus::Unavailable ? "UNAVAILABLE" : "INTERNAL_ERROR",
                           CallStatusHttp(outcome.status));
    r.note = outcome.message;
    return r;
}

}  // namespace

ApiReply IdentityApi::Error(const std::string& message, int httpStatus) {
    Json body = {
        {"error",
         {{"code", httpStatus},
          {"message", message},
          {"errors", Json::array({{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}})}}}};
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status(httpStatus), body);
    r.note = message;
    return r;
}

asio::awaitable<ApiReply> IdentityApi::Handle(std::string_view operation, const InboundRequest& request) {
    const auto& msg = request.message;
    if (msg.method() != boost::beast::http::verb::post) co_return Error("INVALID_HTTP_METHOD", 404);
    // The API key: "?key=" of the target.
    const std::string_view target = msg.target();
    const size_t query = target.find('?');
    const auto params = query == std::string_view::npos ? std::map<std::string, std::string>{}
                                                        : ParseForm(target.substr(query + 1));
    const auto key = params.find("key");
    if (key == params.end() || !Crypto::ConstantTimeEqual(key->second, m_Context.config.apiKey)) {
        ApiReply r = Error("API key not valid. Please pass a valid API key.");
        r.note = "API_KEY_INVALID";
        co_return r;
    }
    Json body;
    const std::string_view type = msg[boost::beast::http::field::content_type];
    if (operation == "token" && type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        body = Json::object();
        for (auto& [k, v] : ParseForm(msg.body()))
            body[k] = v;
    } else {
        body = JsonLimits::Parse(msg.body(), 16);
        if (!body.is_object()) co_return Error("INVALID_ARGUMENT : the body is not a JSON object");
    }
    if (operation == "signUp") co_return co_await SignUp(body, request);
    if (operation == "signInWithPassword") co_return co_await SignInWithPassword(body);
    if (operation == "signInWithIdp") co_return co_await SignInWithIdp(body);
    if (operation == "lookup") co_return co_await Lookup(body);
    if (operation == "update") co_return co_await Update(body);
    if (operation == "delete") co_return co_await Delete(body, request);
    if (operation == "token") co_return co_await Refresh(body);
    co_return Error("NOT_FOUND", 404);
}

namespace {

// Checks an ID token and the account row it names, inside a transaction.
std::optional<std::string> AccountFault(const std::optional<AccountRow>& account,
                                        const VerifiedToken& token) {
    if (!account) return "USER_NOT_FOUND";
    if (account->disabled) return "USER_DISABLED";
    if (token.issuedAt < account->validSince) return "TOKEN_EXPIRED";
    return std::nullopt;
}

std::string TokenMessage(TokenFault fault) {
    return fault == TokenFault::Expired ? "TOKEN_EXPIRED" : "INVALID_ID_TOKEN";
}

}  // namespace

// The token pair and the common answer fields for a signed-in account.
static Json IssueTokens(ServerContext& ctx, const Json& facts, const std::string& refresh, int64_t now) {
    std::vector<ProviderIdentity> identities;
    for (const Json& id : facts["identities"])
        identities.push_back({id[0].get<std::string>(), id[1].get<std::string>()});
    const std::string idToken =
        ctx.tokens->Issue(facts["uid"], facts["provider"], identities, facts["op"], now, now);
    return {{"idToken", idToken},
            {"refreshToken", refresh},
            {"expiresIn", kExpiresIn},
            {"localId", facts["uid"]}};
}

asio::awaitable<ApiReply> IdentityApi::SignUp(const Json& body, const InboundRequest& request) {
    const int64_t nowMs = m_Context.nowMs();
    const std::string email = Str(body, "email");
    const std::string password = Str(body, "password");
    AccountRow account;
    account.uid = Crypto::RandomId(28);
    account.createdMs = account.lastLoginMs = account.lastRefreshMs = nowMs;
    if (account.uid.empty()) co_return Error("INTERNAL_ERROR", 500);
    if (!email.empty() || !password.empty()) {
        if (!m_Context.config.allowEmailSignUp) co_return Error("OPERATION_NOT_ALLOWED");
        if (!ValidEmail(email)) co_return Error("INVALID_EMAIL");
        if (password.size() < 6 || password.size() > 4096) {
            co_return Error("WEAK_PASSWORD : Password should be at least 6 characters");
        }
        account.anonymous = false;
        account.email = email;
        account.passwordHash = Crypto::HashPassword(password);
        if (account.passwordHash.empty()) co_return Error("INTERNAL_ERROR", 500);
    } else if (!m_Context.signUpLimiter->Allow(request.remoteAddress, nowMs)) {
        co_return Error("TOO_MANY_ATTEMPTS_TRY_LATER");
    }
    const NewRefresh refresh = MakeRefresh();
    TxnOutcome outcome = co_await m_Context.Transact(account.uid, [&](StoreTxn& txn) {
        if (!account.email.empty() && txn.FindAccountByEmail(account.email))
            return IdentityFail("EMAIL_EXISTS");
        txn.InsertAccount(account);
        txn.InsertRefreshToken(refresh.hash, account.uid, nowMs);
        TxnOutcome out;
        out.answer = TokenFacts(account, {}, account.anonymous ? "anonymous" : "password");
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    Json answer = {{"kind", "identitytoolkit#SignupNewUserResponse"}};
    answer.update(IssueTokens(m_Context, outcome.answer, refresh.token, nowMs / 1000));
    if (!account.email.empty()) answer["email"] = account.email;
    ServerLog::Info("identity.signUp", {{"uid", account.uid}, {"anonymous", account.anonymous}});
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, answer);
    r.uid = account.uid;
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::SignInWithPassword(const Json& body) {
    const std::string email = Str(body, "email");
    const std::string password = Str(body, "password");
    if (email.empty()) co_return Error("INVALID_EMAIL");
    if (password.empty()) co_return Error("MISSING_PASSWORD");
    // The hash is checked outside the store's thread (it costs milliseconds on purpose).
    TxnOutcome found = co_await m_Context.Transact("email:" + email, [&](StoreTxn& txn) {
        const auto account = txn.FindAccountByEmail(email);
        if (!account || account->passwordHash.empty()) return IdentityFail("EMAIL_NOT_FOUND");
        TxnOutcome out;
        out.commit = false;
        out.answer = {{"uid", account->uid}, {"hash", account->passwordHash}};
        return out;
    });
    if (found.status != CallStatus::Ok) co_return FromOutcome(found);
    if (!Crypto::CheckPassword(password, found.answer["hash"].get<std::string>()))
        co_return Error("INVALID_PASSWORD");
    const std::string uid = found.answer["uid"];
    const int64_t nowMs = m_Context.nowMs();
    const NewRefresh refresh = MakeRefresh();
    TxnOutcome outcome = co_await m_Context.Transact(uid, [&](StoreTxn& txn) {
        auto account = txn.FindAccount(uid);
        if (!account) return IdentityFail("EMAIL_NOT_FOUND");
        if (account->disabled) return IdentityFail("USER_DISABLED");
        account->lastLoginMs = nowMs;
        txn.UpdateAccount(*account);
        txn.InsertRefreshToken(refresh.hash, uid, nowMs);
        TxnOutcome out;
        out.answer = TokenFacts(*account, txn.ProviderLinksOf(uid), "password");
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    Json answer = {{"kind", "identitytoolkit#VerifyPasswordResponse"},
                   {"email", email},
                   {"displayName", outcome.answer["displayName"]},
                   {"registered", true}};
    answer.update(IssueTokens(m_Context, outcome.answer, refresh.token, nowMs / 1000));
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, answer);
    r.uid = uid;
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::SignInWithIdp(const Json& body) {
    const int64_t nowMs = m_Context.nowMs();
    const int64_t now = nowMs / 1000;
    const auto form = ParseForm(Str(body, "postBody"));
    const auto field = [&](const char* name) {
        const auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    const std::string providerId = field("providerId");
    if (providerId != "google.com" && providerId != "facebook.com" && providerId != "apple.com") {
        co_return Error("INVALID_PROVIDER_ID : Provider Id is not supported.");
    }
    std::string credential = field("id_token");
    if (credential.empty()) credential = field("access_token");
    if (credential.empty()) co_return Error("INVALID_IDP_RESPONSE : no credential in postBody");
    ProviderAccount provider;
    switch (m_Context.providers->Verify(providerId, credential, now, provider)) {
        case ProviderCheck::Ok:
            break;
        case ProviderCheck::ProviderRefused:
            co_return Error("OPERATION_NOT_ALLOWED : The identity provider configuration is not found.");
        case ProviderCheck::BadCredential:
            co_return Error("INVALID_IDP_RESPONSE : the provider credential could not be verified");
    }
    // Linking: the current account's ID token.
    VerifiedToken current;
    const std::string linkToken = Str(body, "idToken");
    if (!linkToken.empty()) {
        const TokenFault fault = m_Context.tokens->Verify(linkToken, now, current);
        if (fault != TokenFault::None) co_return Error(TokenMessage(fault));
    }
    const NewRefresh refresh = MakeRefresh();
    const std::string newUid = Crypto::RandomId(28);
    if (newUid.empty()) co_return Error("INTERNAL_ERROR", 500);
    const ProviderLinkRow link{providerId,     provider.federatedId, "",
                               provider.email, provider.displayName, nowMs};
    const std::string lockKey =
        linkToken.empty() ? "link:" + providerId + ":" + provider.federatedId : current.uid;
    TxnOutcome outcome = co_await m_Context.Transact(lockKey, [&](StoreTxn& txn) {
        const auto existing = txn.FindProviderLink(providerId, provider.federatedId);
        AccountRow account;
        bool isNew = false;
        if (!linkToken.empty()) {
            const auto found = txn.FindAccount(current.uid);
            if (const auto fault = AccountFault(found, current)) return IdentityFail(*fault);
            account = *found;
            if (existing && existing->uid != account.uid)
                return IdentityFail("FEDERATED_USER_ID_ALREADY_LINKED");
            if (!existing) {
                ProviderLinkRow row = link;
                row.uid = account.uid;
                for (const auto& l : txn.ProviderLinksOf(account.uid)) {
                    if (l.providerId == providerId) return IdentityFail("PROVIDER_ALREADY_LINKED");
                    // Links are listed in the order they were made, also two within one millisecond.
                    row.linkedMs = std::max(row.linkedMs, l.linkedMs + 1);
                }
                txn.InsertProviderLink(row);
            }
            account.anonymous = false;
        } else if (existing) {
            const auto found = txn.FindAccount(existing->uid);
            if (!found) return IdentityFail("USER_NOT_FOUND");
            if (found->disabled) return IdentityFail("USER_DISABLED");
            account = *found;
        } else {
            isNew = true;
            account.uid = newUid;
            account.createdMs = nowMs;
            account.anonymous = false;
            account.displayName = provider.displayName;
            txn.InsertAccount(account);
            ProviderLinkRow row = link;
            row.uid = newUid;
            txn.InsertProviderLink(row);
        }
        account.lastLoginMs = nowMs;
        txn.UpdateAccount(account);
        txn.InsertRefreshToken(refresh.hash, account.uid, nowMs);
        TxnOutcome out;
        out.answer = TokenFacts(account, txn.ProviderLinksOf(account.uid), providerId);
        out.answer["isNewUser"] = isNew;
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    Json answer = {{"kind", "identitytoolkit#VerifyAssertionResponse"},
                   {"federatedId", provider.federatedId},
                   {"providerId", providerId},
                   {"email", provider.email},
                   {"emailVerified", false},
                   {"displayName", provider.displayName}};
    answer.update(IssueTokens(m_Context, outcome.answer, refresh.token, now));
    answer["isNewUser"] = outcome.answer["isNewUser"];
    ServerLog::Info("identity.signInWithIdp", {{"uid", outcome.answer["uid"]},
                                               {"provider", providerId},
                                               {"link", !linkToken.empty()},
                                               {"new", outcome.answer["isNewUser"]}});
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, answer);
    r.uid = outcome.answer["uid"];
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::Lookup(const Json& body) {
    VerifiedToken token;
    const TokenFault fault = m_Context.tokens->Verify(Str(body, "idToken"), m_Context.NowSeconds(), token);
    if (fault != TokenFault::None) co_return Error(TokenMessage(fault));
    TxnOutcome outcome = co_await m_Context.Transact(token.uid, [&](StoreTxn& txn) {
        const auto account = txn.FindAccount(token.uid);
        if (!account) return IdentityFail("USER_NOT_FOUND");
        if (token.issuedAt < account->validSince) return IdentityFail("TOKEN_EXPIRED");
        Json user = {{"localId", account->uid}};
        if (!account->email.empty()) user["email"] = account->email;
        user["emailVerified"] = false;
        if (!account->displayName.empty()) user["displayName"] = account->displayName;
        user["providerUserInfo"] = ProviderInfo(*account, txn.ProviderLinksOf(account->uid));
        user["validSince"] = std::to_string(account->validSince);
        user["disabled"] = account->disabled;
        user["lastLoginAt"] = std::to_string(account->lastLoginMs);
        user["createdAt"] = std::to_string(account->createdMs);
        TxnOutcome out;
        out.commit = false;
        out.answer = {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", Json::array({user})}};
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, outcome.answer);
    r.uid = token.uid;
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::Update(const Json& body) {
    const int64_t nowMs = m_Context.nowMs();
    VerifiedToken token;
    const TokenFault fault = m_Context.tokens->Verify(Str(body, "idToken"), nowMs / 1000, token);
    if (fault != TokenFault::None) co_return Error(TokenMessage(fault));
    const std::string email = Str(body, "email");
    const std::string password = Str(body, "password");
    if (!email.empty() && !ValidEmail(email)) co_return Error("INVALID_EMAIL");
    std::string hash;
    if (!password.empty()) {
        if (password.size() < 6 || password.size() > 4096)
            co_return Error("WEAK_PASSWORD : Password should be at least 6 characters");
        hash = Crypto::HashPassword(password);
    }
    std::vector<std::string> remove;
    if (body.contains("deleteProvider")) {
        if (!body["deleteProvider"].is_array())
            co_return Error("INVALID_ARGUMENT : deleteProvider is not a list");
        for (const Json& p : body["deleteProvider"]) {
            if (p.is_string()) remove.push_back(p.get<std::string>());
        }
    }
    const bool wantTokens = body.value("returnSecureToken", false) == true || !password.empty();
    const NewRefresh refresh = MakeRefresh();
    TxnOutcome outcome = co_await m_Context.Transact(token.uid, [&](StoreTxn& txn) {
        auto account = txn.FindAccount(token.uid);
        if (const auto f = AccountFault(account, token)) return IdentityFail(*f);
        if (!email.empty() && email != account->email) {
            if (txn.FindAccountByEmail(email)) return IdentityFail("EMAIL_EXISTS");
            account->email = email;
        }
        if (!hash.empty()) {
            account->passwordHash = hash;
            // A new password ends every earlier session of the account.
            account->validSince = nowMs / 1000;
            txn.DeleteRefreshTokens(account->uid);
        }
        if (body.contains("displayName") && body["displayName"].is_string()) {
            account->displayName = body["displayName"].get<std::string>().substr(0, 256);
        }
        for (const std::string& p : remove)
            txn.DeleteProviderLink(account->uid, p);
        if (!account->email.empty() && !account->passwordHash.empty()) account->anonymous = false;
        txn.UpdateAccount(*account);
        if (wantTokens) txn.InsertRefreshToken(refresh.hash, account->uid, nowMs);
        const auto links = txn.ProviderLinksOf(account->uid);
        TxnOutcome out;
        out.answer = TokenFacts(*account, links, token.provider);
        out.answer["providerUserInfo"] = ProviderInfo(*account, links);
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    Json answer = {{"kind", "identitytoolkit#SetAccountInfoResponse"},
                   {"localId", token.uid},
                   {"email", outcome.answer["email"]},
                   {"displayName", outcome.answer["displayName"]},
                   {"providerUserInfo", outcome.answer["providerUserInfo"]},
                   {"emailVerified", false}};
    if (wantTokens) answer.update(IssueTokens(m_Context, outcome.answer, refresh.token, nowMs / 1000));
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, answer);
    r.uid = token.uid;
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::Delete(const Json& body, const InboundRequest& request) {
    const int64_t now = m_Context.NowSeconds();
    std::string uid;
    VerifiedToken token;
    if (body.contains("localId")) {
        // An operator deletes another account: the operator's ID token comes as the bearer credential.
        const std::string_view auth = request.message[boost::beast::http::field::authorization];
        VerifiedToken op;
        if (auth.rfind("Bearer ", 0) != 0 ||
            m_Context.tokens->Verify(auth.substr(7), now, op) != TokenFault::None || !op.op) {
            co_return Error("INSUFFICIENT_PERMISSION", 403);
        }
        uid = Str(body, "localId");
        if (uid.empty()) co_return Error("USER_NOT_FOUND");
        token.issuedAt = INT64_MAX;
    } else {
        const TokenFault fault = m_Context.tokens->Verify(Str(body, "idToken"), now, token);
        if (fault != TokenFault::None) co_return Error(TokenMessage(fault));
        uid = token.uid;
    }
    TxnOutcome outcome = co_await m_Context.Transact(uid, [&](StoreTxn& txn) {
        const auto account = txn.FindAccount(uid);
        if (!account) return IdentityFail("USER_NOT_FOUND");
        if (token.issuedAt < account->validSince) return IdentityFail("TOKEN_EXPIRED");
        txn.DeleteAccount(uid);
        return TxnOutcome{};
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    ServerLog::Info("identity.delete", {{"uid", uid}});
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok,
                                    {{"kind", "identitytoolkit#DeleteAccountResponse"}});
    r.uid = uid;
    co_return r;
}

asio::awaitable<ApiReply> IdentityApi::Refresh(const Json& body) {
    const std::string grant = Str(body, "grant_type");
    const std::string token = Str(body, "refresh_token");
    if (grant.empty()) co_return Error("MISSING_GRANT_TYPE");
    if (grant != "refresh_token") co_return Error("INVALID_GRANT_TYPE");
    if (token.empty()) co_return Error("MISSING_REFRESH_TOKEN");
    const std::string hash = Crypto::Hex(Crypto::Sha256(token));
    const int64_t nowMs = m_Context.nowMs();
    TxnOutcome outcome = co_await m_Context.Transact("refresh:" + hash, [&](StoreTxn& txn) {
        const auto owner = txn.RefreshTokenOwner(hash);
        if (!owner) return IdentityFail("INVALID_REFRESH_TOKEN");
        auto account = txn.FindAccount(*owner);
        if (!account) return IdentityFail("USER_NOT_FOUND");
        if (account->disabled) return IdentityFail("USER_DISABLED");
        account->lastRefreshMs = nowMs;
        txn.UpdateAccount(*account);
        const auto links = txn.ProviderLinksOf(account->uid);
        std::string provider = account->anonymous ? "anonymous"
                               : links.empty()    ? "password"
                                                  : links.front().providerId;
        TxnOutcome out;
        out.answer = TokenFacts(*account, links, provider);
        return out;
    });
    if (outcome.status != CallStatus::Ok) co_return FromOutcome(outcome);
    const Json tokens = IssueTokens(m_Context, outcome.answer, token, nowMs / 1000);
    Json answer = {{"access_token", tokens["idToken"]},
                   {"expires_in", kExpiresIn},
                   {"token_type", "Bearer"},
                   {"refresh_token", token},
                   {"id_token", tokens["idToken"]},
                   {"user_id", outcome.answer["uid"]},
                   {"project_id", m_Context.config.projectId}};
    ApiReply r = ApiReply::JsonBody(boost::beast::http::status::ok, answer);
    r.uid = outcome.answer["uid"];
    co_return r;
}

}  // namespace Quillmoth
