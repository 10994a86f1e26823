#pragma once

#include "base/errors/errors.h"

// A failure of a method-channel call, carrying the native side's message.
class ChannelError : public AppError {
public:
    using AppError::AppError;
    std::string_view kindName() const noexcept override { return "ChannelError"; }
};

// The native side could not bind the port it was asked to listen on: another socket held it, if
// only for a moment (every start's search for a free port binds each port it looks at). Described
// as the channel's failure it is.
class PortBindError final : public ChannelError {
public:
    using ChannelError::ChannelError;
};
