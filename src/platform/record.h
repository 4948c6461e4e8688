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
// and gets, from that list: reading from a JSON object (ReadRecord: absent keys keep their
// defaults, unknown keys are ignored, a value of the wrong type keeps the default and is reported),
// writing to a JSON object (WriteRecord, every listed field by name), and its class name
// (RecordName<T>()). Field types: bool, integers (an int64 also reads from a decimal string, the
// form 64-bit values take in requests), float, double, std::string, named enumerations (stored as
// integers, enum.h), nested records, std::vector of any of these, and std::map from std::string or
// an integer to any of these (a JSON object keyed by the number's text).
//
// Problems are collected in a RecordIssues list (file, record, field, what) instead of being
// logged one by one, so a reader of 5,000 episode steps can report them with the file name.
// Thread rule: pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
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

template <class T>
struct RecordField {
    const char* name;                                                      // JSON key = member name
    std::function<void(T&, const Json&, const std::string&, RecordIssues&)> read;  // JSON -> member
    std::function<void(const T&, Json&)> write;                            // member -> JSON
};

template <class T>
concept Record = requires { T::QmRecordFields(); };

namespace RecordDetail {

template <class V>
struct IsVector : std::false_type {};
template <class V, class A>
struct IsVector<std::vector<V, A>> : std::true_type {};
template <class V>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

std::string TypeName(const Json& j);

template <class V>
void ReadValue(V& out, const Json& j, const std::string& path, RecordIssues& issues);
template <class V>
void WriteValue(const V& in, Json& j);

template <class V>
void ReadValue(V& out, const Json& j, const std::string& path, RecordIssues& issues) {
    auto wrong = [&](const char* expected) { issues.push_back({path, "is " + TypeName(j) + ", expected " + expected}); };
    if constexpr (std::is_same_v<V, bool>) {
        if (j.is_boolean()) out = j.get<bool>();
        else if (j.is_number_integer()) out = j.get<int64_t>() != 0;
        else wrong("true or false");
    } else if constexpr (std::is_enum_v<V>) {
        if (j.is_number_integer()) {
            out = static_cast<V>(j.get<int64_t>());
        } else if constexpr (NamedEnum<V>) {
            if (j.is_string()) {
                if (auto v = EnumCast<V>(j.get<std::string>())) out = *v;
                else issues.push_back({path, "names no member: \"" + j.get<std::string>() + "\""});
            } else {
                wrong("an integer");
            }
        } else {
            wrong("an integer");
        }
    } else if constexpr (std::is_integral_v<V>) {
        if (j.is_number_integer()) {
            const int64_t v = j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>();
            if constexpr (sizeof(V) < sizeof(int64_t)) {
                if (v < static_cast<int64_t>(std::numeric_limits<V>::min()) ||
                    v > static_cast<int64_t>(std::numeric_limits<V>::max())) {
                    issues.push_back({path, "is out of range: " + std::to_string(v)});
                    return;
                }
            }
            out = static_cast<V>(v);
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            if (d != static_cast<double>(static_cast<int64_t>(d))) {
                wrong("a whole number");
                return;
            }
            out = static_cast<V>(d);
        } else if (j.is_string() && sizeof(V) >= sizeof(int64_t)) {
            // 64-bit values travel as decimal strings.
            const std::string& s = j.get_ref<const std::string&>();
            char* end = nullptr;
            const long long v = std::strtoll(s.c_str(), &end, 10);
            if (s.empty() || *end != '\0') wrong("a decimal number");
            else out = static_cast<V>(v);
        } else {
            wrong("a number");
        }
    } else if constexpr (std::is_floating_point_v<V>) {
        if (j.is_number()) out = static_cast<V>(j.get<double>());
        else wrong("a number");
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (j.is_string()) out = j.get<std::string>();
        else if (j.is_number_integer()) out = std::to_string(j.get<int64_t>());  // ids written as numbers
        else wrong("text");
    } else if constexpr (IsVector<V>::value) {
        if (!j.is_array()) {
            wrong("a list");
            return;
        }
        V result;
        result.reserve(j.size());
        size_t i = 0;
        for (const Json& e : j) {
            typename V::value_type item{};
            ReadValue(item, e, path + "[" + std::to_string(i++) + "]", issues);
            result.push_back(std::move(item));
        }
        out = std::move(result);
    } else if constexpr (IsMap<V>::value) {
        if (!j.is_object()) {
            wrong("an object");
            return;
        }
        V result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename V::key_type key{};
            if constexpr (std::is_same_v<typename V::key_type, std::string>) {
                key = it.key();
            } else {
                char* end = nullptr;
                const long long k = std::strtoll(it.key().c_str(), &end, 10);
                if (it.key().empty() || *end != '\0') {
                    issues.push_back({path, "key \"" + it.key() + "\" is not a number"});
                    continue;
                }
                key = static_cast<typename V::key_type>(k);
            }
            typename V::mapped_type item{};
            ReadValue(item, it.value(), path + "." + it.key(), issues);
            result[key] = std::move(item);
        }
        out = std::move(result);
    } else if constexpr (Record<V>) {
        if (!j.is_object()) {
            wrong("an object");
            return;
        }
        for (const auto& f : V::QmRecordFields()) {
            auto it = j.find(f.name);
            if (it != j.end() && !it->is_null()) f.read(out, *it, path.empty() ? f.name : path + "." + f.name, issues);
        }
    } else {
        static_assert(sizeof(V) == 0, "this field type cannot be read from JSON");
    }
}

template <class V>
void WriteValue(const V& in, Json& j) {
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string> || std::is_floating_point_v<V>) {
        j = in;
    } else if constexpr (std::is_enum_v<V>) {
        j = static_cast<int64_t>(in);
    } else if constexpr (std::is_integral_v<V>) {
        j = static_cast<int64_t>(in);
    } else if constexpr (IsVector<V>::value) {
        j = Json::array();
        for (const auto& e : in) {
            Json item;
            WriteValue(e, item);
            j.push_back(std::move(item));
        }
    } else if constexpr (IsMap<V>::value) {
        j = Json::object();
        for (const auto& [k, v] : in) {
            Json item;
            WriteValue(v, item);
            if constexpr (std::is_same_v<typename V::key_type, std::string>) j[k] = std::move(item);
            else j[std::to_string(k)] = std::move(item);
        }
    } else if constexpr (Record<V>) {
        j = Json::object();
        for (const auto& f : V::QmRecordFields()) f.write(in, j);
    } else {
        static_assert(sizeof(V) == 0, "this field type cannot be written to JSON");
    }
}

template <class T, class M>
RecordField<T> MakeField(const char* name, M T::*member) {
    return {name,
            [member](T& t, const Json& j, const std::string& path, RecordIssues& issues) {
                ReadValue(t.*member, j, path, issues);
            },
            [member, name](const T& t, Json& j) {
                Json v;
                WriteValue(t.*member, v);
                j[name] = std::move(v);
            }};
}

}  // namespace RecordDetail

// Fills `out` from a JSON object (see the rules at the top). Returns false when `j` is not an object.
template <Record T>
bool ReadRecord(T& out, const Json& j, RecordIssues& issues) {
    if (!j.is_object()) {
        issues.push_back({"", "is " + RecordDetail::TypeName(j) + ", expected an object"});
        return false;
    }
    RecordDetail::ReadValue(out, j, "", issues);
    return true;
}

template <Record T>
Json WriteRecord(const T& in) {
    Json j;
    RecordDetail::WriteValue(in, j);
    return j;
}

// Reads a JSON array of objects into records; elements that are not objects are skipped (reported).
template <Record T>
std::vector<T> ReadRecordList(const Json& j, RecordIssues& issues) {
    std::vector<T> out;
    if (!j.is_array()) {
        issues.push_back({"", "is " + RecordDetail::TypeName(j) + ", expected a list of objects"});
        return out;
    }
    out.reserve(j.size());
    size_t i = 0;
    for (const Json& e : j) {
        const std::string where = "[" + std::to_string(i++) + "]";
        if (!e.is_object()) {
            issues.push_back({where, "is " + RecordDetail::TypeName(e) + ", expected an object; skipped"});
            continue;
        }
        T item{};
        RecordDetail::ReadValue(item, e, where, issues);
        out.push_back(std::move(item));
    }
    return out;
}

// Parses JSON text without exceptions; a discarded value when the text is not JSON.
Json ParseJson(std::string_view text);
// Logs the issues, at most `limit` lines, naming the source ("Scripts/Story/EP_1").
void LogRecordIssues(const std::string& source, const char* recordName, const RecordIssues& issues, size_t limit = 20);

}  // namespace Quillmoth

#define QM_RECORD_FIELD_(Type, f) ::Quillmoth::RecordDetail::MakeField<Type>(#f, &Type::f),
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
#define QM_RECORD_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                         _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...)                       \
    N
#define QM_RECORD_NARGS_(...)                                                                                     \
    QM_RECORD_EXPAND_(QM_RECORD_COUNT_(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, \
                                       16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))
#define QM_RECORD_CAT_(a, b) QM_RECORD_CAT2_(a, b)
#define QM_RECORD_CAT2_(a, b) a##b

// Lists a record's fields (up to 32); put it inside the record's body.
#define QM_RECORD(Type, ...)                                                                                   \
    static const std::vector<::Quillmoth::RecordField<Type>>& QmRecordFields() {                              \
        static const std::vector<::Quillmoth::RecordField<Type>> fields{                                      \
            QM_RECORD_EXPAND_(QM_RECORD_CAT_(QM_RECORD_FE_, QM_RECORD_NARGS_(__VA_ARGS__))(Type, __VA_ARGS__))}; \
        return fields;                                                                                         \
    }                                                                                                          \
    static constexpr const char* QmRecordName() { return #Type; }

namespace Quillmoth {
template <Record T>
constexpr const char* RecordName() {
    return T::QmRecordName();
}
}  // namespace Quillmoth
