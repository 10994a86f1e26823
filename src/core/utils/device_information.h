#pragma once

#include <string>

#include <qcoro/qcorotask.h>

struct DeviceDescription {
    std::string system;   // the operating system's name and version
    std::string product;  // the machine's product name
};

// What the operating system tells about the machine.
class DeviceInformation {
public:
    virtual ~DeviceInformation() = default;
    virtual QCoro::Task<DeviceDescription> describe() = 0;
};
