/*
 * Turns the mux settings into the mux that prepareOutbound copies into the proxy outbound; when
 * off, it is disabled with both limits at -1.
 */
#include "core/utils/core_config/core_config_builder.h"

void CoreConfigBuilder::prepareMux(const SettingsState& settings) {
    if (!settings.mux()) {
        m_mux.set({.concurrency = -1, .enabled = false, .xudpConcurrency = -1});
        return;
    }
    const auto quic = settings.muxQuicTunnel();
    m_mux.set({
        .concurrency = settings.muxTcpConnection(),
        .enabled = true,
        .xudpConcurrency = settings.muxXudpConnection(),
        .xudpProxyUDP443 = quic ? std::string(enumName(*quic)) : std::string(),
    });
}
