/*
 * Builds the server record from one JSON answer: top-level scalars first, then the version entry
 * and notices picked out by hand, and the platform object's scalars last. Every pass writes to the
 * same record, so their order decides which value stays. An answer that is not an object gives a
 * default record.
 */
#include "data/ServerData.h"

#include "platform/log.h"

namespace Quillmoth {

ServerData ServerData::FromAnswer(const Json& answer, const std::string& language, int version) {
    ServerData data;
    if (!answer.is_object()) {
        Log::Warning("SetServerData: the answer is not an object; an empty server record is used");
        return data;
    }
    RecordIssues issues;
    ReadRecord(data, answer, issues);

    const Json* platform = nullptr;
    if (auto p = answer.find("PLATFORM"); p != answer.end() && p->is_object()) {
        if (auto aos = p->find("AOS"); aos != p->end() && aos->is_object()) platform = &*aos;
    }
    if (platform) {
        if (auto versions = platform->find("VERSION"); versions != platform->end()) {
            if (versions->is_array() || versions->is_object()) {
                // Iterating a JSON object visits its values, so both forms of the collection share
                // this loop.
                for (const Json& entry : *versions) {
                    VersionData v;
                    if (!ReadRecord(v, entry, issues)) continue;
                    if (v.VERSION_CODE == version) {
                        data.VERSION = v;
                        break;
                    }
                }
            } else if (!versions->is_null()) {
                Log::Warning("SetServerData: PLATFORM.AOS.VERSION is not a list; no version entry");
            }
        }
    }
    if (auto notices = answer.find("NOTICE"); notices != answer.end() && notices->is_object()) {
        if (auto mine = notices->find(language); mine != notices->end()) {
            if (mine->is_array() || mine->is_object()) {
                for (const Json& entry : *mine) {
                    NoticeData n;
                    if (ReadRecord(n, entry, issues)) data.NOTICE.push_back(std::move(n));
                }
            }
        }
    }
    // Must come after the top-level read, or the general values would replace the platform's own.
    // VERSION and NOTICE are not in the QM_RECORD list of ServerData.
    if (platform) ReadRecord(data, *platform, issues);
    if (!issues.empty()) LogRecordIssues("server record", "ServerData", issues);
    return data;
}

}  // namespace Quillmoth
