// Player names: trimming, the letters of every script a player may type, the length limit in code
// points, and refusal of spaces inside, symbols, marks and malformed UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/NameRules.h"

using namespace Quillmoth;
using NameRules::ValidName;

namespace {

// One row of the acceptance table. The text is a std::string and not a char pointer, so a row can
// carry a NUL byte and its exact length. An empty optional in name stands for refusal, which
// differs from an accepted empty name.
struct NameCase {
    const char* what;
    std::string text;
    std::optional<std::string> name;  // the trimmed name, or none when refused
};

TEST(NameRules, AcceptsTrimmedLettersAndDigitsAndRefusesEverythingElse) {
    // The value shared by the refused rows. Inputs that trim down to nothing, such as three
    // spaces, must equal it as well; an optional holding "" would fail the comparison.
    const std::optional<std::string> refused;
    // The length rows come in pairs around the limit: 12 Hangul syllables pass although they take
    // 36 bytes, and 13 fail, so the count is in code points after trimming. The NUL row passes its
    // length of 3, because a plain literal would end at "A", which is a good name. The 0xFF row
    // splits its literal, since the A of "Amy" would otherwise be read as another digit of the hex
    // escape.
    const NameCase cases[] = {
        {"plain ASCII", "Amy", "Amy"},
        {"spaces at both ends are trimmed", " Amy ", "Amy"},
        {"several spaces and the wide space of an input method", "  \u3000Amy\u3000 ", "Amy"},
        {"ASCII digits", "R2D2", "R2D2"},
        {"only digits", "007", "007"},
        {"Hangul syllables", "하늘", "하늘"},
        {"Hangul compatibility jamo", "ㅎㅎ", "ㅎㅎ"},
        {"hiragana", "さくら", "さくら"},
        {"a kanji", "桜", "桜"},
        {"Cyrillic", "Владимир", "Владимир"},
        {"Latin with accents (precomposed)", "José", "José"},
        {"full-width Latin letters", "Ａｍｙ", "Ａｍｙ"},
        {"exactly 12 ASCII letters", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"exactly 12 Hangul syllables (36 bytes)", "가나다라마바사아자차카타", "가나다라마바사아자차카타"},
        {"12 letters inside spaces: trimmed before counting", "  ABCDEFGHIJKL  ", "ABCDEFGHIJKL"},
        {"empty", "", refused},
        {"only spaces", "   ", refused},
        {"only a wide space", "\u3000", refused},
        {"a space inside", "A my", refused},
        {"a wide space inside", "A\u3000my", refused},
        {"punctuation", "Amy!", refused},
        {"a hyphen", "Mary-Jane", refused},
        {"an emoji", "Amy😀", refused},
        {"a title-case letter (Lt)", "ǅ", refused},
        {"a modifier letter (Lm)", "Aʰ", refused},
        {"the kana length mark is a modifier letter", "ルーシー", refused},
        {"a combining mark (decomposed accent)", "Jose\u0301", refused},
        {"a non-ASCII digit", "Amy٣", refused},
        {"a tab at the end is no space separator", "Amy\t", refused},
        {"a NUL byte inside", std::string("A\0B", 3), refused},
        {"13 ASCII letters", "ABCDEFGHIJKLM", refused},
        {"13 Hangul syllables", "가나다라마바사아자차카타파", refused},
        {"a stray continuation byte", "Amy\x80", refused},
        {"a byte that never starts UTF-8",
         "\xFF"
         "Amy",
         refused},
        {"a sequence cut short", "Amy\xE3\x81", refused},
        {"an overlong form of 'A'", "\xC1\x81my", refused},
        {"an encoded surrogate", "A\xED\xA0\x80", refused},
        {"a literal replacement character", "Amy\xEF\xBF\xBD", refused},
    };
    for (const NameCase& c : cases) {
        // Comparing whole optionals checks both things at once: whether the name was accepted and,
        // if so, the exact trimmed text.
        EXPECT_EQ(ValidName(c.text), c.name) << c.what;
    }
}

TEST(NameRules, LetterTableEdgesFollowTheUnicodeCategories) {
    // The code point is a char32_t, which can also hold 0x110000, a value past the Unicode range
    // that no UTF-8 text of the first test reaches.
    struct Point {
        char32_t cp;
        bool letter;
        const char* what;
    };
    // Neighbours on both sides of a range end catch a limit that is off by one: 0xD7A3 is a letter
    // and 0xD7A4 is not, 0x3134A is and 0x3134B is not.
    const Point points[] = {
        {U'A', true, "first ASCII upper-case letter"},
        {U'@', false, "just before it"},
        {U'z', true, "last ASCII lower-case letter"},
        {U'0', false, "a digit is no letter (IsNameCharacter adds ASCII digits)"},
        {0x00AA, true, "feminine ordinal, Lo"},
        {0x00B5, true, "micro sign, Ll"},
        {0x00D7, false, "multiplication sign, Sm, between two letter ranges"},
        {0x01C4, true, "DZ with caron, Lu"},
        {0x01C5, false, "Dz with caron, Lt"},
        {0x01C6, true, "dz with caron, Ll"},
        {0x02B0, false, "modifier letter small h, Lm"},
        {0x3005, false, "ideographic iteration mark, Lm"},
        {0xAC00, true, "first Hangul syllable"},
        {0xD7A3, true, "last Hangul syllable"},
        {0xD7A4, false, "unassigned after the syllables"},
        {0x4E00, true, "first unified ideograph"},
        {0x1F600, false, "an emoji, So"},
        {0x20000, true, "first ideograph of extension B"},
        {0x3134A, true, "last letter of the table"},
        {0x3134B, false, "past the last letter"},
        {0x10FFFF, false, "the last code point"},
        {0x110000, false, "beyond Unicode"},
        {0, false, "NUL"},
    };
    for (const Point& p : points) {
        EXPECT_EQ(NameRules::IsNameLetter(p.cp), p.letter) << p.what;
    }
    // The two functions part ways at the ASCII digits: '0' is no letter in the table above, yet it
    // is a name character here. Digits of other scripts stay out.
    EXPECT_TRUE(NameRules::IsNameCharacter(U'0'));
    EXPECT_TRUE(NameRules::IsNameCharacter(U'9'));
    EXPECT_FALSE(NameRules::IsNameCharacter(0x0663)) << "Arabic-Indic digit three";
}

}  // namespace
