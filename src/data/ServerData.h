// ServerData.h: the server's global record (the answer of "onGetServerData"): server time, the
// versions this build needs, the review version and the notices in the current language.
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace Quillmoth {

// The entry of the platform's version list for one build.
struct VersionData {
    int SERVER_VERSION = 0;  // the server API version the client sends
    int BUNDLE_VERSION = 0;  // the content bundle version for this build
    int VERSION_CODE = 0;    // the build version the entry is for
    QM_RECORD(VersionData, SERVER_VERSION, BUNDLE_VERSION, VERSION_CODE)
};

struct NoticeData {
    std::string APP_EVENT;  // an in-game destination the notice opens
    std::string AOS_URL;    // per-platform links
    std::string IOS_URL;
    int64_t STDT = 0;  // display window
    int64_t EDDT = 0;
    int ORDER_BY_ASC = 0;    // display order
    std::string PLATFORM;    // the platform the notice is for
    std::string IMAGE_PATH;  // the notice picture
    QM_RECORD(NoticeData, APP_EVENT, AOS_URL, IOS_URL, STDT, EDDT, ORDER_BY_ASC, PLATFORM, IMAGE_PATH)
};

struct ServerData {
    int64_t DT = 0;                      // server time (UTC ms) when the answer was made
    int ESSENTIAL_VERSION = 0;           // lowest build version that may still run
    int REVIEW_VERSION = 0;              // the build in store review (review mode when = kVERSION)
    std::string URL;                     // store page for a forced update
    std::optional<VersionData> VERSION;  // this build's entry of the version list, or none
    std::vector<NoticeData> NOTICE;      // notices in the current language
    QM_RECORD(ServerData, DT, ESSENTIAL_VERSION, REVIEW_VERSION, URL)

    // Reads an "onGetServerData" answer: the top-level scalars, then the platform object
    // "PLATFORM"."AOS" (ESSENTIAL_VERSION, REVIEW_VERSION, URL over the top level), the first entry of
    // its "VERSION" collection (an array or an object) whose VERSION_CODE is `version`, and the
    // notices of "NOTICE"[`language`] only. Wrong-typed parts are skipped with a warning.
    static ServerData FromAnswer(const Json& answer, const std::string& language, int version);
    // Review mode: the build in store review is this one.
    bool IsReviewMode(int version) const { return REVIEW_VERSION == version; }
};

}  // namespace Quillmoth
