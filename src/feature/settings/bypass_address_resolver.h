#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/geo_dat.h"
#include "core/utils/dns_resolver.h"

// Turns by-pass rules into the addresses they stand for. Entries that hold an address (or an
// address range) are kept as they are; entries that are host names are looked up, several at a
// time; everything else (regular expressions, plain-text matches, "geosite:" references) stands
// for no address. A host name may carry the rule kind "domain:" or "full:" (any case); a failed
// look-up adds nothing. The result keeps each address once, at its first place.
class BypassAddressResolver final {
public:
    explicit BypassAddressResolver(std::shared_ptr<DnsResolver> resolver,
                                   std::size_t parallelLookups = 4);
    Q_DISABLE_COPY_MOVE(BypassAddressResolver)

    // The user's by-pass entries: first every entry that holds an address, trimmed, in list
    // order; then the addresses of the host names, each name's IPv4 before its IPv6 addresses.
    QCoro::Task<std::vector<std::string>> resolveEntries(std::vector<std::string> entries);
    // Geo categories: the ranges of an address category as they are, the addresses of the host
    // names of a domain category, in category order.
    QCoro::Task<std::vector<std::string>> resolveCategories(std::vector<GeoDat> categories);

    // The host name an entry stands for, or "" when it is no host name.
    static std::string hostNameOf(std::string_view entry);

private:
    class OrderedSet;

    QCoro::Task<void> lookUpAll(std::vector<std::string> names, OrderedSet& addresses);

    std::shared_ptr<DnsResolver> m_resolver;
    std::size_t m_parallelLookups;
};
