// quillmoth-check: checks the episodes and tables of content folders and reports what is wrong.
//
//   quillmoth-check [--quiet] FOLDER...
//
// FOLDER: a content folder laid out like the game's resources (resources/, gamedata/); with several,
// a path is taken from the first folder that has it. Every problem is printed as one line in the
// writers' tools' shared format (content/ContentFinding.h): "FILE: record INDEX: message", "FILE:
// element N: message" for a record without a usable INDEX, "FILE: message" for the whole file;
// warnings start with "warning: ". Then a summary line. --quiet leaves out the summary, so a clean
// check prints nothing.
// Exit status: 0 nothing wrong (warnings alone leave it 0), 1 problems found, 2 bad arguments (an
// unknown option, no folder, a folder that does not exist).
// Thread rule: main thread only (a single-threaded tool).
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "check/ContentCheck.h"
#include "game/PlatformSetup.h"
#include "platform/args.h"

using namespace Quillmoth;

namespace {

constexpr const char* kUsage =
    "usage: quillmoth-check [--quiet] FOLDER...\n"
    "  checks the episodes (Scripts/Story/*.json), the direction sequence, the choice table, the text\n"
    "  tables and the pictures, clips and sounds they name in the content folders\n";

}  // namespace

int main(int argc, char** argv) {
    InstallPlatformImplementations();
    bool quiet = false;
    std::vector<std::string> folders;
    ArgParser args("quillmoth-check", kUsage);
    args.Flag("--quiet", quiet, "-q");
    args.Plain(folders, 1, 1000000, "folder");
    if (const ArgParser::Outcome outcome = args.Parse(argc, argv); outcome != ArgParser::Outcome::Run) {
        return args.FinishWithUsage(outcome);
    }
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            return args.Refuse(ArgParser::Shown(folder) + " is not a folder");
        }
    }

    ContentCheck check(folders);
    const std::vector<ContentFinding> findings = check.Run();
    for (const ContentFinding& f : findings) {
        std::printf("%s%s\n", f.IsWarning() ? "warning: " : "", f.Text().c_str());
    }
    if (!quiet) {
        const ContentCheckSummary& s = check.Summary();
        std::printf(
            "quillmoth-check: %d episodes (%d records), %d directions, %d options, %d texts, "
            "%d table rows: ",
            s.episodes, s.records, s.directions, s.options, s.texts, s.tableRows);
        if (findings.empty()) {
            std::printf("no problems\n");
        } else {
            std::map<std::string, int> byKind;
            for (const ContentFinding& f : findings)
                ++byKind[std::string(EnumName(f.kind))];
            size_t warnings = 0;
            for (const ContentFinding& f : findings)
                warnings += f.IsWarning();
            const size_t problems = findings.size() - warnings;
            std::printf("%zu problem%s, %zu warning%s (", problems, problems == 1 ? "" : "s", warnings,
                        warnings == 1 ? "" : "s");
            bool first = true;
            for (const auto& [kind, n] : byKind) {
                std::printf("%s%d %s", first ? "" : ", ", n, kind.c_str());
                first = false;
            }
            std::printf(")\n");
        }
    }
    for (const ContentFinding& f : findings) {
        if (!f.IsWarning()) return 1;
    }
    return 0;
}
