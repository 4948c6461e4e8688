// log.h: the platform log, the one sink that every message of the game goes to.
//
// The game's logging front forwards here; so do the platform implementations. The default sink
// writes one line per message to standard error ("[warning] text"). Tests install a capturing sink
// to assert that a warning was (or was not) given.
// Thread rule: any thread (decoders and transports may log); sinks are called under a lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Quillmoth {

// Debug: what a developer looks for (what a library said, a seam nothing uses yet), dropped unless
// the minimum level allows it (QM_LOG=debug in the environment at start-up, or SetMinimumLevel).
enum class LogLevel { Debug = -1, Message = 0, Warning = 1, Error = 2 };

class Log {
public:
    using Sink = std::function<void(LogLevel level, std::string_view text)>;

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Message(std::string_view text) { Write(LogLevel::Message, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; an empty function restores the standard-error sink. Returns the old one.
    static Sink SetSink(Sink sink);
    // Messages below this level are dropped before reaching the sink (default: Message; Debug with
    // QM_LOG=debug).
    static void SetMinimumLevel(LogLevel level);
    static const char* LevelName(LogLevel level);
};

}  // namespace Quillmoth
