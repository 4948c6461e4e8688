// functions.h: the callable-function seam, the transport of the game's server requests.
//
// A call names a function and carries one "data" value: a text sent as a JSON string (the game's
// requests serialise their request object into it; "" for none), or a JSON object sent as it is.
// On the wire it is the public callable-function protocol: POST <functions base>/<name> with
// {"data": ...}, "Authorization: Bearer <ID token>" whenever the token source has a signed-in
// account, answered by {"result": ...} or by an HTTP error status with {"error": {"status",
// "message", "details"}}. The outcome reaches the completion on the frame loop, exactly once, a
// frame or more after the call (see platform/http.h), unless the call is cancelled.
//
// An answer of 401 UNAUTHENTICATED to a call that carried a token (an ID token that expired, or
// that the server's clock finds expired) makes the client ask the token source for a fresh token
// once and send the call again; the second answer is final.
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/http.h"

namespace Quillmoth {

// The canonical status codes of the protocol, with their numbers.
enum class CallableCode {
    Ok = 0,
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

// The wire name of a code ("UNAUTHENTICATED"); CallableCodeFromName returns false for an unknown one.
const char* CallableCodeName(CallableCode code);
bool CallableCodeFromName(std::string_view name, CallableCode& code);
// The code an HTTP status stands for when the answer names none (500 -> Internal, 401 ->
// Unauthenticated, 503 -> Unavailable, other 4xx/5xx -> their nearest code, else Unknown).
CallableCode CallableCodeFromHttpStatus(int status);

// The "data" value of a call.
struct CallableData {
    enum class Kind { Text, Object };
    Kind kind = Kind::Text;
    std::string text;  // Text: the string's content; Object: the JSON text of an object

    static CallableData Text(std::string value) { return {Kind::Text, std::move(value)}; }
    static CallableData Object(std::string jsonText) { return {Kind::Object, std::move(jsonText)}; }
};

struct CallableOutcome {
    CallableCode code = CallableCode::Unknown;
    // Ok: the text form of "result" (a string's content; any other value's JSON text).
    std::string result;
    std::string message;                    // the error's message (or the transport's explanation)
    std::string details;                    // the error's "details" as JSON text, "" when absent
    int httpStatus = 0;                     // 0 when no answer arrived
    HttpError transport = HttpError::None;  // why no answer arrived
    bool retriedWithFreshToken = false;     // the call was sent twice (see above)

    bool Ok() const { return code == CallableCode::Ok; }
};

// Where calls get their ID token. The answer may come at once (a valid token held) or later (after
// a refresh), on the frame loop; "" means no signed-in account (or a refresh that failed).
class IdTokenSource {
public:
    using TokenCallback = std::function<void(const std::string& idToken)>;
    virtual ~IdTokenSource() = default;
    // `forceRefresh`: the token in hand was refused; get a new one even if it looks valid.
    virtual void GetIdToken(bool forceRefresh, TokenCallback done) = 0;
};

using CallableCallId = uint64_t;  // 0 is never a call

class FunctionsClient {
public:
    using Completion = std::function<void(const CallableOutcome& outcome)>;

    virtual ~FunctionsClient() = default;
    // Calls `function` (letters, digits, '_' and '-' only; any other name fails with
    // InvalidArgument without a request). Never returns 0.
    virtual CallableCallId Call(const std::string& function, CallableData data, Completion completion) = 0;
    // Stops a call: its completion will not run.
    virtual void Cancel(CallableCallId id) = 0;
    // Calls started whose completion has neither run nor been cancelled.
    virtual size_t InFlight() const = 0;
};

// Where the callable functions are, and how long one call may take.
struct FunctionsSettings {
    std::string baseUrl;        // e.g. "http://127.0.0.1:8400/quillmoth/local"; "/<function>" is appended
    int64_t timeoutMs = 30000;  // per call (each of the two sends of a retried call)

    // The functions of one backend program that serves everything on one address ("--server URL"),
    // at "<address>/<project id>/<region>/<function>".
    static FunctionsSettings ForServer(std::string serverUrl, const std::string& projectId,
                                       const std::string& region) {
        while (!serverUrl.empty() && serverUrl.back() == '/')
            serverUrl.pop_back();
        return {serverUrl + "/" + projectId + "/" + region, 30000};
    }
};

}  // namespace Quillmoth
