/*
 * Turns each account operation into one HTTP POST and reads the answer into a result that carries
 * an error on failure. An operation builds its body with a static builder and hands it to
 * State::Post; the handler given there runs a static reader, logs a failure through Report and
 * calls the completion if there is one. A body that cannot be written as JSON sends no request and
 * fails through a deferred task. The client owns the shared State and pending handlers hold weak
 * references, so an answer that comes after the client is gone is dropped.
 */
#include "platform/net/IdentityClient.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "platform/log.h"

namespace Quillmoth {

using OrderedJson = nlohmann::ordered_json;

namespace {

// Taken when an answer gives no usable lifetime.
constexpr int64_t kDefaultLifetimeSeconds = 3600;
// One week, 604800 seconds: LifetimeField cuts longer answers down to this.
constexpr int64_t kLongestLifetimeSeconds = 7 * 24 * 3600;

// Strips every trailing slash, because the URL builders append a path that starts with one:
// "base//" becomes "base". An empty base stays empty.
std::string TrimSlash(std::string base) {
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Dumps JSON built from outside text; false when a string is not valid UTF-8.
bool Dump(const OrderedJson& value, std::string& out) {
    // dump() throws on invalid UTF-8 under its default error handler. The catch keeps that from
    // leaving the public methods, and `out` then keeps the value it had before.
    try {
        out = value.dump();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Absent, null and non-string values all read as empty, so callers need only one test and get()
// never meets a wrong type.
std::string StringField(const OrderedJson& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Only a JSON true counts: the string "true" and the number 1 both read as false.
bool BoolField(const OrderedJson& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A whole number sent as a decimal string ("3600") or as a number; `fallback` when absent or not one.
int64_t IntegerField(const OrderedJson& object, const char* key, int64_t fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    // A float such as 3600.0 does not count as an integer and ends at the fallback.
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        int64_t value = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // Both tests are needed. from_chars stops at the first character it cannot use without
        // reporting an error, so "3600s" yields 3600 but leaves `end` short of the string's end
        // and is refused. An empty string or a value out of range sets `ec`.
        if (ec == std::errc() && end == s.data() + s.size()) return value;
    }
    return fallback;
}

// Reads a token lifetime and keeps it between 0 and the longest allowed. The fallback of -1 sends
// absent, malformed and negative values down one path. So "1800" gives 1800, "abc" gives 3600 with
// a warning, and 9999999 is cut to 604800.
int64_t LifetimeField(const OrderedJson& object, const char* key) {
    const int64_t seconds = IntegerField(object, key, -1);
    if (seconds < 0) {
        Log::Warning(std::string("Sign-in: the answer's \"") + key +
                     "\" is missing or not a number; taking " + std::to_string(kDefaultLifetimeSeconds) +
                     " seconds");
        return kDefaultLifetimeSeconds;
    }
    return std::min(seconds, kLongestLifetimeSeconds);
}

// A status of 0 means that no HTTP answer is involved; Report then leaves the status out of its
// line.
AuthError MakeError(AuthErrorKind kind, std::string message, int httpStatus = 0) {
    AuthError e;
    e.kind = kind;
    e.message = std::move(message);
    e.httpStatus = httpStatus;
    return e;
}

// The service's code and its detail: "WEAK_PASSWORD : Password should be ..." -> both parts.
void SplitMessage(const std::string& message, AuthError& error) {
    // Only the first separator splits, so the detail may contain " : " itself. The 3 added below
    // is the separator's length. Without a separator the whole text becomes the message and the
    // detail is not touched.
    const size_t cut = message.find(" : ");
    if (cut == std::string::npos) {
        error.message = message;
        return;
    }
    error.message = message.substr(0, cut);
    error.detail = message.substr(cut + 3);
}

// The last argument turns parse exceptions off, so malformed text comes back as a discarded value.
// Valid JSON that is an array or a bare value is refused too, because the readers look fields up
// by key.
bool ParseObject(const HttpResponse& response, OrderedJson& out) {
    out = OrderedJson::parse(response.body, nullptr, false);
    return !out.is_discarded() && out.is_object();
}

}  // namespace

struct IdentityClient::State {
    HttpClient* http = nullptr;
    IdentitySettings settings;
    // Requests sent and not yet answered: Post adds an id, its handler removes it, and the
    // client's destructor cancels those that remain.
    std::unordered_set<HttpRequestId> inFlight;

    std::string AccountsUrl(const char* operation) const {
        // The operation goes in as it stands because the callers pass fixed literals. The key
        // comes from the settings, so it is encoded to keep a character such as '&' from ending
        // the parameter early.
        return TrimSlash(settings.identityBaseUrl) + "/v1/accounts:" + operation +
               "?key=" + HttpFormEncode(settings.apiKey);
    }
    std::string TokenUrl() const {
        return TrimSlash(settings.tokenBaseUrl) + "/v1/token?key=" + HttpFormEncode(settings.apiKey);
    }

    // Static, with the shared pointer passed in, because the handler needs a weak reference to the
    // state and a plain `this` could not supply one.
    static void Post(const std::shared_ptr<State>& self, std::string url, const char* contentType,
                     std::string body, std::function<void(const HttpResponse&)> handler) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = std::move(url);
        request.headers.push_back({"Content-Type", contentType});
        request.body = std::move(body);
        request.timeoutMs = self->settings.timeoutMs;
        std::weak_ptr<State> weak = self;
        // The handler is built before Send returns the id, so both sides share this box, which
        // holds 0 until Send's result is stored. This relies on Send not calling the handler
        // before it returns: the erase would look for the wrong id, and the insert below would
        // then add one that is never removed.
        auto id = std::make_shared<HttpRequestId>(0);
        *id = self->http->Send(std::move(request),
                               [weak, id, handler = std::move(handler)](const HttpResponse& r) {
                                   // The locked pointer also keeps the state alive until the
                                   // handler returns, even if the caller's completion destroys the
                                   // client.
                                   auto state = weak.lock();
                                   if (!state) return;
                                   // Erased before the handler runs, so a completion that destroys
                                   // the client does not cancel the very request being answered.
                                   state->inFlight.erase(*id);
                                   handler(r);
                               });
        self->inFlight.insert(*id);
    }

    // Answers a request that could not be built, a frame later like any answer.
    template <class Result, class Done>
    void FailLater(Done done, std::string problem) {
        // The callers pass fixed texts that name the kind of input and not its value, which keeps
        // tokens out of the log.
        Log::Warning("Sign-in: " + problem);
        http->Defer([done = std::move(done), problem] {
            Result result;
            result.error = MakeError(AuthErrorKind::BadAnswer, problem);
            if (done) done(result);
        });
    }
};

IdentityClient::IdentityClient(HttpClient& http, IdentitySettings settings)
    : m_State(std::make_shared<State>()) {
    m_State->http = &http;
    m_State->settings = std::move(settings);
    // An empty key only warns: requests still go out, with an empty key parameter.
    if (m_State->settings.apiKey.empty()) {
        Log::Warning("Sign-in: no API key is configured; the identity service may refuse every request");
    }
}

IdentityClient::~IdentityClient() {
    // Withdraws the requests still waiting for an answer; the answered ones have already left the
    // set in Post's handler.
    for (HttpRequestId id : m_State->inFlight)
        m_State->http->Cancel(id);
    m_State->inFlight.clear();
}

// ---- Request bodies ----

std::string IdentityClient::SignUpBody() {
    // The nested braces form an object, not an array, because the inner pair starts with a string.
    // The text is fixed, so dump() cannot fail on it and the Dump wrapper is not needed.
    // ReadSignIn insists on the tokens this flag asks for.
    return OrderedJson{{"returnSecureToken", true}}.dump();
}

// Gives form text such as "id_token=A&access_token=B&providerId=C". An empty token is left out
// along with its '&', while providerId is written even when it is empty.
std::string IdentityClient::PostBody(const ProviderCredential& credential) {
    std::string body;
    if (!credential.idToken.empty()) body += "id_token=" + HttpFormEncode(credential.idToken);
    if (!credential.accessToken.empty()) {
        if (!body.empty()) body += '&';
        body += "access_token=" + HttpFormEncode(credential.accessToken);
    }
    if (!body.empty()) body += '&';
    body += "providerId=" + HttpFormEncode(credential.providerId);
    return body;
}

std::string IdentityClient::SignInWithIdpBody(const ProviderCredential& credential,
                                              const std::string& linkIdToken) {
    OrderedJson body = OrderedJson::object();
    // The presence of idToken is what turns this request from a plain sign-in into a link to an
    // existing account.
    if (!linkIdToken.empty()) body["idToken"] = linkIdToken;
    body["requestUri"] = "http://localhost";
    body["postBody"] = PostBody(credential);
    body["returnSecureToken"] = true;
    // Tied to the errorMessage check in ReadSignIn: with this flag a refusal can arrive under a
    // successful status.
    body["returnIdpCredential"] = true;
    std::string out;
    return Dump(body, out) ? out : std::string();
}

// An empty return means that the token is not valid UTF-8. It cannot be confused with a real body,
// since even an empty token gives {"idToken":""}.
std::string IdentityClient::IdTokenBody(const std::string& idToken) {
    std::string out;
    return Dump(OrderedJson{{"idToken", idToken}}, out) ? out : std::string();
}

std::string IdentityClient::RefreshBody(const std::string& refreshToken) {
    // The result is never empty, so Refresh has no failure path before sending, unlike the
    // operations with JSON bodies.
    return "grant_type=refresh_token&refresh_token=" + HttpFormEncode(refreshToken);
}

// ---- Answers ----

AuthError IdentityClient::ReadError(const HttpResponse& response) {
    // Without an HTTP answer there is no status or body to read, so this case comes first and
    // keeps the transport's own error code for the caller.
    if (!response.Answered()) {
        AuthError e = MakeError(AuthErrorKind::Transport,
                                std::string(HttpErrorName(response.error)) + ": " + response.errorText);
        e.transport = response.error;
        return e;
    }
    OrderedJson body;
    if (ParseObject(response, body)) {
        auto error = body.find("error");
        if (error != body.end() && error->is_object()) {
            const std::string message = StringField(*error, "message");
            if (!message.empty()) {
                // The message is left empty because SplitMessage fills it: "WEAK_PASSWORD : Too
                // short" becomes message "WEAK_PASSWORD" and detail "Too short".
                AuthError e = MakeError(AuthErrorKind::Rejected, {}, response.status);
                SplitMessage(message, e);
                return e;
            }
        }
    }
    return MakeError(AuthErrorKind::BadAnswer,
                     "HTTP " + std::to_string(response.status) + " without an error body", response.status);
}

AuthSignInResult IdentityClient::ReadSignIn(const HttpResponse& response) {
    AuthSignInResult result;
    if (!response.Ok()) {
        result.error = ReadError(response);
        return result;
    }
    OrderedJson body;
    if (!ParseObject(response, body)) {
        result.error =
            MakeError(AuthErrorKind::BadAnswer, "the answer is not a JSON object", response.status);
        return result;
    }
    // With returnIdpCredential, a provider account that belongs to someone else is answered with
    // 200 and an error message.
    const std::string errorMessage = StringField(body, "errorMessage");
    // Tested before the tokens, so that the service's own code is reported and not the vaguer
    // complaint about missing tokens.
    if (!errorMessage.empty()) {
        result.error = MakeError(AuthErrorKind::Rejected, {}, response.status);
        SplitMessage(errorMessage, result.error);
        return result;
    }
    result.tokens.localId = StringField(body, "localId");
    result.tokens.idToken = StringField(body, "idToken");
    result.tokens.refreshToken = StringField(body, "refreshToken");
    // All three must be present. A partial set is wiped, so a failed result carries no tokens.
    if (result.tokens.localId.empty() || result.tokens.idToken.empty() ||
        result.tokens.refreshToken.empty()) {
        result.tokens = {};
        result.error = MakeError(AuthErrorKind::BadAnswer, "the answer lacks the account id or its tokens",
                                 response.status);
        return result;
    }
    // Read only after the token check, so a missing lifetime is warned about only for an otherwise
    // usable answer. The profile fields below are optional: when missing they read as empty or
    // false and the sign-in still succeeds.
    result.tokens.expiresInSeconds = LifetimeField(body, "expiresIn");
    result.providerId = StringField(body, "providerId");
    result.federatedId = StringField(body, "federatedId");
    result.email = StringField(body, "email");
    result.displayName = StringField(body, "displayName");
    result.isNewUser = BoolField(body, "isNewUser");
    return result;
}

AuthLookupResult IdentityClient::ReadLookup(const HttpResponse& response) {
    AuthLookupResult result;
    if (!response.Ok()) {
        result.error = ReadError(response);
        return result;
    }
    OrderedJson body;
    if (!ParseObject(response, body)) {
        result.error =
            MakeError(AuthErrorKind::BadAnswer, "the answer is not a JSON object", response.status);
        return result;
    }
    auto users = body.find("users");
    // The order of the tests matters: the array must be known to hold something before [0],
    // because indexing a non-const nlohmann array past its end adds null elements. Only the first
    // account is read.
    if (users == body.end() || !users->is_array() || users->empty() || !(*users)[0].is_object()) {
        result.error = MakeError(AuthErrorKind::BadAnswer, "the answer names no account", response.status);
        return result;
    }
    const OrderedJson& user = (*users)[0];
    AuthAccountInfo& a = result.account;
    a.localId = StringField(user, "localId");
    if (a.localId.empty()) {
        result.error = MakeError(AuthErrorKind::BadAnswer, "the account has no id", response.status);
        return result;
    }
    a.email = StringField(user, "email");
    a.displayName = StringField(user, "displayName");
    a.emailVerified = BoolField(user, "emailVerified");
    a.disabled = BoolField(user, "disabled");
    // A time of 0 means that the field was missing or unreadable.
    a.createdAtMs = IntegerField(user, "createdAt", 0);
    a.lastLoginAtMs = IntegerField(user, "lastLoginAt", 0);
    auto providers = user.find("providerUserInfo");
    if (providers != user.end() && providers->is_array()) {
        // Entries that are not objects or name no provider are skipped one at a time, so a bad
        // entry does not fail the whole lookup.
        for (const OrderedJson& p : *providers) {
            if (!p.is_object()) continue;
            AuthProviderInfo info;
            info.providerId = StringField(p, "providerId");
            if (info.providerId.empty()) continue;
            info.federatedId = StringField(p, "federatedId");
            info.rawId = StringField(p, "rawId");
            info.email = StringField(p, "email");
            info.displayName = StringField(p, "displayName");
            a.providers.push_back(std::move(info));
        }
    }
    return result;
}

AuthRefreshResult IdentityClient::ReadRefresh(const HttpResponse& response,
                                              const std::string& expectedProjectId) {
    AuthRefreshResult result;
    if (!response.Ok()) {
        result.error = ReadError(response);
        return result;
    }
    OrderedJson body;
    if (!ParseObject(response, body)) {
        result.error =
            MakeError(AuthErrorKind::BadAnswer, "the answer is not a JSON object", response.status);
        return result;
    }
    result.tokens.idToken = StringField(body, "id_token");
    result.tokens.refreshToken = StringField(body, "refresh_token");
    result.tokens.localId = StringField(body, "user_id");
    result.projectId = StringField(body, "project_id");
    // Unlike in ReadSignIn the refresh token is not required, so a successful result can carry an
    // empty one.
    if (result.tokens.idToken.empty() || result.tokens.localId.empty()) {
        result.tokens = {};
        result.error = MakeError(AuthErrorKind::BadAnswer, "the answer lacks the account id or the ID token",
                                 response.status);
        return result;
    }
    // The ids are compared only when both are known, so an empty expected id turns the check off.
    // On a mismatch the tokens are wiped but projectId stays in the result.
    if (!expectedProjectId.empty() && !result.projectId.empty() && result.projectId != expectedProjectId) {
        result.tokens = {};
        result.error = MakeError(
            AuthErrorKind::BadAnswer,
            "the answer is for project \"" + result.projectId + "\", not \"" + expectedProjectId + "\"",
            response.status);
        return result;
    }
    result.tokens.expiresInSeconds = LifetimeField(body, "expires_in");
    return result;
}

// ---- Operations ----

namespace {

// Logs failures only. The error's detail is left out of the line.
template <class Result>
void Report(const char* operation, const Result& result) {
    if (result.Ok()) return;
    std::string line = std::string("Sign-in: ") + operation + " failed: " + result.error.message;
    if (result.error.httpStatus) line += " (HTTP " + std::to_string(result.error.httpStatus) + ")";
    Log::Warning(line);
}

}  // namespace

void IdentityClient::SignUpAnonymous(SignInCompletion done) {
    State::Post(m_State, m_State->AccountsUrl("signUp"), "application/json", SignUpBody(),
                [done = std::move(done)](const HttpResponse& r) {
                    AuthSignInResult result = ReadSignIn(r);
                    Report("accounts:signUp", result);
                    // An empty completion is allowed: the request is still sent and a failure
                    // still logged.
                    if (done) done(result);
                });
}

void IdentityClient::SignInWithCredential(const ProviderCredential& credential, SignInCompletion done) {
    // The empty ID token selects the plain sign-in in LinkWithCredential and SignInWithIdpBody.
    LinkWithCredential(std::string(), credential, std::move(done));
}

void IdentityClient::LinkWithCredential(const std::string& idToken, const ProviderCredential& credential,
                                        SignInCompletion done) {
    std::string body = SignInWithIdpBody(credential, idToken);
    if (body.empty()) {
        // The result type is spelled out because it appears only inside FailLater and cannot be
        // deduced from the arguments.
        m_State->FailLater<AuthSignInResult>(std::move(done), "the provider credential is not valid text");
        return;
    }
    // Both cases post to the same URL, so this label is what tells them apart in the log. It
    // points to a literal, so the handler can keep it after this call returns.
    const char* operation = idToken.empty() ? "accounts:signInWithIdp" : "accounts:signInWithIdp (link)";
    State::Post(m_State, m_State->AccountsUrl("signInWithIdp"), "application/json", std::move(body),
                [done = std::move(done), operation](const HttpResponse& r) {
                    AuthSignInResult result = ReadSignIn(r);
                    Report(operation, result);
                    if (done) done(result);
                });
}

void IdentityClient::Lookup(const std::string& idToken, LookupCompletion done) {
    std::string body = IdTokenBody(idToken);
    if (body.empty()) {
        m_State->FailLater<AuthLookupResult>(std::move(done), "the ID token is not valid text");
        return;
    }
    State::Post(m_State, m_State->AccountsUrl("lookup"), "application/json", std::move(body),
                [done = std::move(done)](const HttpResponse& r) {
                    AuthLookupResult result = ReadLookup(r);
                    Report("accounts:lookup", result);
                    if (done) done(result);
                });
}

void IdentityClient::Refresh(const std::string& refreshToken, RefreshCompletion done) {
    // The handler copies the project id, so the answer is checked against the setting as it was
    // when the request was made.
    State::Post(m_State, m_State->TokenUrl(), "application/x-www-form-urlencoded", RefreshBody(refreshToken),
                [done = std::move(done), project = m_State->settings.projectId](const HttpResponse& r) {
                    AuthRefreshResult result = ReadRefresh(r, project);
                    Report("token refresh", result);
                    if (done) done(result);
                });
}

void IdentityClient::DeleteAccount(const std::string& idToken, Completion done) {
    std::string body = IdTokenBody(idToken);
    if (body.empty()) {
        m_State->FailLater<AuthResult>(std::move(done), "the ID token is not valid text");
        return;
    }
    State::Post(m_State, m_State->AccountsUrl("delete"), "application/json", std::move(body),
                [done = std::move(done)](const HttpResponse& r) {
                    AuthResult result;
                    // The body is not read on success: an Ok status alone counts as deletion.
                    if (!r.Ok()) result.error = ReadError(r);
                    Report("accounts:delete", result);
                    if (done) done(result);
                });
}

}  // namespace Quillmoth
