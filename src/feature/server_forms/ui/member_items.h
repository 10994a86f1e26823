#pragma once

#include <string_view>
#include <vector>

#include <QString>

#include "feature/server_forms/transport_choices.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/bordered_drop_down_button.h"

namespace MemberItems {

// The text of an entry; the members whose wire value is empty (TLS, flow, head type without one)
// read "none" rather than leaving a blank entry, and still store the empty value.
inline QString label(std::string_view text) {
    if (text.empty()) {
        return InterfaceLanguage::texts().none();
    }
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
