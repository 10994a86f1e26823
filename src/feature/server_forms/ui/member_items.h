#pragma once

#include <string_view>
#include <vector>

#include <QString>

#include "core/view/components/bordered_drop_down_button.h"
#include "feature/server_forms/transport_choices.h"

namespace MemberItems {

inline QString label(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every member of the choice in declaration order, labelled by its wire value.
template <class E>
std::vector<DropDownItem<E>> byWireValue() {
    std::vector<DropDownItem<E>> items;
    for (E member : enumMembers<E>()) {
        items.push_back({member, label(wireValue(member))});
    }
    return items;
}

// The same, labelled by the member's name.
template <class E>
std::vector<DropDownItem<E>> byName() {
    std::vector<DropDownItem<E>> items;
    for (E member : enumMembers<E>()) {
        items.push_back({member, label(enumName(member))});
    }
    return items;
}

}  // namespace MemberItems
