#pragma once

#include <string_view>
#include <vector>

#include <QString>

#include "feature/server_forms/transport_choices.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/bordered_drop_down_button.h"

namespace MemberItems {

// The text of an entry. A none reads the language's word for it, whether its wire value is "none"
// (a security, a head type) or empty (TLS, flow, head type without one, which would otherwise be a
// blank entry); what is stored stays the wire value.
inline QString label(std::string_view text) {
    if (text.empty() || text == "none") {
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
