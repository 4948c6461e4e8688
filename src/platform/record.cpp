/*
 * Converts records to and from nlohmann JSON documents. For reading, a JsonNode wraps a value of
 * the document and the shared TreeReader walks it into the record or list, with problems gathered
 * in a RecordIssues. For writing, JsonWriter visits the record's fields and moves one output
 * pointer from slot to slot as it descends. Text is parsed separately by ParseJson, and
 * LogRecordIssues turns gathered issues into a bounded number of warnings.
 */
#include "platform/record.h"

#include <charconv>
#include <cstdio>

#include "platform/log.h"
#include "platform/record_tree.h"

namespace Quillmoth {

namespace RecordDetail {

const char* KindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null:
            return "null";
        case JsonKind::Bool:
            return "true/false";
        case JsonKind::Integer:
        case JsonKind::Unsigned:
            return "an integer";
        case JsonKind::Fraction:
            return "a fraction";
        case JsonKind::Text:
            return "text";
        case JsonKind::List:
            return "a list";
        case JsonKind::Object:
            return "an object";
        default:
            return "something else";
    }
}

// Recurses to the outermost step first, so the text reads from the root down: name "items", index
// 2, name "hp" gives "items[2].hp". A null path gives empty text, which LogRecordIssues checks
// for.
std::string PathText(const FieldPath* path) {
    if (!path) return {};
    std::string text = PathText(path->parent);
    if (path->step == FieldPath::Step::Index) {
        text += '[';
        text += std::to_string(path->index);
        text += ']';
    } else {
        if (!text.empty()) text += '.';
        text += path->name;
    }
    return text;
}

// The path is turned into text here, so the chain of steps need not outlive the call.
void AddIssue(RecordIssues& issues, const FieldPath* path, std::string problem) {
    issues.push_back({PathText(path), std::move(problem)});
}

std::string NumberText(double d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

// The whole text must be a number: "12a" is NotANumber although `out` already holds 12, so use
// `out` only after Done. Too many digits leave `out` untouched and count as OutOfRange only when
// nothing follows them. Leading zeros pass, so "7" and "007" give the same key.
MapAccess::KeyResult ParseDecimalKey(std::string_view text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (ec == std::errc::result_out_of_range && p == end) return MapAccess::KeyResult::OutOfRange;
    if (ec != std::errc() || p != end || text.empty()) return MapAccess::KeyResult::NotANumber;
    return MapAccess::KeyResult::Done;
}

namespace {

// A value of an nlohmann document, as the shared reader sees it.
struct JsonNode {
    const Json* j = nullptr;  // the value; null only before the first use

    JsonKind Kind() const {
        switch (j->type()) {
            case Json::value_t::null:
                return JsonKind::Null;
            case Json::value_t::boolean:
                return JsonKind::Bool;
            case Json::value_t::number_integer:
                return JsonKind::Integer;
            case Json::value_t::number_unsigned:
                // nlohmann keeps every non-negative integer unsigned; only those above int64 count as such.
                return j->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? JsonKind::Unsigned
                                                                             : JsonKind::Integer;
            case Json::value_t::number_float:
                return JsonKind::Fraction;
            case Json::value_t::string:
                return JsonKind::Text;
            case Json::value_t::array:
                return JsonKind::List;
            case Json::value_t::object:
                return JsonKind::Object;
            // Binary and discarded values end here, so the result of a failed ParseJson reads as
            // Other.
            default:
                return JsonKind::Other;
        }
    }
    bool GetBool() const { return j->get<bool>(); }
    // nlohmann converts by a plain cast, so the result is exact only for values that Kind()
    // reports as Integer.
    int64_t GetInt() const { return j->get<int64_t>(); }
    uint64_t GetUnsigned() const { return j->get<uint64_t>(); }
    double GetDouble() const { return j->get<double>(); }
    // A view into the document's own string, valid only while that value lives unchanged.
    std::string_view GetText() const { return j->get_ref<const std::string&>(); }
    size_t Size() const { return j->size(); }
    template <class F>
    void ForEachElement(F&& f) const {
        for (const Json& e : *j)
            f(JsonNode{&e});
    }
    template <class F>
    void ForEachMember(F&& f) const {
        for (auto it = j->begin(); it != j->end(); ++it)
            f(std::string_view(it.key()), JsonNode{&it.value()});
    }
};

// Writes members into an nlohmann document; reads only through the references it is handed.
class JsonWriter final : public ValueVisitor, private MapEntrySink {
public:
    explicit JsonWriter(Json& out) : m_Out(&out) {}

    void Bool(bool& v) override { *m_Out = v; }
    void Integer(const IntegerRef& v) override {
        // An unsigned member comes through the signed type with its bits kept:
        // 18446744073709551615 arrives as -1, and the cast below restores it.
        const int64_t value = v.get(v.value);
        // An unsigned 64-bit member above the int64 range is written as the unsigned number it is.
        if (v.max > static_cast<uint64_t>(INT64_MAX) && value < 0)
            *m_Out = static_cast<uint64_t>(value);
        else
            *m_Out = value;
    }
    // Widened to double, so 0.1f appears in dumped text as 0.10000000149011612.
    void Float(float& v) override { *m_Out = v; }
    void Double(double& v) override { *m_Out = v; }
    void String(std::string& v) override { *m_Out = v; }
    void Record(const RecordRef& r) override {
        // Visiting a field leaves m_Out on that field's slot, so keys are added through this saved
        // pointer; going through m_Out would nest each field inside the previous one.
        Json* out = m_Out;
        *out = Json::object();
        for (const RecordField& f : r.layout->fields) {
            // The slot stays valid while the field is written; the next key is added only after.
            m_Out = &(*out)[std::string(f.name)];
            f.visit(r.object, *this);
        }
        m_Out = out;
    }
    void List(ListAccess& list) override {
        Json* out = m_Out;
        *out = Json::array();
        // get_ref needs the value to be an array already, hence the assignment before it.
        out->get_ref<Json::array_t&>().reserve(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) {
            out->push_back(Json());
            m_Out = &out->back();
            list.VisitAt(i, *this);
        }
        m_Out = out;
    }
    void Map(MapAccess& map) override {
        Json* out = m_Out;
        // A map can hold maps. Without putting the outer one back, entries following a nested map
        // would land inside it.
        Json* outerMap = m_Map;
        *out = Json::object();
        m_Map = out;
        map.VisitEntries(*this);
        m_Map = outerMap;
        m_Out = out;
    }

private:
    ValueVisitor& Entry(const std::string& keyText) override {
        // Two entries with the same key text share one slot, and the later one overwrites the
        // earlier.
        m_Out = &(*m_Map)[keyText];
        return *this;
    }

    Json* m_Out;            // where the value being written goes
    Json* m_Map = nullptr;  // the map object whose entries are being written
};

}  // namespace

bool ReadRecordJson(const RecordRef& out, const Json& j, RecordIssues& issues,
                    const RecordReadOptions& options) {
    TreeReader<JsonNode> reader(issues, options);
    return reader.ReadTop(out, JsonNode{&j});
}

void ReadRecordListJson(ListAccess& out, const Json& j, RecordIssues& issues,
                        const RecordReadOptions& options) {
    TreeReader<JsonNode> reader(issues, options);
    reader.ReadTopList(out, JsonNode{&j});
}

Json WriteRecordJson(const RecordRef& in) {
    Json j;
    JsonWriter writer(j);
    writer.Record(in);
    return j;
}

}  // namespace RecordDetail

// Callers must test the result with is_discarded(); the valid text "null" gives a null value
// instead, which is not a failure.
Json ParseJson(std::string_view text) {
    // Non-throwing parse; nesting deeper than the parser's limit also ends as discarded.
    try {
        return Json::parse(text.begin(), text.end(), nullptr, false);
    } catch (...) {
        return Json(Json::value_t::discarded);
    }
}

void LogRecordIssues(const std::string& source, const char* recordName, const RecordIssues& issues,
                     size_t limit) {
    for (size_t i = 0; i < issues.size() && i < limit; ++i) {
        Log::Warning(source + ": " + recordName + (issues[i].field.empty() ? "" : " " + issues[i].field) +
                     " " + issues[i].problem);
    }
    // With 12 issues and a limit of 10, ten are logged singly and this line reports the other 2.
    if (issues.size() > limit) {
        Log::Warning(source + ": " + std::to_string(issues.size() - limit) + " more problems in " +
                     recordName + " records");
    }
}

}  // namespace Quillmoth
