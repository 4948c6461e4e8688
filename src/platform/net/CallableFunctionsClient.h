// CallableFunctionsClient: the callable-function client of platform/functions.h over an HttpClient.
//
// Encodes {"data": ...}, attaches the token source's ID token, decodes {"result": ...} and
// {"error": {...}} (an answer that is neither counts as INTERNAL), maps transport failures to
// UNAVAILABLE (DEADLINE_EXCEEDED for a time-out), and sends a call once more with a fresh token
// when the first answer is 401 UNAUTHENTICATED. Completions run inside the HttpClient's Pump.
// Thread rule: main thread only. The HttpClient and the token source must outlive the client.
#pragma once

#include <memory>

#include "platform/functions.h"
#include "platform/http.h"

namespace Quillmoth {

class CallableFunctionsClient : public FunctionsClient {
public:
    // `tokens` may be null (calls then carry no token).
    CallableFunctionsClient(HttpClient& http, FunctionsSettings settings, IdTokenSource* tokens);
    ~CallableFunctionsClient() override;
    CallableFunctionsClient(const CallableFunctionsClient&) = delete;
    CallableFunctionsClient& operator=(const CallableFunctionsClient&) = delete;

    CallableCallId Call(const std::string& function, CallableData data, Completion completion) override;
    void Cancel(CallableCallId id) override;
    size_t InFlight() const override;

    // The exact request body of a call (for tests and tools); false when `data` cannot be encoded.
    static bool EncodeBody(const CallableData& data, std::string& body, std::string& problem);
    // Reads an answer into an outcome (code, result or error fields).
    static CallableOutcome DecodeAnswer(const HttpResponse& response);

private:
    struct State;
    std::shared_ptr<State> m_State;  // held weakly by the completions in flight
};

}  // namespace Quillmoth
