// args.h: the command line of the game and of its tools, read strictly.
//
// A program lists its options (flags, whole numbers, numbers, texts) and how many plain arguments
// it takes, then parses. An option's value follows it ("--frames 120") or is joined with "="
// ("--frames=120"). Everything that is not exactly right is an error with a message naming the
// argument: an unknown option, a missing value, a value that is not a number or is out of range
// ("--frames abc"), a value given to a flag, too many or too few plain arguments. "--help" and "-h"
// ask for the usage text. "--" ends the options: what follows is plain even when it starts with "-".
// A lone "-" is a plain argument.
//
// Exit convention shared by the game and every tool: the usage text on standard output and status
// 0 for help; the message, then the usage text, on standard error and status 2 for an error
// (FinishWithUsage).
// Thread rule: one object per thread; plain data.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoth {

class ArgParser {
public:
    enum class Outcome { Run, Help, Error };
    static constexpr int kEXIT_BAD_ARGUMENTS = 2;

    // `program`: the name messages start with; `usage`: the usage text (ends with a newline).
    ArgParser(std::string program, std::string usage);

    // ---- what the program takes (`name` with its dashes, "--frames"; `alias` another spelling, "-q")
    void Flag(std::string name, bool& out, std::string alias = {});
    // A whole number in [lo, hi].
    void Whole(std::string name, long& out, long lo, long hi);
    // A finite number in [lo, hi]; `lowOpen`: lo itself is not allowed ("above 0").
    void Number(std::string name, double& out, double lo, double hi, bool lowOpen = false);
    // Any text (it may not be empty).
    void Text(std::string name, std::string& out);
    // Plain arguments, at least `min` and at most `max`; `what` names one in messages ("episode file").
    void Plain(std::vector<std::string>& out, size_t min, size_t max, std::string what);

    // Reads argv[1..argc-1]. Run: every argument was understood; Help: --help was given; Error:
    // Message() says what was wrong.
    Outcome Parse(int argc, const char* const* argv);
    const std::string& Message() const { return m_Message; }
    const std::string& Usage() const { return m_Usage; }
    const std::string& Program() const { return m_Program; }

    // Help: the usage on `out`, 0. Error: "program: message" and the usage on `err`, 2.
    int FinishWithUsage(Outcome outcome, std::FILE* out = stdout, std::FILE* err = stderr) const;
    // A problem found after parsing (two options that do not go together): the same form as a
    // parsing error; returns 2.
    int Refuse(std::string_view message, std::FILE* err = stderr) const;

    // The argument as it may be shown in a message: bytes that are not printable UTF-8 escaped
    // (\xNN), quoted.
    static std::string Shown(std::string_view argument);

private:
    enum class Kind { Flag, Whole, Number, Text };
    struct Option {
        std::string name, alias;
        Kind kind = Kind::Flag;
        bool* flag = nullptr;
        long* whole = nullptr;
        double* number = nullptr;
        std::string* text = nullptr;
        long wholeLo = 0, wholeHi = 0;
        double numberLo = 0.0, numberHi = 0.0;
        bool lowOpen = false;
    };
    const Option* FindOption(std::string_view name) const;
    bool Take(const Option& option, std::string_view value);
    bool Fail(std::string message);

    std::string m_Program;
    std::string m_Usage;
    std::vector<Option> m_Options;
    std::vector<std::string>* m_Plain = nullptr;
    size_t m_PlainMin = 0, m_PlainMax = 0;
    std::string m_PlainWhat = "argument";
    std::string m_Message;
};

}  // namespace Quillmoth
