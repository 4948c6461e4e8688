// ServerLog.h: structured log lines of the server, one JSON object per line, through the platform log.
//
// Every line has "event" and the fields the caller gives (request id, route, status, latency, account
// id). Callers never pass tokens, passwords, refresh tokens or request bodies; the names of such fields
// are refused here as a second guard (the value is replaced by "[redacted]").
// Thread rule: any thread.
#pragma once

#include <string_view>

#include "platform/log.h"
#include "platform/record.h"

namespace Quillmoth {

class ServerLog {
public:
    static void Event(LogLevel level, std::string_view event, Json fields = Json::object());
    static void Info(std::string_view event, Json fields = Json::object()) {
        Event(LogLevel::Message, event, std::move(fields));
    }
    static void Warn(std::string_view event, Json fields = Json::object()) {
        Event(LogLevel::Warning, event, std::move(fields));
    }
    static void Error(std::string_view event, Json fields = Json::object()) {
        Event(LogLevel::Error, event, std::move(fields));
    }
};

}  // namespace Quillmoth
