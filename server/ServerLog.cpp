/*
 * Builds one JSON object per event, stamped with the system clock in milliseconds, and writes it
 * as a single line. Field names pass through SecretField on the way in, which decides whether the
 * value is kept or masked.
 */
#include "ServerLog.h"

#include <chrono>

namespace Quillmoth {

namespace {

// Short words are compared whole, so "body" is masked but "bodySize" is kept; the token and
// password words also match inside longer names, as in "accessToken".
bool SecretField(std::string_view key) {
    for (std::string_view secret : {"token", "idToken", "refreshToken", "password", "secret", "authorization",
                                    "postBody", "key", "body"}) {
        if (key == secret) return true;
    }
    return key.find("token") != std::string_view::npos || key.find("Token") != std::string_view::npos ||
           key.find("password") != std::string_view::npos;
}

}  // namespace

void ServerLog::Event(LogLevel level, std::string_view event, Json fields) {
    Json line = Json::object();
    line["ts"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    line["event"] = event;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items())
            line[key] = SecretField(key) ? Json("[redacted]") : value;
    }
    // With the replace handler, invalid UTF-8 in a field becomes U+FFFD; the default handler would
    // throw from the logging call.
    Log::Write(level, line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace Quillmoth
