#pragma once

#include <string>
#include <string_view>

#include "base/errors/errors.h"

// An import whose input (the text, or the list it names) holds no link. A FormatError, so callers
// that treat any malformed input alike still catch it; the import's message picks it by its type.
class NoLinksError final : public FormatError {
public:
    static constexpr std::string_view message = "urls_is_empty";

    NoLinksError() : FormatError(std::string(message)) {}
};
