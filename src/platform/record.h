// record.h: data records filled from JSON by key name, through one shared mechanism.
//
// The game has dozens of records (settings, episode steps, table rows, server answers). Each one
// lists its fields once:
//
//     struct SettingData {
//         int BGM_VOLUMN = 100;
//         std::string LANGUAGE;
//         std::vector<int> TAKEN;
//         QM_RECORD(SettingData, BGM_VOLUMN, LANGUAGE, TAKEN)
//     };
//
// and gets, from that list: reading from a JSON object (ReadRecord: absent keys and null values keep
// their defaults, unknown keys are ignored, a value of the wrong type or out of the member's range
// keeps the default and is reported), writing to a JSON object (WriteRecord, every listed field by
// name), and its class name (RecordName<T>()). Field types: bool, integers (an int64 also reads from
// a decimal string, the form 64-bit values take in requests), float, double, std::string (also from
// an integer, the form ids sometimes take), named enumerations (stored as integers, also read by
// member name, enum.h), nested records, std::vector of any of these, and std::map from std::string
// or an integer to any of these (a JSON object keyed by the number's text). A key given twice in one
// object: the last one wins, as if the first were not there.
//
// The field list is type-erased: each field hands its member to a ValueVisitor by kind (integer,
// text, record, list, ...). The nlohmann reader and writer here and the fast text reader of
// record_simd.h are visitors over the same lists, and share the reading rules (record_tree.h).
//
// Problems are collected in a RecordIssues list (field path, what) instead of being logged one by
// one, so a reader of 5,000 episode steps can report them with the file name.
// Thread rule: pure functions of their arguments; any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/enum.h"

namespace Quillmoth {

using Json = nlohmann::ordered_json;

// What went wrong while reading records, with where.
struct RecordIssue {
    std::string field;    // dotted path of the field ("CHARACTER[0].FACE")
    std::string problem;  // what was wrong ("is text, expected a number")
};
using RecordIssues = std::vector<RecordIssue>;

// How records are read beyond the common rules.
struct RecordReadOptions {
    // A list of records given as one object (not a list) reads as a one-element list.
    bool oneObjectAsList = false;
};

class ValueVisitor;

// One listed field: its key and how to hand the member of a record object to a visitor.
struct RecordField {
    std::string_view name;                               // JSON key = member name
    void (*visit)(void* record, ValueVisitor& visitor);  // hands the member of *record to the visitor
};

// The field list of one record type.
struct RecordLayout {
    const char* name;                 // the record's class name
    std::vector<RecordField> fields;  // in declaration order (at most 32)

    // The position of the field named `key`, or -1; `hint` is where the search starts (the field
    // after the previous match: keys usually come in declaration order).
    int Find(std::string_view key, int hint = 0) const {
        const int n = static_cast<int>(fields.size());
        if (hint >= n) hint = 0;
        for (int k = 0; k < n; ++k) {
            const int i = hint + k < n ? hint + k : hint + k - n;
            const std::string_view name = fields[static_cast<size_t>(i)].name;
            // Sizes and first letters rule out most fields without a call to memcmp.
            if (name.size() == key.size() && !key.empty() && name[0] == key[0] &&
                std::char_traits<char>::compare(name.data() + 1, key.data() + 1, key.size() - 1) == 0) {
                return i;
            }
        }
        return -1;
    }
};

template <class T>
concept Record = requires {
    { T::QmRecordLayout() } -> std::same_as<const RecordLayout&>;
};

// A record object as seen by a visitor.
struct RecordRef {
    void* object;                // the record
    const RecordLayout* layout;  // its fields
};

// An integer or enumeration member as seen by a visitor: its value widened to 64 bits and the range
// the member can hold.
struct IntegerRef {
    void* value;                          // the member
    int64_t (*get)(const void* value);    // its value (an unsigned 64-bit value wraps to negative)
    void (*set)(void* value, int64_t v);  // stores a value already checked against the range
    int64_t min;                          // smallest value the member holds
    uint64_t max;                         // largest value the member holds
    bool wide;                            // 64-bit: also reads from a decimal string
    bool isEnum;                          // an enumeration (reads from integers and member names only)
    const EnumInfo* (*names)();           // a named enumeration's member names; null otherwise
};

// A std::vector member as seen by a visitor.
class ListAccess {
public:
    virtual size_t Size() const = 0;
    virtual void Clear() = 0;
    virtual void Reserve(size_t n) = 0;
    // Appends a default element and hands it to the visitor.
    virtual void VisitNew(ValueVisitor& visitor) = 0;
    virtual void VisitAt(size_t i, ValueVisitor& visitor) = 0;
    // The elements are records.
    virtual bool HoldsRecords() const = 0;

protected:
    ~ListAccess() = default;
};

// Receives the entries of a map being written.
class MapEntrySink {
public:
    // The visitor that receives the value of the entry with this key text.
    virtual ValueVisitor& Entry(const std::string& keyText) = 0;

protected:
    ~MapEntrySink() = default;
};

// A std::map member as seen by a visitor.
class MapAccess {
public:
    enum class KeyResult { Done, NotANumber, OutOfRange };
    virtual void Clear() = 0;
    // The entry for the key (made anew, default, replacing any earlier one) handed to the visitor;
    // for an integer-keyed map the key text must be a decimal number in the key type's range.
    virtual KeyResult VisitEntry(std::string_view keyText, ValueVisitor& visitor) = 0;
    // Every entry in key order, each value handed to the sink's visitor for its key text.
    virtual void VisitEntries(MapEntrySink& sink) = 0;

protected:
    ~MapAccess() = default;
};

// A reader or writer of members. Each field hands its member to the method of its kind. Writers
// receive the same references and only read through them.
class ValueVisitor {
public:
    virtual void Bool(bool& v) = 0;
    virtual void Integer(const IntegerRef& v) = 0;
    virtual void Float(float& v) = 0;
    virtual void Double(double& v) = 0;
    virtual void String(std::string& v) = 0;
    virtual void Record(const RecordRef& v) = 0;
    virtual void List(ListAccess& v) = 0;
    virtual void Map(MapAccess& v) = 0;

protected:
    ~ValueVisitor() = default;
};

namespace RecordDetail {

template <class V>
struct IsVector : std::false_type {};
template <class V, class A>
struct IsVector<std::vector<V, A>> : std::true_type {};
template <class V>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class V>
void VisitValue(V& v, ValueVisitor& visitor);

template <class V>
int64_t GetInteger(const void* p) {
    return static_cast<int64_t>(*static_cast<const V*>(p));
}
template <class V>
void SetInteger(void* p, int64_t v) {
    if constexpr (std::is_enum_v<V>) {
        *static_cast<V*>(p) = static_cast<V>(static_cast<std::underlying_type_t<V>>(v));
    } else {
        *static_cast<V*>(p) = static_cast<V>(v);
    }
}

template <class V>
IntegerRef MakeIntegerRef(V& v) {
    using U =
        typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
    IntegerRef r{&v,
                 &GetInteger<V>,
                 &SetInteger<V>,
                 static_cast<int64_t>(std::numeric_limits<U>::min()),
                 static_cast<uint64_t>(std::numeric_limits<U>::max()),
                 sizeof(U) >= sizeof(int64_t),
                 std::is_enum_v<V>,
                 nullptr};
    if constexpr (NamedEnum<V>) r.names = [] { return &EnumInfoOf<V>(); };
    return r;
}

// Parses a whole decimal number (an optional '-', digits, nothing else) into `out`.
MapAccess::KeyResult ParseDecimalKey(std::string_view text, int64_t& out);

template <class L>
class ListOf final : public ListAccess {
public:
    explicit ListOf(L& list) : m_List(list) {}
    size_t Size() const override { return m_List.size(); }
    void Clear() override { m_List.clear(); }
    void Reserve(size_t n) override { m_List.reserve(n); }
    void VisitNew(ValueVisitor& visitor) override { VisitValue(m_List.emplace_back(), visitor); }
    void VisitAt(size_t i, ValueVisitor& visitor) override { VisitValue(m_List[i], visitor); }
    bool HoldsRecords() const override { return Record<typename L::value_type>; }

private:
    L& m_List;  // the member
};

template <class M>
class MapOf final : public MapAccess {
public:
    using Key = typename M::key_type;
    explicit MapOf(M& map) : m_Map(map) {}
    void Clear() override { m_Map.clear(); }
    KeyResult VisitEntry(std::string_view keyText, ValueVisitor& visitor) override {
        if constexpr (std::is_same_v<Key, std::string>) {
            auto& slot = m_Map[std::string(keyText)];
            slot = typename M::mapped_type{};
            VisitValue(slot, visitor);
        } else {
            static_assert(std::is_integral_v<Key>, "record map keys are text or integers");
            int64_t k = 0;
            const KeyResult parsed = ParseDecimalKey(keyText, k);
            if (parsed != KeyResult::Done) return parsed;
            if (k < static_cast<int64_t>(std::numeric_limits<Key>::min()) ||
                (k > 0 &&
                 static_cast<uint64_t>(k) > static_cast<uint64_t>(std::numeric_limits<Key>::max()))) {
                return KeyResult::OutOfRange;
            }
            auto& slot = m_Map[static_cast<Key>(k)];
            slot = typename M::mapped_type{};
            VisitValue(slot, visitor);
        }
        return KeyResult::Done;
    }
    void VisitEntries(MapEntrySink& sink) override {
        for (auto& [k, v] : m_Map) {
            if constexpr (std::is_same_v<Key, std::string>)
                VisitValue(v, sink.Entry(k));
            else
                VisitValue(v, sink.Entry(std::to_string(k)));
        }
    }

private:
    M& m_Map;  // the member
};

template <class V>
void VisitValue(V& v, ValueVisitor& visitor) {
    if constexpr (std::is_same_v<V, bool>) {
        visitor.Bool(v);
    } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
        visitor.Integer(MakeIntegerRef(v));
    } else if constexpr (std::is_same_v<V, float>) {
        visitor.Float(v);
    } else if constexpr (std::is_same_v<V, double>) {
        visitor.Double(v);
    } else if constexpr (std::is_same_v<V, std::string>) {
        visitor.String(v);
    } else if constexpr (IsVector<V>::value) {
        ListOf<V> list(v);
        visitor.List(list);
    } else if constexpr (IsMap<V>::value) {
        MapOf<V> map(v);
        visitor.Map(map);
    } else if constexpr (Record<V>) {
        visitor.Record(RecordRef{&v, &V::QmRecordLayout()});
    } else {
        static_assert(sizeof(V) == 0, "this field type cannot be a record field");
    }
}

template <class P>
struct MemberOf;
template <class T, class M>
struct MemberOf<M T::*> {
    using Owner = T;
};

template <auto Member>
void VisitMember(void* record, ValueVisitor& visitor) {
    using Owner = typename MemberOf<decltype(Member)>::Owner;
    VisitValue(static_cast<Owner*>(record)->*Member, visitor);
}

// The erased readers and writer behind the templates below (record.cpp).
bool ReadRecordJson(const RecordRef& out, const Json& j, RecordIssues& issues,
                    const RecordReadOptions& options);
void ReadRecordListJson(ListAccess& out, const Json& j, RecordIssues& issues,
                        const RecordReadOptions& options);
Json WriteRecordJson(const RecordRef& in);

}  // namespace RecordDetail

// Fills `out` from a JSON object (see the rules at the top). Returns false when `j` is not an object.
template <Record T>
bool ReadRecord(T& out, const Json& j, RecordIssues& issues, const RecordReadOptions& options = {}) {
    return RecordDetail::ReadRecordJson(RecordRef{&out, &T::QmRecordLayout()}, j, issues, options);
}

template <Record T>
Json WriteRecord(const T& in) {
    // The writer only reads through the reference.
    return RecordDetail::WriteRecordJson(RecordRef{const_cast<T*>(&in), &T::QmRecordLayout()});
}

// Reads a JSON array of objects into records; elements that are not objects are skipped (reported).
template <Record T>
std::vector<T> ReadRecordList(const Json& j, RecordIssues& issues, const RecordReadOptions& options = {}) {
    std::vector<T> out;
    RecordDetail::ListOf<std::vector<T>> list(out);
    RecordDetail::ReadRecordListJson(list, j, issues, options);
    return out;
}

// Parses JSON text without exceptions; a discarded value when the text is not JSON.
Json ParseJson(std::string_view text);
// Logs the issues, at most `limit` lines, naming the source ("Scripts/Story/EP_1").
void LogRecordIssues(const std::string& source, const char* recordName, const RecordIssues& issues,
                     size_t limit = 20);

}  // namespace Quillmoth

#define QM_RECORD_FIELD_(Type, f) \
    ::Quillmoth::RecordField{#f, &::Quillmoth::RecordDetail::VisitMember<&Type::f>},
#define QM_RECORD_EXPAND_(x) x
#define QM_RECORD_FE_1(T, a) QM_RECORD_FIELD_(T, a)
#define QM_RECORD_FE_2(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_1(T, __VA_ARGS__))
#define QM_RECORD_FE_3(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_2(T, __VA_ARGS__))
#define QM_RECORD_FE_4(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_3(T, __VA_ARGS__))
#define QM_RECORD_FE_5(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_4(T, __VA_ARGS__))
#define QM_RECORD_FE_6(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_5(T, __VA_ARGS__))
#define QM_RECORD_FE_7(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_6(T, __VA_ARGS__))
#define QM_RECORD_FE_8(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_7(T, __VA_ARGS__))
#define QM_RECORD_FE_9(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_8(T, __VA_ARGS__))
#define QM_RECORD_FE_10(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_9(T, __VA_ARGS__))
#define QM_RECORD_FE_11(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_10(T, __VA_ARGS__))
#define QM_RECORD_FE_12(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_11(T, __VA_ARGS__))
#define QM_RECORD_FE_13(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_12(T, __VA_ARGS__))
#define QM_RECORD_FE_14(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_13(T, __VA_ARGS__))
#define QM_RECORD_FE_15(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_14(T, __VA_ARGS__))
#define QM_RECORD_FE_16(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_15(T, __VA_ARGS__))
#define QM_RECORD_FE_17(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_16(T, __VA_ARGS__))
#define QM_RECORD_FE_18(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_17(T, __VA_ARGS__))
#define QM_RECORD_FE_19(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_18(T, __VA_ARGS__))
#define QM_RECORD_FE_20(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_19(T, __VA_ARGS__))
#define QM_RECORD_FE_21(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_20(T, __VA_ARGS__))
#define QM_RECORD_FE_22(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_21(T, __VA_ARGS__))
#define QM_RECORD_FE_23(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_22(T, __VA_ARGS__))
#define QM_RECORD_FE_24(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_23(T, __VA_ARGS__))
#define QM_RECORD_FE_25(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_24(T, __VA_ARGS__))
#define QM_RECORD_FE_26(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_25(T, __VA_ARGS__))
#define QM_RECORD_FE_27(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_26(T, __VA_ARGS__))
#define QM_RECORD_FE_28(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_27(T, __VA_ARGS__))
#define QM_RECORD_FE_29(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_28(T, __VA_ARGS__))
#define QM_RECORD_FE_30(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_29(T, __VA_ARGS__))
#define QM_RECORD_FE_31(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_30(T, __VA_ARGS__))
#define QM_RECORD_FE_32(T, a, ...) QM_RECORD_FIELD_(T, a) QM_RECORD_EXPAND_(QM_RECORD_FE_31(T, __VA_ARGS__))
#define QM_RECORD_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, \
                         _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...)    \
    N
#define QM_RECORD_NARGS_(...)                                                                               \
    QM_RECORD_EXPAND_(QM_RECORD_COUNT_(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, \
                                       18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))
#define QM_RECORD_CAT_(a, b) QM_RECORD_CAT2_(a, b)
#define QM_RECORD_CAT2_(a, b) a##b

// Lists a record's fields (up to 32); put it inside the record's body.
#define QM_RECORD(Type, ...)                                                                        \
    static const ::Quillmoth::RecordLayout& QmRecordLayout() {                                      \
        static const ::Quillmoth::RecordLayout layout{                                              \
            #Type,                                                                                  \
            {QM_RECORD_EXPAND_(                                                                     \
                QM_RECORD_CAT_(QM_RECORD_FE_, QM_RECORD_NARGS_(__VA_ARGS__))(Type, __VA_ARGS__))}}; \
        return layout;                                                                              \
    }                                                                                               \
    static constexpr const char* QmRecordName() {                                                   \
        return #Type;                                                                               \
    }

namespace Quillmoth {
template <Record T>
constexpr const char* RecordName() {
    return T::QmRecordName();
}
}  // namespace Quillmoth
