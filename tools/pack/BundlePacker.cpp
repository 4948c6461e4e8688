/*
 * Turns a content folder into one version folder of zip bundles, a manifest and a JSON list of
 * sizes and hashes. Pack drives the work: it refuses a bad version number or content that fails
 * the check, asks Plan which files go into which bundle, then has WriteArchive build each archive
 * in a staging folder and hashes the finished file. The order matters, because the manifest holds
 * the hashes of the bundles and the JSON list holds the hash of the manifest. Renaming the staging
 * folder is the last step, so a version appears under its number only when it is complete.
 */
#include "BundlePacker.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "check/ContentCheck.h"
#include "platform/BundleArchive.h"
#include "platform/BundleCache.h"
#include "platform/MappedFile.h"
#include "platform/record.h"

namespace Quillmoth {

namespace fs = std::filesystem;

namespace {

constexpr time_t kENTRY_TIME = 946684800;  // 2000-01-01: every entry's time stamp

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// `path` lies inside `root` (both canonical).
bool Inside(const fs::path& root, const fs::path& path) {
    // Compares whole path components, not characters: with root /a/b, the path /a/bc differs at
    // "b" against "bc" and is refused, where a string prefix test would accept it. The root itself
    // counts as inside.
    const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // Streaming an empty file sets the fail bit of `text`, but that state is not consulted: an
    // empty file gives an empty string and true.
    text << in.rdbuf();
    out = std::move(text).str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

BundlePacker::BundlePacker(AssetBundleSetting settings) : m_Settings(std::move(settings)) {}

bool BundlePacker::ReadSettings(const std::string& file, AssetBundleSetting& out, std::string& error) {
    std::string text;
    if (!ReadFile(file, text)) {
        error = file + ": cannot be read";
        return false;
    }
    const Json j = ParseJson(text);
    RecordIssues issues;
    if (j.is_discarded() || !ReadRecord(out, j, issues)) {
        error = file + ": not a JSON object";
        return false;
    }
    // Only the first issue is reported. `out` may have been written to by this point, so a caller
    // must not use it after false.
    if (!issues.empty()) {
        error = file + ": " + issues.front().field + " " + issues.front().problem;
        return false;
    }
    return true;
}

bool BundlePacker::IsStored(const std::string& entryName) {
    // The extension is compared in lower case, so "Images/A.PNG" is stored just like "a.png",
    // while "Scripts/ITEM.json" is deflated. Changing the set changes the bytes, and so the
    // hashes, of bundles that hold such files.
    const std::string ext = Lower(fs::path(entryName).extension().string());
    static const std::set<std::string> kCompressed = {".png", ".jpg",  ".jpeg", ".ogg",
                                                      ".mp4", ".webm", ".mp3"};
    return kCompressed.count(ext) > 0;
}

std::map<std::string, std::vector<std::string>> BundlePacker::Plan(const std::string& contentFolder,
                                                                   std::vector<std::string>& problems,
                                                                   std::vector<std::string>& notes) const {
    std::map<std::string, std::vector<std::string>> bundles;
    std::error_code ec;
    // The root is made canonical once, because Inside compares it with canonical paths and the
    // relative paths below are taken from it.
    const fs::path root = fs::canonical(contentFolder, ec);
    if (ec) {
        problems.push_back(contentFolder + ": not a folder");
        return bundles;
    }
    std::map<std::string, std::string> claimedBy;  // relative file -> the rule's target
    for (const BundleSettingData& rule : m_Settings.m_ListOfSettingData) {
        if (!rule.IS_ENABLE) continue;
        if (!Resources::IsSafePath(rule.TARGET) || rule.TARGET.empty()) {
            problems.push_back("rule \"" + rule.TARGET +
                               "\": the target must be a relative path inside the content folder");
            continue;
        }
        const fs::path target = root / rule.TARGET;
        // symlink_status looks at the link itself, so a dangling link counts as present. It then
        // fails in canonical below and becomes a problem, whereas a target that is simply absent
        // is only a note.
        if (!fs::exists(fs::symlink_status(target, ec))) {
            notes.push_back("rule \"" + rule.TARGET + "\": nothing there, nothing packed");
            continue;
        }
        const fs::path real = fs::canonical(target, ec);
        if (ec || !Inside(root, real)) {
            problems.push_back("rule \"" + rule.TARGET + "\": leads outside the content folder");
            continue;
        }
        std::vector<fs::path> files;
        if (fs::is_directory(real, ec)) {
            for (fs::recursive_directory_iterator it(real, fs::directory_options::none, ec), end;
                 !ec && it != end; it.increment(ec)) {
                const std::string leaf = it->path().filename().string();
                if (!leaf.empty() && leaf.front() == '.') {
                    // Skipping the entry alone would still let the iterator descend into a hidden
                    // folder; this call keeps it out.
                    if (it->is_directory(ec)) it.disable_recursion_pending();
                    continue;  // hidden files and folders are never content
                }
                if (it->is_symlink(ec)) {
                    const fs::path to = fs::canonical(it->path(), ec);
                    if (ec || !Inside(root, to)) {
                        problems.push_back(fs::relative(it->path(), root).generic_string() +
                                           ": a link that leads outside the content folder");
                        continue;
                    }
                }
                // is_regular_file follows links, so a link to a file inside the root is packed. A
                // link to a folder is neither a regular file nor entered by the iterator, so it
                // adds nothing.
                if (it->is_regular_file(ec)) files.push_back(it->path());
            }
            // Directory iteration has no defined order; sorting gives the same lists and the same
            // problem order on each machine.
            std::sort(files.begin(), files.end());
        } else if (fs::is_regular_file(real, ec)) {
            // Keeps the path as the rule spells it, not the resolved one, so a FileName bundle is
            // named after the link and not after the file behind it.
            files.push_back(target);
        }
        if (files.empty()) {
            notes.push_back("rule \"" + rule.TARGET + "\": no files, nothing packed");
            continue;
        }
        for (const fs::path& file : files) {
            // fs::relative resolves links, so a file reached through a link is recorded under the
            // path it really has in the content folder.
            const std::string relative = fs::relative(file, root, ec).generic_string();
            std::string bundle;
            // Example for the file Scripts/ITEM.json: by file name the bundle is "item"; otherwise
            // the target "Scripts" gives "scripts", and so does the target "Scripts/ITEM.json"
            // through its parent folder. Just the last folder name counts, so "A/B" gives "b".
            // Files that arrive at the same name, such as a.png and a.json by file name, share one
            // bundle.
            if (rule.NAME_TYPE == BundleSettingData::kNAME_TYPE::FileName) {
                bundle = Lower(file.stem().string());
            } else {
                const fs::path named =
                    fs::is_directory(real) ? fs::path(rule.TARGET) : fs::path(rule.TARGET).parent_path();
                bundle = Lower(named.filename().string());
            }
            // The manifest name is reserved because Pack writes the manifest archive beside the
            // bundles under that name, and WriteArchive refuses a file that exists.
            if (!BundleCache::IsSafeName(bundle) || bundle == kMANIFEST_NAME) {
                problems.push_back(
                    relative + ": its bundle name \"" + bundle +
                    "\" is not a plain bundle name (a-z, 0-9, \".\", \"_\", \"-\"; not \"manifest\")");
                continue;
            }
            // Tests the full entry name with its prefix, as WriteArchive does again later; doing
            // it here reports such names together, before anything is written.
            if (!BundleArchive::IsSafeEntryName(m_Settings.m_BundleResourcePath + relative)) {
                problems.push_back(relative + ": not a plain relative asset path");
                continue;
            }
            // emplace leaves an existing entry alone, so `claimed->second` is still the target of
            // the rule that came first and the message can name both.
            auto [claimed, fresh] = claimedBy.emplace(relative, rule.TARGET);
            if (!fresh) {
                problems.push_back(relative + ": packed by two rules (\"" + claimed->second + "\" and \"" +
                                   rule.TARGET + "\")");
                continue;
            }
            bundles[bundle].push_back(relative);
        }
    }
    return bundles;
}

bool BundlePacker::WriteArchive(const std::string& archive, const std::map<std::string, std::string>& files,
                                std::string& error) {
    int code = 0;
    // ZIP_EXCL makes an existing file an error, so an archive is never added to or replaced by
    // accident.
    zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = archive + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    // The map iterates in name order, which fixes the order of the entries in the archive.
    for (const auto& [name, file] : files) {
        if (!BundleArchive::IsSafeEntryName(name)) {
            error = "\"" + name + "\" is not a plain relative entry name";
            zip_discard(za);
            return false;
        }
        zip_source_t* source = zip_source_file(za, file.c_str(), 0, -1);
        if (!source) {
            error = file + ": " + zip_strerror(za);
            zip_discard(za);
            return false;
        }
        // On success the archive owns the source; on failure it still belongs to the caller, so
        // the branch below frees it before discarding the archive. The error text is read first,
        // since it comes from `za`.
        const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            error = name + ": " + zip_strerror(za);
            zip_discard(za);
            return false;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        // Time, mode and compression are set explicitly because the archive's hash covers them.
        // The mode 0100644 (a regular file, rw-r--r--) goes into the upper 16 bits, where Unix zip
        // attributes keep it: 0x81A4 becomes 0x81A40000.
        if (zip_set_file_compression(za, i, IsStored(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(za, i, kENTRY_TIME, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(0100644) << 16) != 0) {
            error = name + ": " + zip_strerror(za);
            zip_discard(za);
            return false;
        }
    }
    // libzip reads the source files and writes the archive here, not when they are added, so they
    // must still exist now and a read error shows up at this point. A failed close leaves `za`
    // open, which is why it is discarded.
    if (zip_close(za) != 0) {
        error = archive + ": " + zip_strerror(za);
        zip_discard(za);
        return false;
    }
    return true;
}

PackResult BundlePacker::Pack(const std::string& contentFolder, const std::vector<std::string>& checkFolders,
                              const std::string& outFolder, int version) const {
    PackResult result;
    if (version <= 0) {
        result.problems.push_back("the bundle version must be a whole number above 0");
        return result;
    }
    const fs::path platformFolder = fs::path(outFolder) / kPLATFORM_FOLDER;
    const fs::path versionFolder = platformFolder / std::to_string(version);
    result.folder = versionFolder.string();
    std::error_code ec;
    // Looks at the link itself, so even a dangling link in that place counts as a published
    // version.
    if (fs::exists(fs::symlink_status(versionFolder, ec))) {
        result.problems.push_back(versionFolder.string() + ": version " + std::to_string(version) +
                                  " is published already; a published version is never overwritten");
        return result;
    }

    // The content check: the packed folder first, then the folders it refers to.
    std::vector<std::string> folders = {contentFolder};
    folders.insert(folders.end(), checkFolders.begin(), checkFolders.end());
    ContentCheck check(folders);
    // Warnings are dropped here and do not reach the result; anything else refuses the pack.
    for (const ContentFinding& f : check.Run()) {
        if (!f.IsWarning()) result.problems.push_back(f.Text());
    }
    if (!result.problems.empty()) return result;

    const auto plan = Plan(contentFolder, result.problems, result.notes);
    if (!result.problems.empty()) return result;
    if (plan.empty()) {
        result.problems.push_back(contentFolder + ": the rules pack no file");
        return result;
    }

    fs::create_directories(platformFolder, ec);
    // Lies beside the final folder so that the closing rename stays within one file system.
    // Version 12 packed by process 4321 uses ".12.packing-4321"; the process id keeps simultaneous
    // packs apart.
    const fs::path staging =
        platformFolder / ("." + std::to_string(version) + ".packing-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since WriteArchive would fail
    // on a leftover archive. The `ec` tested below is that of the last create_directories, which
    // also fails if the platform folder could not be made.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    if (ec) {
        result.problems.push_back(staging.string() + ": " + ec.message());
        return result;
    }
    // The way out for errors once staging exists: it records the reason, forgets the bundles built
    // so far and removes the staging folder.
    const auto fail = [&](std::string why) {
        result.problems.push_back(std::move(why));
        result.bundles.clear();
        fs::remove_all(staging, ec);
        return result;
    };
    const fs::path root = fs::canonical(contentFolder, ec);
    const auto hashOf = [](const fs::path& file, uint64_t& size, Hash128& hash, std::string& why) {
        auto mapped = MappedFile::Open(file.string(), why);
        if (!mapped) return false;
        size = mapped->Size();
        hash = Hash128::Of(mapped->Data(), mapped->Size());
        return true;
    };

    Json manifestList = Json::array();
    Json sizes = Json::object();
    for (const auto& [name, relatives] : plan) {
        // Keyed by entry name, so WriteArchive and `packed.entries` see the same sorted order.
        std::map<std::string, std::string> entries;
        for (const std::string& relative : relatives)
            entries[m_Settings.m_BundleResourcePath + relative] = (root / relative).string();
        std::string why;
        const fs::path archive = staging / name;
        if (!WriteArchive(archive.string(), entries, why)) return fail(why);
        PackedBundle packed;
        packed.name = name;
        for (const auto& [entry, file] : entries)
            packed.entries.push_back(entry);
        // The hash is taken over the finished archive's bytes, not over the assets, so it can only
        // be computed after WriteArchive has closed the file.
        if (!hashOf(archive, packed.size, packed.hash, why)) return fail(archive.string() + ": " + why);
        manifestList.push_back(Json{{"NAME", name}, {"HASH", packed.hash.ToString()}});
        sizes[name] = packed.size;
        result.totalSize += packed.size;
        result.bundles.push_back(std::move(packed));
    }

    const fs::path manifestAsset = staging / ".manifest-asset";
    if (!WriteFile(manifestAsset.string(), Json{{"BUNDLES", manifestList}}.dump(1) + "\n")) {
        return fail(manifestAsset.string() + ": cannot be written");
    }
    std::string why;
    const fs::path manifest = staging / kMANIFEST_NAME;
    if (!WriteArchive(manifest.string(), {{"AssetBundleManifest", manifestAsset.string()}}, why))
        return fail(why);
    // Safe to remove only now, because WriteArchive reads the file while closing the archive; left
    // in place it would be published with the version.
    fs::remove(manifestAsset, ec);
    uint64_t manifestSize = 0;
    if (!hashOf(manifest, manifestSize, result.manifestHash, why))
        return fail(manifest.string() + ": " + why);

    // TOTAL_SIZE is the sum of the bundle sizes and leaves out the manifest's own.
    const Json list = {{"MANIFEST_NAME", kMANIFEST_NAME},
                       {"HASH", result.manifestHash.ToString()},
                       {"BUNDLE_SIZE", sizes},
                       {"TOTAL_SIZE", result.totalSize}};
    if (!WriteFile((staging / "BundleData.json").string(), list.dump(2) + "\n")) {
        return fail("BundleData.json cannot be written");
    }
    // Into place, never over a folder that appeared meanwhile.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, versionFolder.c_str(), RENAME_NOREPLACE) != 0) {
        return fail(
            versionFolder.string() + ": " + std::strerror(errno) +
            (errno == EEXIST || errno == ENOTEMPTY ? " (published meanwhile; never overwritten)" : ""));
    }
    result.ok = true;
    return result;
}

}  // namespace Quillmoth
