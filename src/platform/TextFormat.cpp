/*
 * Builds a text in one pass over the pattern, copying characters and replacing numbered
 * placeholders. Inserted arguments are not scanned again, so a "{0}" inside an argument stays.
 */
#include "platform/TextFormat.h"

namespace Quillmoth {

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '{') {
            size_t j = i + 1;
            size_t n = 0;
            bool digits = false;
            // The cap on n stops a long run of digits from overflowing it.
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && n < 100000) {
                n = n * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < pattern.size() && pattern[j] == '}' && n < args.size()) {
                out += args[n];
                i = j + 1;
                continue;
            }
        }
        // After a failed placeholder only the "{" is copied and scanning resumes right behind it,
        // so "{{0}" with "7" gives "{7".
        out += c;
        ++i;
    }
    return out;
}

}  // namespace Quillmoth
