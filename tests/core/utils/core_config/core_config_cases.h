#pragma once

// The configurations the builder tests keep as golden files (tests/data/coreconfig/<name>.json),
// shared by the golden test and the test that hands each one to the real proxy core.

#include <optional>
#include <string>
#include <vector>

#include "core/model/geo_country_rules.h"
#include "core/model/specification_map.h"
#include "core/model/v2ray/log_level.h"
#include "core/model/vpn_protocol.h"
#include "core/settings/settings_state.h"

// What the proxy core the application runs makes of a configuration.
enum class CoreSupport {
    // Accepted and carried out.
    full,
    // Accepted, but a feature the configuration asks for does nothing there.
    ignored,
    // Refused with the message in `coreRefusal`.
    refused,
};

struct CoreConfigCase {
    std::string name;
    VPNProtocol protocol;
    SpecificationMap specification;
    SettingsState settings;
    GeoCountryRules countryRules;
    // When not empty, routed around the proxy after prepare.
    std::vector<std::string> bypassAddresses;
    V2Ray::LogLevel logLevel = V2Ray::LogLevel::info;
    CoreSupport coreSupport = CoreSupport::full;
    std::string coreRefusal;
};

const std::vector<CoreConfigCase>& coreConfigCases();

// prepare, the address rule when the case has addresses, initializeConfig and configString.
std::string buildConfiguration(const CoreConfigCase& testCase);

// The golden file's path and its text as compact JSON.
std::string goldenPath(const CoreConfigCase& testCase);
std::string readGolden(const CoreConfigCase& testCase);
