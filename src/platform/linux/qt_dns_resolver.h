#pragma once

#include "core/utils/dns_resolver.h"

// Name resolution through the system resolver (QHostInfo), without blocking the event loop.
class QtDnsResolver final : public DnsResolver {
public:
    QCoro::Task<std::vector<QHostAddress>> lookup(std::string host) override;
};
