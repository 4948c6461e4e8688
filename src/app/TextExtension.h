// TextExtension.h: small text helpers for paths.
// Thread rule: pure functions; any thread.
#pragma once

#include <string>

namespace Quillmoth {

class TextExtension {
public:
    // "" for "", the text itself when it ends with "/", else the text plus "/".
    static std::string AppendLastSlash(const std::string& text) {
        if (text.empty() || text.back() == '/') return text;
        return text + "/";
    }
    // The part after the last "/" (the whole text when there is none).
    static std::string LastOfSlashString(const std::string& text) {
        const size_t p = text.rfind('/');
        return p == std::string::npos ? text : text.substr(p + 1);
    }
};

}  // namespace Quillmoth
