/*
 * Turns argv into values in the caller's own variables. Each declaring call stores a pointer to
 * its target with the accepted range, and Parse walks the arguments, looks each option up and lets
 * Take check and write the value. Declarations must therefore come before Parse, and the targets
 * must still be alive when it runs. Failures leave their text in m_Message, which FinishWithUsage
 * prints in the same form Refuse gives to problems found later.
 */
#include "platform/args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/utf8.h"

namespace Quillmoth {

ArgParser::ArgParser(std::string program, std::string usage)
    : m_Program(std::move(program)), m_Usage(std::move(usage)) {}

void ArgParser::Flag(std::string name, bool& out, std::string alias) {
    Option o;
    o.name = std::move(name);
    o.alias = std::move(alias);
    o.kind = Kind::Flag;
    o.flag = &out;
    m_Options.push_back(std::move(o));
}

void ArgParser::Whole(std::string name, long& out, long lo, long hi) {
    Option o;
    o.name = std::move(name);
    o.kind = Kind::Whole;
    o.whole = &out;
    o.wholeLo = lo;
    o.wholeHi = hi;
    m_Options.push_back(std::move(o));
}

void ArgParser::Number(std::string name, double& out, double lo, double hi, bool lowOpen) {
    Option o;
    o.name = std::move(name);
    o.kind = Kind::Number;
    o.number = &out;
    o.numberLo = lo;
    o.numberHi = hi;
    o.lowOpen = lowOpen;
    m_Options.push_back(std::move(o));
}

void ArgParser::Text(std::string name, std::string& out) {
    Option o;
    o.name = std::move(name);
    o.kind = Kind::Text;
    o.text = &out;
    m_Options.push_back(std::move(o));
}

// Without this call both limits stay 0, so Parse refuses the first plain argument it is given.
void ArgParser::Plain(std::vector<std::string>& out, size_t min, size_t max, std::string what) {
    m_Plain = &out;
    m_PlainMin = min;
    m_PlainMax = max;
    m_PlainWhat = std::move(what);
}

std::string ArgParser::Shown(std::string_view argument) {
    // Appended, not a literal added to a temporary: GCC 12 warns (-Wrestrict) about that in Release.
    std::string shown = "\"";
    shown += Utf8::Escape(argument);
    shown += '"';
    return shown;
}

// The first declared match wins. The empty-alias test keeps an empty name from matching every
// option that has no alias.
const ArgParser::Option* ArgParser::FindOption(std::string_view name) const {
    for (const Option& o : m_Options) {
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    }
    return nullptr;
}

// Returns false so that Take can record the message and fail in one statement.
bool ArgParser::Fail(std::string message) {
    m_Message = std::move(message);
    return false;
}

// Writes the target only after every check has passed, so a refused value leaves the variable as
// it was.
bool ArgParser::Take(const Option& o, std::string_view value) {
    const std::string text(value);
    switch (o.kind) {
        case Kind::Flag:
            *o.flag = true;
            return true;
        case Kind::Text:
            if (text.empty()) return Fail(o.name + " wants a value, got an empty one");
            *o.text = text;
            return true;
        case Kind::Whole: {
            const std::string range =
                "a whole number from " + std::to_string(o.wholeLo) + " to " + std::to_string(o.wholeHi);
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success; a stale ERANGE would
            // refuse a good number.
            errno = 0;
            const long v = std::strtol(text.c_str(), &end, 10);
            // "12x" stops with end at the x and is refused. Empty text needs its own test, since
            // there end already equals the end of the string.
            if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v < o.wholeLo ||
                v > o.wholeHi) {
                return Fail(o.name + " wants " + range + ", got " + Shown(value));
            }
            *o.whole = v;
            return true;
        }
        case Kind::Number: {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            const bool low = o.lowOpen ? v > o.numberLo : v >= o.numberLo;
            // strtod accepts "nan" and "inf" and turns "1e999" into infinity; isfinite refuses all
            // three. With lowOpen and a low bound of 0, "0" fails but "0.5" passes.
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || !low ||
                v > o.numberHi) {
                char range[96];
                std::snprintf(range, sizeof range, "a number %s %g and at most %g",
                              o.lowOpen ? "above" : "of at least", o.numberLo, o.numberHi);
                return Fail(o.name + " wants " + range + ", got " + Shown(value));
            }
            *o.number = v;
            return true;
        }
    }
    return Fail("unreadable option " + o.name);
}

ArgParser::Outcome ArgParser::Parse(int argc, const char* const* argv) {
    m_Message.clear();
    // Collected locally, so the caller's list changes only when the whole parse succeeds. Option
    // targets are written as they are read and keep their new values if a later argument fails.
    std::vector<std::string> plain;
    bool optionsOver = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] ? argv[i] : "";
        if (optionsOver || a.size() < 2 || a[0] != '-') {
            plain.emplace_back(a);
            continue;
        }
        if (a == "--") {
            optionsOver = true;
            continue;
        }
        if (a == "--help" || a == "-h") return Outcome::Help;
        // Splits at the first '=' only: "--name=a=b" gives the value "a=b". Without '=', eq is
        // npos and substr keeps the whole argument.
        const size_t eq = a.find('=');
        const std::string_view name = a.substr(0, eq);
        const Option* o = FindOption(name);
        if (!o) {
            Fail("unknown option " + Shown(name));
            return Outcome::Error;
        }
        if (o->kind == Kind::Flag) {
            if (eq != std::string_view::npos) {
                Fail(o->name + " takes no value, got " + Shown(a.substr(eq + 1)));
                return Outcome::Error;
            }
            Take(*o, {});
            continue;
        }
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = a.substr(eq + 1);
        } else if (i + 1 < argc && argv[i + 1]) {
            // The next argument is taken whatever it looks like, so "--offset -5" works; advancing
            // i keeps it from being read again as an option.
            value = argv[++i];
        } else {
            Fail(o->name + " wants a value");
            return Outcome::Error;
        }
        if (!Take(*o, value)) return Outcome::Error;
    }
    const std::string what = m_PlainWhat;
    if (plain.size() < m_PlainMin) {
        Fail(m_PlainMin == 1 ? "no " + what + " given"
                             : "at least " + std::to_string(m_PlainMin) + " " + what + "s wanted");
        return Outcome::Error;
    }
    if (plain.size() > m_PlainMax) {
        // The indexing is in bounds: more than 0 arguments means plain[0] exists, more than 1
        // means plain[1] does.
        Fail(m_PlainMax == 0   ? "unexpected argument " + Shown(plain[0])
             : m_PlainMax == 1 ? "one " + what + " at a time, got " + Shown(plain[1]) + " too"
                               : "at most " + std::to_string(m_PlainMax) + " " + what + "s");
        return Outcome::Error;
    }
    if (m_Plain) *m_Plain = std::move(plain);
    return Outcome::Run;
}

// Meant for Help and Error; any outcome but Help is reported as an error.
int ArgParser::FinishWithUsage(Outcome outcome, std::FILE* out, std::FILE* err) const {
    if (outcome == Outcome::Help) {
        std::fputs(m_Usage.c_str(), out);
        return 0;
    }
    return Refuse(m_Message, err);
}

int ArgParser::Refuse(std::string_view message, std::FILE* err) const {
    // A string_view need not end in a null byte, so the length is passed as the precision.
    std::fprintf(err, "%s: %.*s\n%s", m_Program.c_str(), static_cast<int>(message.size()), message.data(),
                 m_Usage.c_str());
    return kEXIT_BAD_ARGUMENTS;
}

}  // namespace Quillmoth
