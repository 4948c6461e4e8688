#include "platform/device.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.h"

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
    constexpr size_t kMaxShown = 200;  // a runaway link should not flood the log
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out + "\"";
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiAlnum(char c) {
    return IsAsciiAlpha(c) || IsAsciiDigit(c);
}

bool AllOf(const std::string& text, bool (*test)(char)) {
    for (char c : text) {
        if (!test(c)) return false;
    }
    return true;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether a link may be handed to the system: an http, https or mailto link with no control bytes.
// Refusals are logged; the link comes from content or a server, so it is never trusted.
bool IsOpenableLink(const std::string& url) {
    if (url.empty()) {
        Log::Warning("Device: refused to open an empty link");
        return false;
    }
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            Log::Warning("Device: refused to open " + Quoted(url) + ": it has a control character");
            return false;
        }
    }
    const size_t colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? std::string() : Lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") {
        // A web link needs "//" and a host after the scheme.
        if (url.compare(colon + 1, 2, "//") == 0 && url.size() > colon + 3 && url[colon + 3] != '/')
            return true;
        Log::Warning("Device: refused to open " + Quoted(url) + ": a web link needs a host");
        return false;
    }
    if (scheme == "mailto") return true;
    Log::Warning("Device: refused to open " + Quoted(url) + ": only http, https and mailto links are opened");
    return false;
}

// Hands `url` to xdg-open without a shell and without waiting for it. A double fork leaves the opener
// a child of init, so no zombie remains; a close-on-exec pipe tells whether the exec itself worked.
bool LaunchOpener(const std::string& url) {
    // Everything the children use is prepared before forking: after fork only async-signal-safe calls.
    std::string program = "xdg-open";
    std::string argument = url;
    std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        Log::Warning(std::string("Device: cannot open a link: pipe failed: ") + std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        Log::Warning(std::string("Device: cannot open a link: fork failed: ") + std::strerror(error));
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof(error));
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);
        ::setsid();  // the opener outlives the game and is not part of its terminal's job
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            if (devNull > STDERR_FILENO) ::close(devNull);
        }
#ifdef CLOSE_RANGE_CLOEXEC
        // The game's own files are not the opener's business; the report pipe closes at exec too.
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
        ::execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof(error));
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without data when exec succeeded; otherwise it carries the errno of the failure.
    int childError = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &childError, sizeof(childError));
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof(childError))) {
        Log::Warning("Device: cannot open " + Quoted(url) + " with xdg-open: " + std::strerror(childError));
        return false;
    }
    return true;
}

// The folder the desktop keeps its data in when none is given.
std::string DefaultDesktopDataFolder() {
    // XDG asks for relative values of XDG_DATA_HOME to be ignored.
    const std::string xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return (fs::path(xdg) / "quillmoth").string();
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    if (home.empty()) {
        Log::Warning("Device: no HOME folder; keeping data in the working directory");
        return "quillmoth-data";
    }
    return (fs::path(home) / ".local" / "share" / "quillmoth").string();
}

// The machine's product name from the firmware tables, or "" when it cannot be read.
std::string ReadProductName() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    if (!in) return {};
    std::string line;
    std::getline(in, line);
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!line.empty() && isSpace(line.back()))
        line.pop_back();
    size_t start = 0;
    while (start < line.size() && isSpace(line[start]))
        ++start;
    return line.substr(start);
}

}  // namespace

std::string Device::CultureNameFromLocale(const std::string& locale) {
    // "ll_CC.codeset@modifier": the codeset and modifier say nothing about the culture.
    std::string name = locale.substr(0, locale.find_first_of(".@:"));
    if (name.empty() || name == "C" || name == "POSIX") return "en-US";

    std::string culture;
    size_t start = 0;
    for (int part = 0; start <= name.size(); ++part) {
        size_t end = name.find_first_of("_-", start);
        if (end == std::string::npos) end = name.size();
        std::string piece = name.substr(start, end - start);
        start = end + 1;
        if (part == 0) {
            // The language: two or three letters.
            if (piece.size() < 2 || piece.size() > 3 || !AllOf(piece, IsAsciiAlpha)) return "en-US";
            culture = Lower(piece);
            continue;
        }
        if (piece.size() == 4 && AllOf(piece, IsAsciiAlpha)) {  // a script, "Hant"
            piece = Lower(piece);
            piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
        } else if ((piece.size() == 2 && AllOf(piece, IsAsciiAlpha)) ||
                   (piece.size() == 3 && AllOf(piece, IsAsciiDigit))) {  // a region, "KR" or "419"
            for (char& c : piece)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (piece.empty() || piece.size() > 8 || !AllOf(piece, IsAsciiAlnum)) {
            return "en-US";
        }
        culture += "-" + piece;
    }
    return culture;
}

std::string Device::LanguageNameFromLocale(const std::string& locale) {
    struct Language {
        const char* code;  // ISO 639-1
        const char* name;  // English name, as the game's text tables use it
    };
    static constexpr Language kLanguages[] = {
        {"ko", "Korean"},     {"en", "English"},    {"es", "Spanish"},    {"ru", "Russian"},
        {"ja", "Japanese"},   {"zh", "Chinese"},    {"fr", "French"},     {"de", "German"},
        {"it", "Italian"},    {"pt", "Portuguese"}, {"vi", "Vietnamese"}, {"th", "Thai"},
        {"id", "Indonesian"}, {"tr", "Turkish"},    {"ar", "Arabic"},
    };
    // The culture name is the checked form of the locale; its first part is the language code.
    const std::string culture = CultureNameFromLocale(locale);
    const std::string code = culture.substr(0, culture.find('-'));
    for (const Language& language : kLanguages) {
        if (code == language.code) return language.name;
    }
    return "English";
}

DesktopDevice::DesktopDevice(std::string dataFolder) {
    m_DataFolder = dataFolder.empty() ? DefaultDesktopDataFolder() : std::move(dataFolder);
    std::error_code error;
    fs::create_directories(m_DataFolder, error);
    if (error) {
        Log::Warning("Device: cannot create the data folder " + Quoted(m_DataFolder) + ": " +
                     error.message());
    }

    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Environment(variable);
        if (!locale.empty()) break;
    }
    m_SystemLanguage = LanguageNameFromLocale(locale);
    m_CultureName = CultureNameFromLocale(locale);

    const std::string product = ReadProductName();
    m_Model = product.empty() ? "Desktop" : product;
    m_PlatformName = "Linux";
}

bool DesktopDevice::OpenURL(const std::string& url) {
    if (!IsOpenableLink(url)) return false;
    return LaunchOpener(url);
}

HeadlessDevice::HeadlessDevice() {
    std::string base = Environment("TMPDIR");
    for (const std::string& folder : {base, std::string("/tmp")}) {
        if (folder.empty()) continue;
        std::string pattern = (fs::path(folder) / "quillmoth-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            m_DataFolder = pattern;
            return;
        }
        Log::Warning("Device: cannot make a temporary data folder in " + Quoted(folder) + ": " +
                     std::strerror(errno));
    }
}

HeadlessDevice::~HeadlessDevice() {
    if (m_KeepFolder || m_DataFolder.empty()) return;
    std::error_code error;
    fs::remove_all(m_DataFolder, error);
    if (error) {
        Log::Warning("Device: cannot remove the data folder " + Quoted(m_DataFolder) + ": " +
                     error.message());
    }
}

bool HeadlessDevice::OpenURL(const std::string& url) {
    if (!IsOpenableLink(url)) return false;
    m_Opened.push_back(url);
    return true;
}

}  // namespace Quillmoth
