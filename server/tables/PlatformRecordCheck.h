// PlatformRecordCheck.h: the checks a platform record passes before it is stored and served.
//
// A record ({"ESSENTIAL_VERSION", "REVIEW_VERSION", "URL", "VERSION", optional "CHECK_SERVER"}) is
// refused when a client could not use it: the build versions from ESSENTIAL_VERSION up to the newest
// (and at least this build) each need exactly one VERSION entry, or the client of that build finds no
// server version and no bundle version; every entry's SERVER_VERSION must name an uploaded table set;
// STATE is "Release", "Review" or "Test"; URL is not empty.
// Thread rule: pure; any thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

class PlatformRecordCheck {
public:
    // The record as stored (VERSION as an array in entry order), or a discarded value with `problems`.
    static Json Check(const std::string& platform, const std::string& text,
                      const std::set<int32_t>& tableVersions, int32_t currentBuild,
                      std::vector<std::string>& problems);
};

}  // namespace Quillmoth
