/*
 * Turns a function call into a JSON POST and its answer into a CallableOutcome. Call stores a
 * pending entry, AskToken fetches a token, Send posts the body, DecodeAnswer reads the reply and
 * Deliver removes the entry and runs the completion. The entries live in a shared State that
 * callbacks hold only weakly and look up again by id, so a callback arriving after a cancel or
 * after the client's end finds nothing and returns. A refused token sends the call round the same
 * path once more.
 */
#include "platform/net/CallableFunctionsClient.h"

#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "platform/log.h"

namespace Quillmoth {

using OrderedJson = nlohmann::ordered_json;

namespace {

// The name becomes the last part of the URL, so only letters, digits, '_' and '-' pass, 1 to 128
// of them. A '/' or '?' would otherwise change the address being called.
bool IsValidFunctionName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Puts exactly one slash between the two when the base ends in one or in none: "base" and "base/"
// both give "base/save" for "save".
std::string JoinUrl(const std::string& base, const std::string& function) {
    if (!base.empty() && base.back() == '/') return base + function;
    return base + "/" + function;
}

CallableOutcome LocalFailure(CallableCode code, std::string message) {
    CallableOutcome o;
    o.code = code;
    o.message = std::move(message);
    return o;
}

}  // namespace

struct CallableFunctionsClient::State {
    struct PendingCall {
        std::string function;
        std::string body;
        Completion completion;
        // 0 while no request is out, that is while the call waits for a token or for its deferred
        // refusal; Cancel and the destructor then have nothing to cancel in the HttpClient.
        HttpRequestId httpId = 0;
        bool retried = false;
        CallableOutcome refused;  // the 401 answer, delivered if no fresh token comes
    };

    HttpClient* http = nullptr;
    FunctionsSettings settings;
    IdTokenSource* tokens = nullptr;
    std::unordered_map<CallableCallId, PendingCall> calls;
    CallableCallId nextId = 1;

    // Static with a shared_ptr argument, because the callbacks need a weak_ptr made from it.
    // `force` asks for a fresh token and is set only for the second attempt.
    static void AskToken(const std::shared_ptr<State>& self, CallableCallId id, bool force) {
        if (!self->tokens) {
            Send(self, id, std::string());
            return;
        }
        std::weak_ptr<State> weak = self;
        self->tokens->GetIdToken(force, [weak, id, force](const std::string& token) {
            auto state = weak.lock();
            if (!state) return;
            auto it = state->calls.find(id);
            if (it == state->calls.end()) return;  // cancelled meanwhile
            // An empty token means different things by attempt. On the first the call goes out
            // without an Authorization header; on the forced one a repeat would be pointless, so
            // the stored refusal is delivered.
            if (force && token.empty()) {
                CallableOutcome refused = std::move(it->second.refused);
                state->Deliver(id, std::move(refused));
                return;
            }
            Send(state, id, token);
        });
    }

    static void Send(const std::shared_ptr<State>& self, CallableCallId id, const std::string& token) {
        auto it = self->calls.find(id);
        if (it == self->calls.end()) return;
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = JoinUrl(self->settings.baseUrl, it->second.function);
        request.headers.push_back({"Content-Type", "application/json"});
        if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
        // Copied, not moved: the entry keeps its body so that a retry can send it again.
        request.body = it->second.body;
        request.timeoutMs = self->settings.timeoutMs;
        std::weak_ptr<State> weak = self;
        // The id is stored after Send returns, so this relies on the HttpClient running
        // completions later and not inside Send.
        it->second.httpId = self->http->Send(std::move(request),
                                             [weak, id, withToken = !token.empty()](const HttpResponse& r) {
                                                 auto state = weak.lock();
                                                 if (!state) return;
                                                 auto found = state->calls.find(id);
                                                 if (found == state->calls.end()) return;
                                                 found->second.httpId = 0;
                                                 CallableOutcome outcome = DecodeAnswer(r);
                                                 // Retries only if a token was sent, none was retried
                                                 // before and a source exists. A first 401 sets
                                                 // `retried` and asks for a fresh token; a second 401
                                                 // fails the test and is delivered with
                                                 // retriedWithFreshToken true.
                                                 if (outcome.code == CallableCode::Unauthenticated &&
                                                     withToken && !found->second.retried && state->tokens) {
                                                     found->second.retried = true;
                                                     found->second.refused = std::move(outcome);
                                                     // This outcome is delivered only when no fresh token
                                                     // came, so no second request was made.
                                                     found->second.refused.retriedWithFreshToken = false;
                                                     AskToken(state, id, true);
                                                     return;
                                                 }
                                                 outcome.retriedWithFreshToken = found->second.retried;
                                                 state->Deliver(id, std::move(outcome));
                                             });
    }

    void Deliver(CallableCallId id, CallableOutcome outcome) {
        auto it = calls.find(id);
        if (it == calls.end()) return;
        // The entry is taken apart and erased before the completion runs, so the completion may
        // start or cancel calls, which can change the map, without touching a stale iterator.
        Completion completion = std::move(it->second.completion);
        const std::string function = std::move(it->second.function);
        calls.erase(it);
        if (!outcome.Ok()) {
            std::string line = "Callable '" + function + "' failed: " + CallableCodeName(outcome.code);
            if (!outcome.message.empty()) line += " (" + outcome.message + ")";
            if (outcome.httpStatus) line += ", HTTP " + std::to_string(outcome.httpStatus);
            Log::Warning(line);
        }
        if (completion) completion(outcome);
    }
};

CallableFunctionsClient::CallableFunctionsClient(HttpClient& http, FunctionsSettings settings,
                                                 IdTokenSource* tokens)
    : m_State(std::make_shared<State>()) {
    m_State->http = &http;
    m_State->settings = std::move(settings);
    m_State->tokens = tokens;
}

// Outstanding calls end without their completions being run. The HttpClient is used here, so it
// must still exist.
CallableFunctionsClient::~CallableFunctionsClient() {
    for (auto& [id, call] : m_State->calls) {
        if (call.httpId) m_State->http->Cancel(call.httpId);
    }
    m_State->calls.clear();
}

CallableCallId CallableFunctionsClient::Call(const std::string& function, CallableData data,
                                             Completion completion) {
    const CallableCallId id = m_State->nextId++;
    State::PendingCall call;
    call.function = function;
    call.completion = std::move(completion);
    std::string problem;
    bool ok = IsValidFunctionName(function);
    if (!ok) problem = "not a function name";
    if (ok) ok = EncodeBody(data, call.body, problem);
    // Stored before the token is asked for, because a token source may answer at once and its
    // callback looks the id up.
    m_State->calls.emplace(id, std::move(call));
    if (!ok) {
        // Refused without a request, answered a frame later like any call.
        std::weak_ptr<State> weak = m_State;
        // Until the deferred task runs, the refused call counts in InFlight and can be cancelled
        // like any other.
        m_State->http->Defer([weak, id, problem] {
            if (auto state = weak.lock())
                state->Deliver(id, LocalFailure(CallableCode::InvalidArgument, problem));
        });
        return id;
    }
    State::AskToken(m_State, id, false);
    return id;
}

// The completion is not run. An unknown or finished id is ignored, and a call still waiting for
// its token is just erased; the token callback then finds no entry.
void CallableFunctionsClient::Cancel(CallableCallId id) {
    auto it = m_State->calls.find(id);
    if (it == m_State->calls.end()) return;
    if (it->second.httpId) m_State->http->Cancel(it->second.httpId);
    m_State->calls.erase(it);
}

size_t CallableFunctionsClient::InFlight() const {
    return m_State->calls.size();
}

// Text hi becomes {"data":"hi"}; for the other kind the text must itself parse as an object, so
// {"a":1} becomes {"data":{"a":1}} and [1] is refused. `body` is written only on success.
bool CallableFunctionsClient::EncodeBody(const CallableData& data, std::string& body, std::string& problem) {
    try {
        OrderedJson envelope = OrderedJson::object();
        if (data.kind == CallableData::Kind::Text) {
            envelope["data"] = data.text;
        } else {
            // The last argument turns parse exceptions off; bad input yields a discarded value
            // instead. dump still throws on invalid UTF-8, which the catch below handles.
            OrderedJson value = OrderedJson::parse(data.text, nullptr, false);
            if (value.is_discarded() || !value.is_object()) {
                problem = "the data is not a JSON object";
                return false;
            }
            envelope["data"] = std::move(value);
        }
        body = envelope.dump();
        return true;
    } catch (const std::exception&) {
        problem = "the data is not valid UTF-8";
        return false;
    }
}

// Works from the outside in: transport failure, then HTTP status, then the body. The status gives
// a first code, which a named status in an error object overrides.
CallableOutcome CallableFunctionsClient::DecodeAnswer(const HttpResponse& response) {
    CallableOutcome o;
    if (!response.Answered()) {
        o.code =
            response.error == HttpError::Timeout ? CallableCode::DeadlineExceeded : CallableCode::Unavailable;
        o.transport = response.error;
        o.message = std::string(HttpErrorName(response.error)) + ": " + response.errorText;
        return o;
    }
    o.httpStatus = response.status;
    o.code = CallableCodeFromHttpStatus(response.status);
    OrderedJson body = OrderedJson::parse(response.body, nullptr, false);
    // A proxy's HTML page, for example, ends here: with a success status it becomes Internal, with
    // a 502 it keeps the code of that status.
    if (body.is_discarded() || !body.is_object()) {
        if (o.code == CallableCode::Ok) {
            o.code = CallableCode::Internal;
            o.message = "the answer is not a JSON object";
        } else {
            o.message = "HTTP " + std::to_string(response.status);
        }
        return o;
    }
    auto error = body.find("error");
    if (error != body.end() && error->is_object()) {
        auto status = error->find("status");
        CallableCode named;
        if (status != error->end() && status->is_string() &&
            CallableCodeFromName(status->get<std::string>(), named)) {
            // The name is more exact than the HTTP status. An error object without a known name
            // still cannot count as success: under a success status it becomes Internal.
            o.code = named;
        } else if (o.code == CallableCode::Ok) {
            o.code = CallableCode::Internal;
        }
        auto message = error->find("message");
        if (message != error->end() && message->is_string()) o.message = message->get<std::string>();
        auto details = error->find("details");
        if (details != error->end()) {
            try {
                o.details = details->dump();
            } catch (const std::exception&) {
                o.details.clear();
            }
        }
        // Still Ok only if the error object itself named that code; its texts are then dropped and
        // the result is read as usual.
        if (o.code != CallableCode::Ok) return o;
        o.message.clear();
        o.details.clear();
    }
    if (o.code != CallableCode::Ok) {
        if (o.message.empty()) o.message = "HTTP " + std::to_string(response.status);
        return o;
    }
    auto result = body.find("result");
    if (result == body.end()) {
        o.code = CallableCode::Internal;
        o.message = "the answer has no result";
        return o;
    }
    // A string result is handed over bare, without its JSON quotes; other values are serialised,
    // so {"a":1} stays {"a":1}. A null result is a success that leaves `result` untouched, unlike
    // a missing one.
    if (result->is_string()) {
        o.result = result->get<std::string>();
    } else if (!result->is_null()) {
        try {
            o.result = result->dump();
        } catch (const std::exception&) {
            o.code = CallableCode::Internal;
            o.message = "the result cannot be read";
        }
    }
    return o;
}

}  // namespace Quillmoth
