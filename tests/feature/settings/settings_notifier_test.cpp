/*
 * Drives the settings notifier through a run: building it reads the stored values, the rule lists
 * then arrive step by step on the event loop, edits change the state in memory, and submit checks
 * and writes it. The by-pass addresses are resolved after submit has returned, so tests that need
 * them wait for their key to appear. Tests prepare the file and the rules first and build the
 * notifier afterwards, since it reads them from then on. Reopening the preferences stands for the
 * next run, and the last test follows the interface language derived from the same state.
 */
#include "feature/settings/settings_notifier.h"

#include "feature/settings/locale_notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <QFile>

#include "base/errors/errors.h"
#include "feature/settings/settings_preferences.h"
#include "feature/settings/settings_test_bed.h"
#include "support/event_loop.h"
#include "support/test_paths.h"

namespace {

using List = SettingsState::TextList;
using Field = SettingsPreferences::Field;

class SettingsNotifierTest : public ::testing::Test, public SettingsTestBed {
protected:
    // A notifier over the test's store, as the run's first use of the settings makes it.
    std::unique_ptr<SettingsNotifier> build(std::shared_ptr<DnsResolver> resolver = nullptr) {
        // With no resolver given, the test bed's own one answers at once; a test passes another to
        // delay the answers.
        return std::make_unique<SettingsNotifier>(m_preferences, database(),
                                                  resolver ? resolver : m_dns);
    }
    // A notifier whose rule lists are loaded.
    std::unique_ptr<SettingsNotifier> buildLoaded() {
        auto notifier = build();
        // The block list is the sign that the load has ended, as it comes last of the four. EXPECT
        // is used because ASSERT cannot return from a function that gives back a value.
        EXPECT_TRUE(runUntil([&] { return notifier->state().blockRoutingRules().has_value(); }));
        return notifier;
    }
    // Replaces the whole file and reopens the store so the new text is read. A notifier built
    // earlier does not serve the test; build it after this call. A failed ASSERT leaves this
    // helper but not the calling test.
    void writeFile(const char* json) {
        QFile file(SharedPreferences::filePathIn(m_folder.path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        restartPreferences();
    }
};

// The rules are added out of order and with one switched off, so the expected by-pass list shows
// both the sorting and the filter: a.example.org, b.example.org, without off.example.org. The
// countryProxy rule has no list in the state and must not turn up in any.
TEST_F(SettingsNotifierTest, AnEmptyStoreGivesTheDefaultsThenTheActiveRulesOfEachList) {
    addRule(RuleType::bypass, "b.example.org");
    addRule(RuleType::bypass, "a.example.org");
    addRule(RuleType::bypass, "off.example.org", false);
    addRule(RuleType::block, "ads.example.org");
    addRule(RuleType::countryBypass, "geo-ir");
    addRule(RuleType::countryProxy, "geo-cn");

    // Compared before the event loop has run, so the rule lists are still absent.
    auto notifier = build();
    // The wire form of these defaults is the golden of SettingsState's own test.
    EXPECT_EQ(notifier->state(), SettingsState());
    EXPECT_EQ(notifier->state().language(), "en");

    // Declared before the subscription so that it outlives the listener writing to it.
    std::vector<SettingsState> changes;
    const Subscription listening =
        notifier->listen([&](const SettingsState& state) { changes.push_back(state); });
    // One change for each of the four lists, in steps: a listener sees states in which some lists
    // are there and others are not yet.
    ASSERT_TRUE(runUntil([&] { return changes.size() == 4; }));
    EXPECT_EQ(changes[0].bypassCountryRoutingRules(), List{"geo-ir"});
    EXPECT_EQ(changes[0].bypassRoutingRules(), std::nullopt);
    // An empty list and an absent one differ: proxyRoutingRules is loaded and empty here, while
    // before the load it has no value.
    EXPECT_EQ(notifier->state(), SettingsState().copyWith({
                                     .bypassCountryRoutingRules = List{"geo-ir"},
                                     .proxyRoutingRules = List{},
                                     .bypassRoutingRules = List{"a.example.org", "b.example.org"},
                                     .blockRoutingRules = List{"ads.example.org"},
                                 }));
}

// Each step of the load has to build on the state as it is at that moment. A load that went on
// from a copy taken at its start would undo both the edit made before the first step and the one
// made from a listener between two steps.
TEST_F(SettingsNotifierTest, EditsMadeWhileTheRulesLoadAreKept) {
    addRule(RuleType::proxy, "p.example.org");
    auto notifier = build();
    notifier->change({.mux = true});
    const Subscription listening = notifier->listen([&](const SettingsState& state) {
        // Between two steps of the load.
        if (state.bypassCountryRoutingRules() && !state.bypassRoutingRules()) {
            notifier->change({.socksProxyPort = "1080"});
        }
    });
    ASSERT_TRUE(runUntil([&] { return notifier->state().blockRoutingRules().has_value(); }));
    EXPECT_TRUE(notifier->state().mux());
    EXPECT_EQ(notifier->state().socksProxyPort(), "1080");
    EXPECT_EQ(notifier->state().proxyRoutingRules(), List{"p.example.org"});
}

TEST_F(SettingsNotifierTest, StoredValuesAreReadWithTheirFallbacks) {
    // The values cover a number where the state holds text, empty texts, unknown names and a
    // number too big for an int. Keys left out, such as the one for the HTTP proxy port, show the
    // plain default.
    writeFile(R"({"skarnelio.port": 1080, "skarnelio.dns": "", "skarnelio.region": "de",
        "skarnelio.connection_mode": "tunnel", "skarnelio.domainStrategy": "asIS",
        "skarnelio.predefinedRules": "nothing", "skarnelio.mux_quic_tunnel": "bogus",
        "skarnelio.applist": "", "skarnelio.username": "proxy-user",
        "skarnelio.auth_username": "account-user", "skarnelio.password": "legacy-plain",
        "skarnelio.mux_tcp_connection": 99999999999, "skarnelio.sniffing": false})");
    const SettingsState state = build()->state();
    EXPECT_EQ(state.socksProxyPort(), "1080");
    // An empty stored server is kept as it is and not replaced by the default; submit is where it
    // gets refused.
    EXPECT_EQ(state.remoteDnsServer(), "");
    EXPECT_EQ(state.route(), "de");
    // A name that matches no known value is no error: "tunnel" gives the default mode and
    // "nothing" gives globalProxy. The QUIC choice may be absent, so "bogus" leaves it without a
    // value.
    EXPECT_EQ(state.mode(), defaultConnectionMode);
    EXPECT_EQ(state.domainStrategy(), DomainStrategy::asIS);
    EXPECT_EQ(state.predefinedRules(), PredefinedRules::globalProxy);
    EXPECT_EQ(state.muxQuicTunnel(), std::nullopt);
    EXPECT_EQ(state.appList(), List{});
    // The file has two user names; the proxy's comes from the username key, not from
    // auth_username.
    EXPECT_EQ(state.username(), "proxy-user");
    // A password stored in plain text is still read as it stands.
    EXPECT_EQ(state.password(), "legacy-plain");
    // 99999999999 does not fit an int and is held at the largest one instead of wrapping round.
    EXPECT_EQ(state.muxTcpConnection(), std::numeric_limits<int>::max());
    EXPECT_FALSE(state.sniffing());
    EXPECT_EQ(state.httpProxyPort(), "10811");
}

TEST_F(SettingsNotifierTest, SubmitWritesEveryKeyInOrderAndTheNextRunReadsThemBack) {
    auto notifier = buildLoaded();
    notifier->submit();
    // This key is written by the background resolution after submit returns. Comparing the file
    // sooner would find it incomplete.
    ASSERT_TRUE(runUntil([&] { return m_store->containsKey("bypassResolvedIps"); }));
    QFile golden(testDataPath(u"/settings/saved_defaults.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Parsing and dumping the golden removes its layout, so spaces and line breaks in it do not
    // matter.
    EXPECT_EQ(preferenceFile(), Json::parse(golden.readAll().toStdString()).dump());

    // Ports are stored as numbers, so the leading zero is lost on the way and the next run reads
    // "8080".
    notifier->change({.socksProxyPort = "08080"});
    notifier->change({.muxQuicTunnel = QUICMuxTunnel::skip});
    notifier->change({.udpGateway = std::nullopt});
    notifier->setDomainStrategy(DomainStrategy::ipOnDemand);
    notifier->setConnectionMode(ConnectionMode::proxy);
    notifier->change({.language = "fa"});
    notifier->changeWholeNumber(&SettingsState::Changes::httpGetTimeout, "7");
    notifier->submit();
    // Put straight into the preferences, as the first notifier never had them. The next run reads
    // them and has to be able to write them back.
    SettingsPreferences::set<Field::username>(*m_preferences, "proxy-user");
    SettingsPreferences::set<Field::password>(*m_preferences, "hunter2");
    restartPreferences();
    const SettingsState read = build()->state();
    EXPECT_EQ(read.socksProxyPort(), "8080");
    EXPECT_EQ(read.muxQuicTunnel(), QUICMuxTunnel::skip);
    // Not written while absent: the stored gateway of the first save stays.
    EXPECT_EQ(read.udpGateway(), "127.0.0.1:7300");
    EXPECT_EQ(read.domainStrategy(), DomainStrategy::ipOnDemand);
    EXPECT_EQ(read.mode(), ConnectionMode::proxy);
    EXPECT_EQ(read.language(), "fa");
    EXPECT_EQ(read.httpGetTimeout(), 7);

    // The proxy's credentials go back under their own keys, the password sealed.
    auto next = buildLoaded();
    EXPECT_EQ(next->state().username(), "proxy-user");
    EXPECT_EQ(next->state().password(), "hunter2");
    // With the session cleared first, submit must write the proxy's credentials without creating
    // an auth_username key.
    m_preferences->clearAuthSession();
    next->submit();
    // The file's text must not show the password, although reading it back after a restart gives
    // it in full.
    EXPECT_EQ(preferenceFile().find("hunter2"), std::string::npos);
    EXPECT_FALSE(m_store->containsKey("auth_username"));
    restartPreferences();
    EXPECT_EQ(build()->state().username(), "proxy-user");
    EXPECT_EQ(build()->state().password(), "hunter2");
}

TEST_F(SettingsNotifierTest, ABadPortWritesNothing) {
    // The four edits cover the ways to miss the range: no text, zero, one past 65535 and digits
    // followed by a letter.
    const struct {
        std::function<void(SettingsNotifier&)> edit;
        const char* field;
    } cases[] = {
        {[](SettingsNotifier& n) { n.change({.socksProxyPort = ""}); }, "socksProxyPort"},
        {[](SettingsNotifier& n) { n.change({.remoteDnsPort = "0"}); }, "remoteDnsPort"},
        {[](SettingsNotifier& n) { n.change({.httpProxyPort = "65536"}); }, "httpProxyPort"},
        {[](SettingsNotifier& n) { n.change({.localDnsPort = "53a"}); }, "localDnsPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto notifier = buildLoaded();
        // A valid edit goes along with the bad one. It must not be written either, so the ports
        // are checked before the first write.
        notifier->change({.mux = true});
        c.edit(*notifier);
        // Kept to show that a refused submit leaves the edits in memory, so the user can correct
        // the port and submit again.
        const SettingsState edited = notifier->state();
        try {
            notifier->submit();
            // Reached only if submit does not throw; without it a missing check would pass
            // unnoticed.
            ADD_FAILURE() << "submitted";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string(c.field) + " is not a port from 1 to 65535");
        }
        EXPECT_EQ(preferenceFile(), "");
        EXPECT_EQ(notifier->state(), edited);
    }
}

TEST_F(SettingsNotifierTest, ADnsServerTheCoreCannotUseWritesNothing) {
    // The refused texts fail for different reasons: nothing entered, a port that is not a number,
    // is zero or is above 65535, a space in the name, a scheme not accepted and a label starting
    // with a hyphen.
    const struct {
        std::function<void(SettingsNotifier&)> edit;
        const char* field;
    } refused[] = {
        {[](SettingsNotifier& n) { n.change({.remoteDnsServer = ""}); }, "remoteDnsServer"},
        {[](SettingsNotifier& n) { n.change({.remoteDnsServer = "8.8.8.8:abc"}); },
         "remoteDnsServer"},
        {[](SettingsNotifier& n) { n.change({.remoteDnsServer = "8.8.8.8:0"}); },
         "remoteDnsServer"},
        {[](SettingsNotifier& n) { n.change({.remoteDnsServer = "dns server"}); },
         "remoteDnsServer"},
        {[](SettingsNotifier& n) { n.change({.remoteDnsServer = "ftp://8.8.8.8"}); },
         "remoteDnsServer"},
        {[](SettingsNotifier& n) { n.change({.domesticDnsServer = "223.5.5.5:99999"}); },
         "domesticDnsServer"},
        {[](SettingsNotifier& n) { n.change({.domesticDnsServer = "-bad-.example"}); },
         "domesticDnsServer"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.field);
        auto notifier = buildLoaded();
        c.edit(*notifier);
        try {
            notifier->submit();
            ADD_FAILURE() << "submitted";
        } catch (const FormatError& error) {
            // Only the start of the message is compared, so the text after it is free to change.
            EXPECT_THAT(error.what(), testing::StartsWith(std::string(c.field) +
                                                          " is not a DNS server the core can use"));
        }
        EXPECT_EQ(preferenceFile(), "");
    }

    // An empty domestic server is accepted while an empty remote one is refused above. The other
    // pairs show a port after an address, an IPv6 address in brackets, and servers given as URLs.
    const std::pair<const char*, const char*> accepted[] = {
        {"8.8.8.8:53", ""},
        {"[2001:db8::1]:5353", "dns.alidns.com"},
        {"https://dns.google/dns-query", "223.5.5.5:53"},
        {"tcp+local://1.1.1.1", "223.5.5.5"},
    };
    for (const auto& [remote, domestic] : accepted) {
        SCOPED_TRACE(remote);
        // The store is not emptied between rounds, so each notifier starts from what the round
        // before saved. Both servers are therefore set again each time.
        auto notifier = buildLoaded();
        notifier->change({.remoteDnsServer = remote});
        notifier->change({.domesticDnsServer = domestic});
        EXPECT_NO_THROW(notifier->submit());
    }
}

TEST_F(SettingsNotifierTest, TypedNumbersFollowTheNumberRule) {
    auto notifier = buildLoaded();
    const SettingsState before = notifier->state();
    // An absent number means that the text is refused and the field keeps what it had.
    const struct {
        const char* text;
        std::optional<int> number;
    } texts[] = {
        {"12.9", 12},           {" 1e2 ", 100},        {"-3", -3},
        {"", std::nullopt},     {"-", std::nullopt},   {"abc", std::nullopt},
        {"0x10", std::nullopt}, {"nan", std::nullopt},
    };
    // Pairs the member that an edit goes through with the getter that must show it, so that one
    // loop runs the same texts over eight fields and a crossed pair fails.
    const struct {
        FieldChange<int> SettingsState::Changes::*change;
        int (*field)(const SettingsState&);
    } fields[] = {
        {&SettingsState::Changes::autoUpdateSubscriptionInterval,
         [](const SettingsState& s) { return s.autoUpdateSubscriptionInterval(); }},
        {&SettingsState::Changes::maximumIterationForSpeedTester,
         [](const SettingsState& s) { return s.maximumIterationForSpeedTester(); }},
        {&SettingsState::Changes::minimumIterationForSpeedTester,
         [](const SettingsState& s) { return s.minimumIterationForSpeedTester(); }},
        {&SettingsState::Changes::httpSiteCheckerTimeout,
         [](const SettingsState& s) { return s.httpSiteCheckerTimeout(); }},
        {&SettingsState::Changes::httpDownloadTimeout,
         [](const SettingsState& s) { return s.httpDownloadTimeout(); }},
        {&SettingsState::Changes::httpGetTimeout,
         [](const SettingsState& s) { return s.httpGetTimeout(); }},
        {&SettingsState::Changes::muxTcpConnection,
         [](const SettingsState& s) { return s.muxTcpConnection(); }},
        {&SettingsState::Changes::muxXudpConnection,
         [](const SettingsState& s) { return s.muxXudpConnection(); }},
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const int original = fields[i].field(before);
        for (const auto& t : texts) {
            // The known value 77 goes in first: after "12.9" the field must be 12, after "abc" it
            // must still be 77.
            notifier->changeWholeNumber(fields[i].change, "77");
            notifier->changeWholeNumber(fields[i].change, t.text);
            EXPECT_EQ(fields[i].field(notifier->state()), t.number.value_or(77))
                << "field " << i << " \"" << t.text << '"';
        }
        // Puts the first value back, so the comparison of whole states after the loop shows that
        // no other field was touched.
        notifier->changeWholeNumber(fields[i].change, std::to_string(original));
    }
    EXPECT_EQ(notifier->state(), before);

    // This field has a stricter rule than the ones above: empty text keeps the 7, but "1.5" is an
    // error where the others would cut it to 1. The error leaves the value alone too.
    notifier->setSocketTimeout("7");
    notifier->setSocketTimeout("");
    EXPECT_EQ(notifier->state().socketTimeout(), 7);
    EXPECT_THROW(notifier->setSocketTimeout("1.5"), FormatError);
    EXPECT_EQ(notifier->state().socketTimeout(), 7);
}

TEST_F(SettingsNotifierTest, SettersWithRulesOfTheirOwn) {
    // The stored server is a single LAN address, which neither position of the switch keeps: off
    // gives the loopback address and on gives 0.0.0.0.
    writeFile(R"({"skarnelio.server": "192.168.1.5", "skarnelio.connection_mode": "proxy"})");
    auto notifier = buildLoaded();
    EXPECT_EQ(notifier->state().mode(), ConnectionMode::proxy);

    notifier->setAllowConnectionsFromLAN(false);
    EXPECT_EQ(notifier->state().serverIp(), "127.0.0.1");
    EXPECT_FALSE(notifier->state().allowConnectionsFromLAN());
    notifier->setAllowConnectionsFromLAN(true);
    EXPECT_EQ(notifier->state().serverIp(), "0.0.0.0");
    EXPECT_TRUE(notifier->state().allowConnectionsFromLAN());

    // For mode, predefined rules and domain strategy, no value means back to the default. Each is
    // moved away from its default first, or the reset could not be seen.
    notifier->setConnectionMode(std::nullopt);
    EXPECT_EQ(notifier->state().mode(), defaultConnectionMode);
    notifier->setPredefinedRules(PredefinedRules::globalDirect);
    notifier->setPredefinedRules(std::nullopt);
    EXPECT_EQ(notifier->state().predefinedRules(), PredefinedRules::globalProxy);
    notifier->setDomainStrategy(DomainStrategy::asIS);
    notifier->setDomainStrategy(std::nullopt);
    EXPECT_EQ(notifier->state().domainStrategy(), DomainStrategy::ipIfNonMatch);
    notifier->change({.muxQuicTunnel = QUICMuxTunnel::allow});
    // Here no value is a choice of its own and stays absent, unlike the three resets above.
    notifier->change({.muxQuicTunnel = std::nullopt});
    EXPECT_EQ(notifier->state().muxQuicTunnel(), std::nullopt);
    // Empty fragment texts turn into the defaults at once, whereas the empty port below is kept as
    // typed until submit checks it.
    notifier->setTLSFragmentSize("");
    notifier->setTLSFragmentSleep("");
    EXPECT_EQ(notifier->state().tlsFragmentSize(), "10-100");
    EXPECT_EQ(notifier->state().tlsFragmentSleep(), "50-200");
    notifier->change({.remoteDnsPort = ""});
    EXPECT_EQ(notifier->state().remoteDnsPort(), "");

    const SettingsState before = notifier->state();
    // Neither type changes the state through this setter: the country list stays as it was loaded,
    // and RuleType::none has no list to go to.
    notifier->setRoutingRuleByType(RuleType::countryBypass, {"geo-ir"});
    notifier->setRoutingRuleByType(RuleType::none, {"x"});
    EXPECT_EQ(notifier->state(), before);
    notifier->setRoutingRuleByType(RuleType::block, {"ads.example.org"});
    EXPECT_EQ(notifier->state().blockRoutingRules(), List{"ads.example.org"});
}

TEST_F(SettingsNotifierTest, SubmitReturnsAfterTheWritesAndResolvesTheByPassInTheBackground) {
    addRule(RuleType::bypass, "example.com");
    addRule(RuleType::bypass, "10.0.0.0/8");
    addRule(RuleType::countryBypass, "ir");
    addGeo("ir", GeoType::ip, {"2.144.0.0/14"});
    m_dns->setAddresses("example.com", {hostAddress("198.51.100.7")});
    // The late answer opens a gap between the return of submit and the stored addresses, which
    // makes the order of the two visible.
    auto notifier = build(std::make_shared<DelayedDnsResolver>(m_dns));
    ASSERT_TRUE(runUntil([&] { return notifier->state().blockRoutingRules().has_value(); }));
    // Without custom rules the resolved list would be stored empty, and the rules added above
    // would not be looked at.
    notifier->change({.routingProxyRule = true});

    notifier->submit();
    // The settings are already written when submit returns, while the key for the addresses is not
    // there yet.
    EXPECT_TRUE(SettingsPreferences::get<Field::routingProxyRule>(*m_preferences));
    EXPECT_FALSE(m_store->containsKey("bypassResolvedIps"));
    ASSERT_TRUE(runUntil([&] { return m_store->containsKey("bypassResolvedIps"); }));
    // The address typed as a rule comes first, then the one looked up for example.com, then the
    // country's range.
    EXPECT_EQ(m_preferences->getBypassResolvedIps(),
              (List{"10.0.0.0/8", "198.51.100.7", "2.144.0.0/14"}));
    EXPECT_EQ(m_dns->requests(), List{"example.com"});
}

TEST_F(SettingsNotifierTest, TheProviderMakesOneNotifierForTheRun) {
    ProviderContainer container;
    // The overrides have to be in place before the first read, which builds the notifier from
    // them.
    container.overrideWithValue(sharedPreferencesProvider, m_store);
    container.overrideWithValue<DataProtection>(dataProtectionProvider, m_protection);
    container.overrideWithValue(databaseProvider, database());
    container.overrideWithValue<DnsResolver>(dnsResolverProvider, m_dns);
    const auto notifier = container.read(settingsNotifierProvider);
    EXPECT_EQ(notifier, container.read(settingsNotifierProvider));
    // Lets the load end while the container and its notifier still exist.
    EXPECT_TRUE(runUntil([&] { return notifier->state().blockRoutingRules().has_value(); }));
}

TEST_F(SettingsNotifierTest, ANotifierGoneBeforeTheRulesLoadIsLeftAlone) {
    // The notifier is destroyed while its load is still to run. The task left behind has to notice
    // this and end without touching it.
    build().reset();
    EXPECT_TRUE(runUntilSpawnedTasksEnd());
}

}  // namespace

namespace {

TEST_F(SettingsNotifierTest, TheInterfaceLanguageFollowsTheSettingsInMemory) {
    writeFile(R"({"skarnelio.current_language": "de"})");
    ProviderContainer container;
    container.overrideWithValue(sharedPreferencesProvider, m_store);
    container.overrideWithValue<DataProtection>(dataProtectionProvider, m_protection);
    container.overrideWithValue(databaseProvider, database());
    container.overrideWithValue<DnsResolver>(dnsResolverProvider, m_dns);
    // The watch is set before any edit, so the language first comes from the stored "de".
    const ProviderWatch<LocaleNotifier> locale = container.watch(localeProvider);
    EXPECT_EQ(locale->state(), "de");
    std::vector<std::string> heard;
    const Subscription listening =
        locale->listen([&](const std::string& language) { heard.push_back(language); });
    // This edit changes the settings but not the language, so the locale's listener must stay
    // silent; the next one is heard.
    container.read(settingsNotifierProvider)->change({.mux = true});
    container.read(settingsNotifierProvider)->change({.language = "fa"});
    EXPECT_EQ(heard, std::vector<std::string>{"fa"});
    // Nothing was submitted, so the language in the preferences is still the old one although the
    // interface already uses the new one.
    EXPECT_EQ(SettingsPreferences::get<Field::language>(*m_preferences), "de");
}

}  // namespace
