#pragma once

#include <exception>

// Whether the failure is the network's (an HttpError: a request that failed, was refused, timed
// out or answered with an error status): what the system meets in its normal course, and no
// fault of the program. The log keeps such failures; crash reports are for faults, which a pile
// of network failures would hide.
bool isNetworkFailure(const std::exception_ptr& error) noexcept;
