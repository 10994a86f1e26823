/*
 * Measures how long it takes to turn a server and a full set of settings into the core's
 * configuration text. The two helpers build the settings and the country rules once, and the
 * benchmark then feeds them to a new CoreConfigBuilder in each pass. The builder is called in a
 * fixed order: prepare, then initializeConfig, then configString. No core is started and no file
 * or network is used by the benchmark itself, so the time is that of building and serialising.
 */
#include <benchmark/benchmark.h>

#include "core/utils/core_config/core_config_builder.h"

// One connect build: a VLESS server over WebSocket and TLS, settings with user rule lists, mux,
// local and fake DNS and a route country, and four active country rules; from a fresh builder to
// the JSON text the core receives.
namespace {

SettingsState fullSettings() {
    SettingsState::TextList proxied;
    SettingsState::TextList bypassed;
    for (int i = 0; i < 20; ++i) {
        proxied.push_back("domain:service" + std::to_string(i) + ".example");
        bypassed.push_back("10." + std::to_string(i) + ".0.0/16");
    }
    return SettingsState().copyWith({
        .route = "ir",
        .routingProxyRule = true,
        .proxyRoutingRules = proxied,
        .bypassRoutingRules = bypassed,
        .blockRoutingRules =
            SettingsState::TextList{"ads.example", "203.0.113.0/24", "tracker.example"},
        .predefinedRules = PredefinedRules::bypassingLAN,
        .adsBlocker = true,
        .localDNS = true,
        .fakeDNS = true,
        .mux = true,
        .muxQuicTunnel = QUICMuxTunnel::reject,
    });
}

// The two maps are joined by id: "1" is bypassed in the first and is the IP list of IR in the
// second. An id must stand in both, or its action has no country list to apply to. Together the
// four cover bypass, block and proxy, and both IP and site lists.
GeoCountryRules fullCountryRules() {
    GeoCountryRules rules;
    rules.selections = {{"1", RuleType::countryBypass},
                        {"2", RuleType::countryBlock},
                        {"3", RuleType::countryProxy},
                        {"4", RuleType::countryBypass}};
    rules.geoDatsById = {{"1", GeoDat{.geoType = GeoType::ip, .countryType = "IR"}},
                         {"2", GeoDat{.geoType = GeoType::site, .countryType = "category-ads-all"}},
                         {"3", GeoDat{.geoType = GeoType::ip, .countryType = "US"}},
                         {"4", GeoDat{.geoType = GeoType::site, .countryType = "cn"}}};
    return rules;
}

void buildAndSerialiseFullConfiguration(benchmark::State& state) {
    const SettingsState settings = fullSettings();
    const GeoCountryRules countryRules = fullCountryRules();
    const SpecificationMap specification{{"address", "vless.example.com"},
                                         {"port", "443"},
                                         {"id", "a3482e88-686a-4a58-8126-99c9df64b7bf"},
                                         {"ps", "VLESS"},
                                         {"encryption", "none"},
                                         {"network", "ws"},
                                         {"path", "/ws"},
                                         {"host", "cdn.example.com"},
                                         {"settingsSecurity", "tls"},
                                         {"serverName", "vless.example.com"},
                                         {"alpn", "h2,http/1.1"},
                                         {"fingerprint", "chrome"},
                                         {"protocol", "vless"}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        // prepare() gets a map of its own in each pass, so whatever it does to the map cannot
        // reach the next one. The copy is part of the measured time.
        SpecificationMap map = specification;
        CoreConfigBuilder builder;
        builder.prepare(map, VPNProtocol::vless, settings, countryRules);
        builder.initializeConfig(V2Ray::LogLevel::info);
        const std::string text = builder.configString();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // The size of the last text; each pass has the same input. Shown beside the time, it helps
    // tell a slower build from a longer configuration.
    state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(buildAndSerialiseFullConfiguration)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
