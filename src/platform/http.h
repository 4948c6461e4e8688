// http.h: the HTTP client seam, for the backend's callable functions, sign-in and content.
//
// A request is sent with Send and answered through its completion, which runs on the frame loop
// inside Pump, exactly once, never inside Send and never on a transport thread: the transport only
// records outcomes, and Pump (called once per frame by the composition root) hands each recorded
// outcome to its completion (whoever pumps it asks the scene to KeepAwake while InFlight() is not
// 0, so a window resting on a still line still delivers answers at once; scene.h, "Idle frames").
// A cancelled request's completion never runs. Destroying the client
// drops the completions of everything still in flight.
//
// The transport (platform/net/) runs every transfer on one worker thread, reuses connections,
// speaks TLS for https addresses (peer and host name verified), applies the request's time-out and
// takes proxies from the environment (http_proxy, https_proxy, no_proxy; loopback addresses never
// go through a proxy). It follows no redirects and speaks no other scheme than http and https.
// Thread rule: main thread only (Send, Cancel, Defer, Pump, InFlight, Progress).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoth {

enum class HttpMethod { Get, Head, Post, Put, Delete };

// What went wrong below HTTP. A request that got an answer of any status has None.
enum class HttpError {
    None = 0,
    InvalidRequest,  // the address is malformed or of a scheme other than http/https
    CannotResolve,   // the host (or proxy) name did not resolve
    ConnectFailed,   // nobody accepted the connection (server down, port closed)
    Tls,             // the TLS handshake failed or the peer's certificate was refused
    Timeout,         // the request's time-out passed before the answer was complete
    ConnectionLost,  // the connection broke before the answer was complete (reset, early close)
    TooLarge,        // the answer's body exceeded the request's limit
    Other,           // anything else the transport reported
};

// "ConnectFailed", ... (for logs and tests).
const char* HttpErrorName(HttpError error);

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;                      // absolute http:// or https:// address
    std::vector<HttpHeader> headers;      // sent as given, in order
    std::string body;                     // sent for Post and Put
    int64_t timeoutMs = 30000;            // the whole exchange, connecting included; 0 = no limit
    int64_t connectTimeoutMs = 10000;     // connecting only (within timeoutMs); 0 = the transport's default
    size_t maxResponseBytes = 32u << 20;  // a longer body fails the request with TooLarge
};

struct HttpResponse {
    HttpError error = HttpError::None;
    int status = 0;                   // the HTTP status when error is None
    std::vector<HttpHeader> headers;  // the answer's header fields, names in lower case
    std::string body;
    std::string errorText;  // the transport's explanation when error is not None

    // An answer arrived (of any status).
    bool Answered() const { return error == HttpError::None && status > 0; }
    // An answer with a 2xx status.
    bool Ok() const { return Answered() && status >= 200 && status < 300; }
    // The first header field of that (lower-case) name, or "" when absent.
    std::string_view Header(std::string_view lowerName) const;
};

using HttpRequestId = uint64_t;  // 0 is never a request

// How far the answer's body of a request in flight has come.
struct HttpProgress {
    uint64_t received = 0;  // body bytes received so far
    uint64_t expected = 0;  // the body's announced length; 0 while it is unknown

    // received / expected in 0..1; 0 while the length is unknown.
    float Fraction() const {
        if (expected == 0) return 0.0f;
        return received >= expected ? 1.0f : static_cast<float>(static_cast<double>(received) / expected);
    }
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse& response)>;

    virtual ~HttpClient() = default;

    // Starts a request; its completion runs inside a later Pump. Never returns 0.
    virtual HttpRequestId Send(HttpRequest request, Completion completion) = 0;
    // Stops a request: its completion will not run. Unknown or finished ids are ignored.
    virtual void Cancel(HttpRequestId id) = 0;
    // Runs `task` inside the next Pump (a layer above uses it to answer "a frame later" without a
    // transfer, such as a refused request).
    virtual void Defer(std::function<void()> task) = 0;
    // Frame loop: runs the completions of the outcomes recorded before this call, and the tasks
    // deferred before it, in the order they were recorded. Completions may send new requests; their
    // outcomes wait for a later Pump.
    virtual void Pump() = 0;
    // Requests sent whose completion has neither run nor been cancelled.
    virtual size_t InFlight() const = 0;
    // The progress of a request whose completion has not run yet (read once a frame by whoever shows
    // a bar); zero for unknown or finished ids and for transports that do not count.
    virtual HttpProgress Progress(HttpRequestId /*id*/) const { return {}; }
};

// The lower-case form of a header name.
std::string HttpLowerName(std::string_view name);
// `url` without its query and fragment ("?key=..."), for log lines.
std::string HttpUrlForLog(std::string_view url);
// application/x-www-form-urlencoded value encoding: unreserved characters kept, all else %XX.
std::string HttpFormEncode(std::string_view value);

}  // namespace Quillmoth
