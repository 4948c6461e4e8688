/*
 * Keeps the account as a JSON object with two string keys, LOCAL_ID and REFRESH_TOKEN, in a file
 * handled through POSIX calls because its permission bits matter as much as its content. Load and
 * Save share nothing but the path and these key names, so a key changed in one must change in the
 * other. An empty path means nothing is stored: Load gives nullopt, Save false, and Remove does
 * nothing.
 */
#include "data/client/SavedAccount.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log.h"
#include "platform/record.h"

namespace Quillmoth {

std::optional<SavedAccount> SavedAccount::Load(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // The mask 077 covers the group and other bits: mode 0600 leaves 0 and passes, 0640 leaves 040
    // and is refused.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
        Log::Warning("Sign-in: the saved account " + path +
                     " is not a file only its owner can read; it is not used");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const Json j = ParseJson(text.str());
    if (!j.is_object() || !j.contains("LOCAL_ID") || !j["LOCAL_ID"].is_string() ||
        !j.contains("REFRESH_TOKEN") || !j["REFRESH_TOKEN"].is_string()) {
        Log::Warning("Sign-in: the saved account " + path + " is not an account record; it is not used");
        return std::nullopt;
    }
    SavedAccount a{j["LOCAL_ID"].get<std::string>(), j["REFRESH_TOKEN"].get<std::string>()};
    // An empty token counts as no account, without a warning; an empty LOCAL_ID is let through.
    if (a.refreshToken.empty()) return std::nullopt;
    return a;
}

bool SavedAccount::Save(const std::string& path, const SavedAccount& account) {
    if (path.empty()) return false;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    // O_EXCL fails if the name exists, hence the unlink before it. Passing 0600 here keeps the
    // token from ever sitting in a file with wider permissions.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning("Sign-in: cannot save the account in " + path + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);  // whatever the process's file-creation mask
    const std::string text =
        Json{{"LOCAL_ID", account.localId}, {"REFRESH_TOKEN", account.refreshToken}}.dump();
    // A short write counts as failure, and fsync comes before the rename so that the new content
    // is on disk when it takes over the name.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        Log::Warning("Sign-in: cannot save the account in " + path);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    return true;
}

void SavedAccount::Remove(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace Quillmoth
