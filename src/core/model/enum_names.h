#pragma once

// Names of enumeration members. Enumerations are stored and sent as their member's name, and their
// text form is the type name, a point and the member name ("ConnectionMode.vpn").
//
// An enumeration takes part by declaring, next to itself, a constexpr function found by
// argument-dependent lookup that lists its members' names in declaration order:
//
//     enum class ConnectionMode { vpn, proxy };
//     constexpr EnumDescription<2> describeEnum(ConnectionMode) {
//         return {"ConnectionMode", {"vpn", "proxy"}};
//     }

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/errors/errors.h"

template <std::size_t N>
struct EnumDescription {
    std::string_view typeName;
    std::array<std::string_view, N> names;
};

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E member) {
    describeEnum(member);
};

template <DescribedEnum E>
constexpr auto enumMembers() {
    constexpr auto description = describeEnum(E{});
    std::array<E, description.names.size()> members{};
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i] = static_cast<E>(i);
    }
    return members;
}

template <DescribedEnum E>
constexpr std::string_view enumName(E member) {
    return describeEnum(member).names.at(static_cast<std::size_t>(member));
}

// The member whose name is exactly the text.
template <DescribedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (E member : enumMembers<E>()) {
        if (enumName(member) == name) {
            return member;
        }
    }
    return std::nullopt;
}

// The same for text read from outside: ArgumentError naming the text and the supported names
// when no member has it.
template <DescribedEnum E>
E requireEnumFromName(std::string_view name) {
    if (const std::optional<E> member = enumFromName<E>(name)) {
        return *member;
    }
    std::string supported;
    for (std::string_view known : describeEnum(E{}).names) {
        supported += supported.empty() ? "" : ", ";
        supported += known;
    }
    throw ArgumentError("\"" + std::string(name) + "\" is not one of the supported values of " +
                        std::string(describeEnum(E{}).typeName) + ": " + supported);
}

template <DescribedEnum E>
std::string enumText(E member) {
    std::string text(describeEnum(member).typeName);
    text += '.';
    text += enumName(member);
    return text;
}
