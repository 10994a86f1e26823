/*
 * Runs the preparation steps in their working order, then moves their results into one
 * configuration that is set once. The accessors read the builder's own parts before that move and
 * the configuration's parts after it. A reference taken before initializeConfig therefore no
 * longer shows the built content afterwards.
 */
#include "core/utils/core_config/core_config_builder.h"

#include "base/errors/errors.h"
#include "core/model/v2ray/json_text.h"

void CoreConfigBuilder::prepare(SpecificationMap& specification, VPNProtocol protocol,
                                const SettingsState& settings,
                                const GeoCountryRules& countryRules) {
    // Comes before the outbounds: prepareOutbound copies the mux and falls back to a disabled one
    // when none is set.
    prepareMux(settings);
    prepareOutbound(specification, protocol, &settings);
    prepareInbounds(settings);
    prepareRouting(settings, countryRules);
    prepareDNS(settings);
}

void CoreConfigBuilder::initializeConfig(V2Ray::LogLevel logLevel) {
    if (m_config.isSet()) {
        throw StateError("Value \"config\" is already set");
    }
    // Checked before the first move, so a failure leaves the built parts in place.
    if (!m_routing) {
        throw StateError("Routing is not prepared");
    }
    m_config.set(V2Ray::V2RayConfig{
        .dns = m_dns.get(),
        .inbounds = std::move(m_inbounds),
        .log = {.loglevel = logLevel},
        .outbounds = std::move(m_outbounds),
        .routing = std::move(*m_routing),
        .fakedns = std::move(m_fakeDnsPool),
    });
    // A moved-from optional still counts as holding a value; the reset empties it.
    m_routing.reset();
}

std::string CoreConfigBuilder::configString() const {
    // Texts from links may hold bytes that are no UTF-8; they are written replaced, not thrown on.
    return toJsonText(m_config.get());
}

const std::vector<V2Ray::Outbound>& CoreConfigBuilder::outbounds() const {
    return m_config.isSet() ? m_config.get().outbounds : m_outbounds;
}

const std::vector<V2Ray::Inbound>& CoreConfigBuilder::inbounds() const {
    return m_config.isSet() ? m_config.get().inbounds : m_inbounds;
}

const V2Ray::Routing* CoreConfigBuilder::routing() const {
    if (m_config.isSet()) {
        return &m_config.get().routing;
    }
    return m_routing ? &*m_routing : nullptr;
}
