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

#include <nlohmann/json.hpp>

#include "app/CommonOverlays.h"
#include "game/GameComponents.h"
#include "game/GameSeams.h"
#include "game/PlatformSetup.h"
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

// False (after printing why) for arguments that do not make a run.
bool ParseArguments(int argc, char** argv, Options& o) {
    std::string positional[2];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--resources") && hasValue) {
            o.resources = argv[++i];
        } else if (!std::strcmp(a, "--size") && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height)) {
                std::fprintf(stderr,
                             "quillmoth-render: --size wants WxH (16 to 8192 pixels each), got \"%s\"\n",
                             argv[i]);
                return false;
            }
        } else if (!std::strcmp(a, "--frames") && hasValue) {
            o.frames = std::atoi(argv[++i]);
            if (o.frames < 1) {
                std::fprintf(stderr, "quillmoth-render: --frames wants a number of at least 1\n");
                return false;
            }
        } else if (!std::strcmp(a, "--dt") && hasValue) {
            o.dt = std::atof(argv[++i]);
            if (!(o.dt >= 0.0 && o.dt <= 10.0)) {
                std::fprintf(stderr, "quillmoth-render: --dt wants seconds from 0 to 10\n");
                return false;
            }
        } else if (!std::strcmp(a, "--background") && hasValue) {
            if (!ParseHex(argv[++i], o.background)) {
                std::fprintf(stderr, "quillmoth-render: --background wants #RRGGBB, got \"%s\"\n", argv[i]);
                return false;
            }
        } else if (!std::strcmp(a, "--scene") && hasValue) {
            o.sceneFile = argv[++i];
        } else if (!std::strcmp(a, "--strict")) {
            o.strict = true;
        } else if (!std::strcmp(a, "--report-unknown")) {
            o.reportUnknown = true;
        } else if (a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "quillmoth-render: unknown option or missing value: %s\n", a);
            return false;
        } else if (count < 2) {
            positional[count++] = a;
        } else {
            std::fprintf(stderr, "quillmoth-render: too many arguments\n");
            return false;
        }
    }
    const int wanted = o.sceneFile.empty() ? 2 : 1;
    if (count != wanted) return false;
    if (o.sceneFile.empty()) o.templatePath = positional[0];
    o.output = positional[wanted - 1];
    return true;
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
    if (!ParseArguments(argc, argv, o)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }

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
