#pragma once

#include <map>

#include "core/utils/dns_resolver.h"

// Answers from a table. An address text resolves to itself; any other name that the table does not
// hold fails like an unknown host. Every request is recorded.
class FakeDnsResolver final : public DnsResolver {
public:
    void setAddresses(const std::string& host, std::vector<QHostAddress> addresses);

    QCoro::Task<std::vector<QHostAddress>> lookup(std::string host) override;

    const std::vector<std::string>& requests() const { return m_requests; }

private:
    std::map<std::string, std::vector<QHostAddress>> m_addresses;
    std::vector<std::string> m_requests;
};
