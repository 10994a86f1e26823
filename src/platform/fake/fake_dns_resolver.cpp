/*
 * Looks a host up in the test's table, then tries to read it as an address, and throws a
 * connection error when neither works.
 */
#include "platform/fake/fake_dns_resolver.h"

#include "base/errors/errors.h"
#include "base/text/utf16.h"

void FakeDnsResolver::setAddresses(const std::string& host, std::vector<QHostAddress> addresses) {
    m_addresses[host] = std::move(addresses);
}

QCoro::Task<std::vector<QHostAddress>> FakeDnsResolver::lookup(std::string host) {
    m_requests.push_back(host);
    // The table comes first, so it can redirect even an address text; an entry without addresses
    // gives an empty list, not an error.
    if (const auto it = m_addresses.find(host); it != m_addresses.end()) {
        // A copy: QCoro moves from a non-const lvalue that is co_returned.
        std::vector<QHostAddress> addresses = it->second;
        co_return addresses;
    }
    const QHostAddress literal(toQString(host));
    if (!literal.isNull()) {
        co_return std::vector<QHostAddress>{literal};
    }
    throw HttpError(HttpError::Kind::ConnectionError, "Name look-up failed: Host not found");
}
