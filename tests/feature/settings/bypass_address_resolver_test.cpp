/*
 * Checks how bypass entries become a flat list of addresses and ranges: which entries count as
 * host names, which of them are looked up and in what order the results come out. The fake
 * resolver records the names it is asked for, which tells an entry that was skipped from one that
 * was looked up without an answer. A second, slow resolver measures how many look-ups overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotimer.h>

#include "feature/settings/bypass_address_resolver.h"
#include "platform/fake/fake_dns_resolver.h"
#include "support/event_loop.h"

namespace {

using List = std::vector<std::string>;

QHostAddress address(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}

class BypassAddressResolverTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeDnsResolver> m_dns = std::make_shared<FakeDnsResolver>();
    // Must stay below m_dns: members are initialised in order of declaration, and this one takes
    // the pointer.
    BypassAddressResolver m_resolver{m_dns};
};

TEST_F(BypassAddressResolverTest, OnlyWholeHostNamesStandForAName) {
    // Blanks around an entry and the case of its prefix do not matter. Patterns, keywords and
    // categories give no name, and neither does a single label without a dot.
    const struct {
        const char* entry;
        const char* name;
    } cases[] = {
        {"example.com", "example.com"},
        {"  sub.example.org ", "sub.example.org"},
        {"domain:example.com", "example.com"},
        {"Full:www.example.com", "www.example.com"},
        {"DOMAIN:example.com", "example.com"},
        {"regexp:.*\\.example\\.com$", ""},
        {"Regex:^ads\\.", ""},
        {"keyword:google", ""},
        {"Plain:google.com", ""},
        {"geosite:cn", ""},
        {"*.example.com", ""},
        {"example", ""},
        {"", ""},
        {"domain:", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BypassAddressResolver::hostNameOf(c.entry), c.name) << c.entry;
    }
}

TEST_F(BypassAddressResolverTest, AddressesComeFirstThenTheNamesAddressesInOrder) {
    m_dns->setAddresses("b.example.org", {address("2001:db8::b"), address("192.0.2.2")});
    m_dns->setAddresses("a.example.org", {address("192.0.2.1"), address("192.0.2.2")});
    const List resolved = runTask(m_resolver.resolveEntries({
        "b.example.org",
        " 10.0.0.0/8 ",
        "geosite:cn",
        "a.example.org",
        "missing.example.org",
        "2001:db8::/32",
        "10.0.0.0/8",
        "regexp:.*\\.example\\.net",
        "",
    }));
    EXPECT_EQ(resolved,
              (List{"10.0.0.0/8", "2001:db8::/32", "192.0.2.2", "2001:db8::b", "192.0.2.1"}));
    EXPECT_EQ(m_dns->requests(), (List{"b.example.org", "a.example.org", "missing.example.org"}));
}

TEST_F(BypassAddressResolverTest, AddressesAloneNeedNoLookUp) {
    EXPECT_EQ(runTask(m_resolver.resolveEntries({"192.168.0.0/16", "fe80::1"})),
              (List{"192.168.0.0/16", "fe80::1"}));
    EXPECT_TRUE(m_dns->requests().empty());
}

// Answers every name after a delay that shrinks with each request, so later names finish first,
// and counts how many look-ups run at once.
class SlowResolver final : public DnsResolver {
public:
    // The host is taken by value because it is read again after the suspension, when a referenced
    // string could be gone.
    QCoro::Task<std::vector<QHostAddress>> lookup(std::string host) override {
        // The first request waits 60 ms and the eleventh 20 ms. The delay would reach zero at the
        // sixteenth.
        const auto delay = std::chrono::milliseconds(60 - 4 * m_started++);
        m_maxRunning = std::max(m_maxRunning, ++m_running);
        co_await QCoro::sleepFor(delay);
        --m_running;
        // Turns the number in the name into the last part of the address: in "host11.example.org"
        // the dot is at 6, so two characters from position 4 give 192.0.2.11.
        co_return std::vector<QHostAddress>{
            QHostAddress(QString::fromStdString("192.0.2." + host.substr(4, host.find('.') - 4)))};
    }
    int maxRunning() const { return m_maxRunning; }

private:
    int m_started = 0;
    int m_running = 0;
    int m_maxRunning = 0;
};

TEST(BypassAddressResolverParallelTest, NamesAreLookedUpAFewAtATimeAndKeepTheirOrder) {
    const auto slow = std::make_shared<SlowResolver>();
    BypassAddressResolver resolver(slow, 4);
    List entries;
    List expected;
    for (int i = 1; i <= 11; ++i) {
        entries.push_back("host" + std::to_string(i) + ".example.org");
        expected.push_back("192.0.2." + std::to_string(i));
    }
    EXPECT_EQ(runTask(resolver.resolveEntries(entries)), expected);
    // Fewer than four would mean the look-ups do not overlap as far as allowed, more that the
    // limit is ignored.
    EXPECT_EQ(slow->maxRunning(), 4);
}

TEST_F(BypassAddressResolverTest, CategoriesGiveTheirRangesOrTheirHostNamesAddresses) {
    m_dns->setAddresses("example.com", {address("198.51.100.7")});
    m_dns->setAddresses("www.example.net", {address("198.51.100.8")});
    GeoDat ip{
        .geoType = GeoType::ip, .countryType = "ir", .value = {"2.144.0.0/14", "5.22.0.0/17"}};
    GeoDat site{.geoType = GeoType::site,
                .countryType = "category-ads",
                .value = {"Domain:example.com", "Regex:^ad\\.", "Plain:tracker",
                          "Full:www.example.net", "Domain:missing.example.org"}};
    // Ranges of an address category pass through without a look-up. Of the site category only the
    // Domain and Full values are asked for, and the name without an address adds nothing.
    EXPECT_EQ(runTask(m_resolver.resolveCategories({ip, site})),
              (List{"2.144.0.0/14", "5.22.0.0/17", "198.51.100.7", "198.51.100.8"}));
    EXPECT_EQ(m_dns->requests(), (List{"example.com", "www.example.net", "missing.example.org"}));
}

}  // namespace
