/*
 * Collects addresses from rule entries or geo categories into one ordered set, looking up host
 * names through a bounded window of concurrent tasks. Both public coroutines pass their own local
 * set to lookUpAll by reference and await it before taking the result, so the set outlives every
 * look-up.
 */
#include "feature/settings/bypass_address_resolver.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "core/utils/ip_lookup_result.h"
#include "core/utils/share_link/link_text.h"
#include "core/utils/utils.h"
#include "core/utils/validator.h"

// m_seen decides whether an address is new, and m_items keeps the order of first arrival.
class BypassAddressResolver::OrderedSet final {
public:
    void add(std::string address) {
        // The set stores a copy first; only then may the string be moved into the list.
        if (m_seen.insert(address).second) {
            m_items.push_back(std::move(address));
        }
    }
    void add(const IpLookupResult& result) {
        for (const std::string& address : result.ipv4) {
            add(address);
        }
        for (const std::string& address : result.ipv6) {
            add(address);
        }
    }
    // Empties the list but not m_seen, so this has to be the last call on the set.
    std::vector<std::string> take() { return std::move(m_items); }

private:
    std::vector<std::string> m_items;
    std::unordered_set<std::string> m_seen;
};

// At least one look-up is allowed. With 0 the size test in lookUpAll would never match after a
// push, and all look-ups would start at once.
BypassAddressResolver::BypassAddressResolver(std::shared_ptr<DnsResolver> resolver,
                                             std::size_t parallelLookups)
    : m_resolver(std::move(resolver)),
      m_parallelLookups(std::max<std::size_t>(parallelLookups, 1)) {}

std::string BypassAddressResolver::hostNameOf(std::string_view entry) {
    std::string_view name = LinkText::trim(entry);
    // Only the first colon splits off the kind: "Full:example.com" gives "example.com", while
    // "example.com:443" has the unknown kind "example.com" and gives "".
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        const std::string_view kind = name.substr(0, colon);
        const std::string lowerKind = LinkText::toLower(kind);
        if (lowerKind != "domain" && lowerKind != "full") {
            return {};
        }
        name = name.substr(colon + 1);
    }
    // The extracted domain must equal the whole text, so an entry that merely contains a domain is
    // refused.
    return !name.empty() && Validator::extractDomain(name) == name ? std::string(name)
                                                                   : std::string();
}

QCoro::Task<void> BypassAddressResolver::lookUpAll(std::vector<std::string> names,
                                                   OrderedSet& addresses) {
    // A window of look-ups in flight; the answers are taken in the names' order.
    std::deque<QCoro::Task<IpLookupResult>> inFlight;
    for (std::string& name : names) {
        inFlight.push_back(Utils::lookupIps(*m_resolver, std::move(name)));
        // With a limit of 4, the fifth look-up starts only after the first has been answered.
        // Waiting for the oldest keeps the result order stable, though one slow name holds up the
        // window.
        if (inFlight.size() == m_parallelLookups) {
            addresses.add(co_await std::move(inFlight.front()));
            inFlight.pop_front();
        }
    }
    // Takes the answers still outstanding; with fewer names than the limit, all of them are
    // awaited here.
    while (!inFlight.empty()) {
        addresses.add(co_await std::move(inFlight.front()));
        inFlight.pop_front();
    }
}

QCoro::Task<std::vector<std::string>> BypassAddressResolver::resolveEntries(
    std::vector<std::string> entries) {
    OrderedSet addresses;
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        const std::string_view value = LinkText::trim(entry);
        if (Validator::isIPAddress(value) || Validator::isIPV6Address(value)) {
            // Addresses are added before any look-up, so they come first even when listed after a
            // host name, and a look-up that returns the same address adds nothing.
            addresses.add(std::string(value));
        } else if (std::string name = hostNameOf(value); !name.empty()) {
            names.push_back(std::move(name));
        }
    }
    co_await lookUpAll(std::move(names), addresses);
    std::vector<std::string> result = addresses.take();
    co_return result;
}

QCoro::Task<std::vector<std::string>> BypassAddressResolver::resolveCategories(
    std::vector<GeoDat> categories) {
    OrderedSet addresses;
    // One set serves all categories, so an address found in an earlier category is not repeated. A
    // category's look-ups finish before the next category begins, which keeps category order.
    for (GeoDat& category : categories) {
        if (category.geoType == GeoType::ip) {
            for (std::string& range : category.value) {
                addresses.add(std::move(range));
            }
            continue;
        }
        std::vector<std::string> names;
        for (const std::string& entry : category.value) {
            if (std::string name = hostNameOf(entry); !name.empty()) {
                names.push_back(std::move(name));
            }
        }
        co_await lookUpAll(std::move(names), addresses);
    }
    std::vector<std::string> result = addresses.take();
    co_return result;
}
