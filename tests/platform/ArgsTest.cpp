// The command-line reader shared by the game and its tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/args.h"
#include "platform/utf8.h"

using namespace Quillmoth;

namespace {

// The defaults 7 and 0.5 are unlike zero, so a parser that clears a value nobody gave is noticed.
struct Parsed {
    ArgParser::Outcome outcome;
    std::string message;
    bool flag = false;
    long whole = 7;
    double number = 0.5;
    std::string text;
    std::vector<std::string> plain;
};

// Declares one option of each kind, parses the arguments and hands back everything that came out.
// The parser writes into the fields of p while it parses, so the copy for the caller is made only
// after that. The two limits say how many plain arguments are allowed, by default none or one.
Parsed Parse(std::vector<const char*> args, size_t plainMin = 0, size_t plainMax = 1) {
    Parsed p{};
    ArgParser parser("prog", "usage: prog\n");
    parser.Flag("--flag", p.flag, "-f");
    parser.Whole("--frames", p.whole, 1, 100);
    // The final true shuts out the lower bound itself: 0 is refused with "above 0".
    parser.Number("--dt", p.number, 0.0, 1.0, true);
    parser.Text("--shot", p.text);
    parser.Plain(p.plain, plainMin, plainMax, "file");
    // Parse expects an argv as main gets it, with the program's name in front, so the name is
    // added here and not in each case.
    args.insert(args.begin(), "prog");
    p.outcome = parser.Parse(static_cast<int>(args.size()), args.data());
    p.message = parser.Message();
    return p;
}

}  // namespace

TEST(ArgParser, EveryArgumentThatIsNotExactlyRightIsAnErrorNamingIt) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // part of the message; "" : accepted
    };
    // The number cases cover trailing letters, an empty value, both sides of the range 1 to 100,
    // and a value too big for a long. The last three rows are accepted: every kind of option at
    // once, a dashed name after "--", and a lone "-", which counts as a plain argument.
    const std::vector<Case> cases = {
        {{"--frames", "abc"}, "--frames wants a whole number from 1 to 100, got \"abc\""},
        {{"--frames", "12abc"}, "--frames wants a whole number"},
        {{"--frames", ""}, "--frames wants a whole number"},
        {{"--frames", "0"}, "--frames wants a whole number"},
        {{"--frames", "101"}, "--frames wants a whole number"},
        {{"--frames", "99999999999999999999999"}, "--frames wants a whole number"},
        {{"--frames"}, "--frames wants a value"},
        {{"--dt", "0"}, "--dt wants a number above 0"},
        {{"--dt", "nan"}, "--dt wants a number above 0"},
        {{"--dt", "inf"}, "--dt wants a number above 0"},
        {{"--dt", "0.25s"}, "--dt wants"},
        {{"--shot="}, "--shot wants a value, got an empty one"},
        {{"--flag=yes"}, "--flag takes no value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--fram\xff"}, "unknown option \"--fram\\xFF\""},
        {{"a", "b"}, "one file at a time, got \"b\" too"},
        {{"--frames", "5", "--dt=0.5", "-f", "--shot", "x.png", "a"}, ""},
        {{"--", "--not-an-option"}, ""},
        {{"-"}, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        SCOPED_TRACE(shown);
        const Parsed p = Parse(c.args);
        const bool accepted = std::string(c.error).empty();
        EXPECT_EQ(p.outcome, accepted ? ArgParser::Outcome::Run : ArgParser::Outcome::Error) << p.message;
        // An accepted case has an empty error text, and searching for an empty string always
        // succeeds, so the check needs no branch.
        EXPECT_NE(p.message.find(c.error), std::string::npos) << p.message;
    }
}

TEST(ArgParser, ValuesLandWhereTheyBelongAndDefaultsStayWhenNotGiven) {
    // Mixes the "=" form with the separate form. "--" ends the options, which is why "-in" arrives
    // as a plain argument and not as an unknown option.
    const Parsed all = Parse({"--frames=42", "--dt", "0.25", "-f", "--shot", "out.png", "--", "-in"});
    ASSERT_EQ(all.outcome, ArgParser::Outcome::Run) << all.message;
    EXPECT_TRUE(all.flag);
    EXPECT_EQ(all.whole, 42);
    EXPECT_DOUBLE_EQ(all.number, 0.25);
    EXPECT_EQ(all.text, "out.png");
    EXPECT_EQ(all.plain, std::vector<std::string>{"-in"});

    const Parsed none = Parse({});
    ASSERT_EQ(none.outcome, ArgParser::Outcome::Run);
    EXPECT_FALSE(none.flag);
    EXPECT_EQ(none.whole, 7);
    EXPECT_DOUBLE_EQ(none.number, 0.5);

    // With a minimum of one plain argument, an empty command line is an error of its own.
    EXPECT_EQ(Parse({}, 1, 1).message, "no file given");
    // Arguments are judged from left to right and the first decisive one ends the parse, so the
    // same words in another order give Help instead.
    EXPECT_EQ(Parse({"--frames", "abc", "--help"}).outcome, ArgParser::Outcome::Error)
        << "the first error wins";
    EXPECT_EQ(Parse({"--help", "--frames", "abc"}).outcome, ArgParser::Outcome::Help);
}

TEST(ArgParser, ErrorsPrintTheMessageAndTheUsageAndReturnTwoHelpReturnsZero) {
    // No option is declared, so "--frames", known to the parser in the other tests, is unknown
    // here.
    ArgParser parser("prog", "usage: prog [--x]\n");
    const char* argv[] = {"prog", "--frames"};
    const ArgParser::Outcome outcome = parser.Parse(2, argv);
    ASSERT_EQ(outcome, ArgParser::Outcome::Error);
    std::FILE* err = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(err && out);
    EXPECT_EQ(parser.FinishWithUsage(outcome, out, err), 2);
    EXPECT_EQ(parser.FinishWithUsage(ArgParser::Outcome::Help, out, err), 0);
    // Rewinds because the stream stands at its end after writing, and closes the file, so each one
    // can be read just once. The character is kept as an int so that EOF differs from every byte
    // value.
    auto read = [](std::FILE* f) {
        std::rewind(f);
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;)
            s += static_cast<char>(c);
        std::fclose(f);
        return s;
    };
    // Reading both files also shows that the error text stayed out of the normal output and the
    // help text out of the error output.
    EXPECT_EQ(read(err), "prog: unknown option \"--frames\"\nusage: prog [--x]\n");
    EXPECT_EQ(read(out), "usage: prog [--x]\n");
}

TEST(Utf8Escape, MalformedBytesAndControlsAreWrittenAsHexAndGoodTextStays) {
    struct Case {
        std::string in, out;
    };
    // A lone lead byte is malformed, and ED A0 80 would encode a surrogate, which UTF-8 forbids.
    // EF BF BD is the valid replacement character and must survive. The literal after \xFF is
    // split so that the b is not read as another hex digit, and the length 5 keeps the text after
    // the zero byte.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xEC\x95\x88", "caf\xC3\xA9 \xEC\x95\x88"},
        {"a\xFF"
         "b",
         "a\\xFFb"},
        {"\xC3", "\\xC3"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"line\nbreak\x7F", "line\\x0Abreak\\x7F"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8::Escape(c.in), c.out);
}
