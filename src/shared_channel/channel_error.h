#pragma once

#include "base/errors/errors.h"

// A failure of a method-channel call, carrying the native side's message.
class ChannelError : public AppError {
public:
    using AppError::AppError;
    std::string_view kindName() const noexcept override { return "ChannelError"; }
};
