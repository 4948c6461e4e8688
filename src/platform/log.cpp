/*
 * Passes messages at or above a minimum level to the installed sink, or to standard error when
 * none is installed. Write and the two setters share one mutex, which guards both the sink and the
 * level. A sink runs with that mutex held, so it must not log or call the setters itself.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Quillmoth {

namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel DefaultMinimumLevel() {
    const char* asked = std::getenv("QM_LOG");
    return asked && std::strcmp(asked, "debug") == 0 ? LogLevel::Debug : LogLevel::Message;
}
LogLevel g_MinimumLevel = DefaultMinimumLevel();
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Message:
            return "message";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "message";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (static_cast<int>(level) < static_cast<int>(g_MinimumLevel)) return;
    if (CurrentSink()) {
        CurrentSink()(level, text);
        return;
    }
    // The precision bounds the print, because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    g_MinimumLevel = level;
}

}  // namespace Quillmoth
