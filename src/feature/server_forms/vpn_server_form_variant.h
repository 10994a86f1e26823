#pragma once

// Makes one variant of the server form from its field list (vpn_server_form_fields.h): a plain
// value with the fields, vpnProtocol fixed by the variant, isPublic and uuid (the id of the stored
// server being edited, absent for a new one); copyWith, equality, a field visitor for the text
// form and the hash.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/field_change.h"
#include "core/model/vpn_protocol.h"
#include "feature/server_forms/transport_choices.h"

namespace ServerForm {
using OptionalText = std::optional<std::string>;
using TextList = std::vector<std::string>;
}  // namespace ServerForm

#define SKARNELIO_FORM_MEMBER(name, Type, blank) Type name = blank;
#define SKARNELIO_FORM_CHANGE(name, Type, blank) FieldChange<Type> name;
#define SKARNELIO_FORM_APPLY(name, Type, blank) std::move(changes.name).applyTo(copy.name);
#define SKARNELIO_FORM_VISIT(name, Type, blank) visit(#name, name);

// copyWith names the fields to replace and keeps vpnProtocol and uuid: see FieldChange for keeping
// and clearing an optional field.
#define SKARNELIO_FORM_VARIANT(Name, variant, protocol, FIELDS)            \
    struct Name {                                                          \
        using OptionalText = ServerForm::OptionalText;                     \
        using TextList = ServerForm::TextList;                             \
        static constexpr std::string_view variantName = variant;           \
        static constexpr VPNProtocol vpnProtocol = protocol;               \
        FIELDS(SKARNELIO_FORM_MEMBER)                                      \
        bool isPublic = false;                                             \
        std::optional<std::string> uuid;                                   \
                                                                           \
        struct Changes {                                                   \
            FIELDS(SKARNELIO_FORM_CHANGE)                                  \
            FieldChange<bool> isPublic;                                    \
        };                                                                 \
        Name copyWith(Changes changes) const {                             \
            Name copy = *this;                                             \
            FIELDS(SKARNELIO_FORM_APPLY)                                   \
            std::move(changes.isPublic).applyTo(copy.isPublic);            \
            return copy;                                                   \
        }                                                                  \
        /* Calls visit(name, value) for every field in text-form order. */ \
        template <class Visit>                                             \
        void forEachField(Visit&& visit) const {                           \
            visit("vpnProtocol", vpnProtocol);                             \
            FIELDS(SKARNELIO_FORM_VISIT)                                   \
            visit("isPublic", isPublic);                                   \
            visit("uuid", uuid);                                           \
        }                                                                  \
        bool operator==(const Name&) const = default;                      \
    };
