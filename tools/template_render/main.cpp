// quillmoth-render: builds a screen template in the headless engine and saves what it draws.
//
//   quillmoth-render [options] TEMPLATE_PATH OUT.png     a template by resource path
//   quillmoth-render [options] --scene FILE.json OUT.png a saved scene layout file from disk
//
// Options:
//   --resources DIR    search DIR first, then the built-in resources/ (default: only the built-in)
//   --size WxH         virtual screen in pixels (default 720x1280, one pixel per design unit)
//   --frames N         frames to step before saving (default 2)
//   --dt S             seconds per frame (default 1/60)
//   --background HEX   clear colour, "#RRGGBB" (default #202028)
//   --strict           exit with 3 when any warning was given (for writers' checks)
//   --report-unknown   also warn about keys no component reads (typos in field names)
//
// The template is built under a top node "UIRoot"; a scene file may hold one node object or a list
// of them. Exit status: 0 saved, 1 nothing to render or the picture could not be saved, 2 bad
// arguments, 3 saved but warnings were given under --strict.
// Thread rule: main thread only (a single-threaded tool).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommonOverlays.h"
#include "game/GameComponents.h"
#include "game/GameSeams.h"
#include "game/PlatformSetup.h"
#include "platform/args.h"
#include "platform/headless/HeadlessEngine.h"
#include "platform/layout.h"
#include "platform/log.h"

using namespace Quillmoth;

namespace {

constexpr const char* kUsage =
    "usage: quillmoth-render [--resources DIR] [--size WxH] [--frames N] [--dt S] [--background #RRGGBB]\n"
    "                        [--strict] [--report-unknown] (TEMPLATE_PATH | --scene FILE.json) OUT.png\n";

struct Options {
    std::string resources;   // first search folder; "" for only the built-in one
    int width = 720;         // virtual screen, pixels
    int height = 1280;       // virtual screen, pixels
    int frames = 2;          // frames stepped before the picture is saved
    double dt = 1.0 / 60.0;  // seconds per frame
    Color background = Color::FromBytes(0x20, 0x20, 0x28);  // clear colour
    bool strict = false;                                    // warnings make the exit status 3
    bool reportUnknown = false;                             // warn about keys no component reads
    std::string templatePath;                               // resource path of the template, or ""
    std::string sceneFile;                                  // file path of a scene layout, or ""
    std::string output;                                     // where the PNG goes
};

bool ParseSize(const char* text, int& w, int& h) {
    char* end = nullptr;
    const long pw = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long ph = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || pw < 16 || ph < 16 || pw > 8192 || ph > 8192) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

bool ParseHex(const char* text, Color& out) {
    if (std::strlen(text) != 7 || text[0] != '#') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text + 1, &end, 16);
    if (*end != '\0') return false;
    out = Color::FromBytes(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>(v & 0xFF));
    return true;
}

// Reads the command line: -1 when it makes a run, else the exit status (help or a bad argument,
// reported by `args`).
int ParseArguments(int argc, char** argv, Options& o, ArgParser& args) {
    std::string size, background;
    long frames = o.frames;
    std::vector<std::string> plain;
    args.Text("--resources", o.resources);
    args.Text("--size", size);
    args.Whole("--frames", frames, 1, 1000000);
    args.Number("--dt", o.dt, 0.0, 10.0);
    args.Text("--background", background);
    args.Text("--scene", o.sceneFile);
    args.Flag("--strict", o.strict);
    args.Flag("--report-unknown", o.reportUnknown);
    args.Plain(plain, 1, 2, "argument");
    const ArgParser::Outcome outcome = args.Parse(argc, argv);
    if (outcome != ArgParser::Outcome::Run) return args.FinishWithUsage(outcome);
    o.frames = static_cast<int>(frames);
    if (!size.empty() && !ParseSize(size.c_str(), o.width, o.height)) {
        return args.Refuse("--size wants WxH (16 to 8192 pixels each), got " + ArgParser::Shown(size));
    }
    if (!background.empty() && !ParseHex(background.c_str(), o.background)) {
        return args.Refuse("--background wants #RRGGBB, got " + ArgParser::Shown(background));
    }
    const size_t wanted = o.sceneFile.empty() ? 2 : 1;
    if (plain.size() != wanted) {
        return args.Refuse(o.sceneFile.empty() ? "a TEMPLATE_PATH and an OUT.png are wanted"
                                               : "with --scene, only an OUT.png is wanted");
    }
    if (o.sceneFile.empty()) o.templatePath = plain[0];
    o.output = plain[wanted - 1];
    return -1;
}

// Builds the scene file's node (or nodes) under `root`; false when there is nothing to build.
bool BuildSceneFile(const std::string& file, Node* root) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quillmoth-render: cannot read the scene file \"%s\"\n", file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
    if (scene.is_discarded()) {
        std::fprintf(stderr, "quillmoth-render: the scene file \"%s\" is not valid JSON\n", file.c_str());
        return false;
    }
    if (scene.is_array()) {
        int built = 0;
        for (const nlohmann::json& node : scene)
            built += Layout::Instantiate(node, file, root) != nullptr;
        return built > 0;
    }
    return Layout::Instantiate(scene, file, root) != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    InstallPlatformImplementations();
    Options o;
    // The game's own components, so screen templates render with their layers in place.
    RegisterGameComponents();
    GameSeams::Install();
    ArgParser args("quillmoth-render", kUsage);
    if (const int status = ParseArguments(argc, argv, o, args); status >= 0) return status;

    // Count warnings while passing every line on to standard error.
    int warnings = 0;
    struct SinkReset {
        ~SinkReset() { Log::SetSink({}); }  // the sink below refers to `warnings`
    } sinkReset;
    Log::SetSink([&warnings](LogLevel level, std::string_view text) {
        if (level >= LogLevel::Warning) ++warnings;
        std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(text.size()),
                     text.data());
    });
    LayoutLoader::SetReportUnknownFields(o.reportUnknown);

    EngineConfig config;
    config.resourceFolder = o.resources;
    HeadlessEngine h(config, {static_cast<float>(o.width), static_cast<float>(o.height)});
    Resources& resources = h.GetEngine().GetResources();
    if (!o.resources.empty()) resources.AddSearchFolder(Resources::DefaultResourceFolder());
    if (!h.EnableDrawing(o.background)) {
        std::fprintf(stderr, "quillmoth-render: the off-screen canvas could not be made\n");
        return 1;
    }

    Node* root = h.GetScene().CreateNode("UIRoot");
    if (!o.sceneFile.empty()) {
        if (!BuildSceneFile(o.sceneFile, root)) return 1;
    } else {
        if (!resources.Exists(o.templatePath, {".json"})) {
            std::string folders;
            for (const std::string& f : resources.SearchFolders())
                folders += "\n  " + f;
            std::fprintf(stderr, "quillmoth-render: no template \"%s\" (looked for %s.json in:%s)\n",
                         o.templatePath.c_str(), o.templatePath.c_str(), folders.c_str());
            return 1;
        }
        if (!Layout::Instantiate(o.templatePath, root)) {
            std::fprintf(stderr, "quillmoth-render: the template \"%s\" could not be built\n",
                         o.templatePath.c_str());
            return 1;
        }
    }

    h.StepFrames(o.frames, o.dt);
    if (!h.SaveFrame(o.output)) {
        std::fprintf(stderr, "quillmoth-render: could not save \"%s\"\n", o.output.c_str());
        return 1;
    }
    std::printf("quillmoth-render: %s -> %s (%dx%d, %d frames, %d warning%s)\n",
                o.sceneFile.empty() ? o.templatePath.c_str() : o.sceneFile.c_str(), o.output.c_str(), o.width,
                o.height, o.frames, warnings, warnings == 1 ? "" : "s");
    return (o.strict && warnings > 0) ? 3 : 0;
}
