#include "platform/record.h"

#include "platform/log.h"

namespace Quillmoth {

namespace RecordDetail {
std::string TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "text";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a fraction";
        default: return "something else";
    }
}
}  // namespace RecordDetail

Json ParseJson(std::string_view text) {
    // Non-throwing parse; nesting deeper than the parser's limit also ends as discarded.
    try {
        return Json::parse(text.begin(), text.end(), nullptr, false);
    } catch (...) {
        return Json(Json::value_t::discarded);
    }
}

void LogRecordIssues(const std::string& source, const char* recordName, const RecordIssues& issues, size_t limit) {
    for (size_t i = 0; i < issues.size() && i < limit; ++i) {
        Log::Warning(source + ": " + recordName + (issues[i].field.empty() ? "" : " " + issues[i].field) + " " +
                     issues[i].problem);
    }
    if (issues.size() > limit) {
        Log::Warning(source + ": " + std::to_string(issues.size() - limit) + " more problems in " + recordName + " records");
    }
}

}  // namespace Quillmoth
