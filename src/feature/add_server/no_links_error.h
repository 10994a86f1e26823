#pragma once

#include <string>
#include <string_view>

#include "base/errors/errors.h"

// An import whose text holds no link (also the list of an own subscription link that opens empty).
// A FormatError, so callers that treat any malformed input alike still catch it; the import's
// message picks it by its type.
class NoLinksError final : public FormatError {
public:
    static constexpr std::string_view message = "urls_is_empty";

    NoLinksError() : FormatError(std::string(message)) {}
};

// A downloaded list that holds no link: its body is neither links nor base64 of links. The address
// answered, so the user hears that it gave no servers rather than that it is malformed.
class ListWithoutLinksError final : public FormatError {
public:
    static constexpr std::string_view message = "list_without_links";

    ListWithoutLinksError() : FormatError(std::string(message)) {}
};
