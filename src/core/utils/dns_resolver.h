#pragma once

#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QHostAddress>

// The operating system's name resolution.
class DnsResolver {
public:
    virtual ~DnsResolver() = default;

    // Every address of `host`, of any family, in the resolver's order (an address text gives
    // itself). Throws HttpError (ConnectionError) when the name cannot be resolved.
    virtual QCoro::Task<std::vector<QHostAddress>> lookup(std::string host) = 0;
};
