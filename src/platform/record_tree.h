// record_tree.h: the reading rules of records (record.h), over any parsed JSON tree.
//
// TreeReader<Node> is a ValueVisitor that reads one JSON value into the member handed to it, by the
// rules of record.h: absent keys and nulls keep defaults, unknown keys are never looked at, a wrong
// type or a value out of the member's range keeps the default and adds an issue naming the field
// path. A key repeated in one object: only its last value is read. The nlohmann reader (record.cpp)
// and the simdjson reader (record_simd.cpp) are this one template over two node types, so both read
// every input alike. Only those two files include this header.
//
// A Node is a small copyable handle with: JsonKind Kind(); bool GetBool(); int64_t GetInt() (kind
// Integer); uint64_t GetUnsigned() (kind Unsigned: above the int64 range); double GetDouble() (any
// number); std::string_view GetText(); size_t Size() (a list's length); ForEachElement(f(Node));
// ForEachMember(f(std::string_view key, Node)).
// The reader's own recursion follows the record types (not the input), so deep input cannot
// exhaust the stack here.
// Thread rule: one reader per thread at a time; readers share nothing.
#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/record.h"

namespace Quillmoth::RecordDetail {

enum class JsonKind : uint8_t { Null, Bool, Integer, Unsigned, Fraction, Text, List, Object, Other };

// How a kind is named in issues ("text", "an integer", ...).
const char* KindName(JsonKind kind);

// The path of the value being read, one link per level on the reader's stack; written out as text
// only when there is an issue to report.
struct FieldPath {
    enum class Step : uint8_t { Field, Index };
    const FieldPath* parent;  // the enclosing value; null at the top
    Step step;                // a field (or map key) name, or a list position
    std::string_view name;    // Field: the key
    size_t index;             // Index: the position
};

// "CHARACTER[0].FACE", "[12].SCRIPT.KOREAN"; "" at the top.
std::string PathText(const FieldPath* path);
void AddIssue(RecordIssues& issues, const FieldPath* path, std::string problem);
// Shortest text that reads back as the same double.
std::string NumberText(double d);

template <class Node>
class TreeReader final : public ValueVisitor {
public:
    TreeReader(RecordIssues& issues, const RecordReadOptions& options)
        : m_Issues(issues), m_Options(options) {}

    // Reads an object into a record; false (with an issue) when the node is not an object.
    bool ReadTop(const RecordRef& out, const Node& node) {
        m_Node = node;
        m_Path = nullptr;
        if (node.Kind() != JsonKind::Object) {
            Wrong("an object");
            return false;
        }
        ReadFields(out, node);
        return true;
    }

    // Reads a list of objects into a list of records; elements that are not objects are skipped
    // (reported). False (with an issue) when the node is not a list.
    bool ReadTopList(ListAccess& out, const Node& node) {
        m_Node = node;
        m_Path = nullptr;
        if (node.Kind() != JsonKind::List) {
            Wrong("a list of objects");
            return false;
        }
        // Room for the objects only: a long list of numbers must not reserve a record for each.
        size_t objects = 0;
        node.ForEachElement([&](const Node& e) { objects += e.Kind() == JsonKind::Object; });
        out.Reserve(out.Size() + objects);
        size_t i = 0;
        node.ForEachElement([&](const Node& e) {
            const FieldPath step{nullptr, FieldPath::Step::Index, {}, i++};
            m_Node = e;
            m_Path = &step;
            if (e.Kind() != JsonKind::Object) {
                Issue(std::string("is ") + KindName(e.Kind()) + ", expected an object; skipped");
                return;
            }
            out.VisitNew(*this);
        });
        m_Path = nullptr;
        return true;
    }

    void Bool(bool& v) override {
        switch (m_Node.Kind()) {
            case JsonKind::Bool:
                v = m_Node.GetBool();
                return;
            case JsonKind::Integer:
                v = m_Node.GetInt() != 0;
                return;
            case JsonKind::Unsigned:
                v = true;
                return;
            default:
                Wrong("true or false");
        }
    }

    void Integer(const IntegerRef& r) override {
        switch (m_Node.Kind()) {
            case JsonKind::Integer:
                return SetChecked(r, m_Node.GetInt());
            case JsonKind::Unsigned: {
                const uint64_t u = m_Node.GetUnsigned();
                if (u > r.max) return Issue("is out of range: " + std::to_string(u));
                return r.set(r.value, static_cast<int64_t>(u));
            }
            case JsonKind::Fraction: {
                if (r.isEnum) break;
                const double d = m_Node.GetDouble();
                if (d != std::trunc(d)) return Wrong("a whole number");
                // Only whole values inside int64 convert; the member's own range is checked next.
                if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
                    return Issue("is out of range: " + NumberText(d));
                }
                return SetChecked(r, static_cast<int64_t>(d));
            }
            case JsonKind::Text: {
                const std::string_view text = m_Node.GetText();
                if (r.isEnum) {
                    if (!r.names) break;
                    if (auto v = r.names()->ValueOf(text)) return r.set(r.value, *v);
                    return Issue("names no member: \"" + std::string(text) + "\"");
                }
                if (r.wide) return SetFromDecimal(r, text);
                break;
            }
            default:
                break;
        }
        Wrong(r.isEnum ? "an integer" : "a number");
    }

    void Float(float& v) override {
        double d = 0;
        if (!Number(d)) return Wrong("a number");
        if (std::fabs(d) > static_cast<double>(FLT_MAX)) return Issue("is out of range: " + NumberText(d));
        v = static_cast<float>(d);
    }

    void Double(double& v) override {
        if (!Number(v)) Wrong("a number");
    }

    void String(std::string& v) override {
        switch (m_Node.Kind()) {
            case JsonKind::Text:
                v.assign(m_Node.GetText());
                return;
            // Ids are sometimes written as numbers.
            case JsonKind::Integer:
                v = std::to_string(m_Node.GetInt());
                return;
            case JsonKind::Unsigned:
                v = std::to_string(m_Node.GetUnsigned());
                return;
            default:
                Wrong("text");
        }
    }

    void Record(const RecordRef& r) override {
        if (m_Node.Kind() != JsonKind::Object) return Wrong("an object");
        ReadFields(r, m_Node);
    }

    void List(ListAccess& list) override {
        const JsonKind kind = m_Node.Kind();
        if (kind == JsonKind::Object && m_Options.oneObjectAsList && list.HoldsRecords()) {
            list.Clear();
            list.VisitNew(*this);
            return;
        }
        if (kind != JsonKind::List) return Wrong("a list");
        const Node node = m_Node;
        const FieldPath* parent = m_Path;
        list.Clear();
        list.Reserve(node.Size());
        size_t i = 0;
        node.ForEachElement([&](const Node& e) {
            const FieldPath step{parent, FieldPath::Step::Index, {}, i++};
            m_Node = e;
            m_Path = &step;
            list.VisitNew(*this);
        });
        m_Node = node;
        m_Path = parent;
    }

    void Map(MapAccess& map) override {
        if (m_Node.Kind() != JsonKind::Object) return Wrong("an object");
        const Node node = m_Node;
        const FieldPath* parent = m_Path;
        map.Clear();
        node.ForEachMember([&](std::string_view key, const Node& value) {
            const FieldPath step{parent, FieldPath::Step::Field, key, 0};
            m_Node = value;
            m_Path = &step;
            const MapAccess::KeyResult result = map.VisitEntry(key, *this);
            if (result == MapAccess::KeyResult::Done) return;
            m_Path = parent;
            Issue("key \"" + std::string(key) + "\" " +
                  (result == MapAccess::KeyResult::NotANumber ? "is not a number" : "is out of range"));
        });
        m_Node = node;
        m_Path = parent;
    }

private:
    static constexpr size_t kMaxFields = 32;  // QM_RECORD lists at most this many fields

    void ReadFields(const RecordRef& r, const Node& object) {
        const RecordLayout& layout = *r.layout;
        // The last value given for each field; a slot holds a node only when its bit is in `present`
        // (left unconstructed otherwise: this runs for every object read).
        union Slot {
            Slot() {}
            Node node;
        };
        static_assert(std::is_trivially_copyable_v<Node> && std::is_trivially_destructible_v<Node>);
        std::array<Slot, kMaxFields> found;
        uint32_t present = 0;  // bit i: field i was given
        int hint = 0;
        object.ForEachMember([&](std::string_view key, const Node& value) {
            const int i = layout.Find(key, hint);
            if (i < 0) return;
            hint = i + 1;
            new (&found[static_cast<size_t>(i)].node) Node(value);
            present |= uint32_t{1} << i;
        });
        const FieldPath* parent = m_Path;
        for (uint32_t left = present; left != 0; left &= left - 1) {
            const int i = std::countr_zero(left);
            const Node& value = found[static_cast<size_t>(i)].node;
            if (value.Kind() == JsonKind::Null) continue;
            const RecordField& field = layout.fields[static_cast<size_t>(i)];
            const FieldPath step{parent, FieldPath::Step::Field, field.name, 0};
            m_Node = value;
            m_Path = &step;
            field.visit(r.object, *this);
        }
        m_Node = object;
        m_Path = parent;
    }

    bool Number(double& out) const {
        switch (m_Node.Kind()) {
            case JsonKind::Integer:
                out = static_cast<double>(m_Node.GetInt());
                return true;
            case JsonKind::Unsigned:
                out = static_cast<double>(m_Node.GetUnsigned());
                return true;
            case JsonKind::Fraction:
                out = m_Node.GetDouble();
                return true;
            default:
                return false;
        }
    }

    void SetChecked(const IntegerRef& r, int64_t v) {
        if (v < r.min || (v > 0 && static_cast<uint64_t>(v) > r.max)) {
            return Issue("is out of range: " + std::to_string(v));
        }
        r.set(r.value, v);
    }

    // 64-bit values travel as decimal strings.
    void SetFromDecimal(const IntegerRef& r, std::string_view text) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        int64_t v = 0;
        auto [p, ec] = std::from_chars(begin, end, v);
        if (ec == std::errc() && p == end && !text.empty()) return SetChecked(r, v);
        if (ec == std::errc::result_out_of_range && p == end) {
            uint64_t u = 0;
            auto [pu, ecu] = std::from_chars(begin, end, u);
            if (ecu == std::errc() && pu == end && u <= r.max) return r.set(r.value, static_cast<int64_t>(u));
            return Issue("is out of range: " + std::string(text));
        }
        Wrong("a decimal number");
    }

    void Issue(std::string problem) { AddIssue(m_Issues, m_Path, std::move(problem)); }
    void Wrong(const char* expected) {
        Issue(std::string("is ") + KindName(m_Node.Kind()) + ", expected " + expected);
    }

    Node m_Node{};                       // the value being read
    const FieldPath* m_Path = nullptr;   // where it is; null at the top
    RecordIssues& m_Issues;              // problems found so far
    const RecordReadOptions& m_Options;  // extra reading rules
};

}  // namespace Quillmoth::RecordDetail
