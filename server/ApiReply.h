// ApiReply.h: what a route answers, before it becomes an HTTP message.
//
// The route label and the refusal code travel with the answer so that the one place that writes the
// message also records the metrics and the log line (every request once).
// Thread rule: a value; any thread.
#pragma once

#include <string>

#include <boost/beast/http/status.hpp>

#include "CallStatus.h"
#include "platform/record.h"

namespace Quillmoth {

struct ApiReply {
    boost::beast::http::status status = boost::beast::http::status::ok;
    std::string body;
    std::string contentType = "application/json";
    std::string route;  // the metric label
    int refusal = 0;    // a game refusal code inside a successful answer
    std::string uid;    // the account the request acted for, for the log
    std::string note;   // why a request failed, for the log (never a secret)

    static ApiReply JsonBody(boost::beast::http::status status, const Json& value) {
        ApiReply r;
        r.status = status;
        r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace);
        return r;
    }
    // The callable protocol's error body with the status's HTTP code.
    static ApiReply CallError(CallStatus status, const std::string& message, const Json& details = nullptr) {
        Json error = {{"status", CallStatusName(status)}, {"message", message}};
        if (!details.is_null()) error["details"] = details;
        ApiReply r = JsonBody(boost::beast::http::status(CallStatusHttp(status)), Json{{"error", error}});
        r.note = message;
        return r;
    }
};

}  // namespace Quillmoth
