// SDebug.h: the game's logging front: messages, warnings and errors go to the platform log.
// Thread rule: any thread (the platform log locks).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/log.h"

namespace Quillmoth {

class SDebug {
public:
    static void Log(std::string_view text) { ::Quillmoth::Log::Message(text); }
    static void LogWarning(std::string_view text) { ::Quillmoth::Log::Warning(text); }
    static void LogError(std::string_view text) { ::Quillmoth::Log::Error(text); }
    // printf-style formatting into one message.
    template <class... Args>
    static void LogFormat(const char* format, Args&&... args) {
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), format, std::forward<Args>(args)...);
        ::Quillmoth::Log::Message(buffer);
    }
    // Raises an error when the condition is false.
    static void Assert(std::string_view message, bool condition) {
        if (!condition) ::Quillmoth::Log::Error(std::string("assertion failed: ") + std::string(message));
    }
    // Whether this is a development build (assertions and debug views on).
    static bool isDebugBuild();
};

}  // namespace Quillmoth
