#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/model/field_change.h"

// The add-server screen's import: the text of its field, the share choice, the hand-over of a
// scanned QR code and whether an import runs. The two error flags tell what the last import met
// (a name that did not resolve, a location service that failed); the screen never shows them.
struct AddServerState {
    std::string url;
    bool isPublic = false;
    // A scan has just put a link into `url`; the screen copies it into its field.
    bool isQRCode = false;
    // An import runs; unset counts as false.
    std::optional<bool> loading;
    bool ipLookUpError = false;
    bool httpRequestError = false;

    struct Changes {
        FieldChange<std::string> url;
        FieldChange<bool> isPublic;
        FieldChange<bool> isQRCode;
        FieldChange<std::optional<bool>> loading;
        FieldChange<bool> ipLookUpError;
        FieldChange<bool> httpRequestError;
    };

    bool isLoading() const { return loading.value_or(false); }
    AddServerState copyWith(Changes changes) const;
    // The field's text is hidden: it holds links with passwords.
    std::string toString() const;

    bool operator==(const AddServerState&) const = default;
};

template <>
struct std::hash<AddServerState> {
    std::size_t operator()(const AddServerState& state) const noexcept;
};
