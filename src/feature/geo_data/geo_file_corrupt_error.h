#pragma once

#include "base/errors/errors.h"

// A downloaded geo list that cannot be the file it names: shorter than the smallest such file, or
// not parsed as its kind of list. A FormatError like every other malformed input.
class GeoFileCorruptError final : public FormatError {
public:
    using FormatError::FormatError;
};
