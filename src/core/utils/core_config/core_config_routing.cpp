/*
 * Builds the routing section as one ordered list of rules. The core applies the first rule that
 * matches, so the order of the steps decides which setting wins: ads, the user's lists, the
 * country selections, DNS, the predefined rule, then the route country. Traffic left over goes to
 * the first outbound, the proxy. Rules for connected addresses can be added at the end until the
 * configuration is initialized.
 */
#include "core/utils/core_config/core_config_builder.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/errors/errors.h"
#include "core/utils/core_config/dns_server_address.h"
#include "core/utils/core_config/ip_address_text.h"
#include "core/utils/core_config/regional_api_domain.h"
#include "core/utils/core_config/routing_entries.h"
#include "core/utils/core_config/settings_port.h"

using namespace V2Ray;

namespace {

using TextList = std::vector<std::string>;

RoutingRule domainRule(std::string_view tag, TextList domains) {
    return {.outboundTag = std::string(tag), .domain = std::move(domains)};
}

RoutingRule ipRule(std::string_view tag, TextList ips) {
    return {.outboundTag = std::string(tag), .ip = std::move(ips)};
}

// The core refuses a rule whose only condition is an empty list, so empty lists add nothing.
void appendRules(std::vector<RoutingRule>& rules, std::string_view tag, RoutingEntries entries) {
    // Domains and addresses go into separate rules because the core wants all conditions of a rule
    // to hold; in one rule they would match only traffic that meets both.
    if (!entries.domains.empty()) {
        rules.push_back(domainRule(tag, std::move(entries.domains)));
    }
    if (!entries.ips.empty()) {
        rules.push_back(ipRule(tag, std::move(entries.ips)));
    }
}

// An absent list and an empty one both add nothing; any other gives at most two rules, domains
// before addresses.
void appendUserRules(std::vector<RoutingRule>& rules, const std::optional<TextList>& entries,
                     std::string_view listName, std::string_view tag) {
    if (entries && !entries->empty()) {
        appendRules(rules, tag, RoutingEntries::classify(*entries, listName));
    }
}

std::string_view routingDomainStrategy(DomainStrategy strategy) {
    switch (strategy) {
        case DomainStrategy::asIS:
            return "AsIs";
        case DomainStrategy::ipIfNonMatch:
            return "IPIfNonMatch";
        case DomainStrategy::ipOnDemand:
            return "IPOnDemand";
    }
    // Reached only by a value outside the enumerators above. With no default label, the compiler
    // can warn when a new one is not handled.
    return "IPIfNonMatch";
}

// DNS traffic to the remote server goes through the proxy. The core takes only addresses in
// "ip", and a port only as a number, so a server given by name is matched by port alone.
RoutingRule dnsRule(const SettingsState& settings) {
    const auto remote = DnsServerAddress::require(settings.remoteDnsServer(), "remoteDnsServer");
    RoutingRule rule{
        .outboundTag = std::string(CoreConfigBuilder::proxyTag),
        .port = std::to_string(
            remote.port.value_or(settingsPort(settings.remoteDnsPort(), "remoteDnsPort"))),
    };
    if (isIpAddressText(remote.host)) {
        rule.ip = TextList{remote.host};
    }
    return rule;
}

// The rule that keeps lookups at the domestic server out of the proxy. The core matches it only
// by address; a server given by name, by URL or not at all has no such rule.
std::optional<RoutingRule> domesticDnsRule(const SettingsState& settings) {
    const auto domestic = DnsServerAddress::parse(settings.domesticDnsServer());
    if (!domestic || domestic->url || !isIpAddressText(domestic->host)) {
        return std::nullopt;
    }
    // 53 is the standard DNS port, used when the server's text names none.
    return RoutingRule{.outboundTag = std::string(CoreConfigBuilder::directTag),
                       .ip = TextList{domestic->host},
                       .port = std::to_string(domestic->port.value_or(53))};
}

void appendRouteCountryRules(std::vector<RoutingRule>& rules, const SettingsState& settings) {
    // Without a route country the domestic DNS rule is left out too, not only the country's own
    // rules.
    const std::string& country = settings.route();
    if (country.empty()) {
        return;
    }
    const std::string direct(CoreConfigBuilder::directTag);
    if (auto rule = domesticDnsRule(settings)) {
        rules.push_back(*std::move(rule));
    }
    if (country == "cn") {
        // Must stay ahead of the two direct rules, so that this domain is settled before either of
        // them can match it.
        rules.push_back(domainRule(CoreConfigBuilder::proxyTag,
                                   {"domain:" + std::string(RegionalApiDomain::regional)}));
        rules.push_back(ipRule(direct, {"geoip:cn"}));
        rules.push_back(domainRule(direct, {"geosite:cn"}));
    } else {
        // Other countries are matched by address only: "de" gives the single entry "geoip:de".
        rules.push_back(ipRule(direct, {"geoip:" + country}));
    }
}

}  // namespace

void CoreConfigBuilder::prepareRouting(const SettingsState& settings,
                                       const GeoCountryRules& countryRules) {
    std::vector<RoutingRule> rules;
    // First in the list, so an ad domain is blocked even if the user's own lists send it
    // elsewhere.
    if (settings.adsBlocker()) {
        rules.push_back(domainRule(blockTag, {"geosite:category-ads", "geosite:category-ads-all",
                                              "geosite:category-ads-ir"}));
    }
    // Block comes before bypass and bypass before proxy: a domain entered in both the block and
    // the proxy list is blocked. The country selections follow, so an explicit entry beats them.
    if (settings.routingProxyRule()) {
        appendUserRules(rules, settings.blockRoutingRules(), "block", blockTag);
        appendUserRules(rules, settings.bypassRoutingRules(), "bypass", directTag);
        appendUserRules(rules, settings.proxyRoutingRules(), "proxy", proxyTag);
        if (countryRules.hasSelections()) {
            applyCountryRules(rules, countryRules);
        }
    }
    // Stands before the predefined rules, so even with globalDirect the lookups at the remote
    // server use the proxy, unless a user rule has matched them already.
    rules.push_back(dnsRule(settings));
    switch (settings.predefinedRules()) {
        case PredefinedRules::globalDirect:
            // This range covers every port, so the rules appended after it no longer decide
            // anything.
            rules.push_back({.outboundTag = std::string(directTag), .port = "0-65535"});
            break;
        case PredefinedRules::bypassingLAN:
            rules.push_back(ipRule(directTag, {"geoip:private"}));
            break;
        // Needs no rule, since unmatched traffic goes to the proxy anyway.
        case PredefinedRules::globalProxy:
            break;
    }
    appendRouteCountryRules(rules, settings);
    // Replaces the whole section, so a repeated call also drops rules that
    // addVpnAddressesRuleToRouting had added.
    m_routing = Routing{
        .domainStrategy = std::string(routingDomainStrategy(settings.domainStrategy())),
        .rules = std::move(rules),
    };
}

void CoreConfigBuilder::applyCountryRules(std::vector<RoutingRule>& rules,
                                          const GeoCountryRules& countryRules) const {
    // Per outbound, in the order block, direct, proxy: the site categories, then the IP ones.
    struct Lists {
        std::string_view tag;
        RoutingEntries entries;
    };
    // The switch below addresses these by position, so the order here and the indexes there must
    // change together.
    std::array<Lists, 3> lists{{{blockTag, {}}, {directTag, {}}, {proxyTag, {}}}};
    for (const auto& [id, ruleType] : countryRules.selections) {
        const auto found = countryRules.geoDatsById.find(id);
        // A selection whose id has no known entry is skipped without an error.
        if (found == countryRules.geoDatsById.end()) {
            continue;
        }
        Lists* target = nullptr;
        switch (ruleType) {
            case RuleType::countryBlock:
                target = &lists[0];
                break;
            case RuleType::countryBypass:
                target = &lists[1];
                break;
            case RuleType::countryProxy:
                target = &lists[2];
                break;
            default:
                continue;
        }
        const GeoDat& geoDat = found->second;
        std::string code = geoDat.countryType;
        // Country codes are written in lower case: "DE" becomes "geoip:de". The unsigned char
        // parameter keeps tolower defined for bytes above 127.
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (geoDat.geoType == GeoType::ip) {
            target->entries.ips.push_back("geoip:" + code);
        } else {
            target->entries.domains.push_back("geosite:" + code);
        }
    }
    // Gathering first and appending here gives at most two rules per outbound, six in all, however
    // many countries are selected.
    for (Lists& list : lists) {
        appendRules(rules, list.tag, std::move(list.entries));
    }
}

void CoreConfigBuilder::addVpnAddressesRuleToRouting(const std::vector<std::string>& addresses) {
    if (m_config.isSet()) {
        throw StateError("The configuration is already initialized");
    }
    if (!m_routing) {
        throw StateError("Routing is not prepared");
    }
    // The rules are added to a copy that replaces the section only at the end, so an address that
    // classify rejects leaves the routing unchanged.
    Routing routing = *m_routing;
    RoutingEntries entries = RoutingEntries::classify(addresses, "connected addresses");
    // Appended after all existing rules, so an earlier match, such as a block entry of the user,
    // still wins for these addresses.
    if (!entries.ips.empty()) {
        routing.rules.push_back(ipRule(directTag, std::move(entries.ips)));
    }
    if (!entries.domains.empty()) {
        routing.rules.push_back(domainRule(directTag, std::move(entries.domains)));
    }
    m_routing = std::move(routing);
}
