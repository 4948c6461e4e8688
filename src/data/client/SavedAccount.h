// SavedAccount.h: the signed-in account kept between runs: its id and refresh token, in one file of
// the data folder that only its owner may read or write.
//
// Save writes a new file beside the old one (mode 0600) and moves it over the old one, so a crash
// leaves either the old account or the new one; it also takes group and other permissions off an
// older file. Load refuses a file that group or others can read (and says so, without its content),
// or one that is not the account record. The refresh token is a secret: it is never logged.
// Thread rule: main thread only.
#pragma once

#include <optional>
#include <string>

namespace Quillmoth {

struct SavedAccount {
    std::string localId;
    std::string refreshToken;

    static std::optional<SavedAccount> Load(const std::string& path);
    static bool Save(const std::string& path, const SavedAccount& account);
    static void Remove(const std::string& path);
};

}  // namespace Quillmoth
