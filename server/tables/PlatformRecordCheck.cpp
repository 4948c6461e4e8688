/*
 * Checks a platform record in two stages, gathering messages in `problems` once the platform name
 * and the JSON form are accepted. The first stage looks at the top-level fields and at each
 * VERSION entry alone, counting build codes as it goes; the second looks for builds without an
 * entry and runs only if the first found nothing. A record comes back only while `problems` is
 * empty, so the caller must pass in an empty list.
 */
#include "tables/PlatformRecordCheck.h"

#include <map>

#include "JsonLimits.h"

namespace Quillmoth {

Json PlatformRecordCheck::Check(const std::string& platform, const std::string& text,
                                const std::set<int32_t>& tableVersions, int32_t currentBuild,
                                std::vector<std::string>& problems) {
    const Json discarded(Json::value_t::discarded);
    if (platform != "AOS" && platform != "IOS") {
        problems.push_back("PLATFORM: must be \"AOS\" or \"IOS\"");
        return discarded;
    }
    Json record = JsonLimits::Parse(text, 8);
    if (!record.is_object()) {
        problems.push_back("DATA: is not a JSON object");
        return discarded;
    }
    // The contains test comes first because reading a missing key of a const Json with [] is
    // undefined. A missing key and a wrong-typed value give the same message.
    const auto intOf = [&](const Json& obj, const char* key,
                           const std::string& where) -> std::optional<int32_t> {
        const auto v = obj.contains(key) ? JsonLimits::Int32(obj[key]) : std::nullopt;
        if (!v) problems.push_back(where + key + ": is not a whole number");
        return v;
    };
    const auto essential = intOf(record, "ESSENTIAL_VERSION", "");
    intOf(record, "REVIEW_VERSION", "");
    if (!record.contains("URL") || !record["URL"].is_string() ||
        record["URL"].get_ref<const std::string&>().empty()) {
        problems.push_back("URL: must be a non-empty text");
    }
    // Both accepted forms end up as one array, so the loop below and the stored record know only a
    // list; an object's member names are dropped.
    Json entries = Json::array();
    if (record.contains("VERSION") && record["VERSION"].is_array()) {
        entries = record["VERSION"];
    } else if (record.contains("VERSION") && record["VERSION"].is_object()) {
        for (const auto& [name, entry] : record["VERSION"].items())
            entries.push_back(entry);
    } else {
        problems.push_back("VERSION: must be a list or an object of version entries");
    }
    std::map<int32_t, int> codes;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string where = "VERSION[" + std::to_string(i) + "].";
        if (!entries[i].is_object()) {
            problems.push_back(where + ": is not an object");
            continue;
        }
        const auto code = intOf(entries[i], "VERSION_CODE", where);
        const auto server = intOf(entries[i], "SERVER_VERSION", where);
        intOf(entries[i], "BUNDLE_VERSION", where);
        const std::string state = entries[i].value("STATE", "");
        if (state != "Release" && state != "Review" && state != "Test") {
            problems.push_back(where + "STATE: must be \"Release\", \"Review\" or \"Test\"");
        }
        if (server && !tableVersions.count(*server)) {
            problems.push_back(where + "SERVER_VERSION: no table set is uploaded for server version " +
                               std::to_string(*server));
        }
        // Compared with 2 exactly, so a build listed three times is still reported once.
        if (code && ++codes[*code] == 2) {
            problems.push_back(where + "VERSION_CODE: build " + std::to_string(*code) + " has two entries");
        }
    }
    if (essential && problems.empty()) {
        // With ESSENTIAL_VERSION 10, entries 10 and 12 and a current build of 13, newest is 13 and
        // builds 11 and 13 are reported.
        const int32_t newest = std::max(codes.empty() ? *essential : codes.rbegin()->first, currentBuild);
        // The loop below cannot find this case alone: with ESSENTIAL_VERSION 15, highest entry 12
        // and current build 11, newest is 12 and the loop never runs.
        if (codes.empty() || *essential > codes.rbegin()->first) {
            problems.push_back("ESSENTIAL_VERSION: " + std::to_string(*essential) +
                               " is newer than every entry");
        }
        for (int32_t build = *essential; build <= newest && problems.size() < 50; ++build) {
            if (!codes.count(build)) {
                problems.push_back("VERSION: build " + std::to_string(build) + " has no entry");
            }
        }
    }
    if (!problems.empty()) return discarded;
    record["VERSION"] = entries;
    return record;
}

}  // namespace Quillmoth
