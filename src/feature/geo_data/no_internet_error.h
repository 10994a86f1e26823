#pragma once

#include "base/errors/errors.h"

// A download not started because the device has no network connection at all.
class NoInternetError final : public StateError {
public:
    using StateError::StateError;
};
