// enum.h: enumerations that carry their member names, and a type-erased enumeration value.
//
// Messages between screens travel as a generic value and are converted to the receiver's own
// enumeration by member name. One macro declares an enumeration together with its names:
//
//     QM_ENUM(kTAG, UIRoot, MainCamera, AudioSourceForBGM);      // at namespace scope
//     class UITitle : public SLayer { public: QM_NESTED_ENUM(kNOTIFY, CheckValidClient = 0, Refresh); };
//
// Member values are implicit (previous + 1, from 0) or integer literals ("= 5", "= -1"). An `Enum`
// holds any such value with its type's name table; `EnumCast<T>(e)` converts it by member name.
// Thread rule: name tables are built on first use and immutable afterwards; any thread.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmoth {

// The names and values of one enumeration, in declaration order.
class EnumInfo {
public:
    // Parses the declaration text of the members ("A, B = 3, C").
    static EnumInfo Parse(const char* typeName, const char* membersText);

    std::string_view TypeName() const { return m_TypeName; }
    const std::vector<std::pair<std::string, int>>& Members() const { return m_Members; }
    // The name of the first member with this value, or "" when there is none.
    std::string_view NameOf(int value) const;
    std::optional<int> ValueOf(std::string_view name) const;
    bool IsDefined(int value) const { return !NameOf(value).empty(); }

private:
    std::string m_TypeName;                              // the enumeration's own name ("kTAG")
    std::vector<std::pair<std::string, int>> m_Members;  // (member name, value) in declaration order
};

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T t) {
    { QmEnumInfo(t) } -> std::same_as<const EnumInfo&>;
};

template <NamedEnum T>
const EnumInfo& EnumInfoOf() {
    return QmEnumInfo(T{});
}

// The member name of a value ("" for a value without a member).
template <NamedEnum T>
std::string_view EnumName(T value) {
    return QmEnumInfo(value).NameOf(static_cast<int>(value));
}

// Any named enumeration value, with its type. An empty Enum has no type and no name.
class Enum {
public:
    Enum() = default;
    template <NamedEnum T>
    Enum(T value) : m_Info(&QmEnumInfo(value)), m_Value(static_cast<int>(value)) {}  // NOLINT: implicit

    bool IsEmpty() const { return m_Info == nullptr; }
    int Value() const { return m_Value; }
    std::string_view Name() const { return m_Info ? m_Info->NameOf(m_Value) : std::string_view(); }
    std::string_view TypeName() const { return m_Info ? m_Info->TypeName() : std::string_view(); }
    template <NamedEnum T>
    bool Is() const {
        return m_Info == &EnumInfoOf<T>();
    }
    bool operator==(const Enum& o) const { return m_Info == o.m_Info && m_Value == o.m_Value; }

private:
    const EnumInfo* m_Info = nullptr;  // name table of the value's enumeration; none when empty
    int m_Value = 0;                   // the integer value
};

// Converts by member name: the member of T named like e's member, or none.
template <NamedEnum T>
std::optional<T> EnumCast(const Enum& e) {
    if (e.IsEmpty()) return std::nullopt;
    auto v = EnumInfoOf<T>().ValueOf(e.Name());
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}
template <NamedEnum T>
std::optional<T> EnumCast(std::string_view name) {
    auto v = EnumInfoOf<T>().ValueOf(name);
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}
template <NamedEnum T>
std::optional<T> EnumCast(int value) {
    if (!EnumInfoOf<T>().IsDefined(value)) return std::nullopt;
    return static_cast<T>(value);
}

}  // namespace Quillmoth

#define QM_ENUM(Name, ...)                                                                           \
    enum class Name : int { __VA_ARGS__ };                                                           \
    [[maybe_unused]] inline const ::Quillmoth::EnumInfo& QmEnumInfo(Name) {                          \
        static const ::Quillmoth::EnumInfo info = ::Quillmoth::EnumInfo::Parse(#Name, #__VA_ARGS__); \
        return info;                                                                                 \
    }

#define QM_NESTED_ENUM(Name, ...)                                                                    \
    enum class Name : int { __VA_ARGS__ };                                                           \
    friend const ::Quillmoth::EnumInfo& QmEnumInfo(Name) {                                           \
        static const ::Quillmoth::EnumInfo info = ::Quillmoth::EnumInfo::Parse(#Name, #__VA_ARGS__); \
        return info;                                                                                 \
    }
