// quillmoth-pack: packs one bundle version of a content folder for the content server.
//
//   quillmoth-pack [--quiet] [--settings FILE] --version N OUT CONTENT [CHECK_FOLDER...]
//
// Writes OUT/AOS/N/ with "BundleData.json", the manifest and every bundle (tools/pack/BundlePacker.h),
// which any static HTTP server (or the backend's /content/) serves as it lies. CONTENT is the folder
// packed (gamedata/); the CHECK_FOLDERs are read by the content check after it (the built-in
// resources/ the content refers to). FILE: the bundle settings with the packing rules (the built-in
// resources' Settings/AssetBundleSetting.json by default).
// Exit status: 0 packed; 1 refused (the content check found problems, a rule is broken, the version
// is published already: nothing is written); 2 bad arguments.
// Thread rule: main thread only (a single-threaded tool).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BundlePacker.h"
#include "game/PlatformSetup.h"
#include "platform/args.h"
#include "platform/resources.h"

using namespace Quillmoth;

namespace {

constexpr const char* kUsage =
    "usage: quillmoth-pack [--quiet] [--settings FILE] --version N OUT CONTENT [CHECK_FOLDER...]\n"
    "  packs the content folder CONTENT as bundle version N into OUT/AOS/N/ (bundles, manifest,\n"
    "  BundleData.json) after the content check over CONTENT and the CHECK_FOLDERs; never overwrites\n"
    "  a published version\n";

}  // namespace

int main(int argc, char** argv) {
    InstallPlatformImplementations();
    // Zip time stamps are written in local time: one zone for every machine keeps bundles identical.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    bool quiet = false;
    long version = 0;
    std::string settingsFile = Resources::DefaultResourceFolder() + "/Settings/AssetBundleSetting.json";
    std::vector<std::string> plain;
    ArgParser args("quillmoth-pack", kUsage);
    args.Flag("--quiet", quiet, "-q");
    args.Whole("--version", version, 1, 1000000000);
    args.Text("--settings", settingsFile);
    args.Plain(plain, 2, 1000000, "folder");
    if (const ArgParser::Outcome outcome = args.Parse(argc, argv); outcome != ArgParser::Outcome::Run) {
        return args.FinishWithUsage(outcome);
    }
    if (version <= 0) return args.Refuse("--version N is required");
    for (size_t i = 1; i < plain.size(); ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(plain[i], ec))
            return args.Refuse(ArgParser::Shown(plain[i]) + " is not a folder");
    }
    AssetBundleSetting settings;
    std::string error;
    if (!BundlePacker::ReadSettings(settingsFile, settings, error)) return args.Refuse(error);

    const std::vector<std::string> checkFolders(plain.begin() + 2, plain.end());
    const PackResult result =
        BundlePacker(settings).Pack(plain[1], checkFolders, plain[0], static_cast<int>(version));
    for (const std::string& p : result.problems)
        std::fprintf(stderr, "quillmoth-pack: %s\n", p.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "quillmoth-pack: refused; nothing was written\n");
        return 1;
    }
    if (!quiet) {
        for (const std::string& n : result.notes)
            std::printf("note: %s\n", n.c_str());
        for (const PackedBundle& b : result.bundles) {
            std::printf("%-16s %10llu bytes %4zu assets  %s\n", b.name.c_str(),
                        static_cast<unsigned long long>(b.size), b.entries.size(), b.hash.ToString().c_str());
        }
        std::printf("quillmoth-pack: version %ld, %zu bundles, %llu bytes, in %s\n", version,
                    result.bundles.size(), static_cast<unsigned long long>(result.totalSize),
                    result.folder.c_str());
    }
    return 0;
}
