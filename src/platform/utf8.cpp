/*
 * Turns UTF-8 bytes into code points and back. The reading functions all loop over DecodeNext,
 * which alone decides where one code point ends and moves the index by at least one byte while
 * input remains, so those loops end on malformed text too. Append is the writing side: Encode and
 * Sanitize build their strings through it, and it accepts no value that has no UTF-8 form. Nothing
 * is kept between calls.
 */
#include "platform/utf8.h"

namespace Quillmoth::Utf8 {

namespace {

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80 and passes, while the lead
// byte 0xC3 gives 0xC0 and does not.
bool IsContinuation(unsigned char b) {
    return (b & 0xC0u) == 0x80u;
}

}  // namespace

// The lead byte gives the length and the top bits, and each later byte adds six more. For E2 82
// AC, cp starts at 0x2, becomes 0x82, then 0x20AC, and index moves by 3.
char32_t DecodeNext(std::string_view text, size_t& index) {
    if (index >= text.size()) return 0;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(index);
    if (lead < 0x80u) {
        ++index;
        return lead;
    }
    // Length and the allowed range of the second byte, by lead byte (this excludes overlong forms,
    // surrogates and values above U+10FFFF).
    int length = 0;
    // Only the second byte needs a narrower range. E0 80 80 fails at its second byte because 0x80
    // is below 0xA0, so the overlong form is never assembled.
    unsigned char lo = 0x80u, hi = 0xBFu;
    char32_t cp = 0;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0u) lo = 0xA0u;
        if (lead == 0xEDu) hi = 0x9Fu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0u) lo = 0x90u;
        if (lead == 0xF4u) hi = 0x8Fu;
    } else {
        ++index;  // a stray continuation byte or a byte that never starts a sequence
        return kReplacement;
    }
    size_t i = index + 1;
    for (int k = 1; k < length; ++k, ++i) {
        const bool inRange =
            i < text.size() && (k == 1 ? (at(i) >= lo && at(i) <= hi) : IsContinuation(at(i)));
        if (!inRange) {
            // The byte at i is left unread because it may start a valid code point: E2 82 41 gives
            // one U+FFFD and then the letter A.
            index = i;  // the well-formed-looking prefix becomes one replacement
            return kReplacement;
        }
        cp = (cp << 6) | (at(i) & 0x3Fu);
    }
    index = i;
    return cp;
}

void Decode(std::string_view text, std::vector<char32_t>& out) {
    size_t i = 0;
    while (i < text.size())
        out.push_back(DecodeNext(text, i));
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size())
        out.push_back(DecodeNext(text, i));
    return out;
}

// The branches mirror DecodeNext's lengths: 0x20AC is below 0x10000 and is written as E2 82 AC.
void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFFu || (cp >= 0xD800u && cp <= 0xDFFFu)) cp = kReplacement;
    if (cp < 0x80u) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800u) {
        out.push_back(static_cast<char>(0xC0u | (cp >> 6)));
        out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
    } else if (cp < 0x10000u) {
        out.push_back(static_cast<char>(0xE0u | (cp >> 12)));
        out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
    } else {
        out.push_back(static_cast<char>(0xF0u | (cp >> 18)));
        out.push_back(static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
    }
}

std::string Encode(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        Append(out, cp);
    return out;
}

size_t Count(std::string_view text) {
    size_t n = 0, i = 0;
    while (i < text.size()) {
        DecodeNext(text, i);
        ++n;
    }
    return n;
}

// Stops at n code points or at the end of the text, whichever comes first, so n of 0 gives 0 and a
// large n is harmless.
size_t ByteOffset(std::string_view text, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < text.size(); ++k)
        DecodeNext(text, i);
    return i;
}

// The result points into the caller's bytes and must not outlive them.
std::string_view Truncate(std::string_view text, size_t n) {
    return text.substr(0, ByteOffset(text, n));
}

bool PopBack(std::string& text) {
    if (text.empty()) return false;
    // The last code point starts at the last byte that is not a continuation byte, at most three
    // bytes before the end; it is one code point only when decoding from there ends exactly at the end.
    size_t start = text.size() - 1;
    for (int back = 0; back < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(text[start]));
         ++back) {
        --start;
    }
    size_t end = start;
    DecodeNext(text, end);
    // With the bytes 61 80, start steps back to 0 but decoding ends at 1, not 2, so just the stray
    // 80 goes and the letter stays.
    text.erase(end == text.size() ? start : text.size() - 1);
    return true;
}

std::string Sanitize(std::string_view text) {
    std::string out;
    // Only a first guess: a lone 80 grows to the three bytes EF BF BD.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        Append(out, DecodeNext(text, i));
    return out;
}

std::string Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    auto escapeByte = [&out](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        const char32_t cp = DecodeNext(text, i);
        const std::string_view bytes = text.substr(start, i - start);
        // A U+FFFD result alone is ambiguous, so the source bytes tell a real one from a
        // replacement.
        if ((cp == kReplacement && bytes != "\xEF\xBF\xBD") || cp < 0x20 || cp == 0x7F) {
            for (char c : bytes)
                escapeByte(static_cast<unsigned char>(c));
        } else {
            out += bytes;
        }
    }
    return out;
}

}  // namespace Quillmoth::Utf8
