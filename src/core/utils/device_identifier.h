#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

// The machine's own identifier, stable across runs; start-up derives the client id from it.
class DeviceIdentifier {
public:
    virtual ~DeviceIdentifier() = default;
    // Nothing when the platform has no identifier to give.
    virtual QCoro::Task<std::optional<std::string>> deviceId() = 0;
};
