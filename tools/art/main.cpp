// quillmoth-art: draws every sample picture of the game from code.
//
//   quillmoth-art [--only GROUP[,GROUP...]] [OUTPUT_FOLDER]
//
// GROUP is one of backgrounds, characters, illustrations, ui, effects (default: all). The output
// folder defaults to the repository's resources/ folder. The pictures depend only on this code:
// running it twice writes the same bytes. Exit status: 0 written, 1 a file could not be written,
// 2 bad arguments.
// Thread rule: single-threaded tool.
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ArtScenes.h"
#include "platform/args.h"

#ifndef QM_ART_DEFAULT_OUTPUT
#define QM_ART_DEFAULT_OUTPUT "resources"
#endif

using namespace Quillmoth::Art;

int main(int argc, char** argv) {
    struct Group {
        const char* name;
        std::function<void(Output&)> make;
    };
    const std::vector<Group> groups = {{"backgrounds", MakeBackgrounds},
                                       {"characters", MakeCharacters},
                                       {"illustrations", MakeIllustrations},
                                       {"ui", MakeStoryUi},
                                       {"effects", MakeScreenEffects}};
    std::set<std::string> only;
    std::string folder = QM_ART_DEFAULT_OUTPUT;
    std::string onlyList;
    std::vector<std::string> plain;
    Quillmoth::ArgParser args("quillmoth-art",
                              "usage: quillmoth-art [--only GROUP[,GROUP...]] [OUTPUT_FOLDER]\n");
    args.Text("--only", onlyList);
    args.Plain(plain, 0, 1, "output folder");
    if (const auto outcome = args.Parse(argc, argv); outcome != Quillmoth::ArgParser::Outcome::Run) {
        return args.FinishWithUsage(outcome);
    }
    if (!plain.empty()) folder = plain[0];
    for (size_t start = 0; !onlyList.empty() && start <= onlyList.size();) {
        const size_t comma = onlyList.find(',', start);
        only.insert(onlyList.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (const std::string& name : only) {
        bool known = false;
        for (const Group& g : groups)
            known = known || name == g.name;
        if (!known) {
            return args.Refuse("unknown group " + Quillmoth::ArgParser::Shown(name) +
                               " (backgrounds, characters, illustrations, ui, effects)");
        }
    }
    Output out(folder);
    for (const Group& g : groups) {
        if (!only.empty() && !only.count(g.name)) continue;
        std::printf("%s\n", g.name);
        g.make(out);
    }
    std::printf("%d files, %.2f MB in %s\n", out.Files(),
                static_cast<double>(out.Bytes()) / (1024.0 * 1024.0), folder.c_str());
    return out.Ok() ? 0 : 1;
}
